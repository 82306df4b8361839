#include "processor/HostProgramDisplay.h"

namespace tavro
{
    namespace
    {
        // Quick enough that the display follows a gesture, rare enough to cost nothing.
        constexpr int kLookIntervalMs = 50;

        // No room has this index, so the next look always reports.
        constexpr int kUnknownRoom = -1;
    } // namespace

    HostProgramDisplay::HostProgramDisplay (juce::AudioProcessor& processorToReport, const std::atomic<int>& roomToShow)
        : processor (processorToReport),
          room (roomToShow),
          shownRoom (roomToShow.load())
    {
        // Ardour 7 gains nothing from the report and loses edits by it: it never
        // shows a program the plug-in reports, and on the value refresh that comes
        // with the report it pushes its own stale copies of the latest edits back
        // into the plug-in. Its window, session tool and exporter all run from a
        // folder named after it, though not all carry its name themselves.
        if (! juce::PluginHostType::getHostPath().containsIgnoreCase ("ardour"))
            startTimer (kLookIntervalMs);
    }

    HostProgramDisplay::~HostProgramDisplay()
    {
        stopTimer();
    }

    void HostProgramDisplay::retell() noexcept
    {
        shownRoom = kUnknownRoom;
    }

    void HostProgramDisplay::timerCallback()
    {
        // The wrapper compares the host's program with getCurrentProgram and tells
        // the host only when they differ, so an unneeded report changes nothing.
        if (const auto current = room.load(); shownRoom.exchange (current) != current)
            processor.updateHostDisplay (juce::AudioProcessor::ChangeDetails().withProgramChanged (true));
    }
}
