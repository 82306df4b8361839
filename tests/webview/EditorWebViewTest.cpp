// The editor with its real web view, under an X server (xvfb-run -a): the page
// loads from the embedded resources, plays the plug-in through the native
// functions and hears the host through the events.
#include "EditorWebViewFixture.h"
#include "ProcessTree.h"
#include "editor/PluginEditor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <iostream>
#include <tuple>
#include <unistd.h>

using namespace tavro;

using processor_test::raw;
using processor_test::setRaw;
using namespace webview_test;

TEST_F (EditorWebView, ShowsThePageWithEveryFontAndTheHostsValues)
{
    setRaw (processor, "room", 3.0f);
    setRaw (processor, "size", 0.8f);
    setRaw (processor, "garnish", 2.0f);
    setRaw (processor, "bypass", 1.0f);

    const auto session = openReadyEditor (processor);
    ASSERT_GE (readyMs, 0.0);
    std::cout << "[ timing ] editor: constructor " << session->getConstructionMs() << " ms, web view shown after "
              << revealMs << " ms, page ready after " << readyMs << " ms\n";

    auto& editor = session->getEditor();
    EXPECT_EQ (editor.getWidth(), 920);
    EXPECT_EQ (editor.getHeight(), 620);
    EXPECT_FALSE (editor.isResizable());
    EXPECT_TRUE (session->getBrowser().isVisible());
    EXPECT_EQ (session->getBrowser().getBounds(), editor.getLocalBounds());
    EXPECT_EQ (session->evaluate ("location.href").toString(),
               juce::WebBrowserComponent::getResourceProviderRoot() + "plugin.html");

    // Every face the style sheet declares came through the resource provider.
    const auto fonts = juce::JSON::parse (session->evaluate (
                                                     "JSON.stringify([...document.fonts].map(f => ({ family: f.family.replace(/[\"']/g, ''), status: f.status })))")
                                              .toString());
    const juce::StringArray expectedFamilies { "Monoton", "Press Start 2P", "Special Elite", "VT323", "UnifrakturMaguntia",
                                               "Yeseva One", "Orbitron", "Limelight", "Bodoni Moda", "Pinyon Script", "Cinzel" };
    juce::StringArray loadedFamilies;

    for (const auto& face : *fonts.getArray())
    {
        SCOPED_TRACE (face["family"].toString());
        EXPECT_EQ (face["status"].toString(), "loaded");
        loadedFamilies.addIfNotAlreadyThere (face["family"].toString());
    }

    loadedFamilies.sort (false);
    auto sortedExpected = expectedFamilies;
    sortedExpected.sort (false);
    EXPECT_EQ (loadedFamilies, sortedExpected);

    // The host's values as the page shows them.
    EXPECT_NEAR (static_cast<double> (session->evaluate ("Number(" + sliderValue ("data-param", "size") + ")")), 0.8, 0.006);
    EXPECT_TRUE (session->evaluate ("document.querySelector('button[data-room=\"3\"]').classList.contains('selected')"));
    EXPECT_EQ (static_cast<int> (session->evaluate ("document.querySelectorAll('button[data-room].selected').length")), 1);
    EXPECT_EQ (session->evaluate ("document.getElementById('garnish').value").toString(), "2");
    EXPECT_TRUE (session->evaluate ("document.getElementById('bypass').checked"));

    // A person can look at what the editor shows; the web view is a window of
    // its own, so only the screen holds it.
    pumpMessagesFor (300);
    const auto shot = screen->grab (editor.getScreenBounds());
    ASSERT_TRUE (shot.isValid());
    const auto file = juce::File (TAVRO_BINARY_DIR).getChildFile ("editor-screenshot.png");
    file.deleteFile();
    juce::FileOutputStream out (file);
    ASSERT_TRUE (out.openedOk());
    EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (shot, out));

    // The page, not the bare background: many colours, not one gradient.
    std::set<juce::uint32> colours;

    for (int y = 0; y < shot.getHeight(); y += 4)
        for (int x = 0; x < shot.getWidth(); x += 4)
            colours.insert (shot.getPixelAt (x, y).getARGB());

    EXPECT_GT (colours.size(), 50u);
}

