// What a host sees when it loads the bundle: identity, parameters, layouts,
// programs and audio, all through JUCE's VST3 hosting.
#include "ExpectedParameters.h"
#include "HostedTavro.h"

#include <gtest/gtest.h>

using namespace tavro;

namespace
{
    // Each test gets its own freshly instantiated plug-in; a null instance fails SetUp, and
    // googletest then skips that test's body.
    class HostedInstance : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            plugin = HostedTavro::instantiate();
            ASSERT_NE (plugin, nullptr);
        }

        // Returns the parameter at that position in the host's list with no range check, so index
        // must be below getParameters().size().
        juce::AudioProcessorParameter& param (int index) { return *plugin->getParameters()[index]; }

        std::unique_ptr<juce::AudioPluginInstance> plugin;
    };
} // namespace

// Checks the description a host's scan produces, without preparing any instance.
TEST (HostScan, DescribesThePlugin)
{
    const auto d = HostedTavro::describe();
    EXPECT_EQ (d.name, "The Tavro");
    EXPECT_EQ (d.descriptiveName, "The Tavro");
    EXPECT_EQ (d.manufacturerName, "Zembrolin");
    EXPECT_EQ (d.category, "Fx|Reverb");
    EXPECT_EQ (d.version, "0.1.0");
    EXPECT_EQ (d.pluginFormatName, "VST3");
    EXPECT_FALSE (d.isInstrument);
}

TEST_F (HostedInstance, AnswersItsFixedQuestions)
{
    EXPECT_EQ (plugin->getName(), "The Tavro");
    // A tail of 16 seconds tells the host how long to keep processing after the input goes silent.
    EXPECT_DOUBLE_EQ (plugin->getTailLengthSeconds(), 16.0);
    EXPECT_FALSE (plugin->acceptsMidi());
    EXPECT_FALSE (plugin->producesMidi());
    EXPECT_TRUE (plugin->hasEditor());
    EXPECT_EQ (plugin->getLatencySamples(), 0);
    EXPECT_EQ (plugin->getTotalNumInputChannels(), 2);
    EXPECT_EQ (plugin->getTotalNumOutputChannels(), 2);
}

TEST_F (HostedInstance, ListsTheTwelveParametersThenTheWrappersTwo)
{
    struct Row
    {
        const char* name;
        const char* label;
        float defaultValue;
        const char* text;
    };
    // The plug-in's own parameters come first, in the order of kExpectedParameters, so row i
    // matches parameter i.
    std::vector<Row> rows;
    for (const auto& own : kExpectedParameters)
        rows.push_back ({ own.name, own.label, own.normalisedDefault, own.defaultText });

    // Added by JUCE's VST3 wrapper: the host's own bypass and the program change.
    rows.push_back ({ "Bypass", "", 0.0f, "Off" });
    // With 13 programs, the normalised program value is index / 12, so the default program 6 gives
    // 6 / 12 = 0.5, shown as "07 RED ROOM".
    rows.push_back ({ "Program", "", 0.5f, "07 RED ROOM" });

    // Checking the count first keeps param (i) in range inside the loop.
    ASSERT_EQ (plugin->getParameters().size(), (int) rows.size());

    for (int i = 0; i < (int) rows.size(); ++i)
    {
        const auto& row = rows[(size_t) i];
        SCOPED_TRACE (row.name);
        auto& p = param (i);
        EXPECT_EQ (p.getName (100), row.name);
        EXPECT_EQ (p.getLabel(), row.label);
        EXPECT_NEAR (p.getDefaultValue(), row.defaultValue, 1.0e-6f);
        // Checking both the default and the current value shows that a new instance starts at its
        // defaults.
        EXPECT_NEAR (p.getValue(), row.defaultValue, 1.0e-6f);
        EXPECT_EQ (p.getCurrentValueAsText(), row.text);
    }

    // Parameter 7 is the garnish, 9 the room and 10 the plug-in's own bypass; room's 13 matches
    // the thirteen programs.
    EXPECT_EQ (param (7).getNumSteps(), 5);
    EXPECT_EQ (param (9).getNumSteps(), 13);
    EXPECT_EQ (param (10).getNumSteps(), 2);
}

