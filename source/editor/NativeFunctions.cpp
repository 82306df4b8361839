#include "NativeFunctions.h"

#include "engine/TavroReverb.h"
#include "processor/AbSlots.h"
#include "processor/ParameterTable.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>

namespace tavro
{
    namespace
    {
        constexpr auto kLowestInt = std::numeric_limits<int>::min();
        constexpr auto kHighestInt = std::numeric_limits<int>::max();

        // Numeric text read by the framework's grammar (leading white space, an
        // optional minus, then the digits up to the first other character), but
        // without its accumulator, which wraps: "18446744073709551617" would read
        // as 1 and pick the second room. Here the digits stop adding up once the
        // value is past the int range, so a long number clamps like a large one.
        int textToInteger (const juce::String& text)
        {
            constexpr auto ceiling = juce::int64 { kHighestInt } + 1;
            auto s = text.getCharPointer().findEndOfWhitespace();
            const bool negative = *s == '-';

            if (negative)
                ++s;

            juce::int64 magnitude = 0;

            for (auto c = s.getAndAdvance(); c >= '0' && c <= '9'; c = s.getAndAdvance())
                magnitude = std::min (ceiling, magnitude * 10 + (c - '0'));

            return static_cast<int> (juce::jlimit<juce::int64> (kLowestInt, kHighestInt, negative ? -magnitude : magnitude));
        }

        // juce::var's integer conversion, except at the edges: the framework casts
        // a double, a 64-bit integer or a long numeric text straight to int, which
        // wraps a huge index round to some middle room (and is undefined for
        // infinities). Here values beyond the int range saturate, so they clamp
        // like any large index. NaN names no index at all and gives nothing, so
        // the call changes nothing.
        std::optional<int> toInteger (const juce::var& v)
        {
            if (v.isString())
                return textToInteger (v.toString());

            if (v.isDouble())
            {
                const auto d = static_cast<double> (v);

                if (std::isnan (d))
                    return std::nullopt;

                return static_cast<int> (juce::jlimit (static_cast<double> (kLowestInt), static_cast<double> (kHighestInt), d));
            }

            if (v.isInt64())
                return static_cast<int> (juce::jlimit<juce::int64> (kLowestInt, kHighestInt, static_cast<juce::int64> (v)));

            return static_cast<int> (v);
        }

        // juce::var's number narrowed to single precision. Infinities and doubles
        // beyond float range saturate first (narrowing them is undefined) and then
        // clamp like any large value. NaN, which the page can send as the text
        // "nan", would survive every clamp and reach the audio as noise or silence,
        // so it gives nothing and the call leaves that value alone.
        std::optional<float> toFloat (const juce::var& v)
        {
            const auto d = static_cast<double> (v);

            if (std::isnan (d))
                return std::nullopt;

            constexpr auto largest = static_cast<double> (std::numeric_limits<float>::max());
            return static_cast<float> (juce::jlimit (-largest, largest, d));
        }

        bool isControlCharacter (juce::juce_wchar c)
        {
            return c < 0x20 || c == 0x7f;
        }

