// What the page looks like: it is seen only in its own faces, each face holds
// every character it draws, and its keys and links show their state.
#include "EditorWebViewFixture.h"
#include "editor/EmbeddedResources.h"

#include <map>

using namespace tavro;
using namespace webview_test;

namespace
{
    // The families the style sheet names, and the file each is served from.
    const std::map<juce::String, juce::String> kFaceFiles {
        { "Monoton", "fonts/Monoton-Regular.ttf" },
        { "Press Start 2P", "fonts/PressStart2P-Regular.ttf" },
        { "Special Elite", "fonts/SpecialElite-Regular.ttf" },
        { "VT323", "fonts/VT323-Regular.ttf" },
        { "UnifrakturMaguntia", "fonts/UnifrakturMaguntia-Regular.ttf" },
        { "Yeseva One", "fonts/YesevaOne-Regular.ttf" },
        { "Orbitron", "fonts/Orbitron-Bold.ttf" },
        { "Limelight", "fonts/Limelight-Regular.ttf" },
        { "Bodoni Moda", "fonts/BodoniModa-Italic.ttf" },
        { "Pinyon Script", "fonts/PinyonScript-Regular.ttf" },
        { "Cinzel", "fonts/Cinzel-Regular.ttf" },
    };

    // Adds the characters of every text the page shows now to the set of the
    // family it is set in, as the style sheet transforms them.
    const char* const kCollectCharacters = R"js(
        window.__faceCharacters = window.__faceCharacters || {};
        (() => {
            const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
            for (let node = walker.nextNode(); node !== null; node = walker.nextNode()) {
                const element = node.parentElement;
                if (element === null || element.closest("script, style") !== null)
                    continue;
                const style = getComputedStyle(element);
                const family = style.fontFamily.split(",")[0].replace(/["']/g, "").trim();
                const text = style.textTransform === "uppercase" ? node.textContent.toUpperCase() : node.textContent;
                const known = window.__faceCharacters[family] || "";
                window.__faceCharacters[family] = [...new Set(known + text.replace(/\s/g, ""))].join("");
            }
        })();
        true;
    )js";
}

// From the moment the view is shown, nothing but the background is drawn
// until every face is in: no text is ever seen in a face it was not
// designed in, not even for a moment.
TEST_F (EditorWebView, NoTextIsDrawnBeforeItsFaceIsIn)
{
    EditorSession session (processor);
    ASSERT_GE (session.waitForReveal (kPageTimeoutMs), 0.0);

    const juce::String sample = "JSON.stringify({ drawn: getComputedStyle(document.getElementById('app')).visibility !== 'hidden',"
                                " loaded: [...document.fonts].filter((f) => f.status === 'loaded').length })";
    int samples = 0;

    for (bool drawn = false; ! drawn;)
    {
        const auto state = juce::JSON::parse (session.evaluate (sample, kPageTimeoutMs).toString());
        drawn = static_cast<bool> (state["drawn"]);
        ++samples;

        if (drawn)
        {
            EXPECT_EQ (static_cast<int> (state["loaded"]), 11);
        }

        ASSERT_LT (samples, 2000) << "the page never showed its controls";
    }

    ASSERT_GE (session.waitForPageReady (kPageTimeoutMs), 0.0);
    EXPECT_TRUE (session.evaluate ("! document.documentElement.classList.contains('starting')"));
}

// Every character the page draws, through every room, readout and text it
// can show, is in the face it is drawn in: the fonts are cut to those, and a
// missing one would be drawn in some other face.
TEST_F (EditorWebView, EveryCharacterThePageDrawsIsInTheFaceThatDrawsIt)
{
    const auto session = openReadyEditor (processor);
    ASSERT_GE (readyMs, 0.0);

    const auto collect = [&] { session->evaluate (kCollectCharacters); };
    collect();

    for (int room = 0; room < 13; ++room)
    {
        session->evaluate ("__drive.click('button[data-room=\"" + juce::String (room) + "\"]'); true");
        collect();
    }

    for (const auto& option : { "0", "1", "2", "3", "4" })
    {
        session->evaluate ("__drive.choose('garnish', '" + juce::String (option) + "'); true");
        collect();
    }

    for (const auto& algorithm : { "plate", "spring", "chamber", "hall" })
    {
        session->evaluate ("__drive.choose('algorithm', '" + juce::String (algorithm) + "'); true");
        collect();
    }

    // Every slider through its range: readouts show every digit and sign.
    for (int step = 0; step <= 10; ++step)
    {
        session->evaluate ("for (const input of document.querySelectorAll('input[type=\"range\"]'))"
                           "  __drive.range('input[id=\"' + input.id + '\"]', Number(input.min) + (Number(input.max) - Number(input.min)) * "
                           + juce::String (step) + " / 10 + (" + juce::String (step % 3) + " * Number(input.step)));"
                                                                                           "true");
        collect();
    }

    session->evaluate ("__drive.click('#tap'); __drive.click('#tap'); __drive.click('#font-licence'); true");
    ASSERT_TRUE (session->waitForScript ("document.getElementById('font-licence').textContent === 'NO BROWSER FOUND'", kChangeTimeoutMs));
    collect();

    const auto drawn = juce::JSON::parse (session->evaluate ("JSON.stringify(window.__faceCharacters)").toString());
    auto* families = drawn.getDynamicObject();
    ASSERT_NE (families, nullptr);

    for (const auto& [family, characters] : families->getProperties())
    {
        SCOPED_TRACE (family.toString());
        const auto file = kFaceFiles.find (family.toString());
        ASSERT_NE (file, kFaceFiles.end()) << "text drawn in a face the page does not serve";

        const auto served = provideResource ("/" + file->second);
        ASSERT_TRUE (served.has_value());
        const auto face = juce::Typeface::createSystemTypefaceFor (served->data.data(), served->data.size());
        ASSERT_NE (face, nullptr);

        juce::String missing;

        for (auto c : characters.toString())
            if (! face->getNominalGlyphForCodepoint (c).has_value())
                missing << juce::String::charToString (c);

        EXPECT_TRUE (missing.isEmpty()) << "missing: " << missing;
    }

    EXPECT_EQ (families->getProperties().size(), static_cast<int> (kFaceFiles.size()));
}

// A recall key with nothing stored looks it, and the font licence says so
// when no browser takes its address (the driver hands "openUrl" no address).
TEST_F (EditorWebView, EmptyRecallKeysAndAMissingBrowserShow)
{
    const auto session = openReadyEditor (processor);
    ASSERT_GE (readyMs, 0.0);

    const auto opacity = [&] (const char* id) {
        return static_cast<double> (session->evaluate ("Number(getComputedStyle(document.getElementById('" + juce::String (id) + "')).opacity)"));
    };

    EXPECT_TRUE (session->evaluate ("document.getElementById('ab-recall-a').disabled"));
    EXPECT_LT (opacity ("ab-recall-a"), 0.5);
    EXPECT_EQ (opacity ("ab-store-a"), 1.0);

    session->evaluate ("__drive.click('#ab-store-a'); true");
    ASSERT_TRUE (session->waitForScript ("! document.getElementById('ab-recall-a').disabled"));
    EXPECT_EQ (opacity ("ab-recall-a"), 1.0);
    EXPECT_LT (opacity ("ab-recall-b"), 0.5);

    EXPECT_EQ (session->evaluate ("document.getElementById('font-licence').textContent").toString(), "FONT LICENCE");
    session->evaluate ("__drive.click('#font-licence'); true");
    EXPECT_TRUE (session->waitForScript ("document.getElementById('font-licence').textContent === 'NO BROWSER FOUND'", kChangeTimeoutMs));
}