TEST_F (EditorWebView, FrontendReadyAnswersEveryCall)
{
    const auto session = openReadyEditor (processor);
    ASSERT_GE (readyMs, 0.0);

    // Five more calls once the view is shown: each one answers, with nothing.
    session->evaluate (R"js(
        import("./juce_frontend/index.js")
            .then(m => Promise.all([1, 2, 3, 4, 5].map(() => m.getNativeFunction("frontendReady")())))
            .then(answers => { window.__answers = answers; });
        true;
    )js");

    ASSERT_TRUE (session->waitForScript ("Array.isArray(window.__answers)"));
    EXPECT_TRUE (session->evaluate ("window.__answers.length === 5 && window.__answers.every(a => a === undefined || a === null)"));
    EXPECT_TRUE (session->getBrowser().isVisible());
}

TEST_F (EditorWebView, PageControlsChangeParametersAndEngineSwitches)
{
    const auto session = openReadyEditor (processor);
    ASSERT_GE (readyMs, 0.0);

    auto& reverb = processor.reverb;
    const auto close = [] (float a, float b, float tolerance) { return std::abs (a - b) <= tolerance; };

    const struct
    {
        const char* gesture;
        std::function<bool()> hostSees;
    } cases[] = {
        { "__drive.range('input[data-param=\"size\"]', 0.25)", [&] { return close (raw (processor, "size"), 0.25f, 0.001f); } },
        { "__drive.range('input[data-param=\"predelay\"]', 0.7)", [&] { return close (raw (processor, "predelay"), 0.7f, 0.001f); } },
        // clang-format off
        { "__drive.range('input[data-param=\"mood\"]', 0.8)",     [&] { return close (raw (processor, "mood"), 0.8f, 0.001f); } },
        { "__drive.range('input[data-param=\"output\"]', -6)",    [&] { return close (raw (processor, "output"), -6.0f, 0.01f); } },
        { "__drive.click('button[data-room=\"4\"]')",             [&] { return close (raw (processor, "room"), 4.0f, 0.001f); } },
        { "__drive.click('#room-next')",                          [&] { return close (raw (processor, "room"), 5.0f, 0.001f); } },
        { "__drive.click('#room-prev')",                          [&] { return close (raw (processor, "room"), 4.0f, 0.001f); } },
        { "__drive.choose('garnish', '3')",                       [&] { return close (raw (processor, "garnish"), 3.0f, 0.001f); } },
        { "__drive.check('bypass', true)",                        [&] { return close (raw (processor, "bypass"), 1.0f, 0.001f); } },
        { "__drive.check('bypass', false)",                       [&] { return close (raw (processor, "bypass"), 0.0f, 0.001f); } },
        { "__drive.choose('algorithm', 'hall')",                  [&] { return reverb.algorithm.load() == 3; } },
        { "__drive.check('flanger', true)",                       [&] { return reverb.flangerOn.load(); } },
        { "__drive.range('input[data-hyper=\"mix\"]', 1.3)",      [&] { return close (reverb.hyperMix.load(), 1.3f, 0.001f); } },
        { "__drive.range('input[data-hyper=\"size\"]', 2)",       [&] { return close (reverb.hyperSize.load(), 2.0f, 0.001f); } },
        // clang-format on
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.gesture);
        session->evaluate (juce::String (c.gesture) + "; true");
        EXPECT_TRUE (pumpUntil (c.hostSees, kChangeTimeoutMs));
    }
}

// The faces come a few at a time while only the background is drawn; once
// the page is ready, every face is loaded and in use.
TEST_F (EditorWebView, EveryFaceIsInPlaceOnceThePageIsReady)
{
    const auto session = openReadyEditor (processor);
    ASSERT_GE (readyMs, 0.0);

    EXPECT_TRUE (session->evaluate ("! document.documentElement.classList.contains('starting')"
                                    " && [...document.fonts].length === 11"
                                    " && [...document.fonts].every((face) => face.status === 'loaded')"));
}

