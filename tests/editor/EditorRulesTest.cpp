/*
 * Tests two static rules of the editor: which addresses its web view may navigate to, and when its
 * reveal deadline has passed given two readings of a wrapping millisecond counter. Both are
 * table-driven, and each row is wrapped in SCOPED_TRACE so a failure names the address or readings
 * that caused it.
 */
#include "editor/PluginEditor.h"

#include <gtest/gtest.h>

using namespace tavro;

TEST (EditorRules, NavigationStaysOnTheEmbeddedPage)
{
    // The root comes from JUCE at run time, so every case is built from it rather than from a
    // fixed string; dropping its last character shows the trailing slash is required.
    const auto root = juce::WebBrowserComponent::getResourceProviderRoot();

    // Allowed means the root itself, anything under it compared letter for letter, or
    // "about:blank" exactly.
    const struct
    {
        juce::String address;
        bool allowed;
    } cases[] = {
        // clang-format off
        { root,                                       true },
        { root + "plugin.html",                       true },
        { root + "fonts/Cinzel-Regular.ttf",          true },
        { root + "juce_frontend/index.js",            true },
        { "about:blank",                              true },
        // The blank page only as itself.
        { "about:blank#top",                          false },
        { "about:blank?x",                            false },
        { "about:blankx",                             false },
        { "ABOUT:BLANK",                              false },
        { "about:srcdoc",                             false },
        // The root compares with letter case and needs its trailing slash.
        { root.toUpperCase() + "plugin.html",         false },
        // clang-format on
        { root.substring (0, 1).toUpperCase() + root.substring (1) + "plugin.html", false },
        // clang-format off
        { root.dropLastCharacters (1),                false },
        // Anything from outside.
        { "https://example.com/",                     false },
        { "http://juce.backend/plugin.html",          false },
        { "file:///plugin.html",                      false },
        { "https://example.com/?" + root,             false },
        { " " + root,                                 false },
        { {},                                         false },
        // clang-format on
    };

    // Each address is checked on its own, so one wrong row does not hide the others.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.address);
        EXPECT_EQ (SinglePageBrowser::isAllowedAddress (c.address), c.allowed);
    }
}

// The deadline passes once now minus createdAt, taken as unsigned 32-bit, reaches 800 ms: 1800 -
// 1000 = 800 passes, 1799 does not.
TEST (EditorRules, RevealDeadlineUsesUnsignedElapsedTime)
{
    constexpr juce::uint32 nearWrap = 0xfffffe00u; // 512 ms before the counter wraps

    // Across the wrap, 0 - nearWrap is 512 in unsigned arithmetic, so 287 gives 799 (not yet) and
    // 288 gives 800 (passed).
    const struct
    {
        // Raw counter readings at the tick and at creation; passed is the expected answer.
        juce::uint32 now, createdAt;
        bool passed;
    } cases[] = {
        // clang-format off
        { 1000,             1000,     false },
        { 1799,             1000,     false },
        { 1800,             1000,     true },
        { 1850,             1000,     true },
        { 800,              0,        true },
        // The counter wraps between creation and the tick.
        { 0xffffffffu,      nearWrap, false },
        { 0,                nearWrap, false },
        { 287,              nearWrap, false },
        { 288,              nearWrap, true },
        { 5000,             nearWrap, true },
        // clang-format on
    };

    for (const auto& c : cases)
    {
        // Both readings go into the trace so a failing row shows its subtraction.
        SCOPED_TRACE (juce::String (c.now) + " - " + juce::String (c.createdAt));
        EXPECT_EQ (TavroAudioProcessorEditor::revealDeadlinePassed (c.now, c.createdAt), c.passed);
    }
}
