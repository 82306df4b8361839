#pragma once

#include <functional>

namespace tavro
{
    // Runs the message loop the way JUCE's own plug-in message thread does: the
    // tests have no modal loops, and timers and the web view's traffic arrive as
    // messages.
    void pumpMessagesFor (int milliseconds);

    // Pumps until the condition holds or the time is up; returns the condition.
    bool pumpUntil (const std::function<bool()>& condition, int timeoutMs);
}
