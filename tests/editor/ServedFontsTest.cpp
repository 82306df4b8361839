// The fonts are served cut down to what each face draws (the web-view tests
// check every character the page draws against the face that draws it).
// Here: each cut face is still a font, and smaller than the one it came from.
#include "editor/EmbeddedResources.h"

#include <gtest/gtest.h>

using namespace tavro;

TEST (ServedFonts, EachFaceIsCutDownAndStillAFont)
{
    const auto fontDir = juce::File (TAVRO_SOURCE_DIR).getChildFile ("resources");
    int faces = 0;

    for (const auto& row : kResources)
    {
        const juce::String path (row.requestPath);

        if (! path.startsWith ("fonts/"))
            continue;

        SCOPED_TRACE (row.requestPath);
        ++faces;
        juce::MemoryBlock original;
        ASSERT_TRUE (fontDir.getChildFile (path).loadFileAsData (original));
        const auto served = provideResource ("/" + path);
        ASSERT_TRUE (served.has_value());

        const auto cut = juce::Typeface::createSystemTypefaceFor (served->data.data(), served->data.size());
        ASSERT_NE (cut, nullptr);
        EXPECT_LT (served->data.size(), original.getSize());

        // Every face draws words, so every face keeps its space.
        EXPECT_TRUE (cut->getNominalGlyphForCodepoint (' ').has_value());
    }

    EXPECT_EQ (faces, 11);
}
