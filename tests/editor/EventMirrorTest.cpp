/*
 * Tests EventMirror, which on each tick compares the processor's parameters and the meter peaks
 * with what it last recorded and sends only the differences to the page as named events with
 * object payloads. A real TavroAudioProcessor supplies the parameters; tick collects what the send
 * callback receives, while tickWithoutWebView passes no callback so the mirror records without
 * sending. The tests fix the order and payload shapes of events, the full sending on the first
 * tick, a change threshold of a thousandth, the peak hold and decay rules, and that a tick with
 * nothing new allocates nothing.
 */
#include "editor/EventMirror.h"
#include "AllocationCounter.h"
#include "ProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using namespace tavro;
using namespace processor_test;

namespace
{
    // Every parameter the page shows as a number, in the host's order.
    const std::vector<const char*> kMirrored { "size", "decay", "tone", "mix", "shimmer", "predelay", "drive", "garnish", "mood", "output" };

    // One send call as captured: the event's name and its payload.
    struct Event
    {
        std::string name;
        juce::var payload;
    };

    // The payload's keys in order, each with its type: what the page relies on.
    std::string shapeOf (const juce::var& payload)
    {
        std::string shape;

        // A payload that is not an object gives an empty shape, so a peak sent as a bare number
        // would fail its "v:double" check.
        if (auto* object = payload.getDynamicObject())
        {
            for (const auto& property : object->getProperties())
            {
                const auto& v = property.value;
                // For example a payload with name "mix" and value 0.3 gives
                // "name:string,value:double"; keys appear in the object's own order.
                shape += (shape.empty() ? "" : ",") + property.name.toString().toStdString() + ":"
                         + (v.isInt() ? "int" : v.isBool() ? "bool"
                                            : v.isDouble() ? "double"
                                            : v.isString() ? "string"
                                                           : "other");
            }
        }

        return shape;
    }

    class EventMirrorTest : public ::testing::Test
    {
    protected:
        // Collects events in the order the mirror sends them; peaks default to silence.
        std::vector<Event> tick (float peakLeft = 0.0f, float peakRight = 0.0f)
        {
            std::vector<Event> sent;
            mirror.tick (apvts, peakLeft, peakRight, [&] (const juce::Identifier& name, const juce::var& payload) {
                sent.push_back ({ name.toString().toStdString(), payload });
            });
            return sent;
        }

        // An editor that holds no web view: members move, nothing is sent.
        void tickWithoutWebView (float peak = 0.0f) { mirror.tick (apvts, peak, peak, nullptr); }

        // Keeps only peak events so parameter events in the same tick do not disturb the peak
        // cases.
        std::vector<Event> peakEvents (float peakLeft, float peakRight)
        {
            std::vector<Event> peaks;
            for (auto& event : tick (peakLeft, peakRight))
                if (event.name == "peak")
                    peaks.push_back (event);
            return peaks;
        }

        // Host values snap to 0.01 steps; finer moves, as a ramp between
        // automation points gives them, are written to the raw value directly.
        void storeRaw (const char* id, float value) { apvts.getRawParameterValue (id)->store (value); }

        // Labels each setParam with its parameter so a whole tick's order compares as one vector
        // of strings.
        static std::vector<std::string> namesOf (const std::vector<Event>& events)
        {
            std::vector<std::string> names;
            for (const auto& event : events)
                names.push_back (event.name == "setParam" ? "setParam " + event.payload["name"].toString().toStdString() : event.name);
            return names;
        }

        // A fresh processor per test; its defaults are what the first tick reports.
        TavroAudioProcessor processor;
        juce::AudioProcessorValueTreeState& apvts = processor.apvts;
        // Starts with nothing recorded, so the first tick sends the full state.
        EventMirror mirror;
    };
}

