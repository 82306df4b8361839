#pragma once

#include <juce_core/juce_core.h>

#include <cmath>

// The one-pole smoothing that the engine's controls and the processor's
// output gain share: advanced once per block with a 30 ms time constant,
// snapping onto the target once within 0.00001 of it.
namespace tavro
{
    inline float blockSmoothingCoefficient (int numSamples, float sampleRate)
    {
        return 1.0f - std::exp (-static_cast<float> (numSamples) / (0.03f * sampleRate));
    }

    inline float smoothTowards (float smoothed, float target, float alpha)
    {
        smoothed += (target - smoothed) * alpha;
        return std::abs (smoothed - target) < 0.00001f ? target : smoothed;
    }

    // What a smoothed control drives (a gain, a delay, a curve's amount, a
    // filter coefficient) moves once per block too, but is spread over the
    // block's samples: in equal steps from where the last block left it to
    // its new value on the block's last sample. A block edge is then no step,
    // and a value that holds still is exactly that value on every sample.
    struct BlockRamp
    {
        float from = 0.0f, step = 0.0f;

        float at (int sample) const { return from + step * static_cast<float> (sample + 1); }
        bool moving() const { return ! juce::exactlyEqual (step, 0.0f); }
    };

    inline BlockRamp rampBetween (float from, float to, int numSamples)
    {
        return { from, (to - from) / static_cast<float> (numSamples) };
    }

    // A weight that fades toward 0 or 1 by a fixed step per sample without
    // passing it: how a stage that switches on or off, or a flavour that takes
    // over from another, comes in and goes out whatever the block length.
    struct Fade
    {
        float from = 0.0f, target = 0.0f, step = 0.0f;

        float at (int sample) const
        {
            const auto moved = step * static_cast<float> (sample + 1);
            return from < target ? std::fmin (from + moved, target) : std::fmax (from - moved, target);
        }

        // Where the fade stands after a block, onto the target once within
        // half a step of it, so that rounding never leaves a trace of weight.
        float after (int numSamples) const
        {
            const auto weight = at (numSamples - 1);
            return std::abs (weight - target) < 0.5f * step ? target : weight;
        }

        bool moving() const { return ! juce::exactlyEqual (from, target); }
    };
}