TEST_F (EditorWebView, HostChangesReachThePageThroughEvents)
{
    const auto session = openReadyEditor (processor);
    ASSERT_GE (readyMs, 0.0);

    setRaw (processor, "decay", 0.9f);
    EXPECT_TRUE (session->waitForScript (near (sliderValue ("data-param", "decay"), 0.9, 0.006), kChangeTimeoutMs));

    // A program change moves the room and the room's four values.
    processor.setCurrentProgram (8);
    EXPECT_TRUE (session->waitForScript ("document.querySelector('button[data-room=\"8\"]').classList.contains('selected')", kChangeTimeoutMs));
    EXPECT_TRUE (session->waitForScript (near (sliderValue ("data-param", "size"), raw (processor, "size"), 0.006), kChangeTimeoutMs));
    EXPECT_TRUE (session->waitForScript (near (sliderValue ("data-param", "mix"), raw (processor, "mix"), 0.006), kChangeTimeoutMs));

    setRaw (processor, "bypass", 1.0f);
    EXPECT_TRUE (session->waitForScript ("document.getElementById('bypass').checked", kChangeTimeoutMs));
    setRaw (processor, "bypass", 0.0f);
    EXPECT_TRUE (session->waitForScript ("! document.getElementById('bypass').checked", kChangeTimeoutMs));

    // A loud block lights the peak lamp.
    processor.peakLeft = 0.9f;
    EXPECT_TRUE (session->waitForScript (near ("document.getElementById('peak-light').dataset.level", 0.9, 0.001), kChangeTimeoutMs));
}

// Algorithm, flanger, hyper multipliers and A/B slots belong to the instance.
// Two instances with their editors opened in turn never change each other's
// sound or slots, and opening an editor changes nothing in its own sound,
// even with a per-user page-state file that another instance once wrote.
TEST_F (EditorWebView, EachInstanceKeepsItsOwnSwitchesAndSlots)
{
    NativeFunctions::pageStateFile().getParentDirectory().createDirectory();
    NativeFunctions::pageStateFile().replaceWithText (R"({"algorithm":"hall","flanger":true,"hyper":{"size":2,"decay":1,"tone":1,"mix":1},"ab":{"a":null,"b":null}})");

    const auto engineOf = [] (const TavroAudioProcessor& p) {
        return std::tuple { p.reverb.algorithm.load(), p.reverb.flangerOn.load(), p.reverb.hyperSize.load(), p.reverb.hyperDecay.load(),
                            p.reverb.hyperTone.load(), p.reverb.hyperMix.load() };
    };
    const auto pageShows = [] (EditorSession& session, const char* algorithm, bool flanger, double decay, bool slotA) {
        EXPECT_EQ (session.evaluate ("document.getElementById('algorithm').value").toString(), algorithm);
        EXPECT_EQ (static_cast<bool> (session.evaluate ("document.getElementById('flanger').checked")), flanger);
        EXPECT_TRUE (session.evaluate (near (sliderValue ("data-hyper", "decay"), decay, 0.006)));
        EXPECT_EQ (static_cast<bool> (session.evaluate ("document.getElementById('ab-recall-a').disabled")), ! slotA);
    };

    TavroAudioProcessor other;
    other.prepareToPlay (48000.0, 512);
    const auto otherBefore = engineOf (other);
    const auto ownBefore = engineOf (processor);

    {
        const auto session = openReadyEditor (processor);
        ASSERT_GE (readyMs, 0.0);
        pageShows (*session, "plate", false, 1.0, false);
        EXPECT_EQ (engineOf (processor), ownBefore);

        setRaw (processor, "room", 2.0f);
        session->evaluate ("__drive.choose('algorithm', 'spring'); __drive.check('flanger', true);"
                           "__drive.range('input[data-hyper=\"decay\"]', 1.7); __drive.click('#ab-store-a'); true");
        ASSERT_TRUE (pumpUntil ([this] { return processor.reverb.algorithm.load() == 1 && processor.reverb.flangerOn.load()
                                                && std::abs (processor.reverb.hyperDecay.load() - 1.7f) < 0.001f
                                                && processor.abSlots.get (0).has_value(); },
                                kChangeTimeoutMs));
        EXPECT_EQ (processor.abSlots.get (0)->room, 2);
    }
    const auto ownChosen = engineOf (processor);

    {
        const auto session = openReadyEditor (other);
        ASSERT_GE (readyMs, 0.0);
        pageShows (*session, "plate", false, 1.0, false);
        EXPECT_EQ (engineOf (other), otherBefore);

        session->evaluate ("__drive.choose('algorithm', 'hall'); true");
        ASSERT_TRUE (pumpUntil ([&other] { return other.reverb.algorithm.load() == 3; }, kChangeTimeoutMs));
    }
    EXPECT_EQ (engineOf (processor), ownChosen);
    EXPECT_FALSE (other.abSlots.get (0).has_value());

    const auto otherChosen = engineOf (other);
    const auto session = openReadyEditor (processor);
    ASSERT_GE (readyMs, 0.0);
    pageShows (*session, "spring", true, 1.7, true);
    pumpMessagesFor (300);
    EXPECT_EQ (engineOf (processor), ownChosen);
    EXPECT_EQ (engineOf (other), otherChosen);

    // The page no longer touches the per-user file.
    EXPECT_EQ (session->evaluate (callsTo ("persistJsState")).toString(), "[]");
    EXPECT_EQ (session->evaluate (callsTo ("loadJsState")).toString(), "[]");
}

