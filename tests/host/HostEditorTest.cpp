// The editor opened by a host through the bundle's VST3 view, on a bare X
// server without a window manager.
#include "HostedTavro.h"
#include "ScopedUserFolder.h"
#include "X11Screen.h"

#include <gtest/gtest.h>

#include <glob.h>

#include <cmath>
#include <optional>

using namespace tavro;

namespace
{
    int countHelperFiles()
    {
        // JUCE unpacks its web view helper into the temporary folder it reads
        // from TMPDIR, so look where it does.
        const auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                 .getChildFile ("temp_*_juce_linux_subprocess")
                                 .getFullPathName();
        glob_t found {};
        const auto result = glob (pattern.toRawUTF8(), 0, nullptr, &found);
        const auto count = result == 0 ? (int) found.gl_pathc : 0;
        globfree (&found);
        return count;
    }

    void pump (int milliseconds)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
    }

    // What the host hears of one parameter: "begin", "set" and "end", in order.
    class GestureLog : private juce::AudioProcessorParameter::Listener
    {
    public:
        explicit GestureLog (juce::AudioProcessorParameter& p) : param (p) { param.addListener (this); }
        ~GestureLog() override { param.removeListener (this); }

        juce::StringArray entries;

    private:
        void parameterValueChanged (int, float) override { entries.add ("set"); }
        void parameterGestureChanged (int, bool starting) override { entries.add (starting ? "begin" : "end"); }

        juce::AudioProcessorParameter& param;
    };

    juce::AudioProcessorParameter* parameterNamed (juce::AudioPluginInstance& plugin, const juce::String& name)
    {
        for (auto* param : plugin.getParameters())
            if (param->getName (100) == name)
                return param;

        return nullptr;
    }

    bool isAmber (juce::Colour c)
    {
        return c.getRed() > 235 && std::abs (c.getGreen() - 179) < 24 && std::abs (c.getBlue() - 71) < 30;
    }

    // The filled part of the first slider of the Shape panel (size), found on
    // screen by its amber fill: the row and the span of that fill.
    std::optional<juce::Range<int>> findSizeFill (const juce::Image& shot, int& row)
    {
        for (int y = 270; y < 360; ++y)
        {
            juce::Range<int> span;

            for (int x = 110; x < 350; ++x)
                if (isAmber (shot.getPixelAt (x, y)))
                    span = span.isEmpty() ? juce::Range<int> (x, x + 1) : span.getUnionWith (x);

            if (span.getLength() > 40)
            {
                row = y;
                return span;
            }
        }

        return std::nullopt;
    }
} // namespace

TEST (HostEditor, OpensAtItsFixedSizeAndClosesCleanly)
{
    // Also creates the window-manager atoms a bare X server lacks.
    X11Screen screen;
    if (! screen.isOpen())
        GTEST_SKIP() << "no X display";

    // The other tests of a run open web views at the same time, each with a
    // helper file of its own; a temporary folder of this test's own holds
    // only the helpers this process unpacks.
    const ScopedFolderVariable ownTemporaryFolder { "TMPDIR", "tavro-host-editor-" };
    const auto helpersBefore = countHelperFiles();

    {
        auto plugin = HostedTavro::instantiate();
        ASSERT_NE (plugin, nullptr);
        plugin->prepareToPlay (48000.0, 512);

        for (int round = 0; round < 3; ++round)
        {
            SCOPED_TRACE (round);
            std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
            ASSERT_NE (editor, nullptr);
            editor->addToDesktop (0);
            editor->setVisible (true);
            pump (1500);

            // The open view's helper is where this test looks.
            EXPECT_GT (countHelperFiles(), helpersBefore);

            // The page itself is on screen, not a blank view or the bare
            // background: its title glows neon pink, which neither has.
            const auto pinkPixels = [&] {
                const auto shot = screen.grab (editor->getScreenBounds());
                int pink = 0;

                for (int y = 0; y < shot.getHeight(); ++y)
                    for (int x = 0; x < shot.getWidth(); ++x)
                    {
                        const auto c = shot.getPixelAt (x, y);
                        pink += (c.getRed() > 200 && c.getGreen() < 160 && c.getBlue() > 120) ? 1 : 0;
                    }

                return pink;
            };

            for (int wait = 0; wait < 40 && pinkPixels() <= 100; ++wait)
                pump (250);

            EXPECT_GT (pinkPixels(), 100);

            EXPECT_EQ (editor->getWidth(), 920);
            EXPECT_EQ (editor->getHeight(), 620);

            EXPECT_FALSE (editor->isResizable());

            plugin->editorBeingDeleted (editor.get());
            editor.reset();
            pump (300);
        }

        plugin->releaseResources();
    }

    pump (500);
    EXPECT_LE (countHelperFiles(), helpersBefore);
}

// A user drags the size slider with the mouse: the host hears one gesture,
// from the press to the release, with the values in between inside it.
TEST (HostEditor, AMouseDragOnASliderIsOneGestureInTheHostsLog)
{
    X11Screen screen;
    if (! screen.isOpen())
        GTEST_SKIP() << "no X display";

    auto plugin = HostedTavro::instantiate();
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (48000.0, 512);
    auto* size = parameterNamed (*plugin, "Size");
    ASSERT_NE (size, nullptr);

    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    // Low on the screen, where the editors other tests open at its corner
    // cannot cover the slider and take the pointer's events.
    editor->setTopLeftPosition (360, 400);
    editor->addToDesktop (0);
    editor->setVisible (true);

    int row = 0;
    std::optional<juce::Range<int>> fill;

    for (int wait = 0; wait < 40 && ! fill.has_value(); ++wait)
    {
        pump (250);
        fill = findSizeFill (screen.grab (editor->getScreenBounds()), row);
    }

    ASSERT_TRUE (fill.has_value()) << "the size slider is not on screen";
    // Let the page finish starting, so its first host refresh is behind it.
    pump (1500);

    // The fill ends at the thumb: the default 0.6 of the track.
    const auto origin = editor->getScreenPosition();
    const auto trackWidth = fill->getLength() / 0.6;
    const auto at = [&] (double value) { return origin + juce::Point<int> (fill->getStart() + juce::roundToInt (value * trackWidth), row); };

    {
        GestureLog log { *size };
        const double path[] = { 0.6, 0.55, 0.5, 0.45, 0.4, 0.35, 0.3, 0.25 };

        ASSERT_TRUE (screen.movePointer (at (path[0])));
        pump (100);
        ASSERT_TRUE (screen.setButtonDown (true));

        for (auto value : path)
        {
            pump (60);
            screen.movePointer (at (value));
        }

        pump (100);
        screen.setButtonDown (false);

        for (int wait = 0; wait < 30 && ! log.entries.contains ("end"); ++wait)
            pump (100);

        pump (300);
        SCOPED_TRACE (log.entries.joinIntoString (" ").toStdString());
        ASSERT_FALSE (log.entries.isEmpty());
        EXPECT_EQ (log.entries[0], "begin");
        EXPECT_EQ (log.entries[log.entries.size() - 1], "end");
        EXPECT_EQ (log.entries.indexOf ("begin", false, 1), -1);
        EXPECT_EQ (log.entries.indexOf ("end"), log.entries.size() - 1);
        EXPECT_GE (log.entries.size(), 4);
        EXPECT_LT (size->getValue(), 0.5f);
    }

    plugin->editorBeingDeleted (editor.get());
    editor.reset();
    pump (300);
    plugin->releaseResources();
}
