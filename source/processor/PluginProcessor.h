#pragma once

#include "engine/TavroReverb.h"
#include "processor/AbSlots.h"
#include "processor/HostProgramDisplay.h"
#include "processor/ParameterTable.h"
#include "processor/ProgramRequest.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

namespace tavro
{
    class TavroAudioProcessor : public juce::AudioProcessor
    {
    public:
        struct RoomInfo
        {
            const char* name;
            float size;
            float decay;
            float tone;
            float mix;
        };

        // The thirteen rooms, indexed by room index; also the host's programs.
        static const std::array<RoomInfo, 13> rooms;

        // How many rooms there are, and a room's label as the "room" choice and
        // the host's program list show it: "07 RED ROOM". An index out of range
        // names the nearest room.
        static int numRooms();
        static juce::String roomLabel (int index);

        TavroAudioProcessor();
        ~TavroAudioProcessor() override;

        const juce::String getName() const override;
        void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
        void releaseResources() override;
        void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
        using juce::AudioProcessor::processBlock;
        void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
        using juce::AudioProcessor::processBlockBypassed;
        double getTailLengthSeconds() const override;
        bool acceptsMidi() const override;
        bool producesMidi() const override;
        bool isMidiEffect() const override;
        juce::AudioProcessorEditor* createEditor() override;
        bool hasEditor() const override;
        int getNumPrograms() override;
        int getCurrentProgram() override;
        void setCurrentProgram (int index) override;
        const juce::String getProgramName (int index) override;
        void changeProgramName (int index, const juce::String& newName) override;
        void getStateInformation (juce::MemoryBlock& destData) override;
        void setStateInformation (const void* data, int sizeInBytes) override;
        bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

        static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

        juce::AudioProcessorValueTreeState apvts;

    private:
        std::atomic<int> currentRoom;

    public:
        std::atomic<float> peakLeft;
        std::atomic<float> peakRight;
        TavroReverb reverb;

        // The page's A/B slots, kept with the project.
        AbSlots abSlots;

    private:
        // Each parameter's raw value, in the parameter table's order; looked up
        // once at construction so the audio thread never searches by name.
        std::array<std::atomic<float>*, numParameters> rawParameterValues {};

        int lastSeenRoom;
        float bypassMix;
        float smoothedOutputGain;
        // Each parameter's raw value as last read finite, in the table's order: a
        // NaN or an infinity keeps the last good value, and never reaches the int
        // conversion of a choice, where it would be undefined.
        std::array<FiniteControl, numParameters> lastGoodValues = startingValues();

        // Until prepareToPlay has sized the engine and the copy below, blocks pass
        // through untouched: some hosts call process before or during activation.
        std::atomic<bool> preparedForAudio { false };

        // The unprocessed block that the bypass crossfade blends back; sized once in
        // prepareToPlay for the largest block and layout, so the audio thread never
        // allocates it.
        juce::AudioBuffer<float> bypassCopy;

        // Declared after currentRoom, which it watches, and destroyed first.
        HostProgramDisplay programDisplay { *this, currentRoom };

        // Declared after the parameters it loads, and destroyed first.
        ProgramRequest programRequest { [this] (int program) { loadProgram (program); } };

        // Loads a room's four preset values and the room itself. Message thread.
        void loadProgram (int index);

        void handParametersToEngine();

        // The program a host asked for is heard from the first block after the
        // request, before the message thread has loaded it: the engine gets its
        // values instead of the parameters' until then. -1 when none waits.
        void processSubBlock (juce::AudioBuffer<float>& block, int waitingProgram);

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TavroAudioProcessor)
    };
}
