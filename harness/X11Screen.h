#pragma once

#include <juce_graphics/juce_graphics.h>

#include <memory>

namespace tavro
{
    // The test's own connection to the X server the editor is shown on. It
    // interns the window-manager atoms JUCE only looks up (a bare Xvfb has no
    // window manager to create them), reads back what is on screen, web view
    // included, which a component snapshot cannot see, and moves the pointer.
    // libX11 is loaded at run time, as JUCE does, so the tests need no extra link
    // step.
    class X11Screen
    {
    public:
        X11Screen();
        ~X11Screen();

        bool isOpen() const;

        // The pixels inside the given screen rectangle, as an RGB image.
        juce::Image grab (juce::Rectangle<int> area) const;

        // The same pixels as the server holds them, unconverted: cheap enough to
        // take every few milliseconds when only "has it changed?" matters.
        juce::MemoryBlock grabRaw (juce::Rectangle<int> area) const;

        // A user's hand on the pointer, through the server's XTest extension
        // (loaded on first use): moves it to a screen position, and presses or
        // lets go of its first button there. False when the server cannot.
        bool movePointer (juce::Point<int> position) const;
        bool setButtonDown (bool down) const;

    private:
        bool loadFakeInput() const;

        struct Connection;
        std::unique_ptr<Connection> connection;
    };
}
