/*
 * Maps the host's numbered programs onto a fixed table of thirteen rooms, each a preset for size,
 * decay, tone and mix. setCurrentProgram hands a change of program to ProgramRequest, which
 * answers whether to load it now, leave it waiting, or drop it; loadProgram clamps the index,
 * records it as the current room and pushes the four values and the room choice to the host.
 * Program names come from roomLabel.
 */
#include "PluginProcessor.h"

#include "ParameterIDs.h"

namespace tavro
{
    // clang-format off
const std::array<TavroAudioProcessor::RoomInfo, 13> TavroAudioProcessor::rooms {{
    //  name          size   decay  tone   mix
    { "LOBBY",        0.55f, 0.48f, 0.6f,  0.28f },
    { "SMOKE",        0.36f, 0.32f, 0.22f, 0.24f },
    { "JUKEBOX",      0.22f, 0.18f, 0.78f, 0.18f },
    { "ALLEY",        0.58f, 0.56f, 0.25f, 0.44f },
    { "DINER",        0.3f,  0.25f, 0.48f, 0.22f },
    { "HONEY",        0.58f, 0.62f, 0.6f,  0.38f },
    { "RED ROOM",     0.62f, 0.66f, 0.38f, 0.46f },
    { "POOL",         0.74f, 0.76f, 0.88f, 0.32f },
    { "BOILER",       0.6f,  0.86f, 0.26f, 0.4f  },
    { "CHAPEL",       0.95f, 0.94f, 0.72f, 0.48f },
    { "CLOSET",       0.08f, 0.1f,  0.18f, 0.14f },
    { "PENTHOUSE",    0.82f, 0.72f, 0.75f, 0.32f },
    { "THE VOID",     0.96f, 0.97f, 0.12f, 0.42f },
}};
    // clang-format on

    int TavroAudioProcessor::numRooms() { return static_cast<int> (rooms.size()); }

    // Out-of-range indices clamp to the nearest room, so -5 reads "01 LOBBY" and 20 reads "13 THE
    // VOID"; the number is one-based and zero-padded to two digits.
    juce::String TavroAudioProcessor::roomLabel (int index)
    {
        const auto r = juce::jlimit (0, numRooms() - 1, index);
        return juce::String::formatted ("%02d ", r + 1) + rooms[static_cast<size_t> (r)].name;
    }

    int TavroAudioProcessor::getNumPrograms() { return numRooms(); }

    // Changes only when loadProgram runs, so a request still waiting leaves the old room reported.
    int TavroAudioProcessor::getCurrentProgram() { return currentRoom; }

    void TavroAudioProcessor::setCurrentProgram (int index)
    {
        // Compared before clamping: asking for 13 while at 12 reloads THE VOID.
        if (index == currentRoom)
        {
            // Asking for the current room voids a request still waiting for a different one, so it
            // is not loaded afterwards.
            programRequest.settleOn (index);
            return;
        }

        switch (programRequest.ask (index))
        {
            case ProgramRequest::Answer::loadNow:
                loadProgram (index);
                break;
            // Nothing happens here; the waiting request is loaded later by ProgramRequest's own
            // timer once it falls due.
            case ProgramRequest::Answer::waits:
                break;
            case ProgramRequest::Answer::dropped:
                // The host shows the program it asked for; tell it the room again.
                programDisplay.retell();
                break;
        }
    }

    // Clamping means 13 loads THE VOID (index 12) and a negative index loads LOBBY; each
    // setValueNotifyingHost tells the host and the parameters' listeners.
    void TavroAudioProcessor::loadProgram (int index)
    {
        const auto r = juce::jlimit (0, numRooms() - 1, index);
        currentRoom = r;

        const auto& room = rooms[static_cast<size_t> (r)];
        const std::pair<const char*, float> presets[] { { param::size, room.size }, { param::decay, room.decay }, { param::tone, room.tone }, { param::mix, room.mix } };

        // An ID missing from apvts is skipped rather than failing the load.
        for (const auto& [id, value] : presets)
            if (auto* param = apvts.getParameter (id))
                param->setValueNotifyingHost (value);

        // The room choice is written only when it differs, so a matching choice sends the host no
        // extra change; a room parameter that is not a choice is skipped.
        if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (apvts.getParameter (param::room)))
            if (choice->getIndex() != r)
                choice->setValueNotifyingHost (choice->convertTo0to1 (static_cast<float> (r)));
    }

    const juce::String TavroAudioProcessor::getProgramName (int index) { return roomLabel (index); }

    // Room names are fixed; a rename from the host is ignored.
    void TavroAudioProcessor::changeProgramName (int, const juce::String&) {}
}