// Bypass starts off both in the processor and in the mirror, so no setBypass goes out on the first
// tick.
TEST_F (EventMirrorTest, FirstTickSendsTheRoomAndEveryOtherParameterButBypass)
{
    const auto events = tick();

    EXPECT_EQ (namesOf (events), (std::vector<std::string> { "setRoom", "setParam size", "setParam decay", "setParam tone",
                                                             "setParam mix", "setParam shimmer", "setParam predelay", "setParam drive",
                                                             "setParam garnish", "setParam mood", "setParam output" }));
    ASSERT_EQ (events.size(), 11u);

    EXPECT_EQ (shapeOf (events[0].payload), "roomIdx:int");
    // The processor's default room.
    EXPECT_EQ (static_cast<int> (events[0].payload["roomIdx"]), 6);

    for (size_t i = 0; i < kMirrored.size(); ++i)
    {
        SCOPED_TRACE (kMirrored[i]);
        const auto& payload = events[i + 1].payload;
        EXPECT_EQ (shapeOf (payload), "name:string,value:double");
        // The value sent is exactly the raw parameter value, widened to double.
        EXPECT_EQ (static_cast<double> (payload["value"]), static_cast<double> (raw (processor, kMirrored[i])));
        // The mirror records what it sent, indexed by the parameter's position.
        EXPECT_EQ (mirror.getLastParamValues()[tavro::parameterIndex (kMirrored[i])], raw (processor, kMirrored[i]));
    }

    EXPECT_EQ (mirror.getLastRoomIndex(), 6);
    EXPECT_FALSE (mirror.getLastBypass());
    // Nothing changed, so a second tick sends nothing.
    EXPECT_TRUE (tick().empty());
}

// The page shows output in decibels and pre-delay as a fraction, so both
// travel as the host's raw values; -1 dB is a value like any other.
TEST_F (EventMirrorTest, OutputAndPreDelayTravelAsRawValues)
{
    setRaw (processor, "output", -1.0f);
    setRaw (processor, "predelay", 0.8f);

    std::map<std::string, double> sent;
    for (const auto& event : tick())
        if (event.name == "setParam")
            sent[event.payload["name"].toString().toStdString()] = static_cast<double> (event.payload["value"]);

    ASSERT_EQ (sent.count ("output"), 1u);
    EXPECT_NEAR (sent["output"], -1.0, 1.0e-6);
    ASSERT_EQ (sent.count ("predelay"), 1u);
    EXPECT_NEAR (sent["predelay"], 0.8, 1.0e-6);

    // Only the parameter that moved since the last tick is sent.
    setRaw (processor, "output", -6.5f);
    const auto events = tick();
    ASSERT_EQ (namesOf (events), std::vector<std::string> { "setParam output" });
    EXPECT_NEAR (static_cast<double> (events[0].payload["value"]), -6.5, 1.0e-6);
}

// The editor ticks twenty times a second for as long as it is open; a tick
// that finds nothing new must not touch the heap.
TEST_F (EventMirrorTest, AQuietTickAllocatesNothing)
{
    int sent = 0;
    const EventMirror::Send send = [&] (const juce::Identifier&, const juce::var&) { ++sent; };
    // The first tick sends the full state; the count is reset so only the second tick's sends are
    // counted.
    mirror.tick (apvts, 0.2f, 0.2f, send);
    sent = 0;

    AllocationCounter::Scope allocations;
    // Nothing moved and a peak of 0.2 is not above the 0.45 threshold, so there is neither an
    // event nor a reason to build a payload.
    mirror.tick (apvts, 0.2f, 0.2f, send);

    EXPECT_EQ (allocations.count(), 0);
    EXPECT_EQ (sent, 0);
}

TEST_F (EventMirrorTest, BypassIsSentWhenItFlips)
{
    setNormalised (processor, "bypass", 1.0f);
    auto events = tick();
    ASSERT_FALSE (events.empty());
    // Index 1 because setRoom always leads the first tick.
    EXPECT_EQ (events[1].name, "setBypass");
    EXPECT_EQ (shapeOf (events[1].payload), "bypass:bool");
    EXPECT_TRUE (static_cast<bool> (events[1].payload["bypass"]));

    setNormalised (processor, "bypass", 0.0f);
    events = tick();
    ASSERT_EQ (namesOf (events), std::vector<std::string> { "setBypass" });
    EXPECT_FALSE (static_cast<bool> (events[0].payload["bypass"]));
}

