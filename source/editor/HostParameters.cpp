/*
 * Tracks open gestures by parameter ID: beginGesture records a known parameter's ID once,
 * endGesture removes it before ending the gesture, and the destructor closes all that remain.
 */
#include "HostParameters.h"

namespace tavro
{
    HostParameters::HostParameters (juce::AudioProcessorValueTreeState& state)
        : apvts (state)
    {
    }

    HostParameters::~HostParameters()
    {
        endAllGestures();
    }

    void HostParameters::beginGesture (const juce::String& id)
    {
        if (isGestureOpen (id))
            return;

        if (auto* param = apvts.getParameter (id))
        {
            open.add (id);
            param->beginChangeGesture();
        }
    }

    void HostParameters::endGesture (const juce::String& id)
    {
        if (! open.contains (id))
            return;

        open.removeString (id);

        if (auto* param = apvts.getParameter (id))
            param->endChangeGesture();
    }

    void HostParameters::endAllGestures()
    {
        // Each endGesture call removes the last entry, so this loop always empties the array.
        while (! open.isEmpty())
            endGesture (open[open.size() - 1]);
    }
}
