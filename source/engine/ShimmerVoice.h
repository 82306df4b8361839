#pragma once

#include "DelayLineMaths.h"
#include "FilterPair.h"

#include <array>
#include <type_traits>

namespace tavro
{
    // The shimmer's two read heads, half a line apart and sweeping at twice
    // the write speed, cross-faded, high-passed and fed back into the line.
    // Frame is float for one channel or StereoFrame for both side by side;
    // every lane gets exactly the arithmetic a channel of its own would get,
    // so both run the same to the bit, but stereo at half the instructions.
    template <typename Frame>
    struct ShimmerVoice
    {
        static constexpr bool stereo = ! std::is_same_v<Frame, float>;

        std::array<float*, 2> lines;
        int length;
        float feedback, amount;

        // The heads and the write position stay inside one turn of the line,
        // so one conditional subtraction is the exact floating-point
        // remainder.
        Frame wrap (Frame position) const
        {
            const auto lineLength = static_cast<float> (length);
            return perLane (position, [lineLength] (float p) { return p >= lineLength ? p - lineLength : p; });
        }

        Frame read (Frame position) const
        {
            if constexpr (stereo)
                return Frame { readFractional (lines[0], length, position[0]), readFractional (lines[1], length, position[1]) };
            else
                return readFractional (lines[0], length, position);
        }

        // One sample: `r` is the first head's position, moved on here; the
        // filter is the high-pass on the heads' sum. Answers the output.
        template <typename HighPass>
        Frame process (Frame x, int writePos, Frame& r, HighPass& highPass) const
        {
            const auto lineLength = static_cast<float> (length);
            const auto r2 = wrap (r + lineLength / 2.0f);
            const auto w = static_cast<float> (writePos);
            const auto quarter = lineLength / 4.0f;
            const auto y = shimmerHeadWeight (wrap (w - r + lineLength), quarter) * read (r)
                           + shimmerHeadWeight (wrap (w - r2 + lineLength), quarter) * read (r2);
            const auto hp = filter (highPass, y);
            const auto fed = x + feedback * hp;
            const auto limited = perLane (fed, [] (float f) { return f < -1.5f ? -1.5f : (1.5f < f ? 1.5f : f); });

            if constexpr (stereo)
            {
                lines[0][writePos] = limited[0];
                lines[1][writePos] = limited[1];
            }
            else
            {
                lines[0][writePos] = limited;
            }

            r = wrap (r + 2.0f);
            return x + amount * hp;
        }

    private:
        static StereoFrame filter (FilterPair& pair, StereoFrame y) { return pair.processFrame (y); }
        static float filter (FilterPair::Channel& channel, float y) { return channel.processSample (y); }
    };
}
