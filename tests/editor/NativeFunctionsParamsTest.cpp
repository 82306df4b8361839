/*
 * Tests the NativeFunctions calls that the page uses to read and change parameters. Each test
 * builds a fresh Plugin, calls one or more functions with Args made by args(), and then checks two
 * things. It reads raw parameter values through raw(), and it compares the HostLog's "begin",
 * "set" and "end" entries with sequences built by gesture() and gestures(). expectChangesNothing
 * covers the calls that must be rejected: they return void, no normalised value moves and the log
 * stays empty. Gesture tests use beginGesture and endGesture to show that changes made inside an
 * open page gesture add only "set" entries.
 */
#include "PageArgs.h"
#include "ProcessorTestSupport.h"
#include "editor/NativeFunctions.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

using namespace tavro;
using namespace processor_test;

namespace
{
    using Args = NativeFunctions::Args;
    using Log = HostLog::Entries;

    // Used to show that NaN, given as a number or as text, leaves a parameter where it was instead
    // of passing through the clamps.
    constexpr auto kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr auto kInf = std::numeric_limits<double>::infinity();

    // One gesture as the host log records it, all for the same id; gesture ("size") gives { "begin
    // size", "set size", "end size" }.
    Log gesture (const std::string& id) { return { "begin " + id, "set " + id, "end " + id }; }

    // One gesture after another, in the order given.
    Log gestures (std::initializer_list<const char*> ids)
    {
        // For { "room", "size" } this ends with six entries: room's three, then size's three.
        Log log;

        for (const auto* id : ids)
            for (auto& entry : gesture (id))
                log.push_back (std::move (entry));

        return log;
    }

    // An object that holds a plausible "size" value, used to show that an object argument is read
    // neither as a name nor as a number; the returned var takes over the new'd object.
    juce::var makeObject()
    {
        auto* object = new juce::DynamicObject();
        object->setProperty ("size", 0.5);
        return object;
    }

    // An array holding a valid value and a valid name, used to show that an array argument is not
    // unpacked into separate arguments.
    juce::var makeArray() { return args (0.5, "size"); }

    // Members initialise in declaration order, so the processor exists before apvts is bound to it
    // and before host and params are built over it.
    struct Plugin
    {
        TavroAudioProcessor processor;
        juce::AudioProcessorValueTreeState& apvts = processor.apvts;
        HostLog host { processor };
        HostParameters params { apvts };

        // Sets the room through setRaw and clears the log, so a test starts at a known index
        // without entries that would spoil the log comparison.
        void setRoomQuietly (int index)
        {
            setRaw (processor, tavro::param::room, static_cast<float> (index));
            host.entries.clear();
        }

        // Every parameter's normalised value, to show that nothing moved.
        std::vector<float> allValues() const
        {
            // getValue is normalised to 0..1 and the parameters come in processor order, so two
            // equal vectors mean that no parameter moved.
            std::vector<float> values;
            for (auto* param : processor.getParameters())
                values.push_back (param->getValue());
            return values;
        }
    };

    // A call that must leave every parameter where it was and tell the host
    // nothing, made on a fresh plug-in.
    void expectChangesNothing (juce::var (*function) (HostParameters&, const Args&), const Args& arguments)
    {
        // The arguments as JSON appear in any failure message, which tells the cases apart.
        SCOPED_TRACE (juce::JSON::toString (arguments, true).toStdString());
        Plugin plugin;
        const auto before = plugin.allValues();

        // Every function under test returns an undefined var, including on the paths that reject
        // their arguments.
        EXPECT_TRUE (function (plugin.params, arguments).isVoid());
        EXPECT_EQ (plugin.allValues(), before);
        EXPECT_TRUE (plugin.host.entries.empty());
    }
}

