#include "PluginEditor.h"

#include "BrowserLauncher.h"
#include "EmbeddedResources.h"
#include "NativeFunctions.h"
#include "WebKitPin.h"

namespace tavro
{
    namespace
    {
        constexpr int kEditorWidth = 920;
        constexpr int kEditorHeight = 620;
        constexpr int kTimerIntervalMs = 50;
        constexpr juce::uint32 kRevealDeadlineMs = 800;

        using NativeFunctions::Args;

        // A native function's promise on the page resolves only through its
        // completion, so each body computes its answer and the completion gets it
        // exactly once, before the call returns.
        template <typename Body>
        juce::WebBrowserComponent::NativeFunction answering (Body body)
        {
            return [body] (const Args& args, juce::WebBrowserComponent::NativeFunctionCompletion completion) {
                completion (body (args));
            };
        }
    }

    //==============================================================================
    SinglePageBrowser::SinglePageBrowser (const Options& options)
        : juce::WebBrowserComponent (options)
    {
    }

    SinglePageBrowser::~SinglePageBrowser() = default;

    bool SinglePageBrowser::pageAboutToLoad (const juce::String& newURL)
    {
        return isAllowedAddress (newURL);
    }

    bool SinglePageBrowser::isAllowedAddress (const juce::String& address)
    {
        // The web view loads the blank page while it is hidden; everything else
        // must come from the embedded resources. Links to the outside world go
        // through "openUrl" to the user's own browser instead.
        return address.startsWith (juce::WebBrowserComponent::getResourceProviderRoot())
               || address == "about:blank";
    }

    //==============================================================================
    TavroAudioProcessorEditor::TavroAudioProcessorEditor (TavroAudioProcessor& p, const juce::String& startPage)
        : juce::AudioProcessorEditor (p),
          processorRef (p),
          nativeTarget { p.apvts,
                         p.reverb,
                         p.abSlots,
                         launchInBrowser,
                         [this] { revealBrowser (RevealPath::frontendReady); } }
    {
        const auto options = createBrowserOptions();

        setResizable (false, false);
        setSize (kEditorWidth, kEditorHeight);

        pinWebKitLibraries();

        // The view starts hidden so the host never shows a half-built page; it
        // covers the whole editor and is revealed once the page says it is ready,
        // or after the deadline if it never does.
        browserCreatedAtMs = juce::Time::getMillisecondCounter();
        browser = std::make_unique<SinglePageBrowser> (options);
        addAndMakeVisible (*browser);
        browser->setBounds (getLocalBounds());
        browser->setVisible (false);
        browser->goToURL (juce::WebBrowserComponent::getResourceProviderRoot() + startPage);

        startTimer (kTimerIntervalMs);
    }

    TavroAudioProcessorEditor::~TavroAudioProcessorEditor()
    {
        // No tick may run against members that are already gone. A drag the
        // page was in the middle of ends here, when the target's parameters go.
        stopTimer();
    }

    juce::WebBrowserComponent::Options TavroAudioProcessorEditor::createBrowserOptions()
    {
        using Options = juce::WebBrowserComponent::Options;

        auto options = Options {}
                           .withBackend (Options::Backend::defaultBackend)
                           .withNativeIntegrationEnabled()
                           .withResourceProvider ([this] (const juce::String& path) { return provideResourceForPage (path); });

        for (const auto& function : NativeFunctions::table)
            options = options.withNativeFunction (function.name, answering ([this, body = function.body] (const Args& a) { return body (nativeTarget, a); }));

        return options;
    }

    std::optional<juce::WebBrowserComponent::Resource> TavroAudioProcessorEditor::provideResourceForPage (const juce::String& path)
    {
        auto resource = provideResource (path);

        // The page is being loaded afresh, so the one that held gestures open is
        // gone and will never let go of its controls.
        if (resource.has_value() && resource->mimeType == "text/html")
            nativeTarget.params.endAllGestures();

        return resource;
    }

    bool TavroAudioProcessorEditor::revealDeadlinePassed (juce::uint32 nowMs, juce::uint32 createdAtMs)
    {
        return static_cast<juce::uint32> (nowMs - createdAtMs) >= kRevealDeadlineMs;
    }

    void TavroAudioProcessorEditor::revealBrowser (RevealPath why)
    {
        if (revealedBy != RevealPath::notYet)
            return;

        revealedBy = why;

        if (browser != nullptr)
            browser->setVisible (true);

        repaint();
    }

    void TavroAudioProcessorEditor::timerCallback()
    {
        if (revealedBy == RevealPath::notYet
            && revealDeadlinePassed (juce::Time::getMillisecondCounter(), browserCreatedAtMs))
            revealBrowser (RevealPath::deadline);

        eventMirror.tick (processorRef.apvts,
                          processorRef.peakLeft.load(),
                          processorRef.peakRight.load(),
                          [this] (const juce::Identifier& name, const juce::var& payload) {
            if (browser != nullptr)
                browser->emitEventIfBrowserIsVisible (name, payload);
        });
    }

    void TavroAudioProcessorEditor::paint (juce::Graphics& g)
    {
        const auto w = static_cast<float> (getWidth());
        const auto h = static_cast<float> (getHeight());

        // A warm glow from the upper middle falling off to near-black in the
        // corner; seen only until the page is shown over it.
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff3a1a08), 0.5f * w, 0.3f * h,
                                                 juce::Colour (0xff050200), w, h,
                                                 true));
        g.fillRect (juce::Rectangle<float> (0.0f, 0.0f, w, h));
    }

    void TavroAudioProcessorEditor::resized()
    {
        if (browser != nullptr)
            browser->setBounds (getLocalBounds());
    }
}
