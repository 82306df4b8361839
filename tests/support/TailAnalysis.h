#pragma once

#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <vector>

namespace tavro
{
    // Measures of a reverb tail: its decay time in an octave band and its
    // spectral centroid, so that renders at different sample rates can be held
    // side by side.
    namespace tail_analysis
    {
        // Channel `ch` of `audio` from `start` on, through an octave band-pass
        // around `centre` (two second-order band-passes of Q sqrt 2, in double
        // precision, designed for `rate`).
        inline std::vector<double> octaveBand (const juce::AudioBuffer<float>& audio, int ch, int start, double centre, double rate)
        {
            const auto design = juce::dsp::IIR::ArrayCoefficients<double>::makeBandPass (rate, centre, std::sqrt (2.0));
            juce::dsp::IIR::Filter<double> first (new juce::dsp::IIR::Coefficients<double> (design));
            juce::dsp::IIR::Filter<double> second (new juce::dsp::IIR::Coefficients<double> (design));
            std::vector<double> band;
            band.reserve (static_cast<size_t> (audio.getNumSamples()));

            for (int i = 0; i < audio.getNumSamples(); ++i)
            {
                const auto y = second.processSample (first.processSample (audio.getSample (ch, i)));

                if (i >= start)
                    band.push_back (y);
            }

            return band;
        }

        // RT60 in seconds of a decaying signal, from its Schroeder curve (the
        // energy still to come, backwards-integrated): the time it takes from
        // -5 dB to -35 dB, times two. Answers 0 when the curve never gets there.
        inline double reverberationTime (const std::vector<double>& decay, double rate)
        {
            std::vector<double> remaining (decay.size() + 1, 0.0);

            for (size_t i = decay.size(); i-- > 0;)
                remaining[i] = remaining[i + 1] + decay[i] * decay[i];

            if (remaining[0] <= 0.0)
                return 0.0;

            // A straight line through the curve between -5 and -35 dB.
            double n = 0.0, sumT = 0.0, sumL = 0.0, sumTT = 0.0, sumTL = 0.0;

            for (size_t i = 0; i < decay.size(); ++i)
            {
                const auto level = 10.0 * std::log10 (remaining[i] / remaining[0] + 1.0e-300);

                if (level < -35.0)
                    break;

                if (level > -5.0)
                    continue;

                const auto t = static_cast<double> (i) / rate;
                n += 1.0;
                sumT += t;
                sumL += level;
                sumTT += t * t;
                sumTL += t * level;
            }

            const auto slope = (n * sumTL - sumT * sumL) / (n * sumTT - sumT * sumT);
            return n < 2.0 || slope >= 0.0 ? 0.0 : -60.0 / slope;
        }

        // Spectral centroid in Hz of channel `ch` over `length` samples from
        // `start`, counting only frequencies below `limit`: the mean of Hann
        // windowed power spectra of frames at half overlap. A frame lasts about a
        // sixth of a second at every rate (8192 samples at 44.1 and 48 kHz), so
        // that renders at different rates are looked at alike.
        inline double centroid (const juce::AudioBuffer<float>& audio, int ch, int start, int length, double rate, double limit)
        {
            const auto order = static_cast<int> (std::ceil (std::log2 (rate / 6.0)));
            const auto size = 1 << order;
            const auto frameLength = static_cast<size_t> (size);
            juce::dsp::FFT fft (order);
            juce::dsp::WindowingFunction<float> window (frameLength, juce::dsp::WindowingFunction<float>::hann, false);
            std::vector<double> power (frameLength / 2, 0.0);
            std::vector<float> frame (2 * frameLength);

            for (int at = start; at + size <= start + length; at += size / 2)
            {
                std::fill (frame.begin(), frame.end(), 0.0f);
                std::copy_n (audio.getReadPointer (ch, at), size, frame.begin());
                window.multiplyWithWindowingTable (frame.data(), frameLength);
                fft.performFrequencyOnlyForwardTransform (frame.data());

                for (size_t bin = 0; bin < power.size(); ++bin)
                    power[bin] += juce::square (static_cast<double> (frame[bin]));
            }

            double weighted = 0.0, total = 0.0;

            for (size_t bin = 1; bin < power.size(); ++bin)
            {
                const auto frequency = static_cast<double> (bin) * rate / size;

                if (frequency >= limit)
                    break;

                weighted += frequency * power[bin];
                total += power[bin];
            }

            return total > 0.0 ? weighted / total : 0.0;
        }
    }
}
