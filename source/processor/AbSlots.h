#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <optional>

namespace tavro
{
    // The page's two A/B slots: a room and its four shape values each, stored
    // from the page and saved with the project like the parameters. The page
    // writes them on the message thread; a host may save the state from another.
    class AbSlots
    {
    public:
        struct Slot
        {
            int room;
            float size, decay, tone, mix;
        };

        static constexpr int count = 2;

        // Slot 0 is "a", slot 1 "b"; -1 for any other name.
        static int indexOf (const juce::String& name);
        static const char* nameOf (int index);

        std::optional<Slot> get (int index) const;

        // Stores the slot with its values brought into range (room 0..12, the
        // four values 0..1), or empties it. An index out of range changes nothing.
        void set (int index, std::optional<Slot> slot);

    private:
        mutable juce::SpinLock lock;
        std::array<std::optional<Slot>, count> slots;
    };
}
