#include "PluginProcessor.h"

#include "processor/PageSettingsState.h"

namespace tavro
{
    namespace
    {
        const juce::Identifier kCurrentRoomId { "currentRoom" };
        const juce::Identifier kSchemaVersionId { "schemaVersion" };
        const juce::Identifier kParamIdId { "id" };
        const juce::Identifier kValueId { "value" };
        constexpr int kSchemaVersion = 1;

        // The framework's XML reader takes a text that stops inside a tag, as a cut-off
        // save does, for a complete element, and restoring that would reset every
        // parameter. A document as written always ends with its root's closing '>'.
        bool endsWithClosedRoot (const void* data, int sizeInBytes)
        {
            // Called once getXmlFromBinary has accepted the header, so the length is positive.
            const auto length = static_cast<int> (juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4)));
            const auto text = juce::String::fromUTF8 (static_cast<const char*> (data) + 8, juce::jmin (sizeInBytes - 8, length));
            return text.trimEnd().endsWithChar ('>');
        }

        // A parameter the block does not mention keeps its value: its entry comes over
        // from the live tree, since the framework would otherwise fall back to the default.
        void keepUnmentionedParameters (juce::ValueTree& restored, const juce::ValueTree& live)
        {
            for (const auto& param : live)
                if (! restored.getChildWithProperty (kParamIdId, param[kParamIdId]).isValid())
                    restored.appendChild (param.createCopy(), nullptr);
        }

        // An entry without a value restores its parameter's default. The framework
        // leaves such an entry as it was, so the default is written into it here and
        // every entry of the next saved state carries its value.
        void completeMissingValues (juce::ValueTree& restored, juce::AudioProcessorValueTreeState& parameters)
        {
            for (auto param : restored)
                if (! param.hasProperty (kValueId))
                    if (auto* known = parameters.getParameter (param[kParamIdId].toString()))
                        param.setProperty (kValueId, known->convertFrom0to1 (known->getDefaultValue()), nullptr);
        }
    } // namespace

    void TavroAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
    {
        // The room and the format version ride on the copy only, so writing a state
        // never adds anything to the live parameter tree.
        auto state = apvts.copyState();
        state.setProperty (kCurrentRoomId, currentRoom.load(), nullptr);
        state.setProperty (kSchemaVersionId, kSchemaVersion, nullptr);
        PageSettingsState::write (state, reverb, abSlots);

        if (const auto xml = state.createXml())
            copyXmlToBinary (*xml, destData);
    }

    void TavroAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
    {
        // A block we cannot read is dropped whole: parameters and room stay as they were.
        const auto xml = getXmlFromBinary (data, sizeInBytes);

        if (xml == nullptr || ! endsWithClosedRoot (data, sizeInBytes))
            return;

        auto state = juce::ValueTree::fromXml (*xml);
        PageSettingsState::restore (state, reverb, abSlots);
        keepUnmentionedParameters (state, apvts.copyState());
        completeMissingValues (state, apvts);
        apvts.replaceState (state);

        // Every version so far restores the same way, so the version is not consulted.
        if (state.hasProperty (kCurrentRoomId))
            currentRoom = juce::jlimit (0, numRooms() - 1, static_cast<int> (state.getProperty (kCurrentRoomId)));

        // A program asked for before this state is older than it; the host's
        // display may still show that program.
        if (programRequest.restored())
            programDisplay.retell();
    }
}
