/*
 * Fuzzes every function registered in NativeFunctions::table for 2000 rounds with random argument
 * lists from a seeded ArgumentSource, so any failure can be replayed. After each call the answer's
 * type is checked per function, and expectEverythingInRange checks that every host parameter, the
 * reverb's algorithm and hyper factors, and any stored A/B slot are still finite and within range.
 * The launcher passed in the target asserts that every address it receives is https and free of
 * shell characters, and the ready callback is counted once per round.
 */
#include "ScopedUserFolder.h"
#include "StandardErrorCapture.h"
#include "editor/NativeFunctions.h"
#include "engine/TavroReverb.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

using namespace tavro;

namespace
{
    using Args = NativeFunctions::Args;

    // Random page arguments of every type the bridge can deliver, weighted
    // towards the edges: names the functions know, numbers at and beyond
    // every limit, numeric and non-numeric text, deep and wide containers.
    class ArgumentSource
    {
    public:
        // The random engine is seeded from the argument, so the same seed always yields the same
        // argument sequence.
        explicit ArgumentSource (unsigned seed)
            : random (seed)
        {
            // Built once: long texts are shared, not rebuilt per argument.
            for (const auto repeats : { 300, 3000, 30000 })
                longTexts.add (juce::String::repeatedString (juce::String::fromUTF8 ("\xe2\x98\x95x\n"), repeats));
        }

        // Zero to six arguments per call, so both missing and surplus arguments occur.
        Args nextArgs()
        {
            Args args;
            const auto count = pick (7);
            for (int i = 0; i < count; ++i)
                args.add (nextValue (0));
            return args;
        }

    private:
        // Uniform over 0 to n - 1; n must be at least 1.
        int pick (int n) { return std::uniform_int_distribution<int> (0, n - 1) (random); }

        template <typename T>
        T oneOf (const std::vector<T>& items)
        {
            return items[static_cast<size_t> (pick (static_cast<int> (items.size())))];
        }

        // Below depth 3 all ten kinds are possible; at depth 3 pick(8) excludes cases 8 and 9, the
        // array and object, so nesting stops there. Text has two of the cases and so comes up
        // about twice as often as each other kind.
        juce::var nextValue (int depth)
        {
            switch (pick (depth < 3 ? 10 : 8))
            {
                case 0: return {};
                case 1: return juce::var::undefined();
                case 2: return pick (2) == 0;
                case 3: return nextInt();
                case 4: return nextInt64();
                case 5: return nextDouble();
                case 6:
                case 7: return nextString();
                case 8: return nextArray (depth);
                default: return nextObject (depth);
            }
        }

        // Half the time an edge value, including both int limits, otherwise a small value from
        // -100 to 100.
        int nextInt()
        {
            return pick (2) == 0 ? oneOf<int> ({ 0, 1, -1, 2, 4, 5, 6, 12, 13, -13, std::numeric_limits<int>::min(), std::numeric_limits<int>::max() })
                                 : std::uniform_int_distribution<int> (-100, 100) (random);
        }

        // Every value lies outside the int range, testing how functions narrow 64-bit numbers.
        juce::var nextInt64()
        {
            constexpr auto two32 = juce::int64 { 1 } << 32;
            return oneOf<juce::int64> ({ two32, two32 + 5, -two32 - 1, std::numeric_limits<juce::int64>::min(),
                                         std::numeric_limits<juce::int64>::max() });
        }

        // Half the time an edge value, among them NaN of both signs, infinities, denormal, -0.0
        // and values just around 1 and 2; otherwise uniform over -3 to 3.
        double nextDouble()
        {
            constexpr auto inf = std::numeric_limits<double>::infinity();
            return pick (2) == 0 ? oneOf<double> ({ std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::quiet_NaN(),
                                                    inf, -inf, 1.0e308, -1.0e308, 3.5e38, std::numeric_limits<double>::denorm_min(),
                                                    -0.0, 0.5, 0.999999999, 1.0000001, 2.0, 2.5e9, -2.5e9 })
                                 : std::uniform_real_distribution<double> (-3.0, 3.0) (random);
        }

        // Picks one of six kinds: names the functions know or nearly know, numeric-looking text,
        // URLs with and without shell characters, fixed multi-byte text with control characters,
        // one of the shared long texts, or random characters.
        juce::String nextString()
        {
            switch (pick (6))
            {
                case 0: return oneOf<juce::String> ({ "size", "decay", "tone", "mix", "shimmer", "predelay", "drive", "garnish",
                                                      "mood", "room", "bypass", "output", "plate", "spring", "chamber", "hall" });
                case 1: return oneOf<juce::String> ({ "7", "-3", "4.8", "1e400", "-1e400", "nan", "inf", "-inf", "4294967301",
                                                      "99999999999999999999999", " 12", "0x10", "" });
                case 2: return oneOf<juce::String> ({ "https://example.com/", "HTTPS://example.com/$(id)", "https://a/`id`",
                                                      "http://example.com/", "https:", "file:///" });
                case 3: return juce::String::fromUTF8 ("Caf\xc3\xa9 \xe2\x98\x95 \xe5\xa4\x9c \xf0\x9f\x8d\xb8\n\r\t");
                case 4: return longTexts[pick (longTexts.size())];
                default:
                {
                    juce::String text;
                    // Up to 39 characters with code points from 1 to 0x24ff, so the text never
                    // contains a zero character.
                    for (int i = pick (40); --i >= 0;)
                        text << static_cast<juce::juce_wchar> (1 + pick (0x24ff));
                    return text;
                }
            }
        }

