#pragma once

#include <juce_core/juce_core.h>

#include <cmath>

namespace tavro
{
    // Where the room low-pass and the tone shelf put their corners, so that
    // they colour the tail alike at every sample rate. JUCE's second-order
    // designs reach the digital domain through the bilinear transform, which
    // squeezes the whole frequency axis below half the rate: at 48 kHz a
    // 10.5 kHz low-pass falls away faster above its corner than at 96 kHz,
    // and a shelf reaches its plateau sooner. The rooms were voiced at 44.1
    // and 48 kHz, which keep their corners (and rates between them); so do
    // rates below 32 kHz, which cannot carry the treble the match needs. At
    // any other rate a corner moves to where the design answers, an octave
    // above the corner but at most at kMatchFrequency (or 0.4 x the rate, if
    // lower), what the 48 kHz design answers there. A design's response
    // depends on the frequency only through tan (pi f / rate) / tan (pi
    // corner / rate), so that corner follows in closed form.
    class VoicedCorner
    {
    public:
        void prepare (double rate)
        {
            sampleRate = rate;
            voiced = rate < 32000.0 || (rate >= 44100.0 && rate <= kVoicedRate);
            highestMatch = juce::jmin (kMatchFrequency, 0.4 * rate);
        }

        // The corner of a shelf, of any gain and Q, for `corner` as the rooms
        // set it (below half of 48 kHz).
        float shelf (float corner) const
        {
            if (voiced)
                return corner;

            const auto at = matchFor (corner);
            return cornerFor (tanAt (at, sampleRate) / tanAt (at, kVoicedRate) * tanAt (corner, kVoicedRate));
        }

        // The corner of a low-pass of quality `q`. The room modulation that
        // follows it reads between samples at a sweeping position, which
        // loses treble as a linear interpolation does: on average a power
        // gain of 2/3 + 1/3 cos (2 pi f / rate), more at 48 kHz than at higher
        // rates and less than at lower ones. With `swept` the low-pass also
        // takes that difference at the match frequency, as far as a low-pass
        // can.
        float lowPass (float corner, float q, bool swept) const
        {
            if (voiced)
                return corner;

            const auto at = matchFor (corner);
            const auto x = tanAt (at, kVoicedRate) / tanAt (corner, kVoicedRate);
            const auto bend = 2.0 - 1.0 / juce::square (static_cast<double> (q));
            const auto power = 1.0 / (juce::square (1.0 - x * x) + x * x * (2.0 - bend));
            const auto wanted = swept ? power * sweptReadPower (at, kVoicedRate) / sweptReadPower (at, sampleRate) : power;

            // The x^2 at which the low-pass at this rate gives `wanted`: the
            // larger root of u^2 - bend u + 1 - 1 / wanted.
            const auto discriminant = bend * bend - 4.0 * (1.0 - 1.0 / wanted);

            if (wanted >= 1.0 || discriminant < 0.0)
                return static_cast<float> (0.5 * sampleRate);

            const auto xHere = std::sqrt (0.5 * (bend + std::sqrt (discriminant)));
            return cornerFor (tanAt (at, sampleRate) / xHere);
        }

    private:
        static constexpr double kVoicedRate = 48000.0;
        static constexpr double kMatchFrequency = 12000.0;

        bool voiced = true;
        double sampleRate = kVoicedRate, highestMatch = kMatchFrequency;

        static double tanAt (double frequency, double rate) { return std::tan (juce::MathConstants<double>::pi * frequency / rate); }

        static double sweptReadPower (double frequency, double rate)
        {
            return 2.0 / 3.0 + std::cos (juce::MathConstants<double>::twoPi * frequency / rate) / 3.0;
        }

        double matchFor (double corner) const { return juce::jmin (highestMatch, 2.0 * corner); }

        // The corner at this rate whose tan (pi corner / rate) is `t`.
        float cornerFor (double t) const { return static_cast<float> (sampleRate / juce::MathConstants<double>::pi * std::atan (t)); }
    };
}