// Each case has a fresh Plugin, so the value checked is what a single call left behind, and the
// log must hold exactly one gesture for that id. Inputs are normalised and clamped to 0..1.
// Numeric text is parsed, while other text, null, undefined and objects count as 0 and booleans as
// 0 or 1. Output maps linearly: 0.0 gives -12 dB and 0.5 gives 0 dB. Room spans 0..12 (0.5 gives
// 6) and garnish spans 0..4 (0.75 gives 3).
TEST (SetParam, ConvertsClampsAndWrapsEachCallInOneGesture)
{
    struct Case
    {
        Args args;
        const char* id;
        // The raw value in the parameter's own units, not the normalised value passed in.
        float expected;
    };
    const std::vector<Case> cases {
        // clang-format off
        { args ("size", 1.7),                        "size",    1.0f },
        { args ("decay", -0.3),                      "decay",   0.0f },
        { args ("tone", 0.25),                       "tone",    0.25f },
        { args ("tone", "0.75"),                     "tone",    0.75f },
        { args ("mix", true),                        "mix",     1.0f },
        { args ("mix", false),                       "mix",     0.0f },
        { args ("mix", "not a number"),              "mix",     0.0f },
        { args ("mood", juce::var()),                "mood",    0.0f },
        { args ("mood", juce::var::undefined()),     "mood",    0.0f },
        { args ("mood", makeObject()),               "mood",    0.0f },
        { args ("shimmer", 1),                       "shimmer", 1.0f },
        // clang-format on
        { args ("shimmer", juce::int64 { 1 } << 40), "shimmer", 1.0f },
        // clang-format off
        { args ("drive", kInf),                      "drive",   1.0f },
        { args ("size", -kInf),                      "size",    0.0f },
        { args ("size", 1.0e300),                    "size",    1.0f },
        { args ("size", "1e400"),                    "size",    1.0f },
        { args ("predelay", 0.5, "ignored", 9),      "predelay", 0.5f },
        // Any parameter, always as a normalised value over its own range.
        { args ("output", 0.0),   "output",  -12.0f },
        { args ("output", 0.5),   "output",  0.0f },
        { args ("room", 0.5),     "room",    6.0f },
        { args ("room", 1.0),     "room",    12.0f },
        // clang-format on
        { args ("garnish", 0.75), "garnish", 3.0f },
        { args ("bypass", 1), "bypass", 1.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::JSON::toString (c.args, true).toStdString());
        Plugin plugin;

        // Only the first two arguments are read; in the predelay case the extra "ignored", 9 have
        // no effect.
        EXPECT_TRUE (NativeFunctions::setParam (plugin.params, c.args).isVoid());
        EXPECT_NEAR (raw (plugin.processor, c.id), c.expected, 1.0e-6f);
        EXPECT_EQ (plugin.host.entries, gesture (c.id));
    }
}

// setParam does not compare the new value with the current one: setting bypass to 0 twice on a
// fresh plug-in still gives two full gestures. selectRoom and setGarnish behave differently and
// stay silent for the selected index.
TEST (SetParam, NotifiesTheHostEvenWhenTheValueIsUnchanged)
{
    Plugin plugin;
    NativeFunctions::setParam (plugin.params, args ("bypass", 0));
    NativeFunctions::setParam (plugin.params, args ("bypass", 0));

    EXPECT_EQ (plugin.host.entries, gestures ({ "bypass", "bypass" }));
    EXPECT_EQ (raw (plugin.processor, "bypass"), 0.0f);
}

// NaN (the page can send the text "nan") would pass every clamp and reach the
// audio; it now leaves the parameter alone, like a call with a missing value.
TEST (SetParam, ChangesNothingForMissingArgumentsUnknownNamesAndNaN)
{
    // Names must match exactly, so a plural, a different case or a trailing space is rejected, and
    // a name of any non-string kind is rejected too. A missing value and NaN, as a number or as
    // text with either sign, are rejected as well.
    const std::vector<Args> cases {
        args(),
        args ("size"),
        args ("sizes", 0.5),
        args ("Size", 0.5),
        args ("size ", 0.5),
        args (7, 0.5),
        args (makeObject(), 0.5),
        args (makeArray(), 0.5),
        args (juce::var(), 0.5),
        args ("size", kNaN),
        args ("output", "nan"),
        args ("mix", "-NaN"),
    };

    for (const auto& arguments : cases)
        expectChangesNothing (NativeFunctions::setParam, arguments);
}