        juce::var nextArray (int depth)
        {
            juce::Array<juce::var> items;
            for (int i = pick (5); --i >= 0;)
                items.add (nextValue (depth + 1));
            return items;
        }

        juce::var nextObject (int depth)
        {
            // Keys are cut to 16 characters and get the loop index appended, a different single
            // digit for each property, so no property overwrites another.
            auto* object = new juce::DynamicObject();
            for (int i = pick (5); --i >= 0;)
                object->setProperty (nextString().substring (0, 16) + juce::String (i), nextValue (depth + 1));
            return object;
        }

        std::mt19937 random;
        juce::StringArray longTexts;
    };

    // An ASSERT failing here only returns from this helper, which is why the test checks
    // HasFatalFailure after calling it. Slot rooms must be 0 to 12, and the other slot values,
    // like normalised parameters, 0 to 1.
    void expectEverythingInRange (const TavroAudioProcessor& processor, const TavroReverb& reverb)
    {
        for (auto* param : processor.getParameters())
        {
            const auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (param);
            ASSERT_NE (ranged, nullptr);

            const auto normalised = ranged->getValue();
            const auto rawValue = processor.apvts.getRawParameterValue (ranged->paramID)->load();
            const auto& range = ranged->getNormalisableRange();

            // Normalised values must stay finite and within 0 to 1, whatever the function was
            // sent.
            ASSERT_TRUE (std::isfinite (normalised) && normalised >= 0.0f && normalised <= 1.0f) << ranged->paramID << " " << normalised;
            ASSERT_TRUE (std::isfinite (rawValue) && rawValue >= range.start && rawValue <= range.end) << ranged->paramID << " " << rawValue;
        }

        const auto algorithm = reverb.algorithm.load();
        ASSERT_TRUE (algorithm >= 0 && algorithm < TavroReverb::numAlgorithms) << algorithm;

        // Hyper factors must stay within the 1 to 2 clamp, never NaN.
        for (const auto* hyper : { &reverb.hyperSize, &reverb.hyperDecay, &reverb.hyperTone, &reverb.hyperMix })
        {
            const auto factor = hyper->load();
            ASSERT_TRUE (std::isfinite (factor) && factor >= 1.0f && factor <= 2.0f) << factor;
        }

        for (int i = 0; i < AbSlots::count; ++i)
        {
            if (const auto slot = processor.abSlots.get (i))
            {
                ASSERT_TRUE (slot->room >= 0 && slot->room <= 12) << slot->room;

                for (const auto value : { slot->size, slot->decay, slot->tone, slot->mix })
                    ASSERT_TRUE (std::isfinite (value) && value >= 0.0f && value <= 1.0f) << value;
            }
        }
    }
}

TEST (NativeFunctionsFuzz, RandomArgumentsToEveryRegisteredFunctionNeverBreakRangesOrAnswers)
{
    ScopedUserFolder user;
    TavroAudioProcessor processor;
    auto& apvts = processor.apvts;
    // The target uses this separate reverb rather than processor.reverb, so the reverb checks are
    // on the object the functions actually write.
    TavroReverb reverb;
    // A fixed seed makes every run send the same arguments, so a failure reproduces.
    ArgumentSource source (20240517u);

    int launches = 0;
    const NativeFunctions::UrlLauncher launcher = [&] (const juce::URL& url) {
        const auto address = url.toString (true);
        EXPECT_TRUE (address.startsWithIgnoreCase ("https://")) << address;
        EXPECT_FALSE (address.containsAnyOf ("$`\\\"\n\r")) << address;
        ++launches;
        return true;
    };

    int readies = 0;
    NativeFunctions::Target target { apvts, reverb, processor.abSlots, launcher, [&] { ++readies; } };

    // The debug lines of tapTempo go to a file, not the test log.
    StandardErrorCapture quiet;

    // Each round calls every registered function once, in table order, with fresh random
    // arguments.
    for (int iteration = 0; iteration < 2000; ++iteration)
    {
        for (const auto& function : NativeFunctions::table)
        {
            const std::string name (function.name);
            SCOPED_TRACE (name + " in iteration " + std::to_string (iteration));

            const auto answer = function.body (target, source.nextArgs());

            if (name == "getAllParams")
            {
                // One key for each host parameter, whatever the arguments.
                ASSERT_NE (answer.getDynamicObject(), nullptr);
                // getAllParams must answer one key per host parameter however many arguments came
                // with it.
                EXPECT_EQ (answer.getDynamicObject()->getProperties().size(), processor.getParameters().size());
            }
            else if (name == "loadJsState")
            {
                EXPECT_TRUE (answer.isString());
            }
            else if (name == "getPageState")
            {
                ASSERT_NE (answer.getDynamicObject(), nullptr);
                // Four keys: algorithm, flanger, hyper and ab.
                EXPECT_EQ (answer.getDynamicObject()->getProperties().size(), 4);
            }
            else if (name == "openUrl")
            {
                EXPECT_TRUE (answer.isBool());
            }
            else
            {
                EXPECT_TRUE (answer.isVoid());
            }

            expectEverythingInRange (processor, reverb);

            // Stops the whole run at the first fatal failure instead of repeating it through every
            // later call.
            if (::testing::Test::HasFatalFailure())
                return;
        }
    }

    // Exactly one ready signal per round shows that it fires once per pass through the table,
    // whatever the arguments.
    EXPECT_EQ (readies, 2000);

    // Some random addresses were secure and clean, so the filter let them through.
    EXPECT_GT (launches, 0);
}