TEST_F (EditorWebView, RefusesToLeaveTheEmbeddedPage)
{
    const auto session = openReadyEditor (processor);
    ASSERT_GE (readyMs, 0.0);

    const auto page = juce::WebBrowserComponent::getResourceProviderRoot() + "plugin.html";
    session->evaluate ("window.__stillHere = true; true");

    const char* const attempts[] = {
        "location.href = 'https://example.com/'",
        "location.assign('http://127.0.0.1:9/')",
        "(() => { const a = document.createElement('a'); a.href = 'https://example.com/'; document.body.appendChild(a); a.click(); })()",
        "location.href = 'about:blank#elsewhere'",
    };

    for (const auto* attempt : attempts)
    {
        SCOPED_TRACE (attempt);
        session->evaluate (juce::String (attempt) + "; true");
        pumpMessagesFor (1000);

        // Same address and the same document: nothing was replaced.
        EXPECT_EQ (session->evaluate ("location.href").toString(), page);
        EXPECT_TRUE (session->evaluate ("window.__stillHere === true"));
    }
}

TEST_F (EditorWebView, OpeningAndClosingTwentyTimesLeavesNothingBehind)
{
    const auto self = static_cast<int> (getpid());
    std::set<int> helpers;
    double constructionTotalMs = 0.0, revealTotalMs = 0.0, readyTotalMs = 0.0;
    int reveals = 0, revealedByPage = 0;

    for (int round = 0; round < 20; ++round)
    {
        SCOPED_TRACE (round);
        EditorSession session (processor);
        constructionTotalMs += session.getConstructionMs();

        // Every other editor is closed at once, before its first tick; the
        // rest wait for the page.
        if (round % 2 == 1)
        {
            const auto shownMs = session.waitForReveal (kPageTimeoutMs);
            const auto readyAfterMs = session.waitForPageReady (kPageTimeoutMs);
            ASSERT_GE (shownMs, 0.0);
            ASSERT_GE (readyAfterMs, 0.0);
            revealTotalMs += shownMs;

            if (const auto* editor = dynamic_cast<const TavroAudioProcessorEditor*> (&session.getEditor()))
                revealedByPage += editor->revealPath() == TavroAudioProcessorEditor::RevealPath::frontendReady ? 1 : 0;
            readyTotalMs += readyAfterMs;
            ++reveals;
        }

        const auto running = descendantProcesses (self);
        EXPECT_FALSE (running.empty()) << "no web view helper was started";
        helpers.insert (running.begin(), running.end());
    }

    std::cout << "[ timing ] means over 20 editors: constructor " << constructionTotalMs / 20
              << " ms; over " << reveals << " of them: web view shown after " << revealTotalMs / reveals
              << " ms (" << revealedByPage << " by the page's \"frontendReady\", the rest by the deadline), page ready after "
              << readyTotalMs / reveals << " ms\n";

    // The helpers' own children go away with them, a little later.
    EXPECT_TRUE (pumpUntil ([&] { return stillRunning (helpers).empty(); }, 5000));
    EXPECT_TRUE (descendantProcesses (self).empty());

    const auto tempDir = juce::File::getSpecialLocation (juce::File::tempDirectory);
    EXPECT_TRUE (tempDir.findChildFiles (juce::File::findFilesAndDirectories, false, "temp_*_juce_linux_subprocess").isEmpty());
}

