#pragma once

#include "MessagePump.h"
#include "processor/PluginProcessor.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <functional>
#include <memory>
#include <optional>

namespace tavro
{
    // One editor opened by a "host": created through the processor, put on the
    // desktop at the screen's corner, and deleted like a host deletes it.
    class EditorSession
    {
    public:
        explicit EditorSession (TavroAudioProcessor& processor);
        // An editor that opens another page than the embedded one.
        EditorSession (TavroAudioProcessor& processor, const juce::String& startPage);
        ~EditorSession();

        juce::AudioProcessorEditor& getEditor() const { return *editor; }
        juce::WebBrowserComponent& getBrowser() const { return *browser; }

        // Milliseconds the editor's construction blocked the message thread.
        double getConstructionMs() const { return constructionMs; }

        // Milliseconds from the editor's creation until the web view was shown,
        // or -1 while it is hidden.
        double waitForReveal (int timeoutMs);

        // Waits for the page's start-up to finish (host values applied, page
        // state restored, fonts fetched); returns milliseconds since creation, or
        // -1 on time-out.
        double waitForPageReady (int timeoutMs);

        // Runs a script in the page and returns its value; a thrown error, an
        // unserialisable result or a time-out fails the current test.
        juce::var evaluate (const juce::String& script, int timeoutMs = 5000);

        // Polls a script until it yields true.
        bool waitForScript (const juce::String& condition, int timeoutMs = 5000);

        void close();

    private:
        explicit EditorSession (const std::function<juce::AudioProcessorEditor*()>& open);

        using Result = juce::WebBrowserComponent::EvaluationResult;

        double millisecondsSinceCreation() const;
        std::optional<Result> evaluateQuietly (const juce::String& script, int timeoutMs);

        double createdAtMs = 0.0;
        std::unique_ptr<juce::AudioProcessorEditor> editor;
        double constructionMs = 0.0;
        juce::WebBrowserComponent* browser = nullptr;
    };
}
