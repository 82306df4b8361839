// Test entry point shared by the test executables: starts JUCE, and serves as
// the web view's helper process when JUCE re-executes the test binary.
#include <gtest/gtest.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <csignal>
#include <cstring>

extern "C" int juce_gtkWebkitMain (int argc, const char* const* argv);

int main (int argc, char** argv)
{
    if (argc >= 2 && std::strcmp (argv[1], "--juce-gtkwebkitfork-child") == 0)
        return juce_gtkWebkitMain (argc, argv);

    // A test binary is position-independent and cannot be dlopen'ed by JUCE's
    // external helper; claiming to be a standalone app makes JUCE re-execute
    // this binary as the web view's helper instead.
    juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* { return nullptr; };
    std::signal (SIGPIPE, SIG_IGN);

    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
