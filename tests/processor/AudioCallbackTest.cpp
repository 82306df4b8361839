#include "AllocationCounter.h"
#include "ProcessorTestSupport.h"
#include "SameAudio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using namespace tavro;
using namespace processor_test;
using engine_test::noise;

namespace
{
    // As a host does it: the framework learns the rate and layout, then prepare runs.
    void prepare (TavroAudioProcessor& processor, double sampleRate, int blockSize,
                  const juce::AudioChannelSet& layout = juce::AudioChannelSet::stereo(), double reportedRate = -1.0)
    {
        juce::AudioProcessor::BusesLayout buses;
        buses.inputBuses.add (layout);
        buses.outputBuses.add (layout);
        ASSERT_TRUE (processor.setBusesLayout (buses));
        processor.setRateAndBufferSizeDetails (reportedRate < 0.0 ? sampleRate : reportedRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);
    }

} // namespace

//==============================================================================
// The engine ignores the bypass, so a processor with bypass off shows what the
// engine made of the very same input; the crossfade position m then follows
// from output = processed (1 - m) + input m.
struct CrossfadeCase
{
    double preparedRate;
    double reportedRate;
    int blockSize;
    int fadeLength;
};

class BypassCrossfade : public ::testing::TestWithParam<CrossfadeCase>
{
protected:
    // Renders input through both processors; checks that the faded one moves
    // from one end to the other in fadeLength samples and stays there.
    void renderAndCheckRamp (const juce::AudioBuffer<float>& input, bool towardsInput)
    {
        const auto& c = GetParam();
        auto processedOut = input;
        auto fadedOut = input;
        render (processed, processedOut, c.blockSize);
        render (faded, fadedOut, c.blockSize);
        auto rampSamplesChecked = 0;

        for (int ch = 0; ch < input.getNumChannels(); ++ch)
        {
            for (int i = 0; i < input.getNumSamples(); ++i)
            {
                const auto x = input.getSample (ch, i);
                const auto p = processedOut.getSample (ch, i);
                const auto out = fadedOut.getSample (ch, i);

                if (i >= c.fadeLength)
                {
                    ASSERT_EQ (out, towardsInput ? x : p) << "channel " << ch << ", sample " << i;
                }
                else if (std::abs (x - p) > 0.02f) // elsewhere m cannot be read reliably
                {
                    const auto weight = static_cast<float> (i + 1) / static_cast<float> (c.fadeLength);
                    ASSERT_NEAR ((out - p) / (x - p), towardsInput ? weight : 1.0f - weight, 2.0e-5f)
                        << "channel " << ch << ", sample " << i;
                    ++rampSamplesChecked;
                }
            }
        }

        EXPECT_GT (rampSamplesChecked, c.fadeLength);
    }

    TavroAudioProcessor processed, faded;
};

TEST_P (BypassCrossfade, ReachesTheUnprocessedSignalAndReturnsInTwentyMilliseconds)
{
    const auto& c = GetParam();
    prepare (processed, c.preparedRate, c.blockSize, juce::AudioChannelSet::stereo(), c.reportedRate);
    prepare (faded, c.preparedRate, c.blockSize, juce::AudioChannelSet::stereo(), c.reportedRate);

    setRaw (faded, "bypass", 1.0f);
    renderAndCheckRamp (noise (2, 3 * c.fadeLength, 0.25f, 1), true);

    // Released, the output returns to the engine's running output, tail and all.
    setRaw (faded, "bypass", 0.0f);
    renderAndCheckRamp (noise (2, 3 * c.fadeLength, 0.25f, 2), false);
}

INSTANTIATE_TEST_SUITE_P (Rates, BypassCrossfade,
                          ::testing::Values (CrossfadeCase { 48000.0, 48000.0, 256, 960 },
                                             CrossfadeCase { 44100.0, 44100.0, 100, 882 },
                                             CrossfadeCase { 44100.0, 0.0, 512, 960 }), // no rate reported: 48 kHz
                          [] (const auto& instance) {
    return "reported" + std::to_string (static_cast<int> (instance.param.reportedRate))
           + "_blocks" + std::to_string (instance.param.blockSize);
});

