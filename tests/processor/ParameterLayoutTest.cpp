// The twelve host parameters: order, names, ranges, defaults, labels, and
// how normalised values map to raw ones.
#include "ExpectedParameters.h"
#include "ProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

using namespace tavro;
using namespace processor_test;

namespace
{
    // Sets the parameter at a normalised position through the support helper, then reads back the
    // raw value the processor reports, so each row below checks one mapping.
    float normalisedToRaw (TavroAudioProcessor& processor, const char* id, float normalised)
    {
        setNormalised (processor, id, normalised);
        return raw (processor, id);
    }
} // namespace

TEST (ParameterLayout, HostSeesTheTwelveInOrderWithTheirDefaults)
{
    TavroAudioProcessor processor;
    const auto& params = processor.getParameters();
    // The host list must hold exactly as many parameters as the expected table, because the loop
    // pairs them by index and so checks their order too.
    ASSERT_EQ (params.size(), (int) std::size (kExpectedParameters));

    for (int i = 0; i < params.size(); ++i)
    {
        const auto& row = kExpectedParameters[i];
        SCOPED_TRACE (row.id);
        // Every host parameter must be a ranged one; a failed cast stops this row before the
        // member calls below run on a null pointer.
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (params[i]);
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (p->getParameterID(), row.id);
        EXPECT_EQ (p->getVersionHint(), 1);
        // A limit of 100 characters is asked for so that the full name, not a shortened one, is
        // compared.
        EXPECT_EQ (p->getName (100), row.name);
        EXPECT_EQ (p->getLabel(), row.label);
        // The raw default is in the parameter's own units, while the next check compares the
        // host's 0 to 1 default.
        EXPECT_FLOAT_EQ (raw (processor, row.id), row.rawDefault);
        EXPECT_FLOAT_EQ (p->getDefaultValue(), row.normalisedDefault);
        EXPECT_EQ (p->getCurrentValueAsText(), row.defaultText);
        EXPECT_TRUE (p->isAutomatable());
        EXPECT_FALSE (p->isMetaParameter());
        EXPECT_EQ (p->getCategory(), juce::AudioProcessorParameter::genericParameter);
    }
}

TEST (ParameterLayout, FloatRangesAreLinearWithTheirSteps)
{
    TavroAudioProcessor processor;
    // Nine of the twelve are floats; garnish, room and bypass are checked in the next test.
    for (const auto* id : { "size", "decay", "tone", "mix", "shimmer", "predelay", "drive", "mood", "output" })
    {
        SCOPED_TRACE (id);
        auto* p = dynamic_cast<juce::AudioParameterFloat*> (processor.apvts.getParameter (id));
        ASSERT_NE (p, nullptr);
        const auto& range = p->getNormalisableRange();
        // Output alone runs from -12 to 12 in 0.1 steps; every other float here runs 0 to 1 in
        // 0.01 steps, and a skew of 1 keeps all of them linear.
        const bool isOutput = juce::String (id) == "output";
        EXPECT_FLOAT_EQ (range.start, isOutput ? -12.0f : 0.0f);
        EXPECT_FLOAT_EQ (range.end, isOutput ? 12.0f : 1.0f);
        EXPECT_FLOAT_EQ (range.interval, isOutput ? 0.1f : 0.01f);
        EXPECT_FLOAT_EQ (range.skew, 1.0f);
        EXPECT_FALSE (range.symmetricSkew);
    }
}

TEST (ParameterLayout, ChoicesCarryTheirLabels)
{
    TavroAudioProcessor processor;

    auto* garnish = dynamic_cast<juce::AudioParameterChoice*> (processor.apvts.getParameter ("garnish"));
    ASSERT_NE (garnish, nullptr);
    EXPECT_EQ (garnish->choices, juce::StringArray ({ "Cherry", "Olive", "Lemon", "Salt", "Honey" }));

    auto* room = dynamic_cast<juce::AudioParameterChoice*> (processor.apvts.getParameter ("room"));
    ASSERT_NE (room, nullptr);
    EXPECT_EQ (room->choices, juce::StringArray ({ "01 LOBBY", "02 SMOKE", "03 JUKEBOX", "04 ALLEY", "05 DINER",
                                                   "06 HONEY", "07 RED ROOM", "08 POOL", "09 BOILER", "10 CHAPEL",
                                                   "11 CLOSET", "12 PENTHOUSE", "13 THE VOID" }));
    // Index 6 is "07 RED ROOM", the default the text test at the end also expects.
    EXPECT_EQ (room->getIndex(), 6);

    EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (processor.apvts.getParameter ("bypass")), nullptr);
}

