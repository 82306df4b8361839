// The editor opened by a host through the bundle's VST3 view, on a bare X
// server without a window manager.
#include "HostedTavro.h"
#include "ScopedUserFolder.h"
#include "X11Screen.h"

#include <gtest/gtest.h>

#include <glob.h>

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
