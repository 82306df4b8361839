#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

// How the core's damping is handed to JUCE's reverb core, so that the tail
// has the same colour at every sample rate.
namespace tavro
{
    // The core damps each comb with a one-pole low-pass run once per sample,
    // whose coefficient is 0.4 x damping. The same coefficient puts the corner
    // at a frequency proportional to the rate, so a tail at 96 kHz would be
    // twice as bright as at 48 kHz. The rooms were voiced at 44.1 and 48 kHz,
    // which keep their coefficient (and rates between them); at any other
    // rate the coefficient is the one whose loss per pass at kMatchFrequency
    // (or a quarter of the rate, if lower) is what 48 kHz loses there.
    // Frequencies below it then follow within a few per cent.
    class CoreDamping
    {
    public:
        void prepare (double rate)
        {
            constexpr double voicedRate = 48000.0;
            voiced = rate >= 44100.0 && rate <= voicedRate;
            const auto frequency = juce::jmin (kMatchFrequency, 0.25 * rate);
            cosineVoiced = std::cos (juce::MathConstants<double>::twoPi * frequency / voicedRate);
            cosineHere = std::cos (juce::MathConstants<double>::twoPi * frequency / rate);
        }

        // The damping to hand the core for `damping` as the rooms set it.
        float forRate (float damping) const
        {
            if (voiced)
                return damping;

            // The squared gain g of (1 - p) / (1 - p z^-1) at the match
            // frequency, then the smaller root of (1 - p)^2 = g (1 - 2 p c + p^2)
            // at the rate in use, in a form without cancellation.
            const auto p = kCoefficientScale * static_cast<double> (damping);
            const auto gain = juce::square (1.0 - p) / (1.0 - 2.0 * p * cosineVoiced + p * p);
            const auto a = 1.0 - gain;
            const auto b = 1.0 - gain * cosineHere;
            const auto matched = a / (b + std::sqrt ((b - a) * (b + a)));
            return static_cast<float> (matched / kCoefficientScale);
        }

    private:
        static constexpr double kCoefficientScale = 0.4;
        static constexpr double kMatchFrequency = 4000.0;

        bool voiced = true;
        double cosineVoiced = 1.0, cosineHere = 1.0;
    };
}
