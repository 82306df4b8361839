#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

#include <array>
#include <optional>

namespace tavro
{
    // One file the web view may ask for: the address it uses below the resource
    // provider's root, the BinaryData identifier holding its bytes, and the type
    // the web view is told.
    struct ServedResource
    {
        const char* requestPath;
        const char* identifier;
        const char* mimeType;
    };

    // Every address the page can reach. Declared here rather than kept private so
    // the tests can check each row against the table the build generated.
    extern const std::array<ServedResource, 14> kResources;

    // The web view's resource provider: answers a request path (as the web view
    // sends it, with its leading "/") with a fresh copy of the embedded bytes, or
    // with nothing when the path names no row.
    std::optional<juce::WebBrowserComponent::Resource> provideResource (const juce::String& path);
}
