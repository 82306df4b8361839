#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

namespace tavro
{
    // Tells when a tail is over, so that the engine can stop running its
    // stages and answer digital silence, as if the host had stopped calling
    // it, until the input moves again.
    //
    // JUCE's reverb core rounds its combs against denormals, and that rounding
    // keeps a faint tone circulating for good: a floor in the wet signal
    // between about -150 and -97 dBFS, depending on the settings, so a tail
    // never reaches silence by itself. Throughout, the input must stay below
    // `silence`. The tail is over when the wet signal has stayed below
    // `silence` for `kHoldSeconds` (longer than any line holds a sound before
    // it reaches the wet signal), or below `kFloorCeiling` for `kFloorSeconds`:
    // the slowest tail the core can make (comb feedback 0.98 over combs of up
    // to 37 ms) falls 4.7 dB a second, so a real tail has by then fallen below
    // -120 dBFS, and what is still there is the floor.
    class TailSleep
    {
    public:
        static constexpr float silence = 1.0e-6f;       // -120 dBFS
        static constexpr float kFloorCeiling = 3.0e-5f; // -90 dBFS
        static constexpr double kHoldSeconds = 0.5;
        static constexpr double kFloorSeconds = 7.0;

        void prepare (double rate)
        {
            holdSamples = static_cast<int> (std::ceil (kHoldSeconds * rate));
            floorSamples = static_cast<int> (std::ceil (kFloorSeconds * rate));
            reset();
        }

        void reset()
        {
            silentSamples = 0;
            faintSamples = 0;
        }

        bool asleep() const { return silentSamples >= holdSamples || faintSamples >= floorSamples; }

        // After a block the stages ran over, with the largest magnitudes of
        // its input and of its wet signal.
        void watch (float inputPeak, float wetPeak, int numSamples)
        {
            const auto quietInput = inputPeak <= silence;
            silentSamples = quietInput && wetPeak <= silence ? juce::jmin (silentSamples + numSamples, holdSamples) : 0;
            faintSamples = quietInput && wetPeak <= kFloorCeiling ? juce::jmin (faintSamples + numSamples, floorSamples) : 0;
        }

        // The largest magnitude in the first numChannels channels of a block.
        static float peakOf (const juce::AudioBuffer<float>& buffer, int numChannels, int numSamples)
        {
            auto peak = 0.0f;

            for (int ch = 0; ch < numChannels; ++ch)
                peak = juce::jmax (peak, buffer.getMagnitude (ch, 0, numSamples));

            return peak;
        }

    private:
        int holdSamples = 0, floorSamples = 0;
        int silentSamples = 0, faintSamples = 0;
    };
}