// Rooms and garnishes go through index assignment: one gesture around a
// change, and no host notification at all when the index is already selected.
TEST (SelectRoomAndGarnish, ConvertClampAndAssignInOneGesture)
{
    using Function = juce::var (*) (HostParameters&, const Args&);
    struct Case
    {
        Function function;
        const char* id;
        Args args;
        int expected;
    };

    // 2^32 + 5 is 4294967301, which must clamp to the top index (12 for room, 4 for garnish)
    // rather than act as 5; the room cases also give the same number as text.
    constexpr auto bigInt64 = (juce::int64 { 1 } << 32) + 5; // framework's int cast would wrap this to 5

    // Fractions truncate toward zero: 4.8 gives 4, -0.9 gives 0, "9.9" gives 9 and 3.99 gives 3.
    // Room clamps to 0..12 and garnish to 0..4. Non-numeric text, null and arrays give 0, and only
    // the first argument counts, so (2, 11) selects 2.
    const std::vector<Case> cases {
        // clang-format off
        { NativeFunctions::selectRoom, "room", args (20),           12 },
        { NativeFunctions::selectRoom, "room", args (-3),           0 },
        { NativeFunctions::selectRoom, "room", args (4.8),          4 },
        { NativeFunctions::selectRoom, "room", args (-0.9),         0 },
        { NativeFunctions::selectRoom, "room", args ("7"),          7 },
        { NativeFunctions::selectRoom, "room", args ("9.9"),        9 },
        { NativeFunctions::selectRoom, "room", args (true),         1 },
        { NativeFunctions::selectRoom, "room", args ("LOBBY"),      0 },
        { NativeFunctions::selectRoom, "room", args (juce::var()),  0 },
        { NativeFunctions::selectRoom, "room", args (makeArray()),  0 },
        { NativeFunctions::selectRoom, "room", args (2, 11),        2 },
        { NativeFunctions::selectRoom, "room", args (bigInt64),     12 },
        // clang-format on
        { NativeFunctions::selectRoom, "room", args ("4294967301"), 12 },
        // clang-format off
        { NativeFunctions::selectRoom, "room", args (1.0e300),      12 },
        { NativeFunctions::selectRoom, "room", args (kInf),         12 },
        { NativeFunctions::selectRoom, "room", args (-kInf),        0 },
        { NativeFunctions::setGarnish, "garnish", args (2),         2 },
        { NativeFunctions::setGarnish, "garnish", args (4),         4 },
        { NativeFunctions::setGarnish, "garnish", args (9),         4 },
        { NativeFunctions::setGarnish, "garnish", args (-1),        0 },
        { NativeFunctions::setGarnish, "garnish", args ("3"),       3 },
        { NativeFunctions::setGarnish, "garnish", args (3.99),      3 },
        { NativeFunctions::setGarnish, "garnish", args (bigInt64),  4 },
        // clang-format on
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.id) + " " + juce::JSON::toString (c.args, true).toStdString());
        Plugin plugin;
        // Start away from every expected index (room 6, garnish 1), so that
        // each case is a change.
        plugin.apvts.getParameter (c.id)->setValueNotifyingHost (std::string (c.id) == "room" ? 0.5f : 0.25f);
        // Clears the gesture from the set-up so the log holds only the call under test.
        plugin.host.entries.clear();

        EXPECT_TRUE (c.function (plugin.params, c.args).isVoid());
        EXPECT_EQ (raw (plugin.processor, c.id), static_cast<float> (c.expected));
        EXPECT_EQ (plugin.host.entries, gesture (c.id));
    }
}

TEST (SelectRoomAndGarnish, ChangeNothingWithoutArgumentForNaNOrForTheSelectedIndex)
{
    // A fresh plug-in has room 6 and garnish 0. So 6 and 6.7, which truncates to 6, name the
    // selected room, and 0 and -5, which clamps to 0, name the selected garnish; none of them
    // notifies the host.
    const std::vector<std::pair<const char*, Args>> cases {
        { "room", args() },
        { "room", args (kNaN) },
        { "room", args (6) },
        { "room", args (6.7) },
        { "garnish", args() },
        { "garnish", args ("nan") },
        { "garnish", args (0) },
        { "garnish", args (-5) },
    };

    for (const auto& [id, arguments] : cases)
    {
        SCOPED_TRACE (id);
        expectChangesNothing (std::string (id) == "room" ? NativeFunctions::selectRoom : NativeFunctions::setGarnish, arguments);
    }
}

