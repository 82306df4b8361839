/*
 * Tests each page function of NativeFunctions on its own against a fresh TavroReverb, an output
 * capture, a recording launcher or a listening processor, checking both what it stores and what it
 * answers. Every case is a row in a table that is looped over under SCOPED_TRACE, so a failure
 * names the arguments that caused it. Arguments are built with args from PageArgs.h, and describe
 * renders them as JSON for the trace. Edge rows cover wrong types, wrong letter case, missing
 * arguments, NaN, infinity, integers past 32 bits and hostile text.
 */
#include "PageArgs.h"
#include "StandardErrorCapture.h"
#include "editor/NativeFunctions.h"
#include "engine/TavroReverb.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

using namespace tavro;

namespace
{
    using Args = NativeFunctions::Args;

    // Quiet NaN is used where a function must leave its field alone, since no switch position or
    // factor can be read from it.
    constexpr auto kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr auto kInf = std::numeric_limits<double>::infinity();

    // Renders the argument array as single-line JSON, because the second argument to toString asks
    // for the compact form; this text labels each table row in failure output.
    std::string describe (const Args& arguments) { return juce::JSON::toString (arguments, true).toStdString(); }

    // A plain object argument is neither text nor number, so every function here must treat it as
    // a non-match; the returned var takes ownership of the heap object.
    juce::var makeObject()
    {
        auto* object = new juce::DynamicObject();
        object->setProperty ("name", "hall");
        return object;
    }

    // Field order size, decay, tone, mix matches the expected arrays in SetHyper, so one EXPECT_EQ
    // compares all four at once.
    std::array<float, 4> hyperFields (const TavroReverb& reverb)
    {
        return { reverb.hyperSize.load(), reverb.hyperDecay.load(), reverb.hyperTone.load(), reverb.hyperMix.load() };
    }
}

