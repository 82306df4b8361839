/*
 * Tests persistJsState and loadJsState, which write the page's text to one file and read it back.
 * The PageState fixture's ScopedUserFolder redirects the user application-data folder for the
 * test's lifetime, and folder and file are derived from it. The tests cover where the file lives,
 * loading before anything is stored, the exact bytes written, whole-file replacement, and paths
 * that are occupied or cannot be read or written.
 */
#include "editor/PageStateFile.h"
#include "PageArgs.h"
#include "ScopedUserFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tavro;

namespace
{
    using Args = NativeFunctions::Args;

    // loadFileAsData's result is ignored, so a missing file yields the empty string.
    std::string bytesOf (const juce::File& file)
    {
        juce::MemoryBlock data;
        file.loadFileAsData (data);
        return { static_cast<const char*> (data.getData()), data.getSize() };
    }

    // Hidden entries included: the replacement's temporary file is hidden.
    juce::StringArray namesIn (const juce::File& folder)
    {
        // Lists the folder without recursing and sorts the names, so tests can show that only
        // state.json remains and no temporary file is left behind.
        juce::StringArray names;
        for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
            names.add (entry.getFile().getFileName());
        names.sort (false);
        return names;
    }

    class PageState : public ::testing::Test
    {
    protected:
        // Both call pageStateFile() each time rather than caching it, so a user-folder redirect
        // made later takes effect.
        juce::var persist (const Args& arguments) { return NativeFunctions::persistJsState (arguments, NativeFunctions::pageStateFile()); }
        juce::var load (const Args& arguments = {}) { return NativeFunctions::loadJsState (arguments, NativeFunctions::pageStateFile()); }

        // Declared before folder and file, which initialise from it in declaration order.
        ScopedUserFolder user;
        const juce::File folder = user.getStateFolder();
        const juce::File file = folder.getChildFile ("state.json");
    };
}

TEST_F (PageState, LivesInTheUserApplicationDataFolder)
{
    EXPECT_EQ (NativeFunctions::pageStateFile(), file);
    EXPECT_EQ (juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory), folder.getParentDirectory());
}

TEST_F (PageState, LoadsTheEmptyTextBeforeAnythingIsStored)
{
    // Arguments are ignored. The result is an empty string, not void, and reading creates no
    // folder.
    const auto text = load (args ("ignored", 1));

    EXPECT_TRUE (text.isString());
    EXPECT_EQ (text.toString(), "");
    EXPECT_FALSE (folder.exists());
}

TEST_F (PageState, PersistWithoutArgumentTouchesNothing)
{
    // A call with no argument returns void and creates nothing; after "kept" is stored, a second
    // empty call leaves the file as it was.
    EXPECT_TRUE (persist (args()).isVoid());
    EXPECT_FALSE (folder.exists());

    persist (args ("kept"));
    persist (args());
    EXPECT_EQ (bytesOf (file), "kept");
}

TEST_F (PageState, StoresTheTextAsUtf8WithCrLfLineEndings)
{
    const auto nonAscii = juce::String::fromUTF8 ("{\"room\":\"Caf\xc3\xa9 \xe2\x98\x95 \xe5\xa4\x9c\"}");

    struct Case
    {
        Args args;
        std::string bytes;
    };
    // Bare LF becomes CRLF, while an existing CRLF and a lone trailing CR stay as they are.
    // Numbers are stored as their text, and only the first argument is written.
    const std::vector<Case> cases {
        { args ("{\"algorithm\":\"hall\",\"flanger\":true}"), "{\"algorithm\":\"hall\",\"flanger\":true}" },
        // clang-format off
        { args (nonAscii),                                    nonAscii.toStdString() },
        { args ("a\nb\n"),                                    "a\r\nb\r\n" },
        { args ("a\r\nb\r\n"),                                "a\r\nb\r\n" },
        { args ("a\r\nb\nc\r"),                               "a\r\nb\r\nc\r" },
        { args (""),                                          "" },
        { args (42),                                          "42" },
        { args (2.5),                                         "2.5" },
        { args ("first", "second"),                           "first" },
        // clang-format on
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.bytes);

        EXPECT_TRUE (persist (c.args).isVoid());
        ASSERT_TRUE (file.existsAsFile());
        EXPECT_EQ (bytesOf (file), c.bytes);

        const auto loaded = load();
        EXPECT_TRUE (loaded.isString());
        EXPECT_EQ (loaded.toString().toStdString(), c.bytes);

        // The hidden temporary file the replacement goes through is gone.
        EXPECT_EQ (namesIn (folder), juce::StringArray { "state.json" });
    }
}

TEST_F (PageState, ReplacesTheWholeFile)
{
    // Ten thousand characters followed by "short" must leave exactly five bytes.
    persist (args (juce::String::repeatedString ("long text ", 1000)));
    persist (args ("short"));

    EXPECT_EQ (bytesOf (file), "short");
}

TEST_F (PageState, BuildsThePathAnewOnEveryCall)
{
    persist (args ("first user"));

    {
        ScopedUserFolder otherUser;
        EXPECT_EQ (load().toString(), "");
    }

    EXPECT_EQ (load().toString(), "first user");
}

TEST_F (PageState, AFolderInPlaceOfTheFileIsLeftAlone)
{
    // A folder named state.json stands where the file belongs. Loading gives the empty text, and
    // persisting neither replaces the folder nor writes into it.
    ASSERT_TRUE (file.getChildFile ("inside.txt").create());
    ASSERT_TRUE (file.getChildFile ("inside.txt").replaceWithText ("keep"));

    EXPECT_EQ (load().toString(), "");
    EXPECT_TRUE (persist (args ("text")).isVoid());

    EXPECT_TRUE (file.isDirectory());
    EXPECT_EQ (bytesOf (file.getChildFile ("inside.txt")), "keep");
    EXPECT_EQ (namesIn (folder), juce::StringArray { "state.json" });
    EXPECT_EQ (load().toString(), "");
}

// Permission bits do not stop root, but the kernel's write-only settings
// refuse every reader: a link to one stands in for a file that exists and
// cannot be opened.
TEST_F (PageState, AFileThatCannotBeOpenedLoadsAsTheEmptyText)
{
    const juce::File writeOnly ("/proc/sys/vm/drop_caches");

    if (! writeOnly.existsAsFile())
        GTEST_SKIP() << "no write-only kernel setting to link to";

    ASSERT_TRUE (folder.createDirectory());
    // The link makes the state file exist while opening it for reading fails, and load must still
    // answer with an empty string.
    ASSERT_TRUE (writeOnly.createSymbolicLink (file, false));
    ASSERT_TRUE (file.existsAsFile());

    const auto text = load();
    EXPECT_TRUE (text.isString());
    EXPECT_EQ (text.toString(), "");
}

// Nor do they stop root from writing, so the folder is made unwritable another
// way: a plain file stands where the folder "TheTavro" belongs.
TEST_F (PageState, AnUnwritableFolderDropsTheWrite)
{
    ASSERT_TRUE (folder.getParentDirectory().createDirectory());
    // A plain file named like the folder blocks its creation. The write must return void, leave
    // that file's bytes intact and create nothing beside it.
    ASSERT_TRUE (folder.replaceWithText ("not a folder"));

    EXPECT_TRUE (persist (args ("text")).isVoid());

    EXPECT_TRUE (folder.existsAsFile());
    EXPECT_EQ (bytesOf (folder), "not a folder");
    EXPECT_EQ (namesIn (folder.getParentDirectory()), juce::StringArray { "TheTavro" });
    EXPECT_EQ (load().toString(), "");
}