TEST (BypassThreshold, HalfwayCountsAsOn)
{
    for (const auto& [rawBypass, fades] : { std::pair { 0.5f, true }, std::pair { 0.49f, false } })
    {
        SCOPED_TRACE (rawBypass);
        TavroAudioProcessor processed, faded;
        prepare (processed, 48000.0, 512);
        prepare (faded, 48000.0, 512);

        // The parameter itself only ever holds 0 or 1; the threshold is reached
        // through the value the audio thread reads.
        faded.apvts.getRawParameterValue ("bypass")->store (rawBypass);

        const auto input = noise (2, 2048, 0.25f);
        auto processedOut = input;
        auto fadedOut = input;
        render (processed, processedOut, 512);
        render (faded, fadedOut, 512);

        EXPECT_EQ (fadedOut.getSample (0, 2047), fades ? input.getSample (0, 2047) : processedOut.getSample (0, 2047));
    }
}

//==============================================================================
// With the engine's output as reference (a processor at 0 dB), the gain of a
// sample is the ratio of the two outputs. A moving gain ramps across a block
// from where the last block ended, so a block's gain is where its ramp
// arrives.
class OutputGain : public ::testing::Test
{
protected:
    void SetUp() override
    {
        prepare (reference, 48000.0, 512);
        prepare (scaled, 48000.0, 512);
    }

    // Renders one 512-sample block through both; answers the scaled one's gain
    // at the end of the block, and whether it left the block exactly unscaled.
    // The gain is read at the loudest of the block's last 64 samples and
    // followed along the ramp from the last block's gain to the block's end.
    std::pair<float, bool> nextBlockGain()
    {
        const auto input = noise (2, 512, 0.25f, ++seed);
        auto referenceOut = input;
        auto scaledOut = input;
        render (reference, referenceOut, 512);
        render (scaled, scaledOut, 512);

        auto loudest = 448;
        for (int i = 448; i < 512; ++i)
            if (std::abs (referenceOut.getSample (0, i)) > std::abs (referenceOut.getSample (0, loudest)))
                loudest = i;

        auto unscaled = true;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
                unscaled = unscaled && juce::exactlyEqual (scaledOut.getSample (ch, i), referenceOut.getSample (ch, i));

        lastReference = referenceOut;
        lastScaled = scaledOut;
        const auto gainThere = scaledOut.getSample (0, loudest) / referenceOut.getSample (0, loudest);
        blockEndGain += (gainThere - blockEndGain) * 512.0f / static_cast<float> (loudest);
        return { blockEndGain, unscaled };
    }

    TavroAudioProcessor reference, scaled;
    juce::AudioBuffer<float> lastReference, lastScaled;
    float blockEndGain = 1.0f;
    juce::int64 seed = 0;
};

TEST_F (OutputGain, ClosesThirtyPercentOfTheDistancePerBlockAndSettlesExactly)
{
    const auto target = std::pow (10.0f, -12.0f / 20.0f);
    EXPECT_NEAR (target, 0.2512f, 0.0001f);

    setRaw (scaled, "output", -12.0f);
    auto previous = 1.0f;

    for (int block = 0; block < 8; ++block)
    {
        SCOPED_TRACE (block);
        const auto gain = nextBlockGain().first;
        EXPECT_NEAR (1.0f - (gain - target) / (previous - target), 0.299f, 0.001f);
        previous = gain;
    }

    for (int block = 0; block < 40; ++block)
        nextBlockGain();

    // Snapped to the target: every sample scaled by exactly 10^(-12/20).
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 512; ++i)
            ASSERT_EQ (lastScaled.getSample (ch, i), lastReference.getSample (ch, i) * juce::Decibels::decibelsToGain (-12.0f));

    // On the way back a block either ramps from a gain noticeably away from
    // unity or is left exactly alone.
    setRaw (scaled, "output", 0.0f);
    auto unscaledAtLast = false;
    auto gainBefore = blockEndGain;

    for (int block = 0; block < 40; ++block)
    {
        SCOPED_TRACE (block);
        const auto [gain, unscaled] = nextBlockGain();
        EXPECT_TRUE (unscaled || std::abs (gainBefore - 1.0f) > 0.0001f) << gainBefore;
        unscaledAtLast = unscaled;
        gainBefore = gain;
    }
    EXPECT_TRUE (unscaledAtLast);
}