// Integer arguments given as text clamp like the same numbers do: the
// framework reads long digit runs with an accumulator that wraps, which once
// turned 2^64 + 1 into room 02 and 2^63 into room 01.
TEST (IntegerArguments, NumericTextSaturatesLikeNumbers)
{
    struct Case
    {
        const char* function;
        Args args;
        const char* id;
        int expected;
    };
    // Looks up the function by name for each case; any name other than the first three reaches
    // loadPreset, whose first argument is the room.
    const auto call = [] (const std::string& function, HostParameters& params, const Args& arguments) {
        if (function == "selectRoom")
            return NativeFunctions::selectRoom (params, arguments);
        if (function == "stepRoom")
            return NativeFunctions::stepRoom (params, arguments);
        if (function == "setGarnish")
            return NativeFunctions::setGarnish (params, arguments);
        return NativeFunctions::loadPreset (params, arguments);
    };

    // Text beyond the int64 range saturates in both directions: 2^64 + 1 and 2^63 give 12, and
    // -2^63 - 1 gives 0. 2^31 also gives 12. Leading spaces and trailing words are tolerated, so "
    // 5 rooms" gives 5, and a lone "-" gives 0. stepRoom and setGarnish clamp such text the same
    // way.
    const std::vector<Case> cases {
        // clang-format off
        { "selectRoom", args ("18446744073709551617"),             "room",    12 },
        { "selectRoom", args ("9223372036854775808"),              "room",    12 },
        { "selectRoom", args ("99999999999999999999999999"),       "room",    12 },
        { "selectRoom", args ("-9223372036854775809"),             "room",    0 },
        { "selectRoom", args ("  -18446744073709551617"),          "room",    0 },
        { "selectRoom", args ("18446744073709551617.5"),           "room",    12 },
        { "selectRoom", args ("2147483648"),                       "room",    12 },
        { "selectRoom", args (" 5 rooms"),                         "room",    5 },
        { "selectRoom", args ("-"),                                "room",    0 },
        { "stepRoom",   args ("18446744073709551617"),             "room",    12 },
        { "stepRoom",   args ("-18446744073709551615"),            "room",    0 },
        { "setGarnish", args ("18446744073709551619"),             "garnish", 4 },
        // clang-format on
        { "loadPreset", args ("18446744073709551617", 0.5, 0.5, 0.5, 0.5), "room", 12 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.function) + " " + juce::JSON::toString (c.args, true).toStdString());
        Plugin plugin;
        // Starting at room 3 and garnish 1 means every expected index is a real change. Only
        // values are checked here, so the log entry left by the garnish set-up does not matter.
        plugin.setRoomQuietly (3);
        plugin.apvts.getParameter ("garnish")->setValueNotifyingHost (0.25f);

        EXPECT_TRUE (call (c.function, plugin.params, c.args).isVoid());
        EXPECT_EQ (raw (plugin.processor, c.id), static_cast<float> (c.expected));
    }
}

// With no argument the room steps by one. A given step is added to the current index and the sum
// is clamped to 0..12. Fractional steps truncate toward zero, so 1.9 steps +1 and -1.9 steps -1,
// and true steps +1. An explicit 0, null, non-numeric text or NaN takes no step, unlike a missing
// argument.
TEST (StepRoom, StepsFromTheParameterAndStopsAtBothEnds)
{
    struct Case
    {
        int start;
        Args args;
        int expected;
    };
    const std::vector<Case> cases {
        // clang-format off
        { 6,  args(),                                 7 },
        { 0,  args (-1),                              0 },
        { 12, args (1),                               12 },
        { 10, args (5),                               12 },
        { 3,  args (-2),                              1 },
        { 3,  args ("2"),                             5 },
        { 3,  args (1.9),                             4 },
        { 3,  args (-1.9),                            2 },
        { 3,  args (true),                            4 },
        { 3,  args (std::numeric_limits<int>::max()), 12 },
        { 3,  args (std::numeric_limits<int>::min()), 0 },
        { 3,  args (juce::int64 { 1 } << 40),         12 },
        { 3,  args (-kInf),                           0 },
        // No step: these stay put and notify nobody.
        { 3,  args (0),           3 },
        { 3,  args (juce::var()), 3 },
        { 3,  args ("forward"),   3 },
        { 3,  args (kNaN),        3 },
        // clang-format on
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("from " + std::to_string (c.start) + " " + juce::JSON::toString (c.args, true).toStdString());
        Plugin plugin;
        plugin.setRoomQuietly (c.start);

        EXPECT_TRUE (NativeFunctions::stepRoom (plugin.params, c.args).isVoid());
        EXPECT_EQ (raw (plugin.processor, "room"), static_cast<float> (c.expected));
        // The log is empty exactly when the room did not move, so a step pushed against either
        // end, such as -1 from 0, notifies the host of nothing.
        EXPECT_EQ (plugin.host.entries, c.expected == c.start ? Log {} : gesture ("room"));
    }
}

