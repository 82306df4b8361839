#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>

// Decides, once per editor tick, which backend events the page gets: the room,
// the bypass state, a rising output level and eight continuous parameters. It
// remembers what it last produced, so only changes travel; a produced event
// counts as sent even when the web view drops it.
class EventMirror
{
public:
    using Send = std::function<void (const juce::Identifier& eventName, const juce::var& payload)>;

    // One 50 ms tick. Events go out in the order setRoom, setBypass, peak, then
    // setParam for size, decay, tone, mix, shimmer, drive, predelay, output. An empty send still
    // updates the members, as an editor without a web view does.
    void tick (juce::AudioProcessorValueTreeState& apvts, float peakLeft, float peakRight, const Send& send);

    int getLastRoomIndex() const noexcept { return lastRoomIndex; }
    bool getLastBypass() const noexcept { return lastBypass; }
    static constexpr size_t numMirroredParams = 8;
    const std::array<float, numMirroredParams>& getLastParamValues() const noexcept { return lastParamValues; }
    float getPeakHold() const noexcept { return peakHold; }
    float getLastPeakLevel() const noexcept { return lastPeakLevel; }

private:
    void mirrorRoom (juce::AudioProcessorValueTreeState&, const Send&);
    void mirrorBypass (juce::AudioProcessorValueTreeState&, const Send&);
    void mirrorPeak (float peakLeft, float peakRight, const Send&);
    void mirrorParams (juce::AudioProcessorValueTreeState&, const Send&);

    int lastRoomIndex = -1;
    bool lastBypass = false;
    // Below every parameter's range ("output" goes down to -12 dB), so the
    // first tick sends every value.
    static constexpr float noValueYet = -1000.0f;
    std::array<float, numMirroredParams> lastParamValues = [] {
        std::array<float, numMirroredParams> values {};
        values.fill (noValueYet);
        return values;
    }();
    float peakHold = 0.0f;
    float lastPeakLevel = 0.0f;
};