TEST_F (EditorWebView, EveryCreateEditorCallBuildsADistinctFixedSizeEditor)
{
    std::unique_ptr<juce::AudioProcessorEditor> first (processor.createEditor());
    std::unique_ptr<juce::AudioProcessorEditor> second (processor.createEditor());

    ASSERT_NE (dynamic_cast<TavroAudioProcessorEditor*> (first.get()), nullptr);
    ASSERT_NE (dynamic_cast<TavroAudioProcessorEditor*> (second.get()), nullptr);
    EXPECT_NE (first.get(), second.get());

    for (const auto* editor : { first.get(), second.get() })
    {
        EXPECT_EQ (editor->getWidth(), 920);
        EXPECT_EQ (editor->getHeight(), 620);
        EXPECT_FALSE (editor->isResizable());
    }
}

// Each of the nineteen functions, called from the page by the name the page
// uses, answers exactly once with its kind of answer. A registration under
// another name leaves the page's promise unanswered and fails here.
TEST_F (EditorWebView, EveryNativeFunctionAnswersOnceWithItsKindOfAnswer)
{
    const auto session = openReadyEditor (processor);
    ASSERT_GE (readyMs, 0.0);

    session->evaluate (R"js(
        const table = [
            ["setParam", ["size", 0.3], "void"],
            ["selectRoom", [4], "void"],
            ["stepRoom", [1], "void"],
            ["toggleBypass", [], "void"],
            ["loadPreset", [2, 0.5, 0.5, 0.5, 0.5], "void"],
            ["tapTempo", [120], "void"],
            ["persistJsState", ['{"algorithm":"hall"}'], "void"],
            ["loadJsState", [], "state"],
            ["getPageState", [], "pageState"],
            ["setAbSlot", ["a", { room: 1, size: 0.5, decay: 0.5, tone: 0.5, mix: 0.5 }], "void"],
            ["getAllParams", [], "snapshot"],
            ["setAlgorithm", ["hall"], "void"],
            ["setFlanger", [1], "void"],
            ["setGarnish", [3], "void"],
            ["setHyper", ["tone", 1.5], "void"],
            ["frontendReady", [], "void"],
            ["openUrl", ["http://example.invalid/"], "bool"],
            ["beginGesture", ["size"], "void"],
            ["endGesture", ["size"], "void"],
        ];
        const kind = (answer) => answer === undefined || answer === null ? "void"
            : typeof answer === "string" ? "state"
            : typeof answer === "boolean" ? "bool"
            : JSON.stringify(Object.keys(answer)) === JSON.stringify(["size", "decay", "tone", "mix", "shimmer", "predelay", "drive", "garnish", "mood", "room", "bypass", "output"]) ? "snapshot"
            : JSON.stringify(Object.keys(answer)) === JSON.stringify(["algorithm", "flanger", "hyper", "ab"]) ? "pageState"
            : "other";
        window.__table = { registered: window.__JUCE__.initialisationData.__juce__functions.slice().sort(),
                           names: table.map(row => row[0]).sort(), answers: {} };
        import("./juce_frontend/index.js").then(async (m) => {
            for (const [name, params, expected] of table) {
                const answer = await m.getNativeFunction(name)(...params);
                window.__table.answers[name] = { kind: kind(answer), expected, answer };
            }
            window.__table.done = true;
        });
        true;
    )js");

    ASSERT_TRUE (session->waitForScript ("window.__table.done === true", 10000))
        << session->evaluate ("JSON.stringify(window.__table.answers)").toString();

    EXPECT_TRUE (session->evaluate ("JSON.stringify(window.__table.registered) === JSON.stringify(window.__table.names)"))
        << session->evaluate ("JSON.stringify(window.__table.registered)").toString();
    EXPECT_TRUE (session->evaluate ("Object.values(window.__table.answers).every(a => a.kind === a.expected)"))
        << session->evaluate ("JSON.stringify(window.__table.answers)").toString();
    EXPECT_EQ (session->evaluate ("window.__table.answers.loadJsState.answer").toString(), "{\"algorithm\":\"hall\"}");

    // Exactly one completion for each of the nineteen calls, also after a pause.
    pumpMessagesFor (300);
    EXPECT_TRUE (session->evaluate ("window.__calls.length === 19 && window.__calls.every(c => window.__completions.get(c.resultId) === 1)"))
        << session->evaluate ("JSON.stringify([...window.__completions])").toString();

    EXPECT_EQ (raw (processor, "room"), 2.0f);
    EXPECT_EQ (raw (processor, "garnish"), 3.0f);
    EXPECT_EQ (processor.reverb.algorithm.load(), 3);
    EXPECT_TRUE (processor.reverb.flangerOn.load());
    EXPECT_FLOAT_EQ (processor.reverb.hyperTone.load(), 1.5f);
    ASSERT_TRUE (processor.abSlots.get (0).has_value());
    EXPECT_EQ (processor.abSlots.get (0)->room, 1);
}

