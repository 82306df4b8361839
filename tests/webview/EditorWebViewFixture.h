#pragma once

// The fixture every web-view test shares: a processor whose audio has run,
// an editor opened on it as a host opens one, and a script in the page that
// drives its controls the way a user's gestures do and records every native
// call it makes.
#include "EditorSession.h"
#include "ProcessorTestSupport.h"
#include "X11Screen.h"
#include "editor/NativeFunctions.h"

#include <gtest/gtest.h>

namespace tavro
{
    namespace webview_test
    {
        constexpr int kPageTimeoutMs = 20000;
        constexpr int kChangeTimeoutMs = 3000;

        // The screen the editors are shown on, open for the whole run.
        extern X11Screen* screen;

        // Installed in every ready page: window.__drive and window.__calls.
        extern const char* const kDriver;

        // The calls the page made to one native function since the driver was
        // installed, as JSON text of their argument arrays.
        juce::String callsTo (const juce::String& name);

        juce::String near (const juce::String& expression, double value, double tolerance);

        juce::String sliderValue (const juce::String& attribute, const juce::String& name);
    }

    class EditorWebView : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            ASSERT_NE (webview_test::screen, nullptr);
            ASSERT_TRUE (webview_test::screen->isOpen()) << "needs an X display: run under xvfb-run -a";

            // Every test starts without a stored page state.
            NativeFunctions::pageStateFile().deleteFile();
            processor.prepareToPlay (48000.0, 512);

            // Audio runs from activation on, as in a host.
            juce::AudioBuffer<float> block (2, 512);
            block.clear();
            juce::MidiBuffer midi;
            processor.processBlock (block, midi);
        }

        // Opens an editor and waits until the page has finished starting.
        std::unique_ptr<EditorSession> openReadyEditor (TavroAudioProcessor& p)
        {
            auto session = std::make_unique<EditorSession> (p);
            revealMs = session->waitForReveal (webview_test::kPageTimeoutMs);
            readyMs = session->waitForPageReady (webview_test::kPageTimeoutMs);
            EXPECT_GE (revealMs, 0.0) << "the web view was never shown";
            EXPECT_GE (readyMs, 0.0) << "the page never finished starting";

            if (readyMs >= 0.0)
                session->evaluate (webview_test::kDriver);

            return session;
        }

        TavroAudioProcessor processor;
        double revealMs = -1.0;
        double readyMs = -1.0;
    };
}
