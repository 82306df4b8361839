#pragma once

#include "EngineTestSupport.h"
#include "processor/ParameterTable.h"
#include "processor/PluginProcessor.h"

#include <string>
#include <vector>

namespace tavro
{
    // Small helpers for driving the processor in tests the way a host does:
    // parameters through their host interface, audio in blocks.
    namespace processor_test
    {
        // A parameter's raw value, in its own units.
        inline float raw (const TavroAudioProcessor& processor, const char* id)
        {
            return processor.apvts.getRawParameterValue (id)->load();
        }

        // Every parameter's raw value, in the layout's order.
        inline std::vector<float> rawValues (const TavroAudioProcessor& processor)
        {
            std::vector<float> values;

            for (const auto& row : parameters)
                values.push_back (raw (processor, row.id));

            return values;
        }

        // Sets a parameter as a host does, from a normalised value.
        inline void setNormalised (TavroAudioProcessor& processor, const char* id, float normalised)
        {
            processor.apvts.getParameter (id)->setValueNotifyingHost (normalised);
        }

        // Sets a parameter as a host does, from a raw value in its own units.
        inline void setRaw (TavroAudioProcessor& processor, const char* id, float value)
        {
            auto* param = processor.apvts.getParameter (id);
            param->setValueNotifyingHost (param->convertTo0to1 (value));
        }

        // Prepares the processor as a host does before playback at 48 kHz.
        inline void prepareAt48k (TavroAudioProcessor& processor, int blockSize)
        {
            processor.setRateAndBufferSizeDetails (48000.0, blockSize);
            processor.prepareToPlay (48000.0, blockSize);
        }

        // Plays one block of silence, the first audio a host sends.
        inline void playSilentBlock (TavroAudioProcessor& processor, int blockSize)
        {
            juce::AudioBuffer<float> audio (2, blockSize);
            juce::MidiBuffer midi;
            audio.clear();
            processor.processBlock (audio, midi);
        }

        // Feeds `audio` through in consecutive blocks, in place.
        inline void render (TavroAudioProcessor& processor, juce::AudioBuffer<float>& audio, int blockSize)
        {
            juce::MidiBuffer midi;
            engine_test::forEachBlock (audio, blockSize, [&] (juce::AudioBuffer<float>& block) { processor.processBlock (block, midi); });
        }

        // What the host hears of a processor while this lives: gesture begins and
        // ends and value changes, each as "begin", "end" or "set" and the
        // parameter's identifier, in order.
        class HostLog : public juce::AudioProcessorListener
        {
        public:
            using Entries = std::vector<std::string>;

            explicit HostLog (juce::AudioProcessor& p) : processor (p) { processor.addListener (this); }
            ~HostLog() override { processor.removeListener (this); }

            void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { add ("set", index); }
            void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
            void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { add ("begin", index); }
            void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { add ("end", index); }

            Entries entries;

        private:
            void add (const char* what, int index)
            {
                const auto* param = dynamic_cast<juce::RangedAudioParameter*> (processor.getParameters()[index]);
                entries.push_back (std::string (what) + " " + (param != nullptr ? param->paramID.toStdString() : "?"));
            }

            juce::AudioProcessor& processor;

            JUCE_DECLARE_NON_COPYABLE (HostLog)
        };
    }
}
