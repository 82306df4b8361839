// The rooms as host programs: selection rules and names.
#include "MessagePump.h"
#include "ProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <thread>

using namespace tavro;
using namespace processor_test;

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
    const auto before = rawValues (p);

    p.setCurrentProgram (6);

    EXPECT_EQ (rawValues (p), before); // layout defaults, not RED ROOM's presets
    EXPECT_FLOAT_EQ (raw (p, "size"), 0.6f);
}

TEST (RoomPrograms, ANewProgramLoadsFourPresetsAndTheRoomWithoutGestures)
{
    TavroAudioProcessor p;
    setNormalised (p, "shimmer", 0.3f);
    setNormalised (p, "output", 0.75f);
    const auto before = rawValues (p);

    HostLog host (p);
    p.setCurrentProgram (0);

    EXPECT_EQ (p.getCurrentProgram(), 0);
    const auto after = rawValues (p);
    EXPECT_FLOAT_EQ (after[0], 0.55f);
    EXPECT_FLOAT_EQ (after[1], 0.48f);
    EXPECT_FLOAT_EQ (after[2], 0.6f);
    EXPECT_FLOAT_EQ (after[3], 0.28f);
    EXPECT_FLOAT_EQ (after[9], 0.0f);
    for (size_t i : { 4u, 5u, 6u, 7u, 8u, 10u, 11u })
        EXPECT_FLOAT_EQ (after[i], before[i]) << tavro::parameters[i].id;

    // Four presets and the room, each a change without a gesture.
    EXPECT_EQ (host.entries, (HostLog::Entries { "set size", "set decay", "set tone", "set mix", "set room" }));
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
        setNormalised (p, "size", 0.01f);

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
    setNormalised (p, "room", 3.0f / 12.0f); // the room moved by automation; no audio block has run since
    ASSERT_EQ (p.getCurrentProgram(), 6);

    HostLog host (p);
    p.setCurrentProgram (3);

    EXPECT_FLOAT_EQ (raw (p, "size"), 0.58f);
    // The four presets; the room stays as it was.
    EXPECT_EQ (host.entries, (HostLog::Entries { "set size", "set decay", "set tone", "set mix" }));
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
    setNormalised (p, "room", 0.0f);
    EXPECT_FLOAT_EQ (room->load(), 0.0f);
}

// A host that reopens a project re-selects the program it remembers around the
// restore; what it remembers can be the program chosen before the user moved
// the room (DINER here) or the one its display showed at the save (ALLEY).
TEST (RoomPrograms, ARestoredStateStandsWhateverOrderTheHostReselectsIn)
{
    const auto processOneBlock = [] (TavroAudioProcessor& p) {
        prepareAt48k (p, 64);
        playSilentBlock (p, 64);
    };

    TavroAudioProcessor saved;
    saved.setCurrentProgram (4);
    const std::pair<const char*, float> edits[] { { "size", 0.23f }, { "decay", 0.81f }, { "tone", 0.67f }, { "mix", 0.72f } };
    for (const auto& [id, value] : edits)
        setNormalised (saved, id, value);
    setNormalised (saved, "room", 3.0f / 12.0f);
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

        EXPECT_EQ (rawValues (reopened), rawValues (saved));
        EXPECT_EQ (reopened.getCurrentProgram(), 3);

        // Once audio runs, choosing a program loads it again.
        processOneBlock (reopened);
        reopened.setCurrentProgram (4);
        EXPECT_FLOAT_EQ (raw (reopened, "size"), 0.3f);
        EXPECT_FLOAT_EQ (raw (reopened, "room"), 4.0f);
    }
}

// A host may hand a program change over inside a process call, on the audio
// thread. The block already sounds the program; loading it into the
// parameters, which notifies the host and every listener, waits for the
// message thread.
TEST (RoomPrograms, AProgramAskedOnTheAudioThreadIsLoadedOnTheMessageThread)
{
    TavroAudioProcessor p;
    prepareAt48k (p, 64);
    playSilentBlock (p, 64);

    struct Threads : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override
        {
            allOnMessageThread = allOnMessageThread && juce::MessageManager::getInstance()->isThisTheMessageThread();
            ++changes;
        }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        std::atomic<bool> allOnMessageThread { true };
        std::atomic<int> changes { 0 };
    } threads;
    p.addListener (&threads);

    // The host sends the change again in the next call, when the block has
    // already made THE VOID the current room: it must still be loaded.
    std::thread audioThread ([&] {
        p.setCurrentProgram (12);
        playSilentBlock (p, 64);
        p.setCurrentProgram (12);
    });
    audioThread.join();

    EXPECT_FLOAT_EQ (raw (p, "size"), 0.6f);
    EXPECT_FLOAT_EQ (p.reverb.targetSize.load(), 0.96f);
    EXPECT_EQ (p.reverb.roomIndex.load(), 12);

    pumpMessagesFor (200);
    p.removeListener (&threads);

    EXPECT_FLOAT_EQ (raw (p, "size"), 0.96f);
    EXPECT_FLOAT_EQ (raw (p, "room"), 12.0f);
    EXPECT_EQ (p.getCurrentProgram(), 12);
    EXPECT_EQ (threads.changes.load(), 5);
    EXPECT_TRUE (threads.allOnMessageThread.load());
}
