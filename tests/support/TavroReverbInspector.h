#pragma once

#include "engine/TavroReverb.h"

#include <juce_dsp/juce_dsp.h>

// Read-only view of the engine's private state for the tests: every accessor
// is const and hands out values or const references.
class TavroReverbInspector
{
public:
    using Coefficients = juce::dsp::IIR::Coefficients<float>;
    using Line = juce::AudioBuffer<float>;

    explicit TavroReverbInspector (const TavroReverb& engineToInspect) : engine (engineToInspect) {}

    double sampleRate() const { return engine.sampleRate; }
    const juce::Reverb::Parameters& coreParams() const { return engine.coreParams; }
    juce::Reverb::Parameters coreSettings() const { return engine.reverbCore.getParameters(); }
    int preDelaySamples() const { return engine.preDelaySamples; }
    const juce::AudioBuffer<float>& dryBuffer() const { return engine.dryBuffer; }

    Coefficients toneShelf (size_t ch) const { return design (engine.toneShelf, ch); }
    Coefficients roomLowPass (size_t ch) const { return design (engine.roomLowPass, ch); }
    Coefficients roomHighPass (size_t ch) const { return design (engine.roomHighPass, ch); }
    Coefficients shimmerHighPass (size_t ch) const { return design (engine.shimmerHighPass, ch); }
    Coefficients moodLowShelf (size_t ch) const { return design (engine.moodLowShelf, ch); }
    Coefficients moodHighShelf (size_t ch) const { return design (engine.moodHighShelf, ch); }
    Coefficients saltShelf (size_t ch) const { return design (engine.saltShelf, ch); }

    // Whether every filter of channel `ch` holds no signal.
    bool filtersAtRest (size_t ch) const
    {
        for (const auto* pair : { &engine.toneShelf, &engine.roomLowPass, &engine.roomHighPass, &engine.shimmerHighPass,
                                  &engine.moodLowShelf, &engine.moodHighShelf, &engine.saltShelf, &engine.cherryDcBlock,
                                  &engine.honeyDcBlock })
        {
            const auto state = pair->channel (ch);

            if (! juce::exactlyEqual (state.state1, 0.0f) || ! juce::exactlyEqual (state.state2, 0.0f))
                return false;
        }

        return true;
    }

    const Line& preDelayLine() const { return engine.preDelayLine; }
    const Line& roomModLine() const { return engine.roomModLine; }
    const Line& shimmerLine() const { return engine.shimmerLine; }
    const Line& flangerLine() const { return engine.flangerLine; }
    const Line& cherryLine() const { return engine.cherryLine; }

    int preDelayWritePos() const { return engine.preDelayWritePos; }
    int roomModWritePos() const { return engine.roomModWritePos; }
    int shimmerWritePos() const { return engine.shimmerWritePos; }
    int flangerWritePos() const { return engine.flangerWritePos; }
    int cherryWritePos() const { return engine.cherryWritePos; }

    float roomModPhase() const { return engine.roomModPhase; }
    float flangerPhase() const { return engine.flangerPhase; }
    float cherryPhase() const { return engine.cherryPhase; }
    float shimmerReadPos (size_t ch) const { return engine.shimmerReadPos[ch]; }
    float lemonPrev (size_t ch) const { return engine.lemonPrev[ch]; }

    float lastTone() const { return engine.lastTone; }
    int lastRoom() const { return engine.lastRoom; }
    float lastMood() const { return engine.lastMood; }

    float smoothedSize() const { return engine.smoothedSize; }
    float smoothedDecay() const { return engine.smoothedDecay; }
    float smoothedTone() const { return engine.smoothedTone; }
    float smoothedMix() const { return engine.smoothedMix; }
    float smoothedShimmer() const { return engine.smoothedShimmer; }
    float smoothedPreDelay() const { return engine.smoothedPreDelay; }
    float smoothedMood() const { return engine.smoothedMood; }
    float smoothedDrive() const { return engine.smoothedDrive; }

private:
    // A channel's design as JUCE's own coefficients, so the tests can ask
    // them for a response.
    static Coefficients design (const tavro::FilterPair& pair, size_t ch)
    {
        const auto c = pair.coefficients (ch);
        return Coefficients (c[0], c[1], c[2], 1.0f, c[3], c[4]);
    }

    const TavroReverb& engine;
};
