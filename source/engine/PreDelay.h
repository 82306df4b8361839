#pragma once

#include "BlockSmoothing.h"
#include "DelayLine.h"

#include <algorithm>

namespace tavro
{
    // The pre-delay: a whole number of samples between the input trim and the
    // core. A delay that moves with the controls glides there across a block;
    // a jump between rooms cross-fades from the read head at the old delay to
    // one at the new delay instead, since a head sliding that far in a few
    // tens of milliseconds would play the input backwards at several times
    // its speed.
    class PreDelay : public DelayLine
    {
    public:
        using DelayLine::DelayLine;

        // The longest delay the line holds: one sample short of its length.
        int longestDelay() const { return length() - 1; }

        // Plays `delay` from the next block on as it stands, with no glide or
        // cross-fade into it.
        void holdAt (int delay)
        {
            before = static_cast<float> (delay);
            crossing = 1.0f;
        }

        bool crossFading() const { return crossing < 1.0f; }

        // Starts a cross-fade from the delay playing now to the one the next
        // block asks for.
        void startCrossFade()
        {
            outgoing = before;
            crossing = 0.0f;
        }

        // Delays a block by `delay` samples; a cross-fade moves on by
        // `crossingStep` per sample.
        void process (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples, int delay, float crossingStep)
        {
            const Fade fade { crossing, 1.0f, crossingStep };

            // The new delay's read head comes in at its own delay while the
            // old one's goes out at the delay it had.
            if (juce::exactlyEqual (crossing, 0.0f))
                before = static_cast<float> (delay);

            const auto ramp = rampBetween (before, static_cast<float> (delay), numSamples);
            before = static_cast<float> (delay);

            if (fade.moving())
            {
                crossFade (buffer, numChannels, numSamples, ramp, fade);
                crossing = fade.after (numSamples);
            }
            else
            {
                for (int ch = 0; ch < numChannels; ++ch)
                {
                    if (ramp.moving())
                        glide (buffer.getWritePointer (ch), line.getWritePointer (ch), numSamples, ramp);
                    else
                        hold (buffer.getWritePointer (ch), line.getWritePointer (ch), numSamples, delay);
                }
            }

            advance (numSamples);
        }

    private:
        void crossFade (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples, const BlockRamp& ramp, const Fade& fade)
        {
            const auto lineLength = length();

            for (int ch = 0; ch < numChannels; ++ch)
            {
                auto* samples = buffer.getWritePointer (ch);
                auto* written = line.getWritePointer (ch);
                auto w = writePos;

                for (int i = 0; i < numSamples; ++i)
                {
                    written[w] = samples[i];
                    const auto position = static_cast<float> (w);
                    const auto leaving = readFractional (written, lineLength, position - outgoing);
                    const auto coming = readFractional (written, lineLength, position - ramp.at (i));
                    samples[i] = leaving + fade.at (i) * (coming - leaving);
                    w = nextPosition (w, lineLength);
                }
            }
        }

        // A moving delay slides its read head between whole samples (the
        // input is written first, so a delay below one sample reads between
        // it and the one before).
        void glide (float* samples, float* written, int numSamples, const BlockRamp& ramp) const
        {
            const auto lineLength = length();

            for (int i = 0, w = writePos; i < numSamples; ++i, w = nextPosition (w, lineLength))
            {
                written[w] = samples[i];
                samples[i] = readFractional (written, lineLength, static_cast<float> (w) - ramp.at (i));
            }
        }

        // Still, the delay is a whole number of samples. The line keeps
        // recording even without a delay, so that raising the pre-delay later
        // plays the recent input rather than whatever the line held before.
        // In runs over which neither position reaches the end of the line, so
        // the inner loop has no wrap to check and can move several samples at
        // a time.
        void hold (float* samples, float* written, int numSamples, int delay) const
        {
            const auto lineLength = length();
            auto w = writePos;
            auto r = (w + lineLength - delay) % lineLength;

            for (int i = 0; i < numSamples;)
            {
                const auto run = std::min ({ numSamples - i, lineLength - w, lineLength - r });

                if (delay == 0)
                {
                    std::copy_n (samples + i, run, written + w);
                }
                else
                {
                    for (int k = 0; k < run; ++k)
                    {
                        const auto x = samples[i + k];
                        samples[i + k] = written[r + k];
                        written[w + k] = x;
                    }
                }

                i += run;
                w = w + run == lineLength ? 0 : w + run;
                r = r + run == lineLength ? 0 : r + run;
            }
        }

        float before = 0.0f;
        float outgoing = 0.0f;
        float crossing = 1.0f;
    };
}