// A normal open is revealed by the page's "frontendReady", well before the
// 800 ms deadline would have done it.
TEST_F (EditorWebView, TheReadyPageRevealsTheView)
{
    const auto session = openReadyEditor (processor);
    ASSERT_GE (readyMs, 0.0);

    // Building the web view blocks the message thread; once that alone takes
    // half the deadline, the page cannot start and answer in time.
    if (session->getConstructionMs() >= 400.0)
        GTEST_SKIP() << "building the web view took " << session->getConstructionMs() << " ms";

    const auto& editor = dynamic_cast<TavroAudioProcessorEditor&> (session->getEditor());
    EXPECT_EQ (editor.revealPath(), TavroAudioProcessorEditor::RevealPath::frontendReady);
}

// A page that never calls "frontendReady" (here: none at all, since the
// address names no resource) is still shown, by the deadline.
TEST_F (EditorWebView, APageThatNeverSaysReadyIsRevealedByTheDeadline)
{
    EditorSession session (processor, "no-such-page.html");
    const auto shownMs = session.waitForReveal (kPageTimeoutMs);

    EXPECT_GE (shownMs, 800.0);
    const auto& editor = dynamic_cast<TavroAudioProcessorEditor&> (session.getEditor());
    EXPECT_EQ (editor.revealPath(), TavroAudioProcessorEditor::RevealPath::deadline);
}

// The host turns bypass on and, within the same tick, the user ticks the box
// on a page that has not heard of it yet: the plug-in must end up bypassed,
// as the box shows, not flipped back off.
TEST_F (EditorWebView, TheBypassSwitchSendsTheStateItShows)
{
    const auto session = openReadyEditor (processor);
    ASSERT_GE (readyMs, 0.0);

    setRaw (processor, "bypass", 1.0f);
    session->evaluate ("__drive.check('bypass', true); true");
    pumpMessagesFor (300);
    EXPECT_EQ (raw (processor, "bypass"), 1.0f);
    EXPECT_TRUE (session->evaluate ("document.getElementById('bypass').checked"));

    setRaw (processor, "bypass", 0.0f);
    session->evaluate ("__drive.check('bypass', false); true");
    pumpMessagesFor (300);
    EXPECT_EQ (raw (processor, "bypass"), 0.0f);
    EXPECT_FALSE (session->evaluate ("document.getElementById('bypass').checked"));

    EXPECT_EQ (session->evaluate (callsTo ("setParam")).toString(), "[[\"bypass\",1],[\"bypass\",0]]");
    EXPECT_EQ (session->evaluate (callsTo ("toggleBypass")).toString(), "[]");

    // The keyboard shortcut flips the host, and the switch follows the host.
    session->evaluate ("document.dispatchEvent(new KeyboardEvent('keydown', { key: 'b' })); true");
    EXPECT_TRUE (pumpUntil ([this] { return raw (processor, "bypass") > 0.5f; }, kChangeTimeoutMs));
    EXPECT_TRUE (session->waitForScript ("document.getElementById('bypass').checked", kChangeTimeoutMs));
}

