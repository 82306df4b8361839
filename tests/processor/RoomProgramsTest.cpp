// The rooms as host programs: selection rules and names.
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

namespace
{
    struct Snapshot
    {
        std::array<float, 12> raw;
    };

    const char* const kIds[] { "size", "decay", "tone", "mix", "shimmer", "predelay",
                               "drive", "garnish", "mood", "room", "bypass", "output" };

    Snapshot snapshot (TavroAudioProcessor& p)
    {
        Snapshot s {};
        for (size_t i = 0; i < 12; ++i)
            s.raw[i] = p.apvts.getRawParameterValue (kIds[i])->load();
        return s;
    }

    float raw (TavroAudioProcessor& p, const char* id) { return p.apvts.getRawParameterValue (id)->load(); }
    void set (TavroAudioProcessor& p, const char* id, float normalised) { p.apvts.getParameter (id)->setValueNotifyingHost (normalised); }

    // Counts the host notifications and gestures a change produces.
    struct HostSpy : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++changes; }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++gestures; }
        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { ++gestures; }
        int changes = 0, gestures = 0;
    };
} // namespace

TEST (RoomPrograms, TableHoldsThirteenRoomsInOrder)
{
    const auto& rooms = TavroAudioProcessor::rooms;
    ASSERT_EQ (rooms.size(), 13u);
    EXPECT_STREQ (rooms[0].name, "LOBBY");
    EXPECT_STREQ (rooms[6].name, "RED ROOM");
    EXPECT_STREQ (rooms[12].name, "THE VOID");
    EXPECT_FLOAT_EQ (rooms[10].size, 0.08f);
    EXPECT_FLOAT_EQ (rooms[9].decay, 0.94f);
    EXPECT_FLOAT_EQ (rooms[7].tone, 0.88f);
    EXPECT_FLOAT_EQ (rooms[12].mix, 0.42f);

    for (const auto& room : rooms)
        for (float v : { room.size, room.decay, room.tone, room.mix })
            EXPECT_TRUE (v >= 0.0f && v <= 1.0f) << room.name;
}

TEST (RoomPrograms, SelectingTheCurrentProgramReloadsNothing)
{
    TavroAudioProcessor p;
    ASSERT_EQ (p.getNumPrograms(), 13);
    const auto before = snapshot (p);

    p.setCurrentProgram (6);

    EXPECT_EQ (snapshot (p).raw, before.raw); // layout defaults, not RED ROOM's presets
    EXPECT_FLOAT_EQ (raw (p, "size"), 0.6f);
}

TEST (RoomPrograms, ANewProgramLoadsFourPresetsAndTheRoomWithoutGestures)
{
    TavroAudioProcessor p;
    set (p, "shimmer", 0.3f);
    set (p, "output", 0.75f);
    const auto before = snapshot (p);

    HostSpy spy;
    p.addListener (&spy);
    p.setCurrentProgram (0);
    p.removeListener (&spy);

    EXPECT_EQ (p.getCurrentProgram(), 0);
    const auto after = snapshot (p);
    EXPECT_FLOAT_EQ (after.raw[0], 0.55f);
    EXPECT_FLOAT_EQ (after.raw[1], 0.48f);
    EXPECT_FLOAT_EQ (after.raw[2], 0.6f);
    EXPECT_FLOAT_EQ (after.raw[3], 0.28f);
    EXPECT_FLOAT_EQ (after.raw[9], 0.0f);
    for (size_t i : { 4u, 5u, 6u, 7u, 8u, 10u, 11u })
        EXPECT_FLOAT_EQ (after.raw[i], before.raw[i]) << kIds[i];

    EXPECT_EQ (spy.gestures, 0);
    EXPECT_EQ (spy.changes, 5);
}

TEST (RoomPrograms, IndexIsComparedBeforeItIsClamped)
{
    struct Row
    {
        int from;
        int request;
        int expectedRoom;
        bool reloads;
    };
    const Row rows[] {
        { 6, -1, 0, true },
        { 6, 15, 12, true },
        { 12, 13, 12, true }, // 13 differs from 12, so THE VOID's presets load again
        { 12, 12, 12, false },
        { 3, 3, 3, false },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (juce::String (row.from) + " -> " + juce::String (row.request));
        TavroAudioProcessor p;
        p.setCurrentProgram (row.from);
        set (p, "size", 0.01f);

        p.setCurrentProgram (row.request);

        EXPECT_EQ (p.getCurrentProgram(), row.expectedRoom);
        EXPECT_FLOAT_EQ (raw (p, "room"), (float) row.expectedRoom);
        const auto expectedSize = row.reloads ? TavroAudioProcessor::rooms[(size_t) row.expectedRoom].size : 0.01f;
        EXPECT_FLOAT_EQ (raw (p, "size"), expectedSize);
    }
}

