// The fonts are served cut down to the page's characters. Whatever text the
// page can show must still find its glyphs: every character in the page, the
// ones its character references stand for, both letter cases (style sheets
// and scripts change case) and printable ASCII (numbers and names the page
// builds while it runs).
#include "editor/EmbeddedResources.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
    std::set<juce::juce_wchar> charactersThePageCanShow()
    {
        const auto served = provideResource ("/plugin.html");
        EXPECT_TRUE (served.has_value());

        if (! served.has_value())
            return {};

        const auto page = juce::String::fromUTF8 (reinterpret_cast<const char*> (served->data.data()),
                                                  static_cast<int> (served->data.size()));
        std::set<juce::juce_wchar> characters;

        for (auto c : page)
            characters.insert (c);

        for (auto reference = page.indexOf ("&#"); reference >= 0; reference = page.indexOf (reference + 2, "&#"))
        {
            const auto body = page.substring (reference + 2).upToFirstOccurrenceOf (";", false, false);
            characters.insert (static_cast<juce::juce_wchar> (body.startsWithIgnoreCase ("x") ? body.substring (1).getHexValue32()
                                                                                              : body.getIntValue()));
        }

        for (juce::juce_wchar c = 0x20; c < 0x7f; ++c)
            characters.insert (c);

        for (auto c : std::set<juce::juce_wchar> (characters))
        {
            characters.insert (juce::CharacterFunctions::toUpperCase (c));
            characters.insert (juce::CharacterFunctions::toLowerCase (c));
        }

        for (auto it = characters.begin(); it != characters.end();)
            it = *it < 0x20 ? characters.erase (it) : std::next (it);

        return characters;
    }

    juce::Typeface::Ptr typefaceOf (const void* data, size_t size)
    {
        return juce::Typeface::createSystemTypefaceFor (data, size);
    }
}

TEST (ServedFonts, KeepEveryGlyphThePageCanShow)
{
    const auto characters = charactersThePageCanShow();
    ASSERT_GE (characters.size(), 95u);

    const auto fontDir = juce::File (TAVRO_SOURCE_DIR).getChildFile ("resources");

    for (const auto& row : kResources)
    {
        const juce::String path (row.requestPath);

        if (! path.startsWith ("fonts/"))
            continue;

        SCOPED_TRACE (row.requestPath);
        juce::MemoryBlock original;
        ASSERT_TRUE (fontDir.getChildFile (path).loadFileAsData (original));
        const auto served = provideResource ("/" + path);
        ASSERT_TRUE (served.has_value());

        const auto full = typefaceOf (original.getData(), original.getSize());
        const auto cut = typefaceOf (served->data.data(), served->data.size());
        ASSERT_NE (full, nullptr);
        ASSERT_NE (cut, nullptr);

        // Smaller, or the cut did nothing; but never short of a glyph the
        // full font has for the page's text.
        EXPECT_LT (served->data.size(), original.getSize());

        juce::String missing;

        for (auto c : characters)
            if (full->getNominalGlyphForCodepoint (c).has_value() && ! cut->getNominalGlyphForCodepoint (c).has_value())
                missing << juce::String::charToString (c) << " (U+" << juce::String::toHexString ((int) c).toUpperCase() << ") ";

        EXPECT_TRUE (missing.isEmpty()) << "missing: " << missing;
    }
}