// While the user holds a slider, neither the host's events nor the slow
// refresh move it; once it is let go, anywhere, it shows the host's value.
TEST_F (EditorWebView, AHeldSliderIgnoresTheHostUntilLetGo)
{
    const auto session = openReadyEditor (processor);
    ASSERT_GE (readyMs, 0.0);

    session->evaluate ("__drive.range('input[data-param=\"size\"]', 0.2);"
                       "document.querySelector('input[data-param=\"size\"]').dispatchEvent(new PointerEvent('pointerdown', { bubbles: true })); true");
    ASSERT_TRUE (pumpUntil ([this] { return std::abs (raw (processor, "size") - 0.2f) < 0.001f; }, kChangeTimeoutMs));

    setRaw (processor, "size", 0.9f);
    pumpMessagesFor (1500);
    EXPECT_TRUE (session->evaluate (near (sliderValue ("data-param", "size"), 0.2, 0.006)));

    session->evaluate ("document.body.dispatchEvent(new PointerEvent('pointerup', { bubbles: true })); true");
    EXPECT_TRUE (session->waitForScript (near (sliderValue ("data-param", "size"), 0.9, 0.006), 500));
}

TEST_F (EditorWebView, TapTempoAveragesTheLastFourTapsWithinTwoSeconds)
{
    const auto session = openReadyEditor (processor);
    ASSERT_GE (readyMs, 0.0);

    const struct
    {
        const char* taps;
        const char* bpm;
    } cases[] = {
        // clang-format off
        { "[0]",                         "null" },
        { "[0, 500]",                    "120" },
        { "[0, 500, 1000, 1500]",        "120" },
        { "[0, 1000, 1400, 1800, 2200]", "150" },   // only the last four count
        { "[0, 400, 2500]",              "null" },  // a long pause starts afresh
        { "[0, 400, 2400]",              "50" },    // exactly the window still counts
        { "[0, 3]",                      "300" },
        { "[0, 1999]",                   "30" },
        { "[0, 0]",                      "300" },
        { "[0, 333, 667, 1000]",         "180" },
        // clang-format on
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.taps);
        const auto script = juce::String ("(() => { const L = window.tavroLogic; let t = []; for (const now of ")
                            + c.taps + ") t = L.nextTaps(t, now); return JSON.stringify(L.tapBpm(t)); })()";
        EXPECT_EQ (session->evaluate (script).toString(), c.bpm);
    }

    // Two taps at once: the fastest tempo, sent to the plug-in as a whole number.
    session->evaluate ("__drive.click('#tap'); __drive.click('#tap'); true");
    EXPECT_TRUE (session->waitForScript ("document.getElementById('tap-bpm').textContent === '300 BPM'"));
    EXPECT_EQ (session->evaluate (callsTo ("tapTempo")).toString(), "[[300]]");
    EXPECT_TRUE (session->evaluate ("document.getElementById('tap-note').textContent.includes('NO EFFECT ON THE SOUND')"));
}

TEST_F (EditorWebView, AHyperDragStaysWithinTheEnginesRange)
{
    const auto session = openReadyEditor (processor);
    ASSERT_GE (readyMs, 0.0);

    // The engine applies the mix multiplier only up to 1.4.
    EXPECT_EQ (session->evaluate ("document.querySelector('input[data-hyper=\"mix\"]').max").toString(), "1.4");

    session->evaluate ("__drive.drag('input[data-hyper=\"decay\"]', Array.from({ length: 50 }, (_, i) => 1 + i / 50)); true");
    ASSERT_TRUE (session->waitForScript ("window.__calls.filter(c => c.name === 'setHyper').length === 50"));
    EXPECT_TRUE (pumpUntil ([this] { return std::abs (processor.reverb.hyperDecay.load() - 1.98f) < 0.001f; }, kChangeTimeoutMs));

    session->evaluate ("__drive.range('input[data-hyper=\"mix\"]', 2); true");
    EXPECT_TRUE (pumpUntil ([this] { return std::abs (processor.reverb.hyperMix.load() - 1.4f) < 0.001f; }, kChangeTimeoutMs));
}

