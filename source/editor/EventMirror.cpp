/*
 * Turns processor state into page events by comparing each value with what was last produced. tick
 * runs the room, bypass, peak and parameter checks in that order, and each check updates its
 * remembered member before emitting, so the state advances even without a send callback. Each
 * payload is a fresh DynamicObject wrapped in a juce::var.
 */
#include "EventMirror.h"

#include "processor/ParameterTable.h"

#include <cmath>
#include <initializer_list>
#include <utility>

namespace tavro
{
    namespace
    {
        // Without new input the hold falls by 18% per tick: 1.0, then 0.82, then about 0.67.
        constexpr float kHoldDecay = 0.82f;
        // A peak event needs a level above 0.45 and above 1.1 times the last level sent.
        constexpr float kPeakThreshold = 0.45f;
        constexpr float kPeakRise = 1.1f;
        constexpr float kPeakFall = 0.9f;
        constexpr float kParamThreshold = 0.001f;
        // A raw bypass value of 0.5 or more counts as on.
        constexpr float kBypassThreshold = 0.5f;

        juce::var makePayload (std::initializer_list<std::pair<const char*, juce::var>> properties)
        {
            auto* object = new juce::DynamicObject();

            for (const auto& [name, value] : properties)
                object->setProperty (name, value);

            // The var takes reference-counted ownership of the new object.
            return juce::var (object);
        }

        void emit (const EventMirror::Send& send, const char* eventName, const juce::var& payload)
        {
            if (send)
                send (eventName, payload);
        }
    }

    void EventMirror::tick (juce::AudioProcessorValueTreeState& apvts, float peakLeft, float peakRight, const Send& send)
    {
        mirrorRoom (apvts, send);
        mirrorBypass (apvts, send);
        mirrorPeak (peakLeft, peakRight, send);
        mirrorParams (apvts, send);
    }

    void EventMirror::mirrorRoom (juce::AudioProcessorValueTreeState& apvts, const Send& send)
    {
        const auto* raw = apvts.getRawParameterValue (param::room);

        if (raw == nullptr)
            return;

        // lastRoomIndex starts at -1, so the first tick always sends the room.
        const auto room = static_cast<int> (raw->load());

        if (room == lastRoomIndex)
            return;

        lastRoomIndex = room;
        emit (send, "setRoom", makePayload ({ { "roomIdx", room } }));
    }

    void EventMirror::mirrorBypass (juce::AudioProcessorValueTreeState& apvts, const Send& send)
    {
        const auto* raw = apvts.getRawParameterValue (param::bypass);

        if (raw == nullptr)
            return;

        // lastBypass starts false, so the first tick sends setBypass only when bypass is on.
        const bool bypass = raw->load() >= kBypassThreshold;

        if (bypass == lastBypass)
            return;

        lastBypass = bypass;
        emit (send, "setBypass", makePayload ({ { "bypass", bypass } }));
    }

    void EventMirror::mirrorPeak (float peakLeft, float peakRight, const Send& send)
    {
        const auto loudest = peakLeft < peakRight ? peakRight : peakLeft;
        const auto decayed = peakHold * kHoldDecay;

        // The hold keeps values above full scale, so a loud burst lingers at the
        // top of the level for a tick or two before it decays into range.
        peakHold = loudest < decayed ? decayed : loudest;
        const auto level = juce::jlimit (0.0f, 1.0f, peakHold);

        // Example: last sent 0.5 and level 0.54, which is below 0.55, so nothing is sent and the
        // last level drops to 0.45; the same 0.54 on the next tick beats 0.495 and is sent.
        if (level > kPeakThreshold && level > lastPeakLevel * kPeakRise)
        {
            lastPeakLevel = level;
            emit (send, "peak", makePayload ({ { "v", static_cast<double> (level) } }));
        }
        else
        {
            lastPeakLevel *= kPeakFall;
        }
    }

    void EventMirror::mirrorParams (juce::AudioProcessorValueTreeState& apvts, const Send& send)
    {
        // Every parameter the page takes as a number; room and bypass have
        // events of their own.
        for (size_t i = 0; i < numParameters; ++i)
        {
            const auto& row = parameters[i];

            if (row.pageForm != PageForm::number)
                continue;

            const auto* raw = apvts.getRawParameterValue (row.id);

            if (raw == nullptr)
                continue;

            // Every entry starts at minus infinity, so the first difference is infinite and the
            // first tick sends every number parameter.
            const auto value = raw->load();

            // Compared with the last value sent, not the last tick, so a slow
            // drift still reaches the page once it adds up.
            if (std::abs (value - lastParamValues[i]) > kParamThreshold)
            {
                lastParamValues[i] = value;
                emit (send, "setParam", makePayload ({ { "name", row.id }, { "value", pageValue (row, value) } }));
            }
        }
    }
}
