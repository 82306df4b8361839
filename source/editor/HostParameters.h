#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace tavro
{
    // The host parameters as the page plays them: the parameter state, and the
    // change gestures the page holds open on it. A drag is one gesture from press
    // to release, so the page opens it when a control is pressed and closes it
    // when the control is let go; every change in between travels inside it. A
    // change with no gesture open gets one of its own. Whatever the page leaves
    // open when it goes away (the editor closes or the page reloads mid-drag) is
    // closed here, so the host never waits for a release that cannot come.
    class HostParameters
    {
    public:
        HostParameters (juce::AudioProcessorValueTreeState& state);
        ~HostParameters();

        juce::AudioProcessorValueTreeState& apvts;

        // Opening an open gesture or closing a closed one does nothing, so the
        // host hears exactly one begin and one end whatever the page repeats.
        void beginGesture (const juce::String& id);
        void endGesture (const juce::String& id);
        void endAllGestures();

        bool isGestureOpen (const juce::String& id) const { return open.contains (id); }

        // Runs one change of the parameter inside a gesture: the page's open one,
        // or one around just this change.
        template <typename Change>
        void changeInGesture (juce::RangedAudioParameter& param, Change&& change)
        {
            const bool ownGesture = ! isGestureOpen (param.paramID);

            if (ownGesture)
                param.beginChangeGesture();

            change();

            if (ownGesture)
                param.endChangeGesture();
        }

    private:
        juce::StringArray open;

        JUCE_DECLARE_NON_COPYABLE (HostParameters)
    };
}
