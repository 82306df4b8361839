/*
 * Reads pixels from an X display and can drive its pointer. Xlib and XTest are loaded at run time
 * through dlopen and resolved into the shared Connection. The constructor opens the default
 * display and interns a set of window-manager atoms. If any step fails, isOpen stays false and the
 * grabs return empty. movePointer and setButtonDown load XTest only on their first call.
 */
#include "X11Screen.h"

#include <dlfcn.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace tavro
{
    // Holds the library handles, the display and the resolved functions. Each pointer stays null
    // until the constructor or loadFakeInput sets it.
    struct X11Screen::Connection
    {
        void* library = nullptr;
        void* testLibrary = nullptr;
        Display* display = nullptr;

        // The XTest extension's fake input, loaded only when a test asks for it.
        using FakeMotion = int (*) (Display*, int, int, int, unsigned long);
        using FakeButton = int (*) (Display*, unsigned int, Bool, unsigned long);
        FakeMotion fakeMotion = nullptr;
        FakeButton fakeButton = nullptr;

        decltype (&XCloseDisplay) closeDisplay = nullptr;
        decltype (&XGetImage) xGetImage = nullptr;
        decltype (&XSync) sync = nullptr;

        XImage* getImage (juce::Rectangle<int> area) const
        {
            // The sync waits until the server has handled all pending drawing, so the grab shows
            // it.
            sync (display, False);
            // Reads the root window, so the grab holds whatever is on screen in that area. Callers
            // free the result with XDestroyImage.
            return xGetImage (display, DefaultRootWindow (display), area.getX(), area.getY(),
                              static_cast<unsigned int> (area.getWidth()), static_cast<unsigned int> (area.getHeight()),
                              AllPlanes, ZPixmap);
        }

        template <typename Function>
        Function symbol (const char* name) const
        {
            return reinterpret_cast<Function> (dlsym (library, name));
        }
    };

    namespace
    {
        // What JUCE asks for with "only if it exists"; a window manager would have
        // created them, and a request naming the missing atom fails the server.
        const char* const windowManagerAtoms[] = {
            "WM_PROTOCOLS",
            "WM_TAKE_FOCUS",
            "WM_DELETE_WINDOW",
            "_NET_WM_PING",
            "WM_CHANGE_STATE",
            "WM_STATE",
            "_NET_WM_WINDOW_TYPE",
            "_NET_WM_STATE",
            "_NET_WM_STATE_HIDDEN",
            "_NET_WM_STATE_FULLSCREEN",
            "_NET_WM_MOVERESIZE",
            "_NET_FRAME_EXTENTS",
            "_NET_WORKAREA",
            "_MOTIF_WM_HINTS",
            "_WIN_HINTS",
            "KWM_WIN_DECORATION",
            "_KDE_NET_WM_WINDOW_TYPE_OVERRIDE",
            "_NET_WM_ALLOWED_ACTIONS",
            "_NET_WM_ACTION_MOVE",
            "_NET_WM_ACTION_RESIZE",
            "_NET_WM_ACTION_FULLSCREEN",
            "_NET_WM_ACTION_MINIMIZE",
            "_NET_WM_ACTION_CLOSE",
            "_NET_WM_WINDOW_TYPE_COMBO",
            "_NET_WM_WINDOW_TYPE_NORMAL",
        };

        juce::uint8 channel (unsigned long pixel, unsigned long mask)
        {
            // With a zero mask the shift loop would find no set bit, so the channel reads 0.
            if (mask == 0)
                return 0;

            int shift = 0;

            while (((mask >> shift) & 1) == 0)
                ++shift;

            // For the mask 0xF800, shift is 11 and maximum is 31, so a field of 16 becomes 16 ×
            // 255 / 31 = 131. The mask 0xFF0000 passes values through unchanged.
            const auto maximum = mask >> shift;
            return static_cast<juce::uint8> ((((pixel & mask) >> shift) * 255) / maximum);
        }
    }

    X11Screen::X11Screen()
        : connection (std::make_unique<Connection>())
    {
        auto& c = *connection;
        c.library = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);

        if (c.library == nullptr)
            return;

        const auto openDisplay = c.symbol<decltype (&XOpenDisplay)> ("XOpenDisplay");
        const auto internAtom = c.symbol<decltype (&XInternAtom)> ("XInternAtom");
        c.closeDisplay = c.symbol<decltype (&XCloseDisplay)> ("XCloseDisplay");
        c.xGetImage = c.symbol<decltype (&XGetImage)> ("XGetImage");
        c.sync = c.symbol<decltype (&XSync)> ("XSync");

        // Any function that did not resolve leaves display null, so isOpen reports false.
        if (openDisplay == nullptr || internAtom == nullptr || c.closeDisplay == nullptr || c.xGetImage == nullptr || c.sync == nullptr)
            return;

        c.display = openDisplay (nullptr);

        if (c.display == nullptr)
            return;

        // Passing False makes the server create each missing name, so later requests naming it
        // succeed.
        for (const auto* name : windowManagerAtoms)
            internAtom (c.display, name, False);

        c.sync (c.display, False);
    }

    X11Screen::~X11Screen()
    {
        if (connection->display != nullptr)
            connection->closeDisplay (connection->display);

        if (connection->library != nullptr)
            dlclose (connection->library);

        if (connection->testLibrary != nullptr)
            dlclose (connection->testLibrary);
    }

    bool X11Screen::loadFakeInput() const
    {
        auto& c = *connection;

        // Both were resolved on an earlier call.
        if (c.fakeMotion != nullptr && c.fakeButton != nullptr)
            return true;

        if (! isOpen())
            return false;

        // A library that loaded but lacked a symbol stays open, so a later call repeats only the
        // lookups.
        if (c.testLibrary == nullptr)
            c.testLibrary = dlopen ("libXtst.so.6", RTLD_LAZY | RTLD_LOCAL);

        if (c.testLibrary == nullptr)
            return false;

        c.fakeMotion = reinterpret_cast<Connection::FakeMotion> (dlsym (c.testLibrary, "XTestFakeMotionEvent"));
        c.fakeButton = reinterpret_cast<Connection::FakeButton> (dlsym (c.testLibrary, "XTestFakeButtonEvent"));
        return c.fakeMotion != nullptr && c.fakeButton != nullptr;
    }

    bool X11Screen::movePointer (juce::Point<int> position) const
    {
        if (! loadFakeInput())
            return false;

        // Screen -1 means the current screen and delay 0 sends at once. The sync makes the event
        // reach the server before this returns.
        connection->fakeMotion (connection->display, -1, position.x, position.y, 0);
        connection->sync (connection->display, False);
        return true;
    }

    bool X11Screen::setButtonDown (bool down) const
    {
        if (! loadFakeInput())
            return false;

        connection->fakeButton (connection->display, 1, down ? True : False, 0);
        connection->sync (connection->display, False);
        return true;
    }

    bool X11Screen::isOpen() const
    {
        return connection->display != nullptr;
    }

    juce::Image X11Screen::grab (juce::Rectangle<int> area) const
    {
        // Also returns empty when the server refuses the read.
        if (! isOpen() || area.isEmpty())
            return {};

        auto* ximage = connection->getImage (area);

        if (ximage == nullptr)
            return {};

        juce::Image image (juce::Image::RGB, area.getWidth(), area.getHeight(), false);
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);

        for (int y = 0; y < area.getHeight(); ++y)
        {
            for (int x = 0; x < area.getWidth(); ++x)
            {
                const auto pixel = XGetPixel (ximage, x, y);
                // Each pixel is decoded through the image's own masks, so any visual depth ends up
                // as 8-bit RGB.
                pixels.setPixelColour (x, y, juce::Colour (channel (pixel, ximage->red_mask), channel (pixel, ximage->green_mask), channel (pixel, ximage->blue_mask)));
            }
        }

        XDestroyImage (ximage);
        return image;
    }

    juce::MemoryBlock X11Screen::grabRaw (juce::Rectangle<int> area) const
    {
        if (! isOpen() || area.isEmpty())
            return {};

        auto* ximage = connection->getImage (area);

        if (ximage == nullptr)
            return {};

        // The server's bytes are copied as they are, line padding included. Two grabs compare only
        // when they cover the same area of the same display.
        juce::MemoryBlock pixels (ximage->data, static_cast<size_t> (ximage->bytes_per_line) * static_cast<size_t> (ximage->height));
        XDestroyImage (ximage);
        return pixels;
    }
}