// Only the first argument counts, and it must equal plate, spring, chamber or hall exactly to get
// rows 0 to 3. Letter case, surrounding spaces, other names and non-text values such as 3 or true
// all land on chamber, row 2.
TEST (SetAlgorithm, MatchesExactNamesAndFallsBackToChamber)
{
    // One row per call: the arguments sent and the algorithm index expected afterwards.
    struct Case
    {
        Args args;
        int expected;
    };
    const std::vector<Case> cases {
        // clang-format off
        { args ("plate"),                0 },
        { args ("spring"),               1 },
        { args ("chamber"),              2 },
        { args ("hall"),                 3 },
        { args ("hall", "plate"),        3 },
        { args ("Hall"),                 2 },
        { args ("HALL"),                 2 },
        { args (" hall"),                2 },
        { args ("hall "),                2 },
        { args ("room"),                 2 },
        { args ("gated"),                2 },
        { args ("reverse"),              2 },
        { args ("ambient"),              2 },
        { args (3),                      2 },
        { args (0),                      2 },
        { args (true),                   2 },
        { args (juce::var()),            2 },
        // clang-format on
        { args (juce::var::undefined()), 2 },
        { args (makeObject()), 2 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (describe (c.args));
        TavroReverb reverb;
        reverb.algorithm = -1; // not a row: shows that the call stored something

        // Every call answers void, so the page gets nothing back, whatever the input.
        EXPECT_TRUE (NativeFunctions::setAlgorithm (reverb, c.args).isVoid());
        EXPECT_EQ (reverb.algorithm.load(), c.expected);
    }
}

// With an empty argument list nothing is chosen, so the earlier hall choice, row 3, stays instead
// of falling back to chamber.
TEST (SetAlgorithm, KeepsTheAlgorithmWithoutArgument)
{
    TavroReverb reverb;
    NativeFunctions::setAlgorithm (reverb, args ("hall"));

    EXPECT_TRUE (NativeFunctions::setAlgorithm (reverb, args()).isVoid());
    EXPECT_EQ (reverb.algorithm.load(), 3);
}

// The first argument is read as an integer, and any non-zero result switches the flanger on. So
// 1.5 truncates to 1 and switches it on, while 0.5 and -0.9 truncate to 0 and "on" reads as 0, all
// switching it off. A missing argument also means off, and NaN alone leaves the switch as it was.
TEST (SetFlanger, SwitchesOnForANonZeroIntegerAndOffOtherwise)
{
    struct Case
    {
        Args args;
        bool initial;
        bool expected;
    };
    // Each off row starts from on, and each on row from off, so every expectation shows that a
    // write really happened.
    const std::vector<Case> cases {
        { args (true), false, true },
        // clang-format off
        { args (1),    false, true },
        { args (2),    false, true },
        { args (-1),   false, true },
        { args ("1"),  false, true },
        { args (1.5),  false, true },
        // clang-format on
        { args (kInf), false, true },
        // The framework's int cast wraps 2^32 to 0; it is not zero, so on.
        { args (juce::int64 { 1 } << 32), false, true },
        // Likewise 2^64 as text, which the framework's text reading wraps to 0.
        // clang-format off
        { args ("18446744073709551616"),  false, true },
        { args (false),                   true,  false },
        { args (0),                       true,  false },
        { args (0.5),                     true,  false },
        { args (-0.9),                    true,  false },
        { args ("on"),                    true,  false },
        { args (juce::var()),             true,  false },
        { args(),                         true,  false },
        // NaN is no switch position: the flanger stays as it was.
        { args (kNaN), true,  true },
        // clang-format on
        { args (kNaN), false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (describe (c.args) + (c.initial ? " from on" : " from off"));
        TavroReverb reverb;
        // Sets the starting position per row so that NaN can be shown keeping either state.
        reverb.flangerOn = c.initial;

        EXPECT_TRUE (NativeFunctions::setFlanger (reverb, c.args).isVoid());
        EXPECT_EQ (reverb.flangerOn.load(), c.expected);
    }
}

// The first argument must be exactly size, decay, tone or mix, and the second is read as a number
// and clamped to 1 to 2. For example, 2.5 stores 2.0, 0.3 stores 1.0, true reads as 1 and "text"
// reads as 0, which clamps to 1.0. Only the named field changes, and arguments past the second are
// ignored.
TEST (SetHyper, StoresOneClampedFactorByExactTargetName)
{
    // 1.5 lies strictly inside 1 to 2, so it differs from both clamp ends and from every expected
    // value: any field still at 1.5 was not written.
    constexpr float untouched = 1.5f;
    struct Case
    {
        Args args;
        std::array<float, 4> expected;
    };
    const std::vector<Case> cases {
        // clang-format off
        { args ("size", 2.5),          { 2.0f, untouched, untouched, untouched } },
        { args ("decay", 0.3),         { untouched, 1.0f, untouched, untouched } },
        { args ("tone", 1.25),         { untouched, untouched, 1.25f, untouched } },
        { args ("mix", "1.75"),        { untouched, untouched, untouched, 1.75f } },
        { args ("mix", true),          { untouched, untouched, untouched, 1.0f } },
        { args ("size", kInf),         { 2.0f, untouched, untouched, untouched } },
        { args ("size", -kInf),        { 1.0f, untouched, untouched, untouched } },
        { args ("decay", 1.0e300),     { untouched, 2.0f, untouched, untouched } },
        { args ("tone", "text"),       { untouched, untouched, 1.0f, untouched } },
        // clang-format on
        { args ("tone", 1.1, "extra"), { untouched, untouched, 1.1f, untouched } },
        // Nothing stored: unknown or differently written targets, a missing
        // factor, and a factor that is not a number at all.
        { args ("Size", 1.2), { untouched, untouched, untouched, untouched } },
        { args ("shimmer", 1.2), { untouched, untouched, untouched, untouched } },
        // clang-format off
        { args (1, 1.2),         { untouched, untouched, untouched, untouched } },
        { args ("size"),         { untouched, untouched, untouched, untouched } },
        { args(),                { untouched, untouched, untouched, untouched } },
        { args ("size", kNaN),   { untouched, untouched, untouched, untouched } },
        { args ("mix", "nan"),   { untouched, untouched, untouched, untouched } },
        // clang-format on
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (describe (c.args));
        TavroReverb reverb;
        // All four fields start at the marker so that a write to the wrong field is caught as
        // well.
        reverb.hyperSize = untouched;
        reverb.hyperDecay = untouched;
        reverb.hyperTone = untouched;
        reverb.hyperMix = untouched;

        EXPECT_TRUE (NativeFunctions::setHyper (reverb, c.args).isVoid());
        EXPECT_EQ (hyperFields (reverb), c.expected);
    }
}

// Only the first argument is printed, as "Tap tempo: X BPM" followed by one newline, and no call
// at all writes nothing. The 100000-nines row shows text cut to 32 characters. The
// control-character row shows newline, carriage return and escape each replaced by one space, so
// "12\n0\r\x1b[2J" prints as "12 0  [2J".
TEST (TapTempo, WritesExactlyOneLineToStandardError)
{
    struct Case
    {
        Args args;
        std::string expected;
    };
    const std::vector<Case> cases {
        // clang-format off
        { args (120),                    "Tap tempo: 120 BPM\n" },
        { args ("96"),                   "Tap tempo: 96 BPM\n" },
        { args (87.5),                   "Tap tempo: 87.5 BPM\n" },
        { args (120, 140),               "Tap tempo: 120 BPM\n" },
        // clang-format on
        { args (juce::var::undefined()), "Tap tempo: undefined BPM\n" },
        // clang-format off
        { args(),                        "" },
        // Text from the page cannot break the line or flood the log.
        { args ("12\n0\r\x1b[2J"), "Tap tempo: 12 0  [2J BPM\n" },
        // clang-format on
        { args (juce::String::repeatedString ("9", 100000)),
          "Tap tempo: " + std::string (32, '9') + " BPM\n" },
    };

    for (const auto& c : cases)
    {
        // Cut to 40 characters so the 100000-character row does not swamp the failure output.
        SCOPED_TRACE (describe (c.args).substr (0, 40));
        StandardErrorCapture capture;

        const auto answer = NativeFunctions::tapTempo (c.args);
        // finish is called after tapTempo returns, so the compared text holds everything the call
        // wrote.
        const auto written = capture.finish();

        EXPECT_TRUE (answer.isVoid());
        EXPECT_EQ (written, c.expected);
    }
}

TEST (OpenUrl, OpensOnlySecureAddressesWhateverTheLetterCase)
{
    struct Case
    {
        Args args;
        bool opened;
    };
    const std::vector<Case> cases {
        // clang-format off
        { args ("https://example.com/"),            true },
        { args ("HTTPS://EXAMPLE.COM/"),            true },
        // clang-format on
        { args ("HtTpS://example.com/a?b=c&d=e#f"), true },
        { args ("https://example.com", "http://x"), true },
        // clang-format off
        { args ("http://example.com/"),             false },
        { args ("mailto:someone@example.com"),      false },
        { args ("file:///etc/passwd"),              false },
        { args ("javascript:alert(1)"),             false },
        { args (" https://example.com/"),           false },
        { args ("https:/"),                         false },
        { args ("https"),                           false },
        { args (""),                                false },
        { args (42),                                false },
        { args (juce::var()),                       false },
        { args (makeObject()),                      false },
        { args(),                                   false },
        // clang-format on
        // The framework passes the address through a shell on this platform;
        // characters the shell would act on inside double quotes are refused.
        { args ("https://example.com/$(touch pwned)"), false },
        // clang-format off
        { args ("https://example.com/`id`"),           false },
        { args ("https://example.com/\" ; id ; \""),   false },
        { args ("https://example.com/a\\b"),           false },
        { args ("https://example.com/\nid"),           false },
        // clang-format on
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (describe (c.args));
        std::vector<juce::String> launched;
        // Records every address handed over and reports success, so the test sees exactly what
        // would reach a browser.
        const NativeFunctions::UrlLauncher launcher = [&] (const juce::URL& url) {
            launched.push_back (url.toString (true));
            return true;
        };

        // The page learns whether the address went to a browser.
        const auto answer = NativeFunctions::openUrl (c.args, launcher);
        // The answer is always a bool, even for refused or missing input.
        EXPECT_TRUE (answer.isBool());
        EXPECT_EQ (static_cast<bool> (answer), c.opened);

        if (c.opened)
            EXPECT_EQ (launched, std::vector<juce::String> { c.args[0].toString() });
        else
            EXPECT_TRUE (launched.empty());
    }
}

// Without a browser to hand the address to, the page hears so.
TEST (OpenUrl, AnswersFalseWhenNoBrowserTakesTheAddress)
{
    // A launcher that declines gives false, the same as a default-constructed launcher with
    // nothing to call.
    const NativeFunctions::UrlLauncher noBrowser = [] (const juce::URL&) { return false; };

    for (const auto& launcher : { noBrowser, NativeFunctions::UrlLauncher {} })
    {
        const auto answer = NativeFunctions::openUrl (args ("https://example.com/"), launcher);
        EXPECT_TRUE (answer.isBool());
        EXPECT_FALSE (static_cast<bool> (answer));
    }
}

// The switches and the A/B slots live only in the plug-in's state, so a change
// to them must tell the host that its project changed; the host parameters
// and the getters tell it nothing of the kind.
TEST (PageSettings, ChangingThemMarksTheProjectAsChanged)
{
    // Counts only change notices that report non-parameter state, ignoring parameter notices, so a
    // host parameter write by setParam adds nothing.
    struct MarkCounter : juce::AudioProcessorListener
    {
        int marks = 0;
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override { marks += details.nonParameterStateChanged ? 1 : 0; }
    };

    TavroAudioProcessor processor;
    MarkCounter counter;
    processor.addListener (&counter);
    // Launcher and ready callback are left empty because none of the listed functions needs them.
    NativeFunctions::Target target { processor.apvts, processor.reverb, processor.abSlots, {}, {} };

    // A slot object holding all five fields at 0.5, so setAbSlot has a complete slot to store.
    auto* slot = new juce::DynamicObject();
    for (const auto* id : { "room", "size", "decay", "tone", "mix" })
        slot->setProperty (id, 0.5);

    struct Case
    {
        const char* function;
        Args args;
        int marks;
    };
    const std::vector<Case> cases {
        // clang-format off
        { "setAlgorithm", args ("hall"),                   1 },
        { "setFlanger",   args (1),                        1 },
        { "setHyper",     args ("size", 1.5),              1 },
        { "setAbSlot",    args ("A", juce::var (slot)),    1 },
        { "getPageState", {},                              0 },
        { "getAllParams", {},                              0 },
        { "setParam",     args ("size", 0.3),              0 },
        // clang-format on
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.function);
        // Looks each function up in the registration table by name, as the page bridge does; the
        // ASSERT stops the test if a name is not registered.
        const auto* entry = std::find_if (NativeFunctions::table.begin(), NativeFunctions::table.end(), [&] (const auto& e) {
            return std::string_view (e.name) == c.function;
        });
        ASSERT_NE (entry, NativeFunctions::table.end());

        // Reset before each call so every row counts only the notices that its own call caused.
        counter.marks = 0;
        entry->body (target, c.args);
        EXPECT_EQ (counter.marks, c.marks);
    }

    processor.removeListener (&counter);
}
