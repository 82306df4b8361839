#pragma once

#include <juce_core/juce_core.h>

namespace tavro
{
    // Hands a web address to the user's web browser; false when nothing on this
    // system can open it, so the page can say so. On Linux the framework's own
    // launch reports success whenever it could start a shell, browser or not, and
    // never collects that shell when it ends, which leaves a defunct process in
    // the host until the host exits. Here the opener is looked for on the PATH
    // first and started directly, without a shell, and the host's own child
    // leaves at once and is collected.
    bool launchInBrowser (const juce::URL& url);
}
