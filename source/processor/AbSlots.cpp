/*
 * Keeps the page's two A/B slots. Names map to indices and back. Reads copy a slot out under a
 * spin lock. Writes empty a slot that holds a non-finite value, clamp the rest into range, and
 * store under the same lock, so a state save from another thread reads either the old slot or the
 * new one.
 */
#include "processor/AbSlots.h"

#include <cmath>

namespace tavro
{
    namespace
    {
        constexpr const char* kNames[AbSlots::count] { "a", "b" };
        constexpr int kLastRoom = 12;
    }

    int AbSlots::indexOf (const juce::String& name)
    {
        for (int i = 0; i < count; ++i)
            if (name == kNames[i])
                return i;

        return -1;
    }

    // An out-of-range index is clamped rather than rejected, so -1 names "a" and 5 names "b".
    const char* AbSlots::nameOf (int index) { return kNames[juce::jlimit (0, count - 1, index)]; }

    std::optional<AbSlots::Slot> AbSlots::get (int index) const
    {
        if (! juce::isPositiveAndBelow (index, count))
            return std::nullopt;

        const juce::SpinLock::ScopedLockType hold (lock);
        return slots[static_cast<size_t> (index)];
    }

    void AbSlots::set (int index, std::optional<Slot> slot)
    {
        if (! juce::isPositiveAndBelow (index, count))
            return;

        // A value that is not a number would reach the engine when recalled.
        if (slot.has_value() && ! (std::isfinite (slot->size) && std::isfinite (slot->decay) && std::isfinite (slot->tone) && std::isfinite (slot->mix)))
            slot.reset();

        if (slot.has_value())
        {
            const auto unit = [] (float v) { return juce::jlimit (0.0f, 1.0f, v); };
            // For example, room 15 becomes 12, and a size of 1.3 becomes 1.0.
            slot = Slot { juce::jlimit (0, kLastRoom, slot->room), unit (slot->size), unit (slot->decay), unit (slot->tone), unit (slot->mix) };
        }

        const juce::SpinLock::ScopedLockType hold (lock);
        slots[static_cast<size_t> (index)] = slot;
    }
}
