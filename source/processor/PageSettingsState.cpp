/*
 * Carries the page's settings that are not host parameters into and out of the plug-in state tree.
 * write appends one SWITCHES child, holding the engine's algorithm name, flanger flag and four
 * hyper multipliers, and then one AB_SLOT child for each stored slot. restore reads those children
 * back, clamping or defaulting whatever is missing or not finite, and hands the results to the
 * engine and the slots. It then strips those children so the tree holds only parameter entries.
 * The two field tables pair each property name with its member, so write and restore read and
 * write the same names.
 */
#include "processor/PageSettingsState.h"

#include <cmath>

namespace tavro
{
    namespace
    {
        const juce::Identifier kSwitchesType { "SWITCHES" };
        const juce::Identifier kSlotType { "AB_SLOT" };
        const juce::Identifier kAlgorithmId { "algorithm" };
        const juce::Identifier kFlangerId { "flanger" };
        const juce::Identifier kNameId { "name" };
        const juce::Identifier kRoomId { "room" };

        // clang-format off
    const std::pair<juce::Identifier, std::atomic<float> TavroReverb::*> kHyperFields[] {
        { "hyperSize",  &TavroReverb::hyperSize },
        { "hyperDecay", &TavroReverb::hyperDecay },
        { "hyperTone",  &TavroReverb::hyperTone },
        { "hyperMix",   &TavroReverb::hyperMix },
    };

    // The slot's room is handled on its own; these four values are written and read by these
    // names.
    const std::pair<juce::Identifier, float AbSlots::Slot::*> kSlotFields[] {
        { "size",  &AbSlots::Slot::size },
        { "decay", &AbSlots::Slot::decay },
        { "tone",  &AbSlots::Slot::tone },
        { "mix",   &AbSlots::Slot::mix },
    };
        // clang-format on

        constexpr int kDefaultAlgorithm = 0;
        constexpr float kNeutralHyper = 1.0f;

        // An unknown name, or the empty name an absent SWITCHES child yields, falls back to
        // algorithm index 0.
        int algorithmNamed (const juce::String& name)
        {
            for (int i = 0; i < TavroReverb::numAlgorithms; ++i)
                if (name == TavroReverb::algorithmName (i))
                    return i;

            return kDefaultAlgorithm;
        }

        // A multiplier from the state, within the 1..2 the page can set; anything
        // that is not a number is neutral.
        float hyperFrom (const juce::ValueTree& switches, const juce::Identifier& id)
        {
            // An absent property reads as 1. A stored 2.5 comes back as 2, and a NaN comes back as
            // 1.
            const auto value = static_cast<float> (static_cast<double> (switches.getProperty (id, kNeutralHyper)));
            return std::isfinite (value) ? juce::jlimit (1.0f, 2.0f, value) : kNeutralHyper;
        }

        std::optional<AbSlots::Slot> slotFrom (const juce::ValueTree& child)
        {
            // A slot entry missing its room or any of its four values is dropped whole, so the
            // slot stays empty rather than half filled.
            if (! child.hasProperty (kRoomId))
                return std::nullopt;

            const auto room = static_cast<double> (child.getProperty (kRoomId));
            // The room is clamped to the thirteen room indices and then truncated: 7.9 gives 7, 20
            // gives 12, and NaN gives 0.
            AbSlots::Slot slot { std::isfinite (room) ? static_cast<int> (juce::jlimit (0.0, 12.0, room)) : 0, 0.0f, 0.0f, 0.0f, 0.0f };

            for (const auto& [id, field] : kSlotFields)
            {
                if (! child.hasProperty (id))
                    return std::nullopt;

                // These values are copied as stored, with no range check here.
                slot.*field = static_cast<float> (static_cast<double> (child.getProperty (id)));
            }

            return slot;
        }
    } // namespace

    // Only appends children. getStateInformation calls it on a fresh copy each time, so the
    // children never pile up.
    void PageSettingsState::write (juce::ValueTree& state, const TavroReverb& engine, const AbSlots& slots)
    {
        juce::ValueTree switches (kSwitchesType);
        switches.setProperty (kAlgorithmId, TavroReverb::algorithmName (engine.algorithm.load()), nullptr);
        // Stored as 1 or 0 so that restore's int conversion reads it back.
        switches.setProperty (kFlangerId, engine.flangerOn.load() ? 1 : 0, nullptr);

        for (const auto& [id, field] : kHyperFields)
            switches.setProperty (id, (engine.*field).load(), nullptr);

        state.appendChild (switches, nullptr);

        for (int i = 0; i < AbSlots::count; ++i)
        {
            // An empty slot writes no child, and restore reads that absence back as an empty slot.
            if (const auto slot = slots.get (i))
            {
                juce::ValueTree child (kSlotType);
                child.setProperty (kNameId, AbSlots::nameOf (i), nullptr);
                child.setProperty (kRoomId, slot->room, nullptr);

                for (const auto& [id, field] : kSlotFields)
                    child.setProperty (id, (*slot).*field, nullptr);

                state.appendChild (child, nullptr);
            }
        }
    }

    void PageSettingsState::restore (juce::ValueTree& state, TavroReverb& engine, AbSlots& slots)
    {
        // Without a SWITCHES child this tree is invalid and every property read takes its default:
        // algorithm 0, flanger off, every multiplier 1.
        const auto switches = state.getChildWithName (kSwitchesType);

        engine.algorithm = algorithmNamed (switches.getProperty (kAlgorithmId).toString());
        engine.flangerOn = static_cast<int> (switches.getProperty (kFlangerId, 0)) != 0;

        for (const auto& [id, field] : kHyperFields)
            engine.*field = hyperFrom (switches, id);

        // Every entry starts empty, so a slot the state does not mention ends up empty.
        std::array<std::optional<AbSlots::Slot>, AbSlots::count> restored;

        // Names that match no slot are ignored. A later entry with the same name replaces an
        // earlier one, and a malformed later entry empties the slot.
        for (const auto& child : state)
            if (child.hasType (kSlotType))
                if (const auto index = AbSlots::indexOf (child.getProperty (kNameId).toString()); index >= 0)
                    restored[static_cast<size_t> (index)] = slotFrom (child);

        // Every slot is set, so nothing held before the restore survives it.
        for (int i = 0; i < AbSlots::count; ++i)
            slots.set (i, restored[static_cast<size_t> (i)]);

        // Walks backward so that removing a child never shifts an index still to be visited.
        for (int i = state.getNumChildren(); --i >= 0;)
            if (const auto child = state.getChild (i); child.hasType (kSwitchesType) || child.hasType (kSlotType))
                state.removeChild (i, nullptr);
    }
}
