#include "HostProgramDisplay.h"

namespace
{
// Quick enough that the display follows a gesture, rare enough to cost nothing.
constexpr int lookIntervalMs = 50;

// No room has this index, so the next look always reports.
constexpr int unknownRoom = -1;
} // namespace

HostProgramDisplay::HostProgramDisplay (juce::AudioProcessor& processorToReport, const std::atomic<int>& roomToShow)
    : processor (processorToReport),
      room (roomToShow),
      shownRoom (roomToShow.load())
{
    startTimer (lookIntervalMs);
}

HostProgramDisplay::~HostProgramDisplay()
{
    stopTimer();
}

void HostProgramDisplay::retell() noexcept
{
    shownRoom = unknownRoom;
}

void HostProgramDisplay::timerCallback()
{
    // The wrapper compares the host's program with getCurrentProgram and tells
    // the host only when they differ, so an unneeded report changes nothing.
    if (const auto current = room.load(); shownRoom.exchange (current) != current)
        processor.updateHostDisplay (juce::AudioProcessor::ChangeDetails().withProgramChanged (true));
}
