/*
 * Checks the table of served resources against the generated BinaryData. Every row must be served
 * by provideResource with its declared MIME type and exactly its embedded bytes, which for the
 * page and fonts must also equal the files on disk. Each generated resource must have exactly one
 * row, and request paths are matched as exact ASCII text with at most one leading slash dropped.
 * Each answer must be a separate copy, and the generated lookups accept identifiers only.
 */
#include "editor/EmbeddedResources.h"

#include <BinaryData.h>
#include <gtest/gtest.h>

#include <cstring>
#include <set>

using namespace tavro;

namespace
{
    // Copies a served resource into a MemoryBlock so it compares with operator== against embedded
    // bytes and files read from disk.
    juce::MemoryBlock bytesOf (const juce::WebBrowserComponent::Resource& resource)
    {
        return { resource.data.data(), resource.data.size() };
    }

    // Looks a resource up by its generated identifier; an unknown identifier gives an empty block
    // rather than failing here.
    juce::MemoryBlock embeddedBytes (const char* identifier)
    {
        int size = 0;
        const auto* data = BinaryData::getNamedResource (identifier, size);
        return data != nullptr ? juce::MemoryBlock (data, static_cast<size_t> (size)) : juce::MemoryBlock();
    }

    // Derives the type from the extension alone, independent of the table; an unknown extension
    // gives an empty string, so a new kind of file fails until it is added here.
    juce::String expectedMimeType (const juce::String& path)
    {
        if (path.endsWith (".html"))
            return "text/html";
        if (path.endsWith (".ttf"))
            return "font/ttf";
        if (path.endsWith (".js"))
            return "application/javascript";
        return {};
    }
}

TEST (EmbeddedResources, EveryRowServesItsFileWithItsType)
{
    // The page is served as written; the fonts as the build cut them down.
    const auto resourceDir = juce::File (TAVRO_SOURCE_DIR).getChildFile ("resources");
    // Fonts are compared with the build folder's copies, the page with the source folder's.
    const auto buildDir = juce::File (TAVRO_BINARY_DIR);

    for (const auto& row : kResources)
    {
        SCOPED_TRACE (row.requestPath);
        // Asked with the leading slash a web view sends.
        const auto served = provideResource (juce::String ("/") + row.requestPath);
        // A row that is not served ends the test, since the checks below read the answer.
        ASSERT_TRUE (served.has_value());

        EXPECT_EQ (served->mimeType, expectedMimeType (row.requestPath));
        // Checked against both the extension and the row, so the row's declared type must agree
        // with its file.
        EXPECT_EQ (served->mimeType, juce::String (row.mimeType));
        EXPECT_TRUE (bytesOf (*served) == embeddedBytes (row.identifier));

        // The page and the fonts sit under the same relative path the page
        // uses; JUCE's front-end files are taken from the JUCE tree at build
        // time.
        const juce::String path (row.requestPath);

        // Front-end rows have no counterpart under either folder, so only their embedded bytes are
        // checked.
        if (! path.startsWith ("juce_frontend/"))
        {
            // For example "fonts/Cinzel-Regular.ttf" is read from the build folder's fonts
            // subfolder, "plugin.html" from the source resources folder.
            const auto folder = path.startsWith ("fonts/") ? buildDir : resourceDir;
            juce::MemoryBlock onDisk;
            ASSERT_TRUE (folder.getChildFile (path).loadFileAsData (onDisk));
            // The size is compared first so a truncated file shows as a size mismatch, not just
            // unequal bytes.
            EXPECT_EQ (served->data.size(), onDisk.getSize());
            EXPECT_TRUE (bytesOf (*served) == onDisk);
        }
    }
}

TEST (EmbeddedResources, FrontEndModuleFindsItsInteropScript)
{
    // The module imports its neighbour relatively, so both must sit in the
    // same folder of the served paths.
    const auto module = provideResource ("/juce_frontend/index.js");
    ASSERT_TRUE (module.has_value());
    const auto text = bytesOf (*module).toString();
    // The module must name its neighbour with a "./" path, and that neighbour must be served
    // beside it.
    EXPECT_TRUE (text.contains ("./check_native_interop.js"));
    EXPECT_TRUE (provideResource ("/juce_frontend/check_native_interop.js").has_value());
}

