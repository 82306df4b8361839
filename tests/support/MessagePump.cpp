/*
 * Runs the message loop by hand. pumpUntil checks a condition, then either dispatches one pending
 * message or sleeps, until the deadline. pumpMessagesFor pumps for a fixed time.
 */
#include "MessagePump.h"

#include <juce_events/juce_events.h>

namespace juce::detail
{
    // JUCE's Linux message queue; not in a public header.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace tavro
{
    void pumpMessagesFor (int milliseconds)
    {
        pumpUntil ([] { return false; }, milliseconds);
    }

    bool pumpUntil (const std::function<bool()>& condition, int timeoutMs)
    {
        const auto deadline = juce::Time::getMillisecondCounterHiRes() + timeoutMs;

        for (;;)
        {
            if (condition())
                return true;

            if (juce::Time::getMillisecondCounterHiRes() >= deadline)
                return false;

            // With nothing pending the dispatch returns false at once, so the 1 ms sleep keeps the
            // loop from spinning.
            if (! juce::detail::dispatchNextMessageOnSystemQueue (true))
                juce::Thread::sleep (1);
        }
    }
}
