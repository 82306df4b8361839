// The room index is shared by two tables kept apart on purpose: the
// processor's rooms (names and program presets) and the engine's acoustics.
// A row added to one and not the other would shift every room after it.
#include "engine/TavroReverb.h"
#include "processor/ParameterIDs.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace tavro;

TEST (RoomTables, NamesLabelsProgramsAndBothTablesAgree)
{
    const auto& rooms = TavroAudioProcessor::rooms;
    TavroAudioProcessor processor;
    const auto* choice = dynamic_cast<juce::AudioParameterChoice*> (processor.apvts.getParameter (tavro::param::room));
    ASSERT_NE (choice, nullptr);

    EXPECT_EQ (TavroReverb::numRooms, static_cast<int> (rooms.size()));
    EXPECT_EQ (TavroAudioProcessor::numRooms(), static_cast<int> (rooms.size()));
    ASSERT_EQ (choice->choices.size(), static_cast<int> (rooms.size()));
    EXPECT_EQ (processor.getNumPrograms(), static_cast<int> (rooms.size()));

    std::set<std::string> names;

    for (int i = 0; i < static_cast<int> (rooms.size()); ++i)
    {
        const auto* name = rooms[static_cast<size_t> (i)].name;
        ASSERT_NE (name, nullptr) << "room " << i << " has no row";
        EXPECT_TRUE (names.insert (name).second) << name << " appears twice";

        const auto label = juce::String::formatted ("%02d ", i + 1) + name;
        EXPECT_EQ (choice->choices[i], label);
        EXPECT_EQ (processor.getProgramName (i), label);
    }
}
