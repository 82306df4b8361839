// What the page sets besides the host parameters belongs to its instance: the
// page reads it back from there and stores its A/B slots there.
#include "PageArgs.h"
#include "editor/NativeFunctions.h"
#include "engine/TavroReverb.h"
#include "processor/AbSlots.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <tuple>
#include <vector>

using namespace tavro;

namespace
{
    juce::var slotObject (juce::var room, juce::var size, juce::var decay, juce::var tone, juce::var mix)
    {
        auto* object = new juce::DynamicObject();
        object->setProperty ("room", room);
        object->setProperty ("size", size);
        object->setProperty ("decay", decay);
        object->setProperty ("tone", tone);
        object->setProperty ("mix", mix);
        return object;
    }

    std::string describe (const NativeFunctions::Args& arguments) { return juce::JSON::toString (arguments, true).toStdString(); }
} // namespace

TEST (SetAbSlot, StoresAClampedSlotOrEmptiesIt)
{
    using Slot = AbSlots::Slot;
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    const Slot before { 5, 0.5f, 0.5f, 0.5f, 0.5f };

    struct Case
    {
        NativeFunctions::Args args;
        std::optional<Slot> a, b;
    };
    // clang-format off
    const std::vector<Case> cases {
        { args ("a", slotObject (3, 0.2, 0.8, 0.6, 0.7)),         Slot { 3, 0.2f, 0.8f, 0.6f, 0.7f }, before },
        { args ("b", slotObject (20, 1.7, -1, "0.25", 0.5)),      before, Slot { 12, 1.0f, 0.0f, 0.25f, 0.5f } },
        { args ("b", slotObject (4.9, 0.1, 0.1, 0.1, 0.1)),       before, Slot { 4, 0.1f, 0.1f, 0.1f, 0.1f } },
        // A slot with a value that is no number, or without all five, is emptied.
        { args ("a", slotObject (3, nan, 0.8, 0.6, 0.7)),         std::nullopt, before },
        { args ("a", juce::var()),                                std::nullopt, before },
        { args ("a"),                                             std::nullopt, before },
        // Unknown slots and a call without arguments change nothing.
        { args ("A", slotObject (3, 0.2, 0.8, 0.6, 0.7)),         before, before },
        { args ("c", slotObject (3, 0.2, 0.8, 0.6, 0.7)),         before, before },
        { args(),                                                 before, before },
    };
    // clang-format on

    // Compared as tuples: exact values, since every case's numbers pass unchanged or clamp to an end.
    const auto fields = [] (const std::optional<Slot>& slot) {
        return slot.has_value() ? std::optional (std::tuple { slot->room, slot->size, slot->decay, slot->tone, slot->mix }) : std::nullopt;
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (describe (c.args));
        AbSlots slots;
        slots.set (0, before);
        slots.set (1, before);

        EXPECT_TRUE (NativeFunctions::setAbSlot (slots, c.args).isVoid());
        EXPECT_EQ (fields (slots.get (0)), fields (c.a));
        EXPECT_EQ (fields (slots.get (1)), fields (c.b));
    }
}

TEST (GetPageState, AnswersWhatThisInstanceHolds)
{
    TavroReverb reverb;
    AbSlots slots;

    const auto fresh = NativeFunctions::getPageState (reverb, slots, args());
    EXPECT_EQ (juce::JSON::toString (fresh, true),
               R"({"algorithm": "plate", "flanger": false, "hyper": {"size": 1.0, "decay": 1.0, "tone": 1.0, "mix": 1.0}, "ab": {"a": null, "b": null}})");

    reverb.algorithm = 3;
    reverb.flangerOn = true;
    reverb.hyperDecay = 1.5f;
    reverb.hyperMix = 2.0f;
    slots.set (1, AbSlots::Slot { 9, 0.25f, 0.5f, 0.75f, 1.0f });

    const auto changed = NativeFunctions::getPageState (reverb, slots, args());
    EXPECT_EQ (juce::JSON::toString (changed, true),
               R"({"algorithm": "hall", "flanger": true, "hyper": {"size": 1.0, "decay": 1.5, "tone": 1.0, "mix": 2.0}, )"
               R"("ab": {"a": null, "b": {"room": 9, "size": 0.25, "decay": 0.5, "tone": 0.75, "mix": 1.0}}})");
}
