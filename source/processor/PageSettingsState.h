#pragma once

#include "engine/TavroReverb.h"
#include "processor/AbSlots.h"

#include <juce_data_structures/juce_data_structures.h>

namespace tavro
{
    // The settings the page makes besides the host parameters (the engine's
    // algorithm, flanger switch and hyper multipliers, and the A/B slots) ride in
    // the plug-in state as children of its root, after the parameters:
    //   <SWITCHES algorithm="hall" flanger="1" hyperSize="2" hyperDecay="1" hyperTone="1" hyperMix="1"/>
    //   <AB_SLOT name="a" room="3" size="0.2" decay="0.8" tone="0.6" mix="0.7"/>   (one per stored slot)
    namespace PageSettingsState
    {
        // Adds them to a state about to be written.
        void write (juce::ValueTree& state, const TavroReverb& engine, const AbSlots& slots);

        // Takes them out of a state being restored, so the parameter tree keeps
        // only parameters, and hands them to the engine and the slots. Whatever
        // the state lacks (every state written before they were saved) takes its
        // default: plate, flanger off, every multiplier 1, both slots empty.
        void restore (juce::ValueTree& state, TavroReverb& engine, AbSlots& slots);
    }
}
