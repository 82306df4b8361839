/*
 * Serves the web view's requests from bytes compiled into the binary. A fixed table pairs each
 * request path with a BinaryData identifier and a type, and provideResource normalises the path,
 * turns away non-ASCII text, then searches the table for an exact match. A match whose bytes exist
 * yields a copy of them; anything else yields nothing, which the web view treats as an unknown
 * path.
 */
#include "EmbeddedResources.h"

#include <BinaryData.h>

namespace tavro
{
    // Every request path here is distinct, so the linear search in provideResource finds at most
    // one row per request.
    const std::array<ServedResource, 14> kResources { {
        // clang-format off
    { "plugin.html",                           "plugin_html",                   "text/html" },
    { "fonts/Monoton-Regular.ttf",             "MonotonRegular_ttf",            "font/ttf" },
    { "fonts/PressStart2P-Regular.ttf",        "PressStart2PRegular_ttf",       "font/ttf" },
    { "fonts/SpecialElite-Regular.ttf",        "SpecialEliteRegular_ttf",       "font/ttf" },
    { "fonts/VT323-Regular.ttf",               "VT323Regular_ttf",              "font/ttf" },
    { "fonts/UnifrakturMaguntia-Regular.ttf",  "UnifrakturMaguntiaRegular_ttf", "font/ttf" },
    { "fonts/YesevaOne-Regular.ttf",           "YesevaOneRegular_ttf",          "font/ttf" },
    { "fonts/Orbitron-Bold.ttf",               "OrbitronBold_ttf",              "font/ttf" },
    { "fonts/Limelight-Regular.ttf",           "LimelightRegular_ttf",          "font/ttf" },
    { "fonts/BodoniModa-Italic.ttf",           "BodoniModaItalic_ttf",          "font/ttf" },
    { "fonts/PinyonScript-Regular.ttf",        "PinyonScriptRegular_ttf",       "font/ttf" },
    { "fonts/Cinzel-Regular.ttf",              "CinzelRegular_ttf",             "font/ttf" },
    { "juce_frontend/index.js",                "index_js",                      "application/javascript" },
    { "juce_frontend/check_native_interop.js", "check_native_interop_js",       "application/javascript" },
        // clang-format on
    } };

    namespace
    {
        // The web view hands over the path with one leading "/"; the bare root is
        // the page itself. Only that one "/" goes, so "//plugin.html" stays unknown.
        juce::String normalisePath (const juce::String& path)
        {
            // For example, "/fonts/VT323-Regular.ttf" becomes "fonts/VT323-Regular.ttf", and a
            // lone "/" becomes empty and is then served as the page.
            const auto relative = path.startsWithChar ('/') ? path.substring (1) : path;
            return relative.isEmpty() ? juce::String ("plugin.html") : relative;
        }

        bool isAscii (const juce::String& text)
        {
            // Iterating a juce::String yields whole code points, so any accented or other
            // non-ASCII character fails here; no table path holds one, so such a request could
            // never match.
            for (auto character : text)
                if (character > 0x7f)
                    return false;

            return true;
        }
    }

    std::optional<juce::WebBrowserComponent::Resource> provideResource (const juce::String& path)
    {
        const auto requested = normalisePath (path);

        if (! isAscii (requested))
            return std::nullopt;

        for (const auto& row : kResources)
        {
            if (requested != row.requestPath)
                continue;

            int size = 0;

            // A null result means the identifier is absent from the generated table; the loop then
            // moves on and the call ends with nothing.
            if (const auto* bytes = BinaryData::getNamedResource (row.identifier, size))
            {
                const auto* first = reinterpret_cast<const std::byte*> (bytes);
                // The byte vector is built from the range, so every call hands the web view its
                // own copy.
                return juce::WebBrowserComponent::Resource { { first, first + size }, row.mimeType };
            }
        }

        return std::nullopt;
    }
}
