// Opens and closes a plug-in's editor the way a VST3 host does and measures
// what the user feels: how long the host waits for the editor, when the
// picture stops changing, and the longest time the host's own loop was held
// up. The Tavro and JUCE's own web-view demo run side by side, so the figures
// can be read against the floor of JUCE's Linux web view on this machine.
#include "HostedPlugin.h"
#include "X11Screen.h"
#include "editor/WebKitPin.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <iostream>
#include <vector>

using namespace tavro;

namespace juce::detail
{
    // JUCE's Linux message loop: one round of it, as a host's loop runs it.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
    constexpr int kGrabIntervalMs = 20;
    constexpr int kWatchMs = 4000;

    double now()
    {
        return juce::Time::getMillisecondCounterHiRes();
    }

    struct Open
    {
        double constructorMs = 0.0; // createEditorIfNeeded, the plug-in's editor constructor within it
        double revealMs = -1.0;     // first change of the picture after the editor was put on screen
                                    // (the editor's own background or the page, whichever comes first)
        double settledMs = -1.0;    // last change of the picture, from the start of the open
        double stallMs = 0.0;       // longest single round of the host's loop after the constructor
        int changes = 0;            // times the picture changed, the first one included
    };

    // Runs the host's loop for a while; returns the longest round.
    double runLoopFor (double milliseconds, const std::function<void()>& betweenRounds = {})
    {
        const auto end = now() + milliseconds;
        double longest = 0.0;

        while (now() < end)
        {
            const auto start = now();
            const auto dispatched = juce::detail::dispatchNextMessageOnSystemQueue (true);
            longest = std::max (longest, now() - start);

            if (betweenRounds)
                betweenRounds();

            if (! dispatched)
                juce::Thread::sleep (1);
        }

        return longest;
    }

    Open openOnce (juce::AudioPluginInstance& plugin, const X11Screen& screen)
    {
        Open open;
        const auto started = now();
        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin.createEditorIfNeeded());
        open.constructorMs = now() - started;

        if (editor == nullptr)
            return open;

        // Attaching the view runs the plug-in's own code in the host's call, so
        // it counts as a round of the loop the host could not run.
        const auto attachStart = now();
        editor->setTopLeftPosition (0, 0);
        editor->addToDesktop (0);
        editor->setVisible (true);
        open.stallMs = now() - attachStart;

        const auto area = editor->getScreenBounds();
        juce::MemoryBlock first = screen.grabRaw (area), last = first;
        auto nextGrab = now() + kGrabIntervalMs;

        const auto longestRound = runLoopFor (kWatchMs, [&] {
            if (now() < nextGrab)
                return;

            nextGrab += kGrabIntervalMs;
            auto picture = screen.grabRaw (area);

            if (picture != last)
            {
                ++open.changes;
                open.settledMs = now() - started;

                if (open.revealMs < 0.0 && picture != first)
                    open.revealMs = open.settledMs;

                last = std::move (picture);
            }
        });

        open.stallMs = std::max (open.stallMs, longestRound);

