#pragma once

#include "EventMirror.h"
#include "NativeFunctions.h"
#include "processor/PluginProcessor.h"

#include <juce_gui_extra/juce_gui_extra.h>

namespace tavro
{
    // The editor's web view. It stays on the embedded page: only addresses under
    // the resource provider's root and the blank page may load.
    class SinglePageBrowser : public juce::WebBrowserComponent
    {
    public:
        explicit SinglePageBrowser (const Options& options);
        ~SinglePageBrowser() override;

        bool pageAboutToLoad (const juce::String& newURL) override;

        // The navigation rule itself, kept apart from the web view so it can be
        // checked without one.
        static bool isAllowedAddress (const juce::String& address);
    };

    // The plug-in's window: a fixed-size frame around one web view showing the
    // embedded page. The page plays the plug-in through native functions; the
    // timer reveals the view and mirrors the processor's state back as events.
    class TavroAudioProcessorEditor : public juce::AudioProcessorEditor,
                                      private juce::Timer
    {
    public:
        // The start page is the embedded page; tests name another to see how the
        // editor copes with a page that never says it is ready.
        explicit TavroAudioProcessorEditor (TavroAudioProcessor& p, const juce::String& startPage = "plugin.html");
        ~TavroAudioProcessorEditor() override;

        void paint (juce::Graphics& g) override;
        void resized() override;

        // The reveal deadline: true once at least 800 ms separate the two readings
        // of the millisecond counter. Unsigned arithmetic keeps the difference
        // right when the counter wraps in between.
        static bool revealDeadlinePassed (juce::uint32 nowMs, juce::uint32 createdAtMs);

        // What made the view visible: the page's "frontendReady" or the deadline.
        // Tests and the editor benchmark read it to tell a slow page from a
        // page that never answered.
        enum class RevealPath
        {
            notYet,
            frontendReady,
            deadline
        };
        RevealPath revealPath() const noexcept { return revealedBy; }

    private:
        void timerCallback() override;
        void revealBrowser (RevealPath why);
        juce::WebBrowserComponent::Options createBrowserOptions();
        std::optional<juce::WebBrowserComponent::Resource> provideResourceForPage (const juce::String& path);

        TavroAudioProcessor& processorRef;
        // What the page's native functions act on; outlives the web view.
        NativeFunctions::Target nativeTarget;
        std::unique_ptr<SinglePageBrowser> browser;
        EventMirror eventMirror;
        RevealPath revealedBy = RevealPath::notYet;
        juce::uint32 browserCreatedAtMs = 0;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TavroAudioProcessorEditor)
    };
}
