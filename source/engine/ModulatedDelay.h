#pragma once

#include "DelayLine.h"

#include <cmath>

namespace tavro
{
    // One channel's access to a delay line at the current write position: a
    // read some samples behind it and a write onto it.
    struct DelayTap
    {
        float* line;
        int length;
        int position;

        float read (float delaySamples) const
        {
            return readFractional (line, length, static_cast<float> (position) - delaySamples);
        }

        void write (float value) const { line[position] = value; }
    };

    // A delay line swept by a sine LFO: the flanger, the room modulation and
    // the Cherry vibrato. It keeps its line, write position and LFO phase.
    class ModulatedDelay : public DelayLine
    {
    public:
        using DelayLine::DelayLine;
        using DelayLine::record;

        void reset() override
        {
            DelayLine::reset();
            phase = 0.0f;
        }

        float lfoPhase() const { return phase; }

        // Runs a block through the line. Channel 1's LFO runs `channelOffset`
        // radians ahead of channel 0's. Per sample, `voice (x, lfo, tap, i)`
        // gets the input, the LFO's sine, a tap at the write position and the
        // sample's index in the block, and returns the output sample.
        template <typename Voice>
        void process (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples, float increment,
                      float channelOffset, const Voice& voice)
        {
            const auto lineLength = length();

            for (int ch = 0; ch < numChannels; ++ch)
            {
                auto* samples = buffer.getWritePointer (ch);
                DelayTap tap { line.getWritePointer (ch), lineLength, writePos };
                auto lfoPhase = phase + (ch == 1 ? channelOffset : 0.0f);

                for (int i = 0; i < numSamples; ++i)
                {
                    const auto lfo = std::sin (lfoPhase);
                    lfoPhase += increment;

                    samples[i] = voice (samples[i], lfo, tap, i);
                    tap.position = nextPosition (tap.position, lineLength);
                }
            }

            advance (numSamples, increment);
        }

        // Moves the write position and the phase on by a block, as if it had
        // run: the LFO keeps time even through a block the line sits out.
        void advance (int numSamples, float increment)
        {
            DelayLine::advance (numSamples);
            phase = advancePhase (phase, numSamples, increment);
        }

    private:
        float phase = 0.0f;
    };
}