TEST_F (EditorWebView, ThePageReachesLoadPresetOpenUrlAndFollowsGarnishAndMood)
{
    const auto session = openReadyEditor (processor);
    ASSERT_GE (readyMs, 0.0);

    // A/B: store the host's room and four values in A, move away, recall A.
    setRaw (processor, "room", 2.0f);
    setRaw (processor, "size", 0.3f);
    setRaw (processor, "mix", 0.7f);
    session->evaluate ("__drive.click('#ab-store-a'); true");
    ASSERT_TRUE (session->waitForScript ("! document.getElementById('ab-recall-a').disabled"));
    EXPECT_TRUE (session->evaluate ("document.getElementById('ab-recall-b').disabled"));

    setRaw (processor, "room", 9.0f);
    setRaw (processor, "size", 0.9f);
    setRaw (processor, "mix", 0.1f);
    session->evaluate ("__drive.click('#ab-recall-a'); true");
    EXPECT_TRUE (pumpUntil ([this] { return std::abs (raw (processor, "room") - 2.0f) < 0.001f && std::abs (raw (processor, "size") - 0.3f) < 0.001f
                                            && std::abs (raw (processor, "mix") - 0.7f) < 0.001f; }, kChangeTimeoutMs));
    EXPECT_EQ (static_cast<int> (session->evaluate ("window.__calls.filter(c => c.name === 'loadPreset').length")), 1);
    ASSERT_TRUE (processor.abSlots.get (0).has_value());
    EXPECT_EQ (processor.abSlots.get (0)->room, 2);
    EXPECT_FALSE (processor.abSlots.get (1).has_value());

    // The font licence opens in the user's browser, over https.
    session->evaluate ("__drive.click('#font-licence'); true");
    EXPECT_TRUE (session->waitForScript ("window.__calls.some(c => c.name === 'openUrl')"));
    EXPECT_TRUE (session->evaluate ("window.__calls.filter(c => c.name === 'openUrl').every(c => c.params[0].startsWith('https://'))"));
    EXPECT_EQ (session->evaluate ("location.href").toString(), juce::WebBrowserComponent::getResourceProviderRoot() + "plugin.html");

    // The page follows garnish and mood from the host too.
    setRaw (processor, "garnish", 4.0f);
    setRaw (processor, "mood", 0.9f);
    EXPECT_TRUE (session->waitForScript ("document.getElementById('garnish').value === '4'", kChangeTimeoutMs));
    EXPECT_TRUE (session->waitForScript (near (sliderValue ("data-param", "mood"), 0.9, 0.006), kChangeTimeoutMs));

    // Whole numbers past the safe range reach the host as text and clamp.
    EXPECT_EQ (session->evaluate ("window.tavroLogic.bridgeArgument(2 ** 63)").toString(), "9223372036854776000");
    EXPECT_EQ (session->evaluate ("String(window.tavroLogic.bridgeArgument(12))").toString(), "12");
}

// The page asks the host for its values every second. When nothing has
// changed, nothing on the page may change either: each write repaints, and a
// user would see the editor flicker or keep working for nothing.
TEST_F (EditorWebView, AHostRefreshThatChangesNothingLeavesThePageAlone)
{
    setRaw (processor, "room", 5.0f);
    setRaw (processor, "garnish", 2.0f);
    setRaw (processor, "output", -3.3f);
    setRaw (processor, "bypass", 1.0f);
    // The page's own switches and slots are asked with every refresh too.
    processor.reverb.algorithm = 2;
    processor.reverb.flangerOn = true;
    processor.reverb.hyperTone = 1.7f;
    processor.abSlots.set (0, AbSlots::Slot { 4, 0.1f, 0.2f, 0.3f, 0.4f });

    const auto session = openReadyEditor (processor);
    ASSERT_GE (readyMs, 0.0);

    session->evaluate ("window.__mutations = [];"
                       "new MutationObserver((list) => window.__mutations.push(...list.map(m => m.type + ' ' + (m.target.id || m.target.className || m.target.nodeName))))"
                       "    .observe(document.body, { subtree: true, childList: true, attributes: true, characterData: true });"
                       "true");
    const auto before = static_cast<int> (session->evaluate ("window.__calls.filter(c => c.name === 'getAllParams').length"));
    EXPECT_TRUE (session->waitForScript ("window.__calls.filter(c => c.name === 'getAllParams').length >= " + juce::String (before + 2), 4000));
    pumpMessagesFor (100);

    EXPECT_EQ (session->evaluate ("JSON.stringify(window.__mutations)").toString(), "[]");
}
