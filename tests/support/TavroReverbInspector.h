#pragma once

#include "engine/TavroReverb.h"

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

    const Coefficients& toneShelf (size_t ch) const { return *engine.toneShelf[ch].coefficients; }
    const Coefficients& roomLowPass (size_t ch) const { return *engine.roomLowPass[ch].coefficients; }
    const Coefficients& roomHighPass (size_t ch) const { return *engine.roomHighPass[ch].coefficients; }
    const Coefficients& shimmerHighPass (size_t ch) const { return *engine.shimmerHighPass[ch].coefficients; }
    const Coefficients& moodLowShelf (size_t ch) const { return *engine.moodLowShelf[ch].coefficients; }
    const Coefficients& moodHighShelf (size_t ch) const { return *engine.moodHighShelf[ch].coefficients; }
    const Coefficients& saltShelf (size_t ch) const { return *engine.saltShelf[ch].coefficients; }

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
    const TavroReverb& engine;
};