TEST (RoomPrograms, RoomAlreadyShownStillLoadsPresetsButIsNotTouched)
{
    TavroAudioProcessor p;
    set (p, "room", 3.0f / 12.0f); // the room moved by automation; no audio block has run since
    ASSERT_EQ (p.getCurrentProgram(), 6);

    HostSpy spy;
    p.addListener (&spy);
    p.setCurrentProgram (3);
    p.removeListener (&spy);

    EXPECT_FLOAT_EQ (raw (p, "size"), 0.58f);
    EXPECT_EQ (spy.changes, 4); // size, decay, tone, mix; the room stays as it was
    EXPECT_EQ (p.getCurrentProgram(), 3);
}

TEST (RoomPrograms, NamesAreFixedAndClamped)
{
    TavroAudioProcessor p;
    struct Row
    {
        int index;
        const char* name;
    };
    const Row rows[] { { 0, "01 LOBBY" }, { 6, "07 RED ROOM" }, { 12, "13 THE VOID" }, { -4, "01 LOBBY" }, { 99, "13 THE VOID" } };
    for (const auto& row : rows)
        EXPECT_EQ (p.getProgramName (row.index), row.name);

    p.changeProgramName (3, "MY ROOM");
    EXPECT_EQ (p.getProgramName (3), "04 ALLEY");
}

TEST (RoomPrograms, CachedPointersFollowEveryChange)
{
    TavroAudioProcessor p;
    const auto* room = p.apvts.getRawParameterValue ("room");
    p.setCurrentProgram (11);
    EXPECT_FLOAT_EQ (room->load(), 11.0f);
    set (p, "room", 0.0f);
    EXPECT_FLOAT_EQ (room->load(), 0.0f);
}

// A host that reopens a project re-selects the program it remembers around the
// restore; what it remembers can be the program chosen before the user moved
// the room (DINER here) or the one its display showed at the save (ALLEY).
TEST (RoomPrograms, ARestoredStateStandsWhateverOrderTheHostReselectsIn)
{
    const auto processOneBlock = [] (TavroAudioProcessor& p) {
        p.setRateAndBufferSizeDetails (48000.0, 64);
        p.prepareToPlay (48000.0, 64);
        juce::AudioBuffer<float> audio (2, 64);
        audio.clear();
        juce::MidiBuffer midi;
        p.processBlock (audio, midi);
    };

    TavroAudioProcessor saved;
    saved.setCurrentProgram (4);
    const std::pair<const char*, float> edits[] { { "size", 0.23f }, { "decay", 0.81f }, { "tone", 0.67f }, { "mix", 0.72f } };
    for (const auto& [id, value] : edits)
        set (saved, id, value);
    set (saved, "room", 3.0f / 12.0f);
    processOneBlock (saved);
    ASSERT_EQ (saved.getCurrentProgram(), 3);
    juce::MemoryBlock state;
    saved.getStateInformation (state);

    struct Order
    {
        const char* name;
        int before;
        int after;
    };
    const Order orders[] {
        { "remembered program, state, remembered program", 4, 4 },
        { "state, remembered program", -1, 4 },
        { "remembered program, state", 4, -1 },
        { "state, displayed program", -1, 3 },
        { "displayed program, state, displayed program", 3, 3 },
    };

    for (const auto& order : orders)
    {
        SCOPED_TRACE (order.name);
        TavroAudioProcessor reopened;
        if (order.before >= 0)
            reopened.setCurrentProgram (order.before);
        reopened.setStateInformation (state.getData(), (int) state.getSize());
        if (order.after >= 0)
            reopened.setCurrentProgram (order.after);

        EXPECT_EQ (snapshot (reopened).raw, snapshot (saved).raw);
        EXPECT_EQ (reopened.getCurrentProgram(), 3);

        // Once audio runs, choosing a program loads it again.
        processOneBlock (reopened);
        reopened.setCurrentProgram (4);
        EXPECT_FLOAT_EQ (raw (reopened, "size"), 0.3f);
        EXPECT_FLOAT_EQ (raw (reopened, "room"), 4.0f);
    }
}
