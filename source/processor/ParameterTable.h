#pragma once

#include "ParameterIDs.h"

#include "engine/FiniteControl.h"
#include "engine/TavroReverb.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <stdexcept>
#include <string_view>
#include <utility>

// Everything the native side knows about a host parameter, one row each, in
// the order the host lists them. The layout is built from it, the audio
// callback hands the rows' values to the engine from it, and the page's
// snapshot and events are filled from it. Adding a parameter means its
// identifier in ParameterIDs.h, a row here and the engine field it drives;
// the page keeps its own copy, and the tests their own expected values.
namespace tavro
{
    // Which framework parameter a row becomes.
    enum class ParameterKind
    {
        continuous, // a float over its range, snapped to its step
        choice,     // an index into its labels
        toggle      // off or on
    };

    // How the page receives a raw value, in "getAllParams" and in the events.
    enum class PageForm
    {
        number,      // the raw value as a double
        wholeNumber, // truncated toward zero, as an int
        onOff        // true from 0.5 up, as a bool
    };

    struct ParameterRow
    {
        const char* id;
        const char* name;
        ParameterKind kind;

        // Continuous rows: range, step and unit label.
        float minimum;
        float maximum;
        float step;
        const char* unit;

        // The raw default: the value, the choice index, or 0 and 1 for off and on.
        float defaultValue;

        // Choice rows: how many labels there are, and each label.
        int (*numChoices)();
        juce::String (*choiceLabel) (int index);

        // The engine field the callback hands the raw value to every block, if
        // any: a continuous value clamped to its range, a choice truncated to
        // an index and clamped to its labels. Rows with neither are the
        // callback's own business: the room goes over only when it changes,
        // bypass drives the crossfade and output the gain.
        std::atomic<float> TavroReverb::*engineValue;
        std::atomic<int> TavroReverb::*engineIndex;

        PageForm pageForm;
    };

    constexpr ParameterRow continuous (const char* id, const char* name, float minimum, float maximum, float step,
                                       float defaultValue, const char* unit, std::atomic<float> TavroReverb::*engineValue = nullptr)
    {
        return { id, name, ParameterKind::continuous, minimum, maximum, step, unit, defaultValue,
                 nullptr, nullptr, engineValue, nullptr, PageForm::number };
    }

    constexpr ParameterRow choice (const char* id, const char* name, int defaultIndex, int (*numChoices)(),
                                   juce::String (*choiceLabel) (int), std::atomic<int> TavroReverb::*engineIndex, PageForm pageForm)
    {
        return { id, name, ParameterKind::choice, 0.0f, 0.0f, 1.0f, "", static_cast<float> (defaultIndex),
                 numChoices, choiceLabel, nullptr, engineIndex, pageForm };
    }

    constexpr ParameterRow toggle (const char* id, const char* name, bool defaultOn)
    {
        return { id, name, ParameterKind::toggle, 0.0f, 1.0f, 1.0f, "", defaultOn ? 1.0f : 0.0f,
                 nullptr, nullptr, nullptr, nullptr, PageForm::onOff };
    }

    // The "garnish" labels are the engine's drive flavours.
    inline int numGarnishChoices() { return TavroReverb::numDriveFlavours; }
    inline juce::String garnishLabel (int index) { return TavroReverb::driveFlavourName (index); }

    // The "room" labels are the processor's rooms ("07 RED ROOM"); defined
    // beside the layout, since the processor's header includes this one.
    int numRoomChoices();
    juce::String roomChoiceLabel (int index);

    inline constexpr std::array parameters {
        // clang-format off
        //          id                name         min     max    step   default  unit    engine field
        continuous (param::size,     "Size",      0.0f,   1.0f,  0.01f, 0.6f,    "%",    &TavroReverb::targetSize),
        continuous (param::decay,    "Decay",     0.0f,   1.0f,  0.01f, 0.6f,    "%",    &TavroReverb::targetDecay),
        continuous (param::tone,     "Tone",      0.0f,   1.0f,  0.01f, 0.4f,    "%",    &TavroReverb::targetTone),
        continuous (param::mix,      "Mix",       0.0f,   1.0f,  0.01f, 0.45f,   "%",    &TavroReverb::targetMix),
        continuous (param::shimmer,  "Shimmer",   0.0f,   1.0f,  0.01f, 0.0f,    "%",    &TavroReverb::targetShimmer),
        continuous (param::predelay, "Pre-delay", 0.0f,   1.0f,  0.01f, 0.0f,    "%",    &TavroReverb::targetPreDelay),
        continuous (param::drive,    "Drive",     0.0f,   1.0f,  0.01f, 0.0f,    "%",    &TavroReverb::targetDrive),
        choice     (param::garnish,  "Garnish",   0, numGarnishChoices, garnishLabel,    &TavroReverb::garnishIndex, PageForm::number),
        continuous (param::mood,     "Mood",      0.0f,   1.0f,  0.01f, 0.5f,    "%",    &TavroReverb::targetMood),
        choice     (param::room,     "Room",      6, numRoomChoices, roomChoiceLabel,    nullptr,                    PageForm::wholeNumber),
        toggle     (param::bypass,   "Bypass",    false),
        continuous (param::output,   "Output",  -12.0f,  12.0f,  0.1f,  0.0f,    " dB"),
        // clang-format on
    };

    inline constexpr auto numParameters = parameters.size();

    // A row's position by identifier. Used in constant expressions, where an
    // identifier without a row fails to compile.
    constexpr std::size_t parameterIndex (std::string_view id)
    {
        for (std::size_t i = 0; i < numParameters; ++i)
            if (std::string_view (parameters[i].id) == id)
                return i;

        throw std::invalid_argument ("no such parameter");
    }

    constexpr const ParameterRow& parameterRow (std::string_view id) { return parameters[parameterIndex (id)]; }

    // A choice row's index for a finite raw value: bounded to its labels, then
    // truncated.
    inline int choiceIndex (const ParameterRow& row, float raw)
    {
        return static_cast<int> (juce::jlimit (0.0f, static_cast<float> (row.numChoices() - 1), raw));
    }

    // One last-good reader per row, each starting at the row's default.
    template <std::size_t... rows>
    auto startingValues (std::index_sequence<rows...>)
    {
        return std::array<FiniteControl, numParameters> { FiniteControl { parameters[rows].defaultValue }... };
    }

    inline auto startingValues() { return startingValues (std::make_index_sequence<numParameters>()); }

    // A raw value as the page receives it.
    inline juce::var pageValue (const ParameterRow& row, float raw)
    {
        switch (row.pageForm)
        {
            case PageForm::wholeNumber: return static_cast<int> (raw);
            case PageForm::onOff: return raw >= 0.5f;
            case PageForm::number: break;
        }

        return static_cast<double> (raw);
    }
}