// The second call starts from the 4 that the first call left, giving 3 → 4 → 5 in two separate
// gestures, so each step reads the parameter's current value.
TEST (StepRoom, QuickCallsStepOneAfterAnother)
{
    Plugin plugin;
    plugin.setRoomQuietly (3);

    NativeFunctions::stepRoom (plugin.params, args (1));
    NativeFunctions::stepRoom (plugin.params, args());

    EXPECT_EQ (raw (plugin.processor, "room"), 5.0f);
    EXPECT_EQ (plugin.host.entries, gestures ({ "room", "room" }));
}

// The "b" key's flip is a gesture of its own, like any change from the page.
TEST (ToggleBypass, FlipsInOneGestureAndIgnoresArguments)
{
    // Bypass starts at 0; the first toggle sets it to 1 although its argument is false, and the
    // second returns it to 0.
    Plugin plugin;

    NativeFunctions::toggleBypass (plugin.params, args (false));
    EXPECT_EQ (raw (plugin.processor, "bypass"), 1.0f);

    EXPECT_TRUE (NativeFunctions::toggleBypass (plugin.params, args (true, 1, "on")).isVoid());
    EXPECT_EQ (raw (plugin.processor, "bypass"), 0.0f);

    EXPECT_EQ (plugin.host.entries, gestures ({ "bypass", "bypass" }));
}

// Arguments go room, size, decay, tone, mix, and anything after the fifth is ignored. Values clamp
// as in setParam, so 2 gives size 1 and -1 gives decay 0. The room's gesture comes first, followed
// by one gesture per value in argument order.
TEST (LoadPreset, SelectsTheRoomFirstThenFourGesturesInTurn)
{
    Plugin plugin;

    EXPECT_TRUE (NativeFunctions::loadPreset (plugin.params, args (3, 2, -1, 0.5, 0.25, "ignored")).isVoid());

    EXPECT_EQ (raw (plugin.processor, "room"), 3.0f);
    EXPECT_EQ (raw (plugin.processor, "size"), 1.0f);
    EXPECT_EQ (raw (plugin.processor, "decay"), 0.0f);
    EXPECT_FLOAT_EQ (raw (plugin.processor, "tone"), 0.5f);
    EXPECT_FLOAT_EQ (raw (plugin.processor, "mix"), 0.25f);

    EXPECT_EQ (plugin.host.entries, gestures ({ "room", "size", "decay", "tone", "mix" }));
}

// The fresh room is already 6, so the room gets no gesture. The four values equal the defaults
// that getAllParams reports for a fresh plug-in, yet each still gets a gesture, as setParam would
// give it.
TEST (LoadPreset, SetsTheValuesEvenWhenTheRoomIsAlreadySelected)
{
    Plugin plugin;

    NativeFunctions::loadPreset (plugin.params, args ("6", 0.6, 0.6, 0.4, 0.45));

    Log expected;
    for (const auto* id : { "size", "decay", "tone", "mix" })
        for (const auto& entry : gesture (id))
            expected.push_back (entry);

    EXPECT_EQ (plugin.host.entries, expected);
}

// Even valid values are refused when fewer than five arguments arrive; nothing is loaded partly.
TEST (LoadPreset, ChangesNothingWithFewerThanFiveArguments)
{
    for (const auto& arguments : { args(), args (3), args (3, 0.1, 0.2, 0.3) })
        expectChangesNothing (NativeFunctions::loadPreset, arguments);
}

