#pragma once

#include "processor/ParameterTable.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>
#include <limits>

namespace tavro
{
    // Decides, once per editor tick, which backend events the page gets: the room,
    // the bypass state, a rising output level and every other parameter. It
    // remembers what it last produced, so only changes travel; a produced event
    // counts as sent even when the web view drops it.
    class EventMirror
    {
    public:
        using Send = std::function<void (const juce::Identifier& eventName, const juce::var& payload)>;

        // One 50 ms tick. Events go out in the order setRoom, setBypass, peak, then
        // setParam for each other parameter in the parameter table's order. An
        // empty send still updates the members, as an editor without a web view
        // does.
        void tick (juce::AudioProcessorValueTreeState& apvts, float peakLeft, float peakRight, const Send& send);

        int getLastRoomIndex() const noexcept { return lastRoomIndex; }
        bool getLastBypass() const noexcept { return lastBypass; }
        // Indexed like the parameter table; a parameter not sent yet reads minus
        // infinity, which no value equals.
        const std::array<float, numParameters>& getLastParamValues() const noexcept { return lastParamValues; }
        float getPeakHold() const noexcept { return peakHold; }
        float getLastPeakLevel() const noexcept { return lastPeakLevel; }

    private:
        void mirrorRoom (juce::AudioProcessorValueTreeState&, const Send&);
        void mirrorBypass (juce::AudioProcessorValueTreeState&, const Send&);
        void mirrorPeak (float peakLeft, float peakRight, const Send&);
        void mirrorParams (juce::AudioProcessorValueTreeState&, const Send&);

        static std::array<float, numParameters> noneSent()
        {
            std::array<float, numParameters> values;
            values.fill (-std::numeric_limits<float>::infinity());
            return values;
        }

        int lastRoomIndex = -1;
        bool lastBypass = false;
        std::array<float, numParameters> lastParamValues = noneSent();
        float peakHold = 0.0f;
        float lastPeakLevel = 0.0f;
    };
}
