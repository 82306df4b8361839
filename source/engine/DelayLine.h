#pragma once

#include "DelayLineMaths.h"

namespace tavro
{
    // A two-channel ring buffer of a fixed length in seconds, with the one
    // write position both channels share. Every delay stage of the engine
    // (flanger, pre-delay, room modulation, shimmer, the Cherry vibrato) is
    // one, and keeps its other running state beside the line: prepare sizes
    // each for the rate and reset clears each, all alike.
    class DelayLine
    {
    public:
        explicit DelayLine (double secondsToHold) : seconds (secondsToHold) {}
        virtual ~DelayLine() = default;

        DelayLine (const DelayLine&) = delete;
        DelayLine& operator= (const DelayLine&) = delete;

        // Sizes the line for the rate and zeroes it; an allocation that is
        // already big enough is reused.
        void prepare (double rate) { sizeLine (line, lineLength (seconds, rate)); }

        // The line silent and the write position at its start; a stage adds
        // whatever else it has to clear.
        virtual void reset()
        {
            line.clear();
            writePos = 0;
        }

        int length() const { return line.getNumSamples(); }

        // What the line holds and where the next sample goes.
        const juce::AudioBuffer<float>& contents() const { return line; }
        int writePosition() const { return writePos; }

    protected:
        // Writes a block into the line from the write position on, without
        // moving it: what a stage does that only keeps a record of the sound
        // for when it comes on again.
        void record (const juce::AudioBuffer<float>& buffer, int numChannels, int numSamples)
        {
            const auto lineLength = length();

            for (int ch = 0; ch < numChannels; ++ch)
            {
                const auto* samples = buffer.getReadPointer (ch);
                auto* written = line.getWritePointer (ch);

                for (int i = 0, w = writePos; i < numSamples; ++i, w = nextPosition (w, lineLength))
                    written[w] = samples[i];
            }
        }

        void advance (int numSamples) { writePos = advancePosition (writePos, numSamples, length()); }

        juce::AudioBuffer<float> line;
        int writePos = 0;

    private:
        double seconds;
    };
}