TEST_F (OutputGain, PrepareZeroesThePeaksButKeepsTheGain)
{
    const auto target = juce::Decibels::decibelsToGain (-12.0f);
    setRaw (scaled, "output", -12.0f);
    const auto first = nextBlockGain().first;
    ASSERT_GT (scaled.peakLeft.load(), 0.0f);

    prepare (reference, 48000.0, 512);
    prepare (scaled, 48000.0, 512);
    EXPECT_EQ (scaled.peakLeft.load(), 0.0f);
    EXPECT_EQ (scaled.peakRight.load(), 0.0f);

    const auto second = nextBlockGain().first;
    EXPECT_NEAR (second, target + (first - target) * 0.7008f, 0.001f);
}

//==============================================================================
TEST (SafetyClip, BoundsEverySampleAndMeasuresTheClippedOutput)
{
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const auto inf = std::numeric_limits<float>::infinity();
    const std::vector<std::pair<float, float>> cases { { 1.7f, 1.0f }, { -3.0f, -1.0f }, { nan, 0.0f }, { inf, 0.0f }, { -inf, 0.0f }, { 0.5f, 0.5f }, { -1.0f, -1.0f } };

    for (const auto& [in, expected] : cases)
    {
        SCOPED_TRACE (in);

        // With the bypass fully on the sample reaches the clip as it came in.
        TavroAudioProcessor processor;
        prepare (processor, 48000.0, 512);
        setRaw (processor, "bypass", 1.0f);
        juce::AudioBuffer<float> audio (2, 1024);
        audio.clear();
        render (processor, audio, 512);

        audio.clear();
        audio.setSample (0, 100, in);
        audio.setSample (1, 100, in);
        render (processor, audio, 1024);

        EXPECT_EQ (audio.getSample (0, 100), expected);
        EXPECT_EQ (audio.getSample (1, 100), expected);
        EXPECT_EQ (processor.peakLeft.load(), std::abs (expected));
        EXPECT_EQ (processor.peakRight.load(), std::abs (expected));
    }
}

TEST (OutputPeaks, MeasureChannelZeroAndOneOrRepeatTheOnlyChannel)
{
    for (const auto& layout : { juce::AudioChannelSet::stereo(), juce::AudioChannelSet::mono() })
    {
        SCOPED_TRACE (layout.getDescription());
        TavroAudioProcessor processor;
        prepare (processor, 48000.0, 512, layout);

        auto audio = noise (layout.size(), 512, 0.5f);
        if (layout.size() == 2)
            audio.applyGain (1, 0, 512, 0.2f);

        render (processor, audio, 512);

        const auto left = audio.getMagnitude (0, 0, 512);
        EXPECT_GT (left, 0.0f);
        EXPECT_EQ (processor.peakLeft.load(), left);
        EXPECT_EQ (processor.peakRight.load(), layout.size() == 2 ? audio.getMagnitude (1, 0, 512) : left);
    }
}

//==============================================================================
// A host may hand over more than the longest block the processor takes at
// once; the block is then worked through in sub-blocks.
TEST (HostBlocks, LongOnesAreProcessedLikeConsecutiveBlocksOfAtMost8192)
{
    for (const auto length : { 8192, 8193, 20000 })
    {
        SCOPED_TRACE (length);
        TavroAudioProcessor whole, inParts;
        prepare (whole, 48000.0, 512);
        prepare (inParts, 48000.0, 512);

        // Loud at first and quiet later, so the peak of the last sub-block is not
        // the peak of the block.
        auto input = noise (2, length, 0.05f);
        input.applyGain (0, juce::jmin (length, 4096), 8.0f);

        auto wholeOut = input;
        auto inPartsOut = input;
        juce::MidiBuffer midi;
        whole.processBlock (wholeOut, midi);
        render (inParts, inPartsOut, 8192);

        expectSameAudio (wholeOut, inPartsOut);
        EXPECT_GT (wholeOut.getMagnitude (0, length - 64, 64), 0.0f);
        EXPECT_EQ (whole.peakLeft.load(), wholeOut.getMagnitude (0, 0, length));
        EXPECT_EQ (whole.peakRight.load(), wholeOut.getMagnitude (1, 0, length));
    }
}

