#pragma once

#include "StereoFrame.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

// The small pieces of arithmetic every delay line of the engine shares: the
// flanger, pre-delay, room modulation, shimmer and the Cherry vibrato all keep
// a two-channel ring buffer with one write position and read it back at
// fractional positions under a sine LFO.
namespace tavro
{
    // ceil (seconds x rate) samples, at least one, worked out in double so the
    // lengths do not depend on float rounding of the rate.
    inline int lineLength (double seconds, double rate)
    {
        return juce::jmax (1, static_cast<int> (std::ceil (seconds * rate)));
    }

    // Gives a line two channels of `length` samples and zeroes it; an
    // allocation that is already big enough is reused.
    inline void sizeLine (juce::AudioBuffer<float>& line, int length)
    {
        line.setSize (2, length, false, true, true);
        line.clear();
    }

    inline int wrapIndex (int index, int length)
    {
        // A read behind the write position is usually less than one turn
        // before the start of the line (for the room modulation most of the
        // time), so adding one length brings it in; the division only runs
        // for indices that are really further out.
        if (index < 0)
            index += length;

        if (index < 0 || index >= length)
            index = ((index % length) + length) % length;

        return index;
    }

    // The position after `position`; cheaper than a remainder per sample.
    inline int nextPosition (int position, int length)
    {
        return position + 1 == length ? 0 : position + 1;
    }

    // Linear interpolation between the two samples around `position`, which
    // may lie before the start of the line.
    inline float readFractional (const float* line, int length, float position)
    {
        // The floor of a position within a turn of the line, by truncation
        // and one step down for a negative fraction: the same integer and the
        // same fraction as std::floor, without its rounding-mode sequence.
        auto index = static_cast<int> (position);
        index -= static_cast<float> (index) > position ? 1 : 0;
        const auto fraction = position - static_cast<float> (index);
        const auto i0 = wrapIndex (index, length);
        const auto i1 = nextPosition (i0, length);
        return line[i0] * (1.0f - fraction) + line[i1] * fraction;
    }

    inline int advancePosition (int position, int numSamples, int length)
    {
        return (position + numSamples) % length;
    }

    // A stored LFO phase after a block, folded back into one turn. Inside a
    // block the phase grows sample by sample from here, so it has to stay
    // small: a float of several hundred radians no longer resolves the
    // per-sample step, and the sweep would stall inside each block and jump
    // at the next. The flanger, the room modulation and the Cherry vibrato
    // all fold here.
    inline float advancePhase (float phase, int numSamples, float increment)
    {
        constexpr auto turn = juce::MathConstants<float>::twoPi;
        phase += static_cast<float> (numSamples) * increment;

        if (phase >= turn)
            phase = std::fmod (phase, turn);

        return phase;
    }

    // Delay in samples of a read head swept by a sine: from 1 sample at the
    // LFO's trough to 1 + 2 x half at its crest.
    inline float sweptDelay (float lfo, float half)
    {
        return 1.0f + half * (1.0f + lfo);
    }

    // Cross-fade weight of a shimmer read head `distance` samples behind the
    // write position: 1 at a quarter of the line, falling to 0 at no distance
    // and at half the line and beyond. The comparisons are those of std::abs
    // and juce::jlimit (a -0 they leave negative makes no difference to
    // 1 - it); Frame is float or StereoFrame, which runs them lane by lane.
    template <typename Frame>
    Frame shimmerHeadWeight (Frame distance, float quarter)
    {
        return perLane (distance, [quarter] (float d) {
            const auto offset = d - quarter;
            const auto weight = 1.0f - (offset < 0.0f ? -offset : offset) / quarter;
            return weight < 0.0f ? 0.0f : (1.0f < weight ? 1.0f : weight);
        });
    }
}