TEST_F (HostedInstance, AcceptsOnlyMatchingMonoOrStereo)
{
    using Set = juce::AudioChannelSet;
    struct Row
    {
        Set in, out;
        bool accepted;
    };
    const Row rows[] {
        { Set::mono(), Set::mono(), true },
        { Set::stereo(), Set::stereo(), true },
        { Set::mono(), Set::stereo(), false },
        { Set::stereo(), Set::mono(), false },
        { Set::createLCR(), Set::createLCR(), false },
        { Set::quadraphonic(), Set::quadraphonic(), false },
    };

    // Each row is one input bus and one output bus; only equal mono or stereo layouts pass.
    for (const auto& row : rows)
    {
        SCOPED_TRACE ((row.in.getDescription() + " -> " + row.out.getDescription()).toStdString());
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (row.in);
        layout.outputBuses.add (row.out);
        EXPECT_EQ (plugin->checkBusesLayoutSupported (layout), row.accepted);
    }
}

TEST_F (HostedInstance, OffersTheThirteenRoomsAsPrograms)
{
    const juce::StringArray names { "01 LOBBY", "02 SMOKE", "03 JUKEBOX", "04 ALLEY", "05 DINER",
                                    "06 HONEY", "07 RED ROOM", "08 POOL", "09 BOILER", "10 CHAPEL",
                                    "11 CLOSET", "12 PENTHOUSE", "13 THE VOID" };

    // Asserting the count stops the loop from asking for program names past the end.
    ASSERT_EQ (plugin->getNumPrograms(), names.size());
    for (int i = 0; i < names.size(); ++i)
        EXPECT_EQ (plugin->getProgramName (i), names[i]);

    // Program indices start at zero, so 6 is "07 RED ROOM".
    EXPECT_EQ (plugin->getCurrentProgram(), 6);
}

TEST_F (HostedInstance, ProgramChangeLoadsTheRoomsPresetValues)
{
    // A program sets size, decay, tone, mix and room; shimmer (4) and output (11) keep their
    // defaults.
    plugin->setCurrentProgram (0);

    EXPECT_EQ (plugin->getCurrentProgram(), 0);
    EXPECT_NEAR (param (0).getValue(), 0.55f, 1.0e-6f); // size
    EXPECT_NEAR (param (1).getValue(), 0.48f, 1.0e-6f); // decay
    EXPECT_NEAR (param (2).getValue(), 0.6f, 1.0e-6f);  // tone
    EXPECT_NEAR (param (3).getValue(), 0.28f, 1.0e-6f); // mix
    // Room is normalised as program / 12, so program 0 gives 0.
    EXPECT_NEAR (param (9).getValue(), 0.0f, 1.0e-6f);  // room: 01 LOBBY
    EXPECT_NEAR (param (4).getValue(), 0.0f, 1.0e-6f);  // shimmer untouched
    EXPECT_NEAR (param (11).getValue(), 0.5f, 1.0e-6f); // output untouched

    plugin->setCurrentProgram (12);
    // Program 12 gives room 12 / 12 = 1, the last choice.
    EXPECT_NEAR (param (0).getValue(), 0.96f, 1.0e-6f);
    EXPECT_EQ (param (9).getCurrentValueAsText(), "13 THE VOID");
}

TEST_F (HostedInstance, PassesAudioInStereoAndMono)
{
    for (const auto& set : { juce::AudioChannelSet::stereo(), juce::AudioChannelSet::mono() })
    {
        SCOPED_TRACE (set.getDescription().toStdString());
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (set);
        layout.outputBuses.add (set);
        // The layout is set before prepareToPlay, so the plug-in is prepared for the channel count
        // the buffer uses.
        ASSERT_TRUE (plugin->setBusesLayout (layout));

        const auto channels = set.size();
        plugin->prepareToPlay (48000.0, 512);

        juce::AudioBuffer<float> buffer (channels, 512);
        juce::MidiBuffer midi;
        double energy = 0.0;

        for (int block = 0; block < 40; ++block)
        {
            // Amplitude 0.5 at 0.05 radians per sample, about 382 Hz at 48 kHz; the sample index
            // runs on across blocks, so the phase stays continuous.
            for (int ch = 0; ch < channels; ++ch)
                for (int i = 0; i < 512; ++i)
                    buffer.setSample (ch, i, 0.5f * std::sin (0.05f * (float) (block * 512 + i)));

            plugin->processBlock (buffer, midi);

            for (int ch = 0; ch < channels; ++ch)
                for (int i = 0; i < 512; ++i)
                {
                    const auto s = buffer.getSample (ch, i);
                    // An assert here stops at the first bad sample instead of reporting every one.
                    ASSERT_TRUE (std::isfinite (s));
                    ASSERT_LE (std::abs (s), 1.0f);
                    energy += s * s;
                }
        }

        // The mean square of a 0.5 sine is 0.125, so the output must keep at least 0.08 of that
        // power, about 11 dB below the input.
        EXPECT_GT (energy / (40.0 * 512.0 * channels), 0.01);
        // Resources are released before the next layout is set and the plug-in is prepared again.
        plugin->releaseResources();
    }
}