TEST (ParameterLayout, NormalisedValuesMapToRawUnits)
{
    struct Row
    {
        const char* id;
        float normalised;
        float raw;
    };
    // For a choice the raw value is the index: room has 13 entries, so 0.5 gives 0.5 × 12 = 6, and
    // garnish has 5, so 0.75 gives 0.75 × 4 = 3. Output spans 24, so 0.5021 gives -12 + 12.05 =
    // 0.05, which the 0.1 step rounds to 0.1.
    const Row rows[] {
        // clang-format off
        { "room", 0.5f, 6.0f },       { "room", 1.0f, 12.0f },    { "room", 0.0f, 0.0f },
        { "garnish", 0.75f, 3.0f },   { "garnish", 1.0f, 4.0f },
        { "output", 0.0f, -12.0f },   { "output", 1.0f, 12.0f },  { "output", 0.5f, 0.0f },
        { "output", 0.5021f, 0.1f },  // snaps to 0.1 dB steps
        { "bypass", 1.0f, 1.0f },     { "size", 0.37f, 0.37f },
        // clang-format on
    };

    TavroAudioProcessor processor;
    for (const auto& row : rows)
    {
        SCOPED_TRACE (juce::String (row.id) + " at " + juce::String (row.normalised));
        // A tolerance of 1e-5 allows for float rounding while still telling 0.05 apart from the
        // snapped 0.1.
        EXPECT_NEAR (normalisedToRaw (processor, row.id, row.normalised), row.raw, 1.0e-5f);
    }
}

// A host hands its value to the parameter itself; JUCE's choice would turn
// NaN into the first choice and an infinity into an end. The choice the
// parameter holds stays instead, in its index and in the raw value the audio
// callback and the state read, and the next real value is followed.
TEST (ParameterLayout, ChoicesKeepTheirIndexWhenHandedNonFiniteValues)
{
    const std::pair<const char*, float> cases[] = { { "garnish", 2.0f }, { "room", 3.0f } }; // Lemon, ALLEY
    const float nonFinite[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                                -std::numeric_limits<float>::infinity() };

    for (const auto& [id, index] : cases)
    {
        for (const auto bad : nonFinite)
        {
            SCOPED_TRACE (testing::Message() << id << " " << bad);
            TavroAudioProcessor processor;
            auto* choice = dynamic_cast<juce::AudioParameterChoice*> (processor.apvts.getParameter (id));
            ASSERT_NE (choice, nullptr);

            // convertTo0to1 gives the exact normalised position of the index, so the parameter
            // first holds a known choice that is not its default.
            setNormalised (processor, id, choice->convertTo0to1 (index));
            setNormalised (processor, id, bad);
            // Both the index and the raw value must still show the earlier choice after the
            // non-finite value.
            EXPECT_EQ (choice->getIndex(), static_cast<int> (index));
            EXPECT_EQ (raw (processor, id), index);

            // A real value of 1.0 afterwards must reach the last entry, so the parameter has not
            // been left stuck.
            setNormalised (processor, id, 1.0f);
            EXPECT_EQ (choice->getIndex(), choice->choices.size() - 1);
        }
    }
}

TEST (ParameterLayout, ShowsValuesUnscaledBesideTheirUnits)
{
    TavroAudioProcessor processor;
    auto* size = processor.apvts.getParameter ("size");
    // Size shows two decimals, not scaled to a percentage; output shows one decimal, like its 0.1
    // step; a choice shows its entry text.
    EXPECT_EQ (size->getCurrentValueAsText(), "0.60");
    EXPECT_EQ (processor.apvts.getParameter ("output")->getCurrentValueAsText(), "0.0");
    EXPECT_EQ (processor.apvts.getParameter ("room")->getCurrentValueAsText(), "07 RED ROOM");
}
