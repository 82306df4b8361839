#include "editor/WebKitPin.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#if JUCE_LINUX
#include <dlfcn.h>

using namespace tavro;

// Whatever else opens and closes WebKitGTK later (JUCE does, at shutdown),
// the libraries must stay mapped for the rest of the process.
TEST (WebKitPin, LibrariesStayLoadedAfterEveryOtherHandleCloses)
{
    pinWebKitLibraries();
    pinWebKitLibraries();

    for (const auto* name : { "libjavascriptcoregtk-4.1.so.0", "libwebkit2gtk-4.1.so.0" })
    {
        SCOPED_TRACE (name);
        auto* handle = dlopen (name, RTLD_LAZY);
        ASSERT_NE (handle, nullptr) << dlerror();
        dlclose (handle);

        auto* stillThere = dlopen (name, RTLD_LAZY | RTLD_NOLOAD);
        EXPECT_NE (stillThere, nullptr);

        if (stillThere != nullptr)
            dlclose (stillThere);
    }
}
#endif
