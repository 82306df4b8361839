#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace tavro
{
    // Keeps the host's program display on the current room. The room also moves
    // without a program change (automation, the page, a restored state), often
    // on the audio thread, where the host must not be called; this timer looks
    // from the message thread and tells the host there.
    class HostProgramDisplay : private juce::Timer
    {
    public:
        HostProgramDisplay (juce::AudioProcessor& processorToReport, const std::atomic<int>& roomToShow);
        ~HostProgramDisplay() override;

        // The host's display may no longer show the room (it asked for a program
        // that was not taken): tell it again at the next look. Any thread.
        void retell() noexcept;

    private:
        void timerCallback() override;

        juce::AudioProcessor& processor;
        const std::atomic<int>& room;
        std::atomic<int> shownRoom;
    };
}