// Events within one tick follow a fixed order, room, bypass, peak, then parameters in host order,
// whatever order the changes were made in; here the parameters change in reverse.
TEST_F (EventMirrorTest, AllEventsOfOneTickComeInOrder)
{
    tick();

    // Normalised 1.0 is the last of the thirteen rooms, index 12.
    setNormalised (processor, "room", 1.0f);
    setNormalised (processor, "bypass", 1.0f);
    for (auto id = kMirrored.rbegin(); id != kMirrored.rend(); ++id)
        setNormalised (processor, *id, 0.9f);

    // The louder channel, 0.7, is above the threshold and is sent as the peak.
    const auto events = tick (0.7f, 0.3f);

    EXPECT_EQ (namesOf (events), (std::vector<std::string> { "setRoom", "setBypass", "peak", "setParam size", "setParam decay",
                                                             "setParam tone", "setParam mix", "setParam shimmer", "setParam predelay",
                                                             "setParam drive", "setParam garnish", "setParam mood", "setParam output" }));
    ASSERT_EQ (events.size(), 13u);
    EXPECT_EQ (static_cast<int> (events[0].payload["roomIdx"]), 12);
    EXPECT_EQ (shapeOf (events[2].payload), "v:double");
    EXPECT_EQ (static_cast<double> (events[2].payload["v"]), static_cast<double> (0.7f));
}

TEST_F (EventMirrorTest, ChangesSeenWithoutAWebViewAreNeverSentLater)
{
    // Without a web view the mirror still records, so changes seen then count as sent and never go
    // out later.
    tickWithoutWebView();
    EXPECT_EQ (mirror.getLastRoomIndex(), 6);
    EXPECT_TRUE (tick().empty());

    // 0.25 of the twelve steps selects room index 3.
    setNormalised (processor, "room", 0.25f);
    setNormalised (processor, "bypass", 1.0f);
    setNormalised (processor, "mix", 0.1f);
    tickWithoutWebView (0.9f);
    EXPECT_EQ (mirror.getLastRoomIndex(), 3);
    EXPECT_TRUE (mirror.getLastBypass());
    EXPECT_FLOAT_EQ (mirror.getLastParamValues()[tavro::parameterIndex ("mix")], 0.1f);
    EXPECT_FLOAT_EQ (mirror.getLastPeakLevel(), 0.9f);
    EXPECT_TRUE (tick().empty());

    setNormalised (processor, "room", 0.5f);
    // 0.5 selects room 6, which differs from the recorded 3, so only setRoom goes out.
    EXPECT_EQ (namesOf (tick()), std::vector<std::string> { "setRoom" });
}

// The move must be strictly more than 0.001 from the last value sent, in either direction; exactly
// 0.001 sends nothing.
TEST_F (EventMirrorTest, AParameterMustMoveMoreThanAThousandthFromItsLastEvent)
{
    const std::vector<std::pair<float, bool>> cases {
        { 0.0005f, false },
        { 0.001f, false },
        { -0.001f, false },
        { 0.0011f, true },
        { -0.0011f, true },
        { 0.5f, true },
    };

    for (const auto& [delta, sent] : cases)
    {
        SCOPED_TRACE (delta);
        // Storing 0.5 and ticking makes 0.5 the last value sent before each case, whatever the
        // previous case left.
        storeRaw ("tone", 0.5f);
        tick();

        storeRaw ("tone", 0.5f + delta);
        const auto events = tick();

        EXPECT_EQ (events.size(), sent ? 1u : 0u);
        if (sent && ! events.empty())
        {
            EXPECT_EQ (static_cast<double> (events[0].payload["value"]), static_cast<double> (0.5f + delta));
        }
    }
}

// Each tick moves 0.0004, so the distance from the last sent value reaches 0.0012 at tick 3 and
// crosses the threshold; that value becomes the new reference, and ticks 6 and 9 repeat the
// pattern.
TEST_F (EventMirrorTest, ASlowRampIsSentEveryThirdTickWithTheValueReached)
{
    storeRaw ("decay", 0.5f);
    tick();

    std::vector<int> ticksWithEvents;

    for (int i = 1; i <= 9; ++i)
    {
        const auto value = 0.5f + 0.0004f * static_cast<float> (i);
        storeRaw ("decay", value);

        for (const auto& event : tick())
        {
            ticksWithEvents.push_back (i);
            EXPECT_EQ (static_cast<double> (event.payload["value"]), static_cast<double> (value));
        }
    }

    EXPECT_EQ (ticksWithEvents, (std::vector<int> { 3, 6, 9 }));
}

