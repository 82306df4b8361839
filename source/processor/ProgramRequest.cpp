#include "processor/ProgramRequest.h"

namespace tavro
{
    namespace
    {
        // How often the message thread looks for a request that has fallen due:
        // soon enough that a program chosen in a running host sounds at once.
        constexpr int kLookIntervalMs = 20;

        // Without audio a waiting request loads after this long. A host that
        // re-selects a program and then restores a state does both in one go, far
        // quicker than this.
        constexpr juce::uint32 kSilentWaitMs = 200;

        // A request this soon after a restore, before any audio, is the host
        // re-selecting what it remembers as it reopens the project, not a user.
        constexpr juce::uint32 kRestateWindowMs = 1000;

        juce::uint32 now() noexcept { return juce::Time::getMillisecondCounter(); }

        bool onMessageThread() noexcept
        {
            const auto* manager = juce::MessageManager::getInstanceWithoutCreating();
            return manager != nullptr && manager->isThisTheMessageThread();
        }
    } // namespace

    ProgramRequest::ProgramRequest (Loader loadOnMessageThread)
        : load (std::move (loadOnMessageThread))
    {
        startTimer (kLookIntervalMs);
    }

    ProgramRequest::~ProgramRequest()
    {
        stopTimer();
    }

    ProgramRequest::Answer ProgramRequest::ask (int program) noexcept
    {
        if (! awaitingAudio && onMessageThread())
        {
            waiting = none;
            return Answer::loadNow;
        }

        if (restoredSinceAudio && now() - restoredAtMs < kRestateWindowMs)
            return Answer::dropped;

        heard = false;
        askedAtMs = now();
        waiting = program;
        return Answer::waits;
    }

    void ProgramRequest::settleOn (int program) noexcept
    {
        // A block may already sound the waiting program, which then counts as
        // current; asked for again, it must still be loaded.
        if (waiting.load() != program)
            waiting = none;
    }

    void ProgramRequest::activated() noexcept
    {
        awaitingAudio = true;
    }

    bool ProgramRequest::restored() noexcept
    {
        restoredAtMs = now();
        restoredSinceAudio = true;
        awaitingAudio = true;
        return waiting.exchange (none) != none;
    }

    int ProgramRequest::audioBlockRuns() noexcept
    {
        awaitingAudio = false;
        restoredSinceAudio = false;

        const auto program = waiting.load();

        if (program != none)
            heard = true;

        return program;
    }

    void ProgramRequest::timerCallback()
    {
        auto program = waiting.load();

        if (program == none || ! (heard || now() - askedAtMs >= kSilentWaitMs))
            return;

        // Only the request seen here is loaded; one cancelled or replaced meanwhile is not.
        if (waiting.compare_exchange_strong (program, none))
            load (program);
    }
}