TEST (HostBlocks, EmptyOnesChangeNothing)
{
    for (const auto& [channels, samples] : { std::pair { 0, 512 }, std::pair { 2, 0 } })
    {
        SCOPED_TRACE (juce::String (channels) + " x " + juce::String (samples));
        TavroAudioProcessor touched, untouched;
        prepare (touched, 48000.0, 512);
        prepare (untouched, 48000.0, 512);

        auto warm = noise (2, 512, 0.3f, 1);
        auto warmCopy = warm;
        render (touched, warm, 512);
        render (untouched, warmCopy, 512);
        const auto peaks = std::pair { touched.peakLeft.load(), touched.peakRight.load() };

        juce::AudioBuffer<float> empty (channels, samples);
        juce::MidiBuffer midi;
        touched.processBlock (empty, midi);
        EXPECT_EQ (std::pair (touched.peakLeft.load(), touched.peakRight.load()), peaks);

        auto next = noise (2, 512, 0.3f, 2);
        auto nextCopy = next;
        render (touched, next, 512);
        render (untouched, nextCopy, 512);
        expectSameAudio (next, nextCopy);
    }
}

//==============================================================================
TEST (ParameterHandOver, EveryValueReachesItsEngineField)
{
    TavroAudioProcessor processor;
    prepare (processor, 48000.0, 512);
    auto& engine = processor.reverb;

    const std::vector<std::tuple<const char*, float, std::function<float()>>> cases {
        { "size", 0.31f, [&] { return engine.targetSize.load(); } },
        { "decay", 0.42f, [&] { return engine.targetDecay.load(); } },
        { "tone", 0.53f, [&] { return engine.targetTone.load(); } },
        { "mix", 0.64f, [&] { return engine.targetMix.load(); } },
        { "shimmer", 0.75f, [&] { return engine.targetShimmer.load(); } },
        { "predelay", 0.86f, [&] { return engine.targetPreDelay.load(); } },
        { "drive", 0.97f, [&] { return engine.targetDrive.load(); } },
        { "garnish", 3.0f, [&] { return static_cast<float> (engine.garnishIndex.load()); } },
        { "mood", 0.12f, [&] { return engine.targetMood.load(); } },
        { "room", 9.0f, [&] { return static_cast<float> (engine.roomIndex.load()); } },
    };

    for (const auto& [id, value, field] : cases)
        setRaw (processor, id, value);

    juce::AudioBuffer<float> audio (2, 64);
    audio.clear();
    render (processor, audio, 64);

    for (const auto& [id, value, field] : cases)
    {
        SCOPED_TRACE (id);
        EXPECT_FLOAT_EQ (field(), value);
    }
    EXPECT_EQ (processor.getCurrentProgram(), 9);
}

// The parameters keep their values in range; the bounds on the way to the
// engine are what keeps a raw value written past them out of its tables.
TEST (ParameterHandOver, ValuesPastTheirRangeReachTheEngineClamped)
{
    TavroAudioProcessor processor;
    prepare (processor, 48000.0, 512);
    auto& engine = processor.reverb;

    const std::vector<std::tuple<const char*, float, float, std::function<float()>>> cases {
        // clang-format off
        { "size",     1.7f,  1.0f, [&] { return engine.targetSize.load(); } },
        { "predelay", -0.3f, 0.0f, [&] { return engine.targetPreDelay.load(); } },
        { "mood",     2.0f,  1.0f, [&] { return engine.targetMood.load(); } },
        { "garnish",  9.0f,  4.0f, [&] { return static_cast<float> (engine.garnishIndex.load()); } },
        { "room",     20.0f, 12.0f, [&] { return static_cast<float> (engine.roomIndex.load()); } },
        // clang-format on
    };

    for (const auto& [id, value, expected, field] : cases)
        processor.apvts.getRawParameterValue (id)->store (value);

    juce::AudioBuffer<float> audio (2, 64);
    audio.clear();
    render (processor, audio, 64);

    for (const auto& [id, value, expected, field] : cases)
    {
        SCOPED_TRACE (id);
        EXPECT_FLOAT_EQ (field(), expected);
    }
}

