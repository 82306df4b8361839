/*
 * Opens a plug-in editor the way a host would and drives its web view from tests. Every
 * constructor funnels into one that times the editor's creation and shows it on the desktop. The
 * wait methods pump messages until the browser or page reaches a state. Evaluations send scripts
 * whose answers come back as messages. Times are milliseconds since creation, or -1 on time-out.
 */
#include "EditorSession.h"

#include "editor/PluginEditor.h"

#include <gtest/gtest.h>

namespace tavro
{
    // This goes through createEditorIfNeeded, as a host does. A null editor leaves the session
    // without an editor or browser.
    EditorSession::EditorSession (TavroAudioProcessor& processor)
        : EditorSession ([&processor] { return processor.createEditorIfNeeded(); })
    {
    }

    EditorSession::EditorSession (TavroAudioProcessor& processor, const juce::String& startPage)
        : EditorSession ([&] { return new TavroAudioProcessorEditor (processor, startPage); })
    {
    }

    // Member order matters: createdAtMs is set before open() runs, so constructionMs measures just
    // the time open() blocked.
    EditorSession::EditorSession (const std::function<juce::AudioProcessorEditor*()>& open)
        : createdAtMs (juce::Time::getMillisecondCounterHiRes()),
          editor (open()),
          constructionMs (millisecondsSinceCreation())
    {
        // Without an editor nothing is shown and browser stays null, so the waits answer -1 and
        // evaluate fails the test.
        if (editor == nullptr)
            return;

        // The editor holds exactly one child: its web view.
        if (editor->getNumChildComponents() > 0)
            browser = dynamic_cast<juce::WebBrowserComponent*> (editor->getChildComponent (0));

        editor->setTopLeftPosition (0, 0);
        editor->addToDesktop (0);
        editor->setVisible (true);
    }

    EditorSession::~EditorSession()
    {
        close();
    }

    // The raw browser pointer is cleared first, since it points into the editor that resetting the
    // unique_ptr deletes.
    void EditorSession::close()
    {
        browser = nullptr;
        editor = nullptr;
    }

    double EditorSession::millisecondsSinceCreation() const
    {
        return juce::Time::getMillisecondCounterHiRes() - createdAtMs;
    }

    double EditorSession::waitForReveal (int timeoutMs)
    {
        // A null browser and one still hidden at the deadline both answer -1.
        if (browser == nullptr || ! pumpUntil ([this] { return browser->isVisible(); }, timeoutMs))
            return -1.0;

        return millisecondsSinceCreation();
    }

    double EditorSession::waitForPageReady (int timeoutMs)
    {
        if (! waitForScript ("window.tavroPage !== undefined && window.tavroPage.isReady === true", timeoutMs))
            return -1.0;

        return millisecondsSinceCreation();
    }

    std::optional<EditorSession::Result> EditorSession::evaluateQuietly (const juce::String& script, int timeoutMs)
    {
        if (browser == nullptr)
            return std::nullopt;

        // The answer comes back as a message; a shared slot outlives a time-out.
        auto answer = std::make_shared<std::optional<Result>>();
        browser->evaluateJavascript (script, [answer] (Result result) { answer->emplace (std::move (result)); });

        if (! pumpUntil ([&answer] { return answer->has_value(); }, timeoutMs))
            return std::nullopt;

        // The result may still carry a script error; that check is left to the caller.
        return *answer;
    }

    juce::var EditorSession::evaluate (const juce::String& script, int timeoutMs)
    {
        const auto answer = evaluateQuietly (script, timeoutMs);

        if (! answer.has_value())
        {
            // ADD_FAILURE lets the test run on; the caller gets a void var.
            ADD_FAILURE() << "no answer to: " << script;
            return {};
        }

        if (const auto* error = answer->getError())
        {
            ADD_FAILURE() << "script failed: " << script << "\n"
                          << error->message;
            return {};
        }

        return *answer->getResult();
    }

    bool EditorSession::waitForScript (const juce::String& condition, int timeoutMs)
    {
        const auto deadline = juce::Time::getMillisecondCounterHiRes() + timeoutMs;

        for (;;)
        {
            // Each try gets only what is left of the overall budget, so the whole wait stays near
            // timeoutMs.
            const auto remaining = static_cast<int> (deadline - juce::Time::getMillisecondCounterHiRes());

            if (remaining <= 0)
                return false;

            // While the page is still loading a script may fail; that only means "not yet".
            const auto answer = evaluateQuietly ("Boolean(" + condition + ")", remaining);

            // A missing answer, a script error or a false value all mean retry.
            if (answer.has_value() && answer->getResult() != nullptr && static_cast<bool> (*answer->getResult()))
                return true;

            // The pause between polls lets the page's messages be handled before the next try.
            pumpMessagesFor (10);
        }
    }
}