TEST (EmbeddedResources, RowsServeEachGeneratedResourceExactlyOnce)
{
    // The count is asserted first so the fixed list of names below is never read past its end.
    ASSERT_EQ (BinaryData::namedResourceListSize, 14);

    // The generated table keeps the build's order: page, fonts, front end.
    const char* const expectedFiles[] = {
        "plugin.html",
        "PressStart2P-Regular.ttf",
        "VT323-Regular.ttf",
        "Monoton-Regular.ttf",
        "UnifrakturMaguntia-Regular.ttf",
        "SpecialElite-Regular.ttf",
        "YesevaOne-Regular.ttf",
        "Orbitron-Bold.ttf",
        "Limelight-Regular.ttf",
        "BodoniModa-Italic.ttf",
        "PinyonScript-Regular.ttf",
        "Cinzel-Regular.ttf",
        "index.js",
        "check_native_interop.js",
    };

    // For each generated resource, its original file name must match the expected order and
    // exactly one row must name its identifier.
    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
    {
        const auto* identifier = BinaryData::namedResourceList[i];
        SCOPED_TRACE (identifier);
        EXPECT_STREQ (BinaryData::originalFilenames[i], expectedFiles[i]);

        // Counting over all rows makes both a missing and a duplicated row fail.
        const auto rows = std::count_if (kResources.begin(), kResources.end(),
                                         [identifier] (const auto& row) { return std::strcmp (row.identifier, identifier) == 0; });
        EXPECT_EQ (rows, 1);
    }

    std::set<std::string> paths;

    for (const auto& row : kResources)
    {
        SCOPED_TRACE (row.requestPath);
        // insert answers false for a path already seen, so duplicate request paths fail.
        EXPECT_TRUE (paths.insert (row.requestPath).second);
        // Rows hold paths without a leading slash; provideResource accepts requests with or
        // without one.
        EXPECT_NE (row.requestPath[0], '/');
        // Every path must be valid ASCII, checked up to 1000 bytes.
        EXPECT_TRUE (juce::CharPointer_ASCII::isValidString (row.requestPath, 1000));
    }
}

// A request path and the identifier whose bytes it must serve.
struct RequestCase
{
    const char* path;
    const char* servedIdentifier; // nullptr: nothing is served
};

// GoogleTest uses this to name each parameter in failure output, showing the path in quotes
// instead of the struct's raw bytes.
void PrintTo (const RequestCase& c, std::ostream* os)
{
    *os << '"' << c.path << '"';
}

class ProvideResourceRequest : public ::testing::TestWithParam<RequestCase>
{};

// Paths that name nothing must give an empty answer; the rest must give exactly the named
// resource's bytes.
TEST_P (ProvideResourceRequest, ServesExactlyTheNamedRow)
{
    const auto& param = GetParam();
    const auto served = provideResource (juce::CharPointer_UTF8 (param.path));

    if (param.servedIdentifier == nullptr)
    {
        EXPECT_FALSE (served.has_value());
        return;
    }

    ASSERT_TRUE (served.has_value());
    EXPECT_TRUE (bytesOf (*served) == embeddedBytes (param.servedIdentifier));
}

