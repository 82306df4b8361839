// The editor opened by a host through the bundle's VST3 view, on a bare X
// server without a window manager.
#include "HostedTavro.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <glob.h>

namespace
{
// JUCE looks up the window-manager atoms only if they exist; on a bare X
// server they don't, and the lookup failure ends in an invalid X request
// that kills the host. A real desktop has them, so the test creates them on
// a connection it keeps open for its whole run.
class WindowManagerAtoms
{
public:
    WindowManagerAtoms() : display (XOpenDisplay (nullptr))
    {
        if (display == nullptr)
            return;

        for (const auto* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING",
                                  "WM_CHANGE_STATE", "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE",
                                  "_NET_WM_STATE_HIDDEN", "_NET_WM_STATE_FULLSCREEN", "_NET_WM_MOVERESIZE",
                                  "_NET_FRAME_EXTENTS", "_NET_WORKAREA", "_MOTIF_WM_HINTS", "_WIN_HINTS",
                                  "KWM_WIN_DECORATION", "_KDE_NET_WM_WINDOW_TYPE_OVERRIDE",
                                  "_NET_WM_ALLOWED_ACTIONS", "_NET_WM_ACTION_MOVE", "_NET_WM_ACTION_RESIZE",
                                  "_NET_WM_ACTION_FULLSCREEN", "_NET_WM_ACTION_MINIMIZE", "_NET_WM_ACTION_CLOSE",
                                  "_NET_WM_WINDOW_TYPE_COMBO", "_NET_WM_WINDOW_TYPE_NORMAL" })
            XInternAtom (display, name, False);

        XSync (display, False);
    }

    ~WindowManagerAtoms()
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }

    bool available() const { return display != nullptr; }

private:
    ::Display* display;
};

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
    WindowManagerAtoms atoms;
    if (! atoms.available())
        GTEST_SKIP() << "no X display";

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