TEST (ParameterHandOver, RoomGoesOverOnChangeAndOnTheFirstBlockAfterPrepare)
{
    TavroAudioProcessor processor;
    prepare (processor, 48000.0, 512);
    juce::AudioBuffer<float> audio (2, 64);
    audio.clear();

    const auto renderAndReadRoom = [&] {
        render (processor, audio, 64);
        return processor.reverb.roomIndex.load();
    };

    renderAndReadRoom(); // audio runs before the program request, as in a host
    processor.setCurrentProgram (4);
    setRaw (processor, "room", 11.0f);
    EXPECT_EQ (processor.getCurrentProgram(), 4);
    EXPECT_EQ (renderAndReadRoom(), 11);
    EXPECT_EQ (processor.getCurrentProgram(), 11);

    // An unchanged room is not stored again...
    processor.reverb.roomIndex = 2;
    EXPECT_EQ (renderAndReadRoom(), 2);

    // ...except by the first block after prepare.
    prepare (processor, 48000.0, 512);
    EXPECT_EQ (renderAndReadRoom(), 11);
}

//==============================================================================
TEST (AudioCallbackRealTime, ProcessBlockNeverAllocatesWhileEverythingMoves)
{
    TavroAudioProcessor processor;
    prepare (processor, 48000.0, 512);
    juce::Random random (7);
    juce::MidiBuffer midi;
    const std::array<const char*, 10> moving { "size", "decay", "tone", "mix", "shimmer",
                                               "predelay", "drive", "garnish", "mood", "output" };

    for (int block = 0; block < 400; ++block)
    {
        // The message thread's share, between blocks.
        if (block % 9 == 0)
            processor.setCurrentProgram (random.nextInt (13));
        if (block % 11 == 0)
            setRaw (processor, "room", static_cast<float> (random.nextInt (13)));
        if (block % 7 == 0)
            setRaw (processor, "bypass", block % 14 == 0 ? 1.0f : 0.0f);

        auto* param = processor.apvts.getParameter (moving[static_cast<size_t> (random.nextInt (10))]);
        param->setValueNotifyingHost (random.nextFloat());

        // Now and then a host sends more than it announced, even more than one sub-block.
        const auto length = block % 50 == 49 ? 10000 : 1 + random.nextInt (512);
        auto audio = noise (2, length, 0.5f, block);

        AllocationCounter::Scope allocations;
        processor.processBlock (audio, midi);
        ASSERT_EQ (allocations.count(), 0) << "block " << block;
    }
}

//==============================================================================
// Some hosts call process before prepareToPlay, or even during activation.
TEST (UnpreparedProcessor, PassesBlocksThroughUntouchedWithoutAllocating)
{
    TavroAudioProcessor processor;
    juce::MidiBuffer midi;

    for (const auto length : { 1, 512, 10000 })
    {
        SCOPED_TRACE (length);
        const auto input = noise (2, length, 0.5f, length);
        auto audio = input;

        AllocationCounter::Scope allocations;
        processor.processBlock (audio, midi);
        EXPECT_EQ (allocations.count(), 0);

        expectSameAudio (audio, input);
    }

    EXPECT_EQ (processor.peakLeft.load(), 0.0f);
}

