// The processor's fixed answers, bus rule and cached parameter pointers.
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

using namespace tavro;

namespace
{
    using Set = juce::AudioChannelSet;

    // Builds a layout with one main input bus and one main output bus, the only shape these tests
    // hand to checkBusesLayoutSupported and setBusesLayout.
    juce::AudioProcessor::BusesLayout layoutOf (const Set& in, const Set& out)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (in);
        layout.outputBuses.add (out);
        return layout;
    }
} // namespace

TEST (ProcessorShell, AnswersItsFixedQuestions)
{
    TavroAudioProcessor processor;

    EXPECT_EQ (processor.getName(), "The Tavro");
    EXPECT_DOUBLE_EQ (processor.getTailLengthSeconds(), 16.0);
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_EQ (processor.getLatencySamples(), 0);
    // A fresh processor reports program 6 before setCurrentProgram is ever called, so 6 is the
    // program it starts on.
    EXPECT_EQ (processor.getCurrentProgram(), 6);
    // Both peak meters read zero before any block has run.
    EXPECT_FLOAT_EQ (processor.peakLeft.load(), 0.0f);
    EXPECT_FLOAT_EQ (processor.peakRight.load(), 0.0f);
    EXPECT_FALSE (processor.supportsDoublePrecisionProcessing());
}

TEST (ProcessorShell, StartsWithOneStereoBusEachWay)
{
    TavroAudioProcessor processor;

    ASSERT_EQ (processor.getBusCount (true), 1);
    ASSERT_EQ (processor.getBusCount (false), 1);
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor.getMainBusNumInputChannels(), 2);
    EXPECT_EQ (processor.getMainBusNumOutputChannels(), 2);
}

TEST (ProcessorShell, AcceptsOnlyMatchingMonoOrStereo)
{
    struct Row
    {
        Set in, out;
        bool accepted;
    };
    // Each row pairs an input and an output set with the expected verdict. Only mono to mono and
    // stereo to stereo pass. A disabled side, mismatched widths, or a two-channel set other than
    // stereo (two discrete channels, or left plus centre) is refused.
    const Row rows[] {
        { Set::mono(), Set::mono(), true },
        { Set::stereo(), Set::stereo(), true },
        { Set::mono(), Set::stereo(), false },
        { Set::stereo(), Set::mono(), false },
        { Set::disabled(), Set::stereo(), false },
        { Set::stereo(), Set::disabled(), false },
        { Set::disabled(), Set::disabled(), false },
        { Set::createLCR(), Set::createLCR(), false },
        { Set::create5point1(), Set::create5point1(), false },
        { Set::discreteChannels (2), Set::discreteChannels (2), false },
        { Set::channelSetWithChannels ({ Set::left, Set::centre }), Set::channelSetWithChannels ({ Set::left, Set::centre }), false },
    };

    TavroAudioProcessor processor;
    for (const auto& row : rows)
    {
        // The trace adds the layout descriptions to any failure, since a failing loop would
        // otherwise report only its line.
        SCOPED_TRACE ((row.in.getDescription() + " -> " + row.out.getDescription()).toStdString());
        EXPECT_EQ (processor.checkBusesLayoutSupported (layoutOf (row.in, row.out)), row.accepted);
    }
}

TEST (ProcessorShell, ARefusedLayoutLeavesTheBusesAlone)
{
    TavroAudioProcessor processor;
    // setBusesLayout returns false for a refused layout, and the channel counts that follow show
    // the stereo default kept.
    EXPECT_FALSE (processor.setBusesLayout (layoutOf (Set::mono(), Set::stereo())));
    EXPECT_EQ (processor.getMainBusNumInputChannels(), 2);
    EXPECT_EQ (processor.getMainBusNumOutputChannels(), 2);

    // A matching mono pair is then accepted, which shows the refusal above came from the mismatch
    // and not from mono itself.
    EXPECT_TRUE (processor.setBusesLayout (layoutOf (Set::mono(), Set::mono())));
    EXPECT_EQ (processor.getMainBusNumInputChannels(), 1);
}

TEST (ProcessorShell, TailStaysTheSameWhateverTheSettings)
{
    TavroAudioProcessor processor;
    // Rooms 0, 10 and 12 are each tried with decay at its top normalised value, and the reported
    // tail stays 16 s in every case.
    for (int room : { 0, 10, 12 })
    {
        processor.setCurrentProgram (room);
        processor.apvts.getParameter ("decay")->setValueNotifyingHost (1.0f);
        EXPECT_DOUBLE_EQ (processor.getTailLengthSeconds(), 16.0);
    }
}
