#pragma once

#include "HostParameters.h"
#include "PageStateFile.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>

namespace tavro
{
    class AbSlots;
    class TavroReverb;

    // The bodies of the page's native functions. Each takes the page's argument
    // array and returns the answer its completion gets, so the editor only adapts
    // them to the web view and tests can call them without one. Arguments come
    // from script and are treated as untrusted: any type or size is absorbed.
    namespace NativeFunctions
    {
        // The page's arguments, as the web view hands them over.
        using Args = juce::Array<juce::var>;

        // Host parameters and rooms. Every change reaches the host inside a
        // gesture: the one the page holds open for that parameter, or its own.
        juce::var setParam (HostParameters&, const Args&);
        juce::var selectRoom (HostParameters&, const Args&);
        juce::var stepRoom (HostParameters&, const Args&);
        juce::var toggleBypass (HostParameters&, const Args&);
        juce::var loadPreset (HostParameters&, const Args&);
        juce::var setGarnish (HostParameters&, const Args&);
        juce::var getAllParams (HostParameters&, const Args&);

        // The page presses and lets go of a control: the gesture on its parameter
        // opens and closes.
        juce::var beginGesture (HostParameters&, const Args&);
        juce::var endGesture (HostParameters&, const Args&);

        // Engine switches that are no host parameters; the plug-in state keeps them.
        juce::var setAlgorithm (TavroReverb&, const Args&);
        juce::var setFlanger (TavroReverb&, const Args&);
        juce::var setHyper (TavroReverb&, const Args&);

        // What the page sets besides the host parameters, as this instance holds
        // it: { algorithm, flanger, hyper: { size, decay, tone, mix },
        // ab: { a, b } }, each slot null or { room, size, decay, tone, mix }.
        juce::var getPageState (const TavroReverb&, const AbSlots&, const Args&);

        // Stores A/B slot "a" or "b" (argument 0) from an object with the five
        // numbers of a slot (argument 1); anything else empties the slot.
        juce::var setAbSlot (AbSlots&, const Args&);

        // The per-user page-state file, for what the page keeps per user.
        // "persistJsState": writes the first argument's text into the file.
        juce::var persistJsState (const Args&, const juce::File& file);
        // "loadJsState": the file's text, or the empty text when there is none.
        juce::var loadJsState (const Args&, const juce::File& file);

        // Utilities. "openUrl" answers whether the address went to a browser.
        juce::var tapTempo (const Args&);
        using UrlLauncher = std::function<bool (const juce::URL&)>;
        juce::var openUrl (const Args&, const UrlLauncher& launch);

        // The page says it has built itself: the editor's cue to show it.
        juce::var frontendReady (const std::function<void()>& pageReady);

        // What the bodies act on: the host parameters, the engine, the user's
        // browser, and whatever the page's "frontendReady" means to its editor.
        struct Target
        {
            HostParameters params;
            TavroReverb& reverb;
            AbSlots& slots;
            UrlLauncher launch;
            std::function<void()> pageReady;
        };

        // The page changed what only the plug-in's state keeps (the switches, the
        // A/B slots): the host is asked to mark its project as changed, since no
        // parameter move tells it so.
        juce::var markedAsChanged (Target&, juce::var answer);

        // One native function as the page calls it, by name.
        struct Entry
        {
            const char* name;
            juce::var (*body) (Target&, const Args&);
        };

        // Every native function, in the order the editor registers them.
        inline constexpr std::array table {
            // clang-format off
        Entry { "setParam",       [] (Target& t, const Args& a) { return setParam (t.params, a); } },
        Entry { "selectRoom",     [] (Target& t, const Args& a) { return selectRoom (t.params, a); } },
        Entry { "stepRoom",       [] (Target& t, const Args& a) { return stepRoom (t.params, a); } },
        Entry { "toggleBypass",   [] (Target& t, const Args& a) { return toggleBypass (t.params, a); } },
        Entry { "loadPreset",     [] (Target& t, const Args& a) { return loadPreset (t.params, a); } },
        Entry { "tapTempo",       [] (Target&,   const Args& a) { return tapTempo (a); } },
        Entry { "persistJsState", [] (Target&,   const Args& a) { return persistJsState (a, pageStateFile()); } },
        Entry { "loadJsState",    [] (Target&,   const Args& a) { return loadJsState (a, pageStateFile()); } },
        Entry { "getAllParams",   [] (Target& t, const Args& a) { return getAllParams (t.params, a); } },
        Entry { "setAlgorithm",   [] (Target& t, const Args& a) { return markedAsChanged (t, setAlgorithm (t.reverb, a)); } },
        Entry { "setFlanger",     [] (Target& t, const Args& a) { return markedAsChanged (t, setFlanger (t.reverb, a)); } },
        Entry { "setGarnish",     [] (Target& t, const Args& a) { return setGarnish (t.params, a); } },
        Entry { "setHyper",       [] (Target& t, const Args& a) { return markedAsChanged (t, setHyper (t.reverb, a)); } },
        Entry { "getPageState",   [] (Target& t, const Args& a) { return getPageState (t.reverb, t.slots, a); } },
        Entry { "setAbSlot",      [] (Target& t, const Args& a) { return markedAsChanged (t, setAbSlot (t.slots, a)); } },
        Entry { "frontendReady",  [] (Target& t, const Args&)   { return frontendReady (t.pageReady); } },
        Entry { "openUrl",        [] (Target& t, const Args& a) { return openUrl (a, t.launch); } },
        Entry { "beginGesture",   [] (Target& t, const Args& a) { return beginGesture (t.params, a); } },
        Entry { "endGesture",     [] (Target& t, const Args& a) { return endGesture (t.params, a); } },
            // clang-format on
        };
    }
}