// A prepare that names no rate works as one at 48 kHz.
TEST (UnpreparedProcessor, APrepareWithoutARateWorksAsAt48kHz)
{
    for (const auto rate : { 0.0, -44100.0 })
    {
        SCOPED_TRACE (rate);
        TavroAudioProcessor unnamed, at48k;
        prepare (unnamed, rate, 512);
        prepare (at48k, 48000.0, 512);

        auto unnamedOut = noise (2, 4096, 0.4f);
        auto at48kOut = unnamedOut;
        render (unnamed, unnamedOut, 512);
        render (at48k, at48kOut, 512);

        expectSameAudio (unnamedOut, at48kOut);
        EXPECT_GT (unnamed.peakLeft.load(), 0.0f);
    }
}

// A host that sends NaN for a parameter must not silence or freeze the sound:
// the value before the NaN stays in force, the gain smoothing of "output"
// included, and the next good value is followed again.
TEST (NonFiniteParameters, KeepTheLastGoodValue)
{
    struct Case
    {
        const char* id;
        float value, next;
    };

    const Case cases[] = {
        // clang-format off
        { "size", 0.8f, 0.3f },     { "decay", 0.7f, 0.2f }, { "tone", 0.3f, 0.9f },
        { "mix", 0.9f, 0.4f },      { "shimmer", 0.6f, 0.1f }, { "predelay", 0.4f, 0.1f },
        { "drive", 0.9f, 0.7f },    { "mood", 0.2f, 0.8f },  { "output", -6.0f, 3.0f },
        // clang-format on
    };

    for (const auto& [id, value, next] : cases)
    {
        SCOPED_TRACE (id);
        TavroAudioProcessor reference, hosted;
        prepare (reference, 48000.0, 512);
        prepare (hosted, 48000.0, 512);
        setRaw (reference, id, value);
        setRaw (hosted, id, value);

        auto warmReference = noise (2, 24000, 0.3f, 1);
        auto warmHosted = warmReference;
        render (reference, warmReference, 512);
        render (hosted, warmHosted, 512);

        hosted.apvts.getParameter (id)->setValueNotifyingHost (std::numeric_limits<float>::quiet_NaN());
        ASSERT_TRUE (std::isnan (hosted.apvts.getRawParameterValue (id)->load()));

        auto referenceOut = noise (2, 24000, 0.3f, 2);
        auto hostedOut = referenceOut;
        render (reference, referenceOut, 512);
        render (hosted, hostedOut, 512);
        expectSameAudio (hostedOut, referenceOut);

        setRaw (reference, id, next);
        setRaw (hosted, id, next);
        referenceOut = noise (2, 24000, 0.3f, 3);
        hostedOut = referenceOut;
        render (reference, referenceOut, 512);
        render (hosted, hostedOut, 512);
        expectSameAudio (hostedOut, referenceOut);
    }
}

// The choices ("garnish", "room") become indices once per block. A NaN or an
// infinity in their raw values must keep the index in force before it, where
// converting it to an int would be undefined (on x86: the lowest int, clamped
// to Cherry or LOBBY). The choice parameters themselves ignore a NaN or an
// infinity they are handed (ParameterLayout tests), so this is a value stored
// into the raw value by other means.
TEST (NonFiniteParameters, ChoicesKeepTheLastGoodIndex)
{
    const std::pair<const char*, float> cases[] = { { "garnish", 4.0f }, { "room", 11.0f } }; // Honey, PENTHOUSE

    for (const auto& [id, value] : cases)
    {
        for (const auto bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
        {
            SCOPED_TRACE (testing::Message() << id << " " << bad);
            TavroAudioProcessor reference, hosted;

            for (auto* processor : { &reference, &hosted })
            {
                prepare (*processor, 48000.0, 512);
                setRaw (*processor, "drive", 0.9f); // so that the garnish is heard
                setRaw (*processor, id, value);
            }

            auto warmReference = noise (2, 24000, 0.3f, 1);
            auto warmHosted = warmReference;
            render (reference, warmReference, 512);
            render (hosted, warmHosted, 512);

            hosted.apvts.getRawParameterValue (id)->store (bad);
            auto referenceOut = noise (2, 24000, 0.3f, 2);
            auto hostedOut = referenceOut;
            render (reference, referenceOut, 512);
            render (hosted, hostedOut, 512);
            expectSameAudio (hostedOut, referenceOut);
        }
    }
}
