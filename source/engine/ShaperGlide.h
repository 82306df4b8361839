#pragma once

#include "BlockSmoothing.h"

namespace tavro
{
    // A drive curve whose amount moves over a block: each sample is shaped by
    // the curves of the last block's amount and of this one's, blended in
    // equal steps from the first to the second. A curve's constants change at
    // no block edge, and an amount that holds still runs its curve alone.
    template <typename Shaper>
    struct ShaperGlide
    {
        ShaperGlide (float amountBefore, float amount, int numSamples)
            : from (amountBefore), to (amount), blend (rampBetween (0.0f, 1.0f, numSamples)),
              moving (! juce::exactlyEqual (amountBefore, amount))
        {
        }

        template <typename... Inputs>
        float operator() (int sample, Inputs... inputs) const
        {
            const auto y = to (inputs...);

            if (! moving)
                return y;

            const auto before = from (inputs...);
            return before + blend.at (sample) * (y - before);
        }

        Shaper from, to;
        BlockRamp blend;
        bool moving;
    };
}