        plugin.editorBeingDeleted (editor.get());
        editor.reset();
        runLoopFor (400);
        return open;
    }

    double median (std::vector<double> values)
    {
        if (values.empty())
            return -1.0;

        std::sort (values.begin(), values.end());
        const auto middle = values.size() / 2;
        return values.size() % 2 == 1 ? values[middle] : 0.5 * (values[middle - 1] + values[middle]);
    }

    juce::String ms (double milliseconds)
    {
        return juce::String (juce::roundToInt (milliseconds));
    }

    struct Figures
    {
        juce::String name;
        std::vector<Open> opens;
    };

    Figures measure (const juce::String& name, const juce::String& bundle, int rounds, const X11Screen& screen)
    {
        Figures figures { name, {} };
        juce::String error;
        auto plugin = HostedPlugin::instantiate (bundle, error);

        if (plugin == nullptr)
        {
            std::cerr << name << ": " << error << "\n";
            return figures;
        }

        plugin->prepareToPlay (48000.0, 512);
        runLoopFor (300);

        for (int round = 0; round < rounds; ++round)
            figures.opens.push_back (openOnce (*plugin, screen));

        plugin->releaseResources();
        plugin.reset();
        runLoopFor (300);
        return figures;
    }

    template <typename Field>
    std::vector<double> each (const Figures& f, Field field)
    {
        std::vector<double> values;

        for (const auto& o : f.opens)
            values.push_back (static_cast<double> (o.*field));

        return values;
    }

    double worst (const std::vector<double>& values)
    {
        return values.empty() ? -1.0 : *std::max_element (values.begin(), values.end());
    }

    void print (const Figures& f)
    {
        std::cout << juce::String (f.name).paddedRight (' ', 22)
                  << ms (median (each (f, &Open::constructorMs))).paddedLeft (' ', 12)
                  << ms (median (each (f, &Open::revealMs))).paddedLeft (' ', 10)
                  << ms (median (each (f, &Open::settledMs))).paddedLeft (' ', 10)
                  << ms (median (each (f, &Open::stallMs))).paddedLeft (' ', 10)
                  << ms (worst (each (f, &Open::stallMs))).paddedLeft (' ', 12)
                  << ms (median (each (f, &Open::changes))).paddedLeft (' ', 10) << "\n";

        for (const auto& o : f.opens)
            std::cout << "    open: constructor " << ms (o.constructorMs) << ", first change " << ms (o.revealMs)
                      << ", settled " << ms (o.settledMs) << ", longest stall " << ms (o.stallMs) << " ms, "
                      << o.changes << " changes of the picture\n";
    }

    // The editor's goals, read against the demo measured in the same run:
    // settled within 1.25 times the demo's median, and no stall longer than
    // the demo's worst by more than 10 ms.
    void compare (const Figures& tavro, const Figures& demo)
    {
        const auto settledRatio = median (each (tavro, &Open::settledMs)) / median (each (demo, &Open::settledMs));
        const auto stallLimit = worst (each (demo, &Open::stallMs)) + 10.0;
        const auto tavroStall = worst (each (tavro, &Open::stallMs));

        std::cout << "\nThe Tavro against the demo: settled " << juce::String (settledRatio, 2) << " times the demo's (goal at most 1.25), "
                  << "worst stall " << ms (tavroStall) << " ms against the demo's worst plus 10 ms, " << ms (stallLimit) << " ms ("
                  << (settledRatio <= 1.25 && tavroStall <= stallLimit ? "both goals met" : "not met") << ")\n";
    }
} // namespace

int main (int argc, char** argv)
{
    const auto rounds = argc > 1 ? std::max (1, std::atoi (argv[1])) : 7;

    juce::ScopedJuceInitialiser_GUI juce;
    const X11Screen screen;

    if (! screen.isOpen())
    {
        std::cerr << "no X display: run under xvfb-run\n";
        return 1;
    }

    // The demo lets the web view's libraries go when its module unloads, while
    // their threads may still run; a host that lives on keeps them, as The
    // Tavro itself does.
    pinWebKitLibraries();

    const auto demo = measure ("JUCE WebViewPluginDemo", TAVRO_DEMO_VST3_BUNDLE, rounds, screen);
    const auto tavro = measure ("The Tavro", TAVRO_VST3_BUNDLE, rounds, screen);

    std::cout << "\nMedians over " << rounds << " opens, in ms from the start of each open"
              << " (\"first\": first change of the picture; \"stall\": longest round of the host's loop, \"worst stall\" its longest\n"
              << " over all opens; \"changes\": how often the picture changed)\n"
              << juce::String().paddedRight (' ', 22) << " constructor     first   settled     stall  worst stall   changes\n";
    print (demo);
    print (tavro);

    if (demo.opens.empty() || tavro.opens.empty())
        return 1;

    compare (tavro, demo);
    return 0;
}
