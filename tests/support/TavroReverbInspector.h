#pragma once

#include "engine/TavroReverb.h"

#include <juce_dsp/juce_dsp.h>

namespace tavro
{
    // Read-only view of what the engine's sound cannot show on its own: the
    // parameters its core was handed, the pre-delay in whole samples, the designs
    // of its filters and its delay stages (each read through its own public
    // observers). Everything else the tests hear in rendered audio.
    class TavroReverbInspector
    {
    public:
        using Coefficients = juce::dsp::IIR::Coefficients<float>;

        explicit TavroReverbInspector (const TavroReverb& engineToInspect) : engine (engineToInspect) {}

        juce::Reverb::Parameters coreSettings() const { return engine.reverbCore.getParameters(); }
        int preDelaySamples() const { return engine.preDelaySamples; }

        Coefficients toneShelf (size_t ch) const { return design (engine.toneShelf, ch); }
        Coefficients roomLowPass (size_t ch) const { return design (engine.roomLowPass, ch); }
        Coefficients roomHighPass (size_t ch) const { return design (engine.roomHighPass, ch); }
        Coefficients shimmerHighPass (size_t ch) const { return design (engine.shimmer.highPassFilter(), ch); }
        Coefficients moodLowShelf (size_t ch) const { return design (engine.moodLowShelf, ch); }
        Coefficients moodHighShelf (size_t ch) const { return design (engine.moodHighShelf, ch); }
        Coefficients saltShelf (size_t ch) const { return design (engine.saltShelf, ch); }

        // Whether every filter of channel `ch` holds no signal.
        bool filtersAtRest (size_t ch) const
        {
            for (const auto* pair : { &engine.toneShelf, &engine.roomLowPass, &engine.roomHighPass, &engine.shimmer.highPassFilter(),
                                      &engine.moodLowShelf, &engine.moodHighShelf, &engine.saltShelf, &engine.cherryDcBlock,
                                      &engine.honeyDcBlock })
            {
                const auto state = pair->channel (ch);

                if (! juce::exactlyEqual (state.state1, 0.0f) || ! juce::exactlyEqual (state.state2, 0.0f))
                    return false;
            }

            return true;
        }

        const PreDelay& preDelay() const { return engine.preDelay; }
        const ModulatedDelay& roomModLine() const { return engine.roomModLine; }
        const Shimmer& shimmer() const { return engine.shimmer; }
        const ModulatedDelay& flangerLine() const { return engine.flangerLine; }
        const ModulatedDelay& cherryLine() const { return engine.cherryLine; }

        std::array<const DelayLine*, 5> delayLines() const
        {
            return { &preDelay(), &roomModLine(), &shimmer(), &flangerLine(), &cherryLine() };
        }

        // Lemon's memory, its previous input sample on channel `ch`.
        float lemonPrev (size_t ch) const { return engine.lemonPrev[ch]; }

    private:
        // A channel's design as JUCE's own coefficients, so the tests can ask
        // them for a response.
        static Coefficients design (const FilterPair& pair, size_t ch)
        {
            const auto c = pair.coefficients (ch);
            return Coefficients (c[0], c[1], c[2], 1.0f, c[3], c[4]);
        }

        const TavroReverb& engine;
    };
}
