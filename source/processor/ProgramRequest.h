#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>

namespace tavro
{
    // Decides when a program the host asks for is loaded. A user's choice must
    // take effect whatever the host does around it (right after activation,
    // inside a process call, with the host's bypass on, with no audio at all),
    // while hosts re-select the program they remember as they reopen a project,
    // before the restored state or just after it, and what they remember may
    // predate the user's edits. So:
    // - asked on the message thread while the plug-in has played since its last
    //   activation and restore: loaded at once;
    // - asked just after a restore, before any audio: the host restating what it
    //   remembers, which the restored state supersedes: dropped;
    // - otherwise the request waits. A restore after it cancels it (the restored
    //   state is newer; loading the program first would not do, since the host
    //   hears of the values it loads and Ardour plays them back over the restored
    //   ones); the next audio block, bypassed or not, makes it due, and without
    //   audio it falls due after a short wait.
    // A due request is loaded on the message thread by a timer: loading notifies
    // the host and the parameters' listeners, which the audio thread must not do.
    // Until then the audio thread may sound the waiting program, which
    // audioBlockRuns answers.
    class ProgramRequest : private juce::Timer
    {
    public:
        enum class Answer
        {
            loadNow,
            waits,
            dropped
        };

        // Called on the message thread with a request that has fallen due.
        using Loader = std::function<void (int program)>;

        explicit ProgramRequest (Loader loadOnMessageThread);
        ~ProgramRequest() override;

        // The host asks for a program other than the current one. Any thread.
        Answer ask (int program) noexcept;

        // The host asks for the current program: a request still waiting for
        // another one is void. Any thread.
        void settleOn (int program) noexcept;

        // The host activated the plug-in. Any thread but the audio thread.
        void activated() noexcept;

        // A state was restored; answers whether a waiting request was cancelled by
        // it. Message thread.
        bool restored() noexcept;

        // An audio block runs, bypassed or not. Answers the program still waiting,
        // or -1. Audio thread.
        int audioBlockRuns() noexcept;

        static constexpr int none = -1;

    private:
        void timerCallback() override;

        const Loader load;
        std::atomic<int> waiting { none };
        std::atomic<bool> heard { false };
        std::atomic<bool> awaitingAudio { false };
        std::atomic<bool> restoredSinceAudio { false };
        std::atomic<juce::uint32> askedAtMs { 0 };
        std::atomic<juce::uint32> restoredAtMs { 0 };
    };
}