// A NaN among the values leaves that one parameter alone; the rest still load.
TEST (LoadPreset, SkipsOnlyTheValuesThatAreNaN)
{
    // The NaN room keeps the default 6 and the "nan" decay keeps its default 0.6. Neither gets a
    // gesture, while size, tone and mix load.
    Plugin plugin;

    NativeFunctions::loadPreset (plugin.params, args (kNaN, 0.1, "nan", 0.3, 0.4));

    EXPECT_EQ (raw (plugin.processor, "room"), 6.0f);
    EXPECT_FLOAT_EQ (raw (plugin.processor, "size"), 0.1f);
    EXPECT_FLOAT_EQ (raw (plugin.processor, "decay"), 0.6f);
    EXPECT_FLOAT_EQ (raw (plugin.processor, "tone"), 0.3f);
    EXPECT_FLOAT_EQ (raw (plugin.processor, "mix"), 0.4f);

    Log expected;
    for (const auto* id : { "size", "tone", "mix" })
        for (const auto& entry : gesture (id))
            expected.push_back (entry);

    EXPECT_EQ (plugin.host.entries, expected);
}

// Garnish and room are set to indices, and predelay and output to normalised values; the log is
// then cleared so the final check shows that reading adds nothing. A stray argument is passed to
// show that getAllParams ignores it.
TEST (GetAllParams, AnswersEveryParameterInOrderWithItsType)
{
    Plugin plugin;
    NativeFunctions::setGarnish (plugin.params, args (3));
    NativeFunctions::selectRoom (plugin.params, args (5));
    NativeFunctions::setParam (plugin.params, args ("predelay", 0.7));
    NativeFunctions::setParam (plugin.params, args ("output", 0.9));
    plugin.host.entries.clear();

    const auto snapshot = NativeFunctions::getAllParams (plugin.params, args ("ignored"));
    auto* object = snapshot.getDynamicObject();
    ASSERT_NE (object, nullptr);
    const auto& properties = object->getProperties();

    // Raw values in each parameter's own units: the garnish index as a
    // number, the room index as an int, bypass as a bool, output in dB.
    struct Key
    {
        const char* name;
        const char* type;
        // Kept as double so that float literals such as 0.6f widen exactly as the raw float values
        // do.
        double value;
    };
    // Listed in the order getAllParams returns its properties. Output at 0.9 normalised maps
    // linearly from -12..12: -12 + 0.9 × 24 = 9.6 dB.
    const std::vector<Key> keys {
        // clang-format off
        { "size",     "double", 0.6f },
        { "decay",    "double", 0.6f },
        { "tone",     "double", 0.4f },
        { "mix",      "double", 0.45f },
        { "shimmer",  "double", 0.0 },
        { "predelay", "double", 0.7f },
        { "drive",    "double", 0.0 },
        { "garnish",  "double", 3.0 },
        { "mood",     "double", 0.5 },
        { "room",     "int",    5.0 },
        { "bypass",   "bool",   0.0 },
        { "output",   "double", 9.6f },
        // clang-format on
    };

    // Asserted rather than expected, so the indexed loop below never reads past the end of keys.
    ASSERT_EQ (properties.size(), static_cast<int> (keys.size()));

    for (int i = 0; i < properties.size(); ++i)
    {
        const auto& key = keys[static_cast<size_t> (i)];
        const auto& value = properties.getValueAt (i);
        SCOPED_TRACE (key.name);
        EXPECT_EQ (properties.getName (i).toString(), key.name);
        EXPECT_EQ (value.isDouble() ? "double" : value.isInt() ? "int"
                                             : value.isBool()  ? "bool"
                                                               : "other",
                   std::string (key.type));
        EXPECT_NEAR (static_cast<double> (value), key.value, 1.0e-5);

        // The single-precision raw value, widened as it is.
        if (value.isDouble())
        {
            // An exact match: the raw float reaches the answer widened to double, not rounded
            // through decimal, so 0.6f appears as 0.6f widened and not as 0.6.
            EXPECT_EQ (static_cast<double> (value), static_cast<double> (raw (plugin.processor, key.name)));
        }
    }

    EXPECT_TRUE (plugin.host.entries.empty());
}

TEST (GetAllParams, ReportsBypassAsTrueOnceSwitchedOn)
{
    Plugin plugin;
    // Bypass starts off, so a single toggle turns it on; the answer carries it as a bool, not as
    // 1.0.
    NativeFunctions::toggleBypass (plugin.params, args());

    const auto snapshot = NativeFunctions::getAllParams (plugin.params, args());
    EXPECT_TRUE (snapshot["bypass"].isBool());
    EXPECT_TRUE (static_cast<bool> (snapshot["bypass"]));
}