// The mirror reads values only at the tick, so the intermediate 0.3 is never seen.
TEST_F (EventMirrorTest, TwoChangesWithinOneTickGiveOneEventWithTheLatestValue)
{
    tick();
    setNormalised (processor, "shimmer", 0.3f);
    setNormalised (processor, "shimmer", 0.7f);

    const auto events = tick();
    ASSERT_EQ (namesOf (events), std::vector<std::string> { "setParam shimmer" });
    EXPECT_EQ (static_cast<double> (events[0].payload["value"]), static_cast<double> (raw (processor, "shimmer")));
}

TEST_F (EventMirrorTest, PeakEventsFollowTheHoldRiseAndFallRules)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<float, float>> peaks; // left, right per tick
        std::vector<std::optional<float>> events;   // the v sent at each tick, if any
        std::vector<float> holds;                   // peakHold after each tick, where checked
    };

    const std::vector<Case> cases {
        { "steady 0.6 gives an event every second tick",
          { { 0.6f, 0.6f }, { 0.6f, 0.6f }, { 0.6f, 0.6f }, { 0.6f, 0.6f }, { 0.6f, 0.6f }, { 0.6f, 0.6f } },
          { 0.6f, {}, 0.6f, {}, 0.6f, {} },
          {} },
        { "1.3 then silence: one event at full level while the hold stays above it",
          { { 1.3f, 0.0f }, { 0.0f, 0.0f }, { 0.0f, 0.0f }, { 0.0f, 0.0f } },
          { 1.0f, {}, {}, {} },
          { 1.3f, 1.066f, 0.87412f, 0.7167784f } },
        { "1.0 then silence: one event, the hold falls below 0.45 at the fifth tick after",
          { { 1.0f, 1.0f }, { 0.0f, 0.0f }, { 0.0f, 0.0f }, { 0.0f, 0.0f }, { 0.0f, 0.0f }, { 0.0f, 0.0f } },
          { 1.0f, {}, {}, {}, {}, {} },
          { 1.0f, 0.82f, 0.6724f, 0.551368f, 0.4521218f, 0.3707398f } },
        { "exactly 0.45 is not above the threshold", { { 0.45f, 0.45f } }, { {} }, {} },
        { "0.46 after silence is", { { 0.0f, 0.0f }, { 0.46f, 0.1f } }, { {}, 0.46f }, {} },
        { "the louder channel counts", { { 0.2f, 0.7f } }, { 0.7f }, {} },
        { "a rise of more than a tenth per tick gives an event every tick",
          { { 0.5f, 0.5f }, { 0.56f, 0.56f }, { 0.62f, 0.62f } },
          { 0.5f, 0.56f, 0.62f },
          {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A fresh mirror per case so no hold or last level carries over.
        mirror = EventMirror();

        for (size_t i = 0; i < c.peaks.size(); ++i)
        {
            SCOPED_TRACE ("tick " + std::to_string (i));
            const auto events = peakEvents (c.peaks[i].first, c.peaks[i].second);

            if (c.events[i].has_value())
            {
                ASSERT_EQ (events.size(), 1u);
                EXPECT_EQ (shapeOf (events[0].payload), "v:double");
                EXPECT_EQ (static_cast<double> (events[0].payload["v"]), static_cast<double> (*c.events[i]));
            }
            else
            {
                EXPECT_TRUE (events.empty());
            }

            // The hold is checked only for the ticks the case lists.
            if (i < c.holds.size())
            {
                EXPECT_NEAR (mirror.getPeakHold(), c.holds[i], 1.0e-6f);
            }
        }
    }
}

// A peak event sets the last level to its value; a tick without one scales it by 0.9: 0.6, then
// 0.54, then 0.486.
TEST_F (EventMirrorTest, TheLastLevelFallsByATenthPerTickWithoutAnEvent)
{
    peakEvents (0.6f, 0.6f);
    EXPECT_FLOAT_EQ (mirror.getLastPeakLevel(), 0.6f);

    peakEvents (0.6f, 0.6f);
    // The second steady 0.6 tick sends no event, so the level falls instead of staying at 0.6.
    EXPECT_FLOAT_EQ (mirror.getLastPeakLevel(), 0.54f);

    peakEvents (0.0f, 0.0f);
    EXPECT_FLOAT_EQ (mirror.getLastPeakLevel(), 0.486f);
}