// "/" and "" both reach the page; every other case differs from a served path by one character,
// slash, escape or normalisation step and must miss.
INSTANTIATE_TEST_SUITE_P (EmbeddedResources, ProvideResourceRequest, ::testing::Values (
                                                                         // The page, however the root is asked for.
                                                                         RequestCase { "/plugin.html", "plugin_html" }, RequestCase { "plugin.html", "plugin_html" }, RequestCase { "/", "plugin_html" }, RequestCase { "", "plugin_html" }, RequestCase { "/fonts/Cinzel-Regular.ttf", "CinzelRegular_ttf" }, RequestCase { "/juce_frontend/index.js", "index_js" }, RequestCase { "/juce_frontend/check_native_interop.js", "check_native_interop_js" },
                                                                         // Only one leading slash is dropped.
                                                                         RequestCase { "//plugin.html", nullptr }, RequestCase { "//", nullptr },
                                                                         // Exact, case-sensitive text: no decoding, no query or fragment handling.
                                                                         RequestCase { "/fonts/cinzel-regular.ttf", nullptr }, RequestCase { "/PLUGIN.HTML", nullptr }, RequestCase { "/plugin.html?v=1", nullptr }, RequestCase { "/plugin.html#top", nullptr }, RequestCase { "/fonts%2FCinzel-Regular.ttf", nullptr }, RequestCase { "/plugin.html ", nullptr }, RequestCase { "/./plugin.html", nullptr }, RequestCase { "/fonts/../plugin.html", nullptr },
                                                                         // File names and identifiers are not request paths.
                                                                         RequestCase { "/index.js", nullptr }, RequestCase { "/Cinzel-Regular.ttf", nullptr }, RequestCase { "/plugin_html", nullptr }, RequestCase { "/fonts/", nullptr }, RequestCase { "/juce_frontend/", nullptr },
                                                                         // Anything outside ASCII matches nothing.
                                                                         RequestCase { "/pl\xc3\xbcgin.html", nullptr }, RequestCase { "/fonts/Cinzel-Regular.ttf\xe2\x80\x8b", nullptr }));

// Two requests for the same path must get equal contents in separate buffers.
TEST (EmbeddedResources, EveryRequestGetsItsOwnCopy)
{
    auto first = provideResource ("/plugin.html");
    const auto second = provideResource ("/plugin.html");
    ASSERT_TRUE (first.has_value() && second.has_value());
    ASSERT_FALSE (first->data.empty());
    // Different data pointers show the two answers do not share storage.
    EXPECT_NE (first->data.data(), second->data.data());
    EXPECT_EQ (first->data, second->data);

    // The web view owns what it is given; scribbling on one answer touches
    // neither the other nor the embedded bytes.
    first->data.front() = static_cast<std::byte> (~std::to_integer<unsigned char> (first->data.front()));
    // The first byte was inverted bit by bit, so it now differs whatever its value was.
    EXPECT_NE (first->data, second->data);
    EXPECT_TRUE (bytesOf (*second) == embeddedBytes ("plugin_html"));
}

// A name for getNamedResource with the pointer and size expected back; nullptr and 0 mean a miss.
struct LookupCase
{
    const char* name;
    const char* expectedData;
    int expectedSize;
};

// Only exact identifiers match: file names, a different letter case, a trailing space, an empty
// name and a null name all miss.
TEST (EmbeddedResources, GeneratedLookupMatchesIdentifiersOnly)
{
    const LookupCase cases[] = {
        { "plugin_html", BinaryData::plugin_html, BinaryData::plugin_htmlSize },
        { "CinzelRegular_ttf", BinaryData::CinzelRegular_ttf, BinaryData::CinzelRegular_ttfSize },
        { "check_native_interop_js", BinaryData::check_native_interop_js, BinaryData::check_native_interop_jsSize },
        { "plugin.html", nullptr, 0 },
        { "PLUGIN_HTML", nullptr, 0 },
        { "plugin_html ", nullptr, 0 },
        { "", nullptr, 0 },
        { nullptr, nullptr, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name != nullptr ? c.name : "(null)");
        // Starting at -1 shows the lookup writes size as 0 even on a miss.
        int size = -1;
        EXPECT_EQ (BinaryData::getNamedResource (c.name, size), c.expectedData);
        EXPECT_EQ (size, c.expectedSize);
    }
}

TEST (EmbeddedResources, OriginalFilenameFollowsTheIdentifier)
{
    EXPECT_STREQ (BinaryData::getNamedResourceOriginalFilename ("CinzelRegular_ttf"), "Cinzel-Regular.ttf");
    EXPECT_STREQ (BinaryData::getNamedResourceOriginalFilename ("index_js"), "index.js");
    EXPECT_STREQ (BinaryData::getNamedResourceOriginalFilename ("PressStart2PRegular_ttf"), "PressStart2P-Regular.ttf");
    // File names are not accepted as identifiers here either, nor is the empty string.
    EXPECT_EQ (BinaryData::getNamedResourceOriginalFilename ("Cinzel-Regular.ttf"), nullptr);
    EXPECT_EQ (BinaryData::getNamedResourceOriginalFilename (""), nullptr);
}
