#pragma once

namespace tavro
{
    // Loads WebKitGTK and JavaScriptCore into the process for good before the
    // first web view exists. JUCE opens WebKitGTK in the host process and closes
    // it again at shutdown or unload while a JavaScriptCore thread may still run;
    // pinned libraries cannot be unmapped under that thread, so the host does not
    // crash when the editor closes or the plug-in is unloaded. Does nothing on
    // platforms without WebKitGTK. Call on the message thread.
    void pinWebKitLibraries();
}