// A drag is one gesture from press to release: the values in between travel
// inside the page's gesture, whatever function carries them.
TEST (PageGestures, ADragBetweenBeginAndEndIsOneGesture)
{
    struct Case
    {
        const char* id;
        std::function<void (HostParameters&)> drag;
        Log changes;
    };
    // Each drag holds only the "set" entries its calls add inside the page's open gesture. The
    // room steps twice from 6 and the garnish moves from 0 to 3, so every call is a real change.
    const std::vector<Case> cases {
        { "size", [] (HostParameters& p) { for (auto v : { 0.1, 0.2, 0.3 }) NativeFunctions::setParam (p, args ("size", v)); }, { "set size", "set size", "set size" } },
        { "room", [] (HostParameters& p) { NativeFunctions::stepRoom (p, args (1)); NativeFunctions::stepRoom (p, args (1)); }, { "set room", "set room" } },
        { "bypass", [] (HostParameters& p) { NativeFunctions::toggleBypass (p, args()); }, { "set bypass" } },
        { "garnish", [] (HostParameters& p) { NativeFunctions::setGarnish (p, args (3)); }, { "set garnish" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        Plugin plugin;

        // Pressing twice or letting go twice tells the host once.
        NativeFunctions::beginGesture (plugin.params, args (c.id));
        NativeFunctions::beginGesture (plugin.params, args (c.id));
        // While the page holds a gesture open for this id, the functions' own begin and end
        // entries are left out.
        c.drag (plugin.params);
        EXPECT_TRUE (NativeFunctions::endGesture (plugin.params, args (c.id)).isVoid());
        NativeFunctions::endGesture (plugin.params, args (c.id));

        Log expected { std::string ("begin ") + c.id };
        expected.insert (expected.end(), c.changes.begin(), c.changes.end());
        expected.push_back (std::string ("end ") + c.id);
        EXPECT_EQ (plugin.host.entries, expected);
    }
}

TEST (PageGestures, UnknownNamesAndMissingArgumentsDoNothing)
{
    Plugin plugin;

    for (const auto& arguments : { args(), args ("sizes"), args ("Size"), args (juce::var()) })
    {
        EXPECT_TRUE (NativeFunctions::beginGesture (plugin.params, arguments).isVoid());
        EXPECT_TRUE (NativeFunctions::endGesture (plugin.params, arguments).isVoid());
    }

    // A release without a press, and a change in another parameter's gesture.
    NativeFunctions::endGesture (plugin.params, args ("mix"));
    // The unmatched release before this line wrote nothing. The tone change falls outside the mix
    // gesture, so it gets its full gesture after "begin mix".
    NativeFunctions::beginGesture (plugin.params, args ("mix"));
    NativeFunctions::setParam (plugin.params, args ("tone", 0.2));

    auto expected = Log { "begin mix" };
    for (const auto& entry : gesture ("tone"))
        expected.push_back (entry);
    EXPECT_EQ (plugin.host.entries, expected);
}

// The page can go away mid-drag (the editor closes, the page reloads); the
// host must not be left waiting for a release.
TEST (PageGestures, WhatThePageLeavesOpenIsClosed)
{
    // The processor and host log outlive params, which lives in the inner block so that its
    // destruction happens before the log is checked.
    TavroAudioProcessor processor;
    HostLog host { processor };

    {
        HostParameters params { processor.apvts };
        NativeFunctions::beginGesture (params, args ("size"));
        NativeFunctions::beginGesture (params, args ("output"));
        NativeFunctions::setParam (params, args ("size", 0.3));

        // Closes open gestures in the reverse order of opening: "end output" comes before "end
        // size".
        params.endAllGestures();
        EXPECT_FALSE (params.isGestureOpen ("size"));
        // Opened after endAllGestures and never released; its "end mood" comes from params being
        // destroyed at the closing brace.
        NativeFunctions::beginGesture (params, args ("mood"));
    }

    EXPECT_EQ (host.entries, (Log { "begin size", "begin output", "set size", "end output", "end size", "begin mood", "end mood" }));
}