        // The page's value for a parameter, clamped to its normalised range.
        void setNormalised (HostParameters& params, juce::RangedAudioParameter& param, float value)
        {
            params.changeInGesture (param, [&] { param.setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, value)); });
        }

        // Index assignment: the choice notifies the host only when the index
        // actually changes, and then inside a gesture.
        void assignChoice (HostParameters& params, const char* id, int index)
        {
            if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (params.apvts.getParameter (id)))
            {
                const auto clamped = juce::jlimit (0, choice->choices.size() - 1, index);

                if (clamped != choice->getIndex())
                    params.changeInGesture (*choice, [&] { *choice = clamped; });
            }
        }

        juce::var selectChoiceFromFirstArgument (HostParameters& params, const char* id, const NativeFunctions::Args& args)
        {
            if (! args.isEmpty())
                if (const auto index = toInteger (args[0]))
                    assignChoice (params, id, *index);

            return {};
        }

        // The tempo comes from script: a line break or a terminal control code in
        // it would forge or garble the host's log, and a huge text would flood it.
        // A tempo needs neither, so the debug line stays one short line.
        juce::String asOneShortLine (const juce::String& text)
        {
            constexpr int maxLength = 32;
            juce::String line;

            for (auto c : text.substring (0, maxLength))
                line << (isControlCharacter (c) ? static_cast<juce::juce_wchar> (' ') : c);

            return line;
        }

        // On Linux the framework hands the address to a shell inside double quotes,
        // where $, `, \ and " still act: an address holding one could run commands.
        // A real web address never needs them raw (they can be percent-encoded), nor
        // control characters, so such an address is not opened.
        bool isSafeToLaunch (const juce::String& address)
        {
            for (auto c : address)
                if (isControlCharacter (c) || c == '$' || c == '`' || c == '\\' || c == '"')
                    return false;

            return true;
        }
    }

    juce::var NativeFunctions::setParam (HostParameters& params, const Args& args)
    {
        if (args.size() >= 2)
            if (const auto value = toFloat (args[1]))
                if (auto* param = params.apvts.getParameter (args[0].toString()))
                    setNormalised (params, *param, *value);

        return {};
    }

    juce::var NativeFunctions::selectRoom (HostParameters& params, const Args& args)
    {
        return selectChoiceFromFirstArgument (params, param::room, args);
    }

    juce::var NativeFunctions::stepRoom (HostParameters& params, const Args& args)
    {
        const auto step = args.isEmpty() ? std::optional<int> (1) : toInteger (args[0]);

        if (step.has_value())
        {
            if (const auto* raw = params.apvts.getRawParameterValue (param::room))
            {
                // Summed wide: a step near the int limits must not overflow. No
                // wrap-around either; the choice clamps to the strip's ends, LOBBY
                // and THE VOID.
                const auto current = static_cast<juce::int64> (raw->load());
                assignChoice (params, param::room, static_cast<int> (juce::jlimit<juce::int64> (kLowestInt, kHighestInt, current + *step)));
            }
        }

        return {};
    }

    juce::var NativeFunctions::toggleBypass (HostParameters& params, const Args&)
    {
        if (auto* bypass = dynamic_cast<juce::AudioParameterBool*> (params.apvts.getParameter (param::bypass)))
            params.changeInGesture (*bypass, [bypass] { *bypass = ! bypass->get(); });

        return {};
    }

    juce::var NativeFunctions::loadPreset (HostParameters& params, const Args& args)
    {
        if (args.size() < 5)
            return {};

        if (const auto room = toInteger (args[0]))
            assignChoice (params, param::room, *room);

        const std::array<const char*, 4> ids { param::size, param::decay, param::tone, param::mix };

        for (size_t i = 0; i < ids.size(); ++i)
            if (const auto value = toFloat (args[static_cast<int> (i) + 1]))
                if (auto* param = params.apvts.getParameter (ids[i]))
                    setNormalised (params, *param, *value);

        return {};
    }

    juce::var NativeFunctions::setGarnish (HostParameters& params, const Args& args)
    {
        return selectChoiceFromFirstArgument (params, param::garnish, args);
    }

    juce::var NativeFunctions::getAllParams (HostParameters& params, const Args&)
    {
        auto& apvts = params.apvts;
        auto* snapshot = new juce::DynamicObject();
        const juce::var result (snapshot);

        for (const auto& row : parameters)
            if (const auto* raw = apvts.getRawParameterValue (row.id))
                snapshot->setProperty (row.id, pageValue (row, raw->load()));

        return result;
    }

    juce::var NativeFunctions::beginGesture (HostParameters& params, const Args& args)
    {
        if (! args.isEmpty())
            params.beginGesture (args[0].toString());

        return {};
    }

    juce::var NativeFunctions::endGesture (HostParameters& params, const Args& args)
    {
        if (! args.isEmpty())
            params.endGesture (args[0].toString());

        return {};
    }

    juce::var NativeFunctions::setAlgorithm (TavroReverb& reverb, const Args& args)
    {
        if (args.isEmpty())
            return {};

        // The engine's algorithms by name; any other name is chamber.
        const auto indexOf = [] (const juce::String& name) {
            for (int i = 0; i < TavroReverb::numAlgorithms; ++i)
                if (name == TavroReverb::algorithmName (i))
                    return i;

            return -1;
        };

        const auto named = indexOf (args[0].toString());
        const auto index = named >= 0 ? named : indexOf ("chamber");

        reverb.algorithm = index;
        return {};
    }

    juce::var NativeFunctions::setFlanger (TavroReverb& reverb, const Args& args)
    {
        // No argument switches the flanger off, like any zero.
        if (const auto value = args.isEmpty() ? std::optional<int> (0) : toInteger (args[0]))
            reverb.flangerOn = *value != 0;

        return {};
    }

    juce::var NativeFunctions::setHyper (TavroReverb& reverb, const Args& args)
    {
        if (args.size() < 2)
            return {};

        const auto factor = toFloat (args[1]);

        if (! factor.has_value())
            return {};

        const std::array<std::pair<const char*, std::atomic<float> TavroReverb::*>, 4> targets { {
            { param::size, &TavroReverb::hyperSize },
            { param::decay, &TavroReverb::hyperDecay },
            { param::tone, &TavroReverb::hyperTone },
            { param::mix, &TavroReverb::hyperMix },
        } };

        const auto target = args[0].toString();

        for (const auto& [name, field] : targets)
        {
            if (target == name)
            {
                (reverb.*field) = juce::jlimit (1.0f, 2.0f, *factor);
                break;
            }
        }

        return {};
    }

    juce::var NativeFunctions::getPageState (const TavroReverb& reverb, const AbSlots& slots, const Args&)
    {
        auto* hyper = new juce::DynamicObject();
        hyper->setProperty (param::size, static_cast<double> (reverb.hyperSize.load()));
        hyper->setProperty (param::decay, static_cast<double> (reverb.hyperDecay.load()));
        hyper->setProperty (param::tone, static_cast<double> (reverb.hyperTone.load()));
        hyper->setProperty (param::mix, static_cast<double> (reverb.hyperMix.load()));

        auto* ab = new juce::DynamicObject();

        for (int i = 0; i < AbSlots::count; ++i)
        {
            juce::var entry;

            if (const auto slot = slots.get (i))
            {
                auto* values = new juce::DynamicObject();
                values->setProperty (param::room, slot->room);
                values->setProperty (param::size, static_cast<double> (slot->size));
                values->setProperty (param::decay, static_cast<double> (slot->decay));
                values->setProperty (param::tone, static_cast<double> (slot->tone));
                values->setProperty (param::mix, static_cast<double> (slot->mix));
                entry = juce::var (values);
            }

            ab->setProperty (AbSlots::nameOf (i), entry);
        }

        auto* state = new juce::DynamicObject();
        state->setProperty ("algorithm", juce::String (TavroReverb::algorithmName (reverb.algorithm.load())));
        state->setProperty ("flanger", reverb.flangerOn.load());
        state->setProperty ("hyper", juce::var (hyper));
        state->setProperty ("ab", juce::var (ab));
        return juce::var (state);
    }

    juce::var NativeFunctions::setAbSlot (AbSlots& slots, const Args& args)
    {
        if (args.isEmpty())
            return {};

        const auto index = AbSlots::indexOf (args[0].toString());
        const auto& values = args[1];

        const auto number = [&values] (const char* key) { return values.hasProperty (key) ? toFloat (values[key]) : std::nullopt; };
        const auto room = values.hasProperty (param::room) ? toInteger (values[param::room]) : std::nullopt;
        const auto size = number (param::size), decay = number (param::decay), tone = number (param::tone), mix = number (param::mix);

        if (room && size && decay && tone && mix)
            slots.set (index, AbSlots::Slot { *room, *size, *decay, *tone, *mix });
        else
            slots.set (index, std::nullopt);

        return {};
    }

    juce::var NativeFunctions::tapTempo (const Args& args)
    {
        if (! args.isEmpty())
            juce::Logger::outputDebugString ("Tap tempo: " + asOneShortLine (args[0].toString()) + " BPM");

        return {};
    }

    juce::var NativeFunctions::openUrl (const Args& args, const UrlLauncher& launch)
    {
        if (args.isEmpty())
            return false;

        const auto address = args[0].toString();
        return address.startsWithIgnoreCase ("https://") && isSafeToLaunch (address) && launch && launch (juce::URL (address));
    }

    juce::var NativeFunctions::frontendReady (const std::function<void()>& pageReady)
    {
        if (pageReady)
            pageReady();

        return {};
    }

    juce::var NativeFunctions::markedAsChanged (Target& target, juce::var answer)
    {
        target.params.apvts.processor.updateHostDisplay (juce::AudioProcessor::ChangeDetails().withNonParameterStateChanged (true));
        return answer;
    }
}
