/*
 * Tests how the processor writes its state and reads it back. The block is a four-byte magic, a
 * little-endian length, UTF-8 XML text and a closing zero byte; the XML holds twelve PARAM entries
 * and a SWITCHES element for the page's settings. Helpers build blocks by hand, move every
 * parameter off its default, and read the page's switches and A/B slots as comparable tuples. The
 * tests cover the exact layout, repeatable writes, round trips, blocks that must change nothing,
 * clamping and default rules on restore, when a restored room reaches the engine, and renders
 * compared sample for sample.
 */
#include "ProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <tuple>

using namespace tavro;
using namespace processor_test;

namespace
{
    // The identifiers a saved state must carry, written out.
    const std::array<const char*, 12> kParamIds { "size", "decay", "tone", "mix", "shimmer", "predelay",
                                                  "drive", "garnish", "mood", "room", "bypass", "output" };

    // Writes the current state into a new block through the host entry point, so tests can compare
    // whole blocks byte for byte.
    juce::MemoryBlock writeState (TavroAudioProcessor& processor)
    {
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        return block;
    }

    // Hands the block to the host restore entry point, which takes its size as an int.
    void restore (TavroAudioProcessor& processor, const juce::MemoryBlock& block)
    {
        processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
    }

    // Built by hand rather than by the code under test: magic, little-endian
    // length, the text, a closing zero.
    juce::MemoryBlock blockWithText (const juce::String& text, std::optional<juce::uint32> lengthField = {})
    {
        // strlen stops at the first zero byte, so the length field and the text written cover only
        // what comes before it.
        const auto utf8 = text.toRawUTF8();
        const auto length = static_cast<juce::uint32> (std::strlen (utf8));
        // The optional override lets a test write a length that disagrees with the text, such as 0
        // or 0x80000000; swapIfBigEndian keeps the field little-endian on any host.
        const auto field = juce::ByteOrder::swapIfBigEndian (lengthField.value_or (length));

        juce::MemoryBlock block;
        block.append ("VC2!", 4);
        block.append (&field, 4);
        block.append (utf8, length);
        // Appending the empty literal with a size of 1 writes its terminating zero, the closing
        // byte the layout needs.
        block.append ("", 1);
        return block;
    }

    // Differs from the defaults in every parameter and in the room.
    void moveEverything (TavroAudioProcessor& processor)
    {
        // Program 2 differs from the room parameter's 11 set below, so the round trip shows the
        // stored room and the room parameter are kept apart.
        processor.setCurrentProgram (2);
        // Garnish 4 and room 11 are raw choice indices, output -7.5 lies within its ±12 range, and
        // bypass 1 turns the switch on.
        const std::map<const char*, float> values { { "size", 0.13f }, { "decay", 0.27f }, { "tone", 0.91f }, { "mix", 0.77f }, { "shimmer", 0.35f }, { "predelay", 0.62f }, { "drive", 0.48f }, { "garnish", 4.0f }, { "mood", 0.19f }, { "room", 11.0f }, { "bypass", 1.0f }, { "output", -7.5f } };
        for (const auto& [id, value] : values)
            setRaw (processor, id, value);
    }
} // namespace

TEST (PluginState, FreshProcessorWritesTheBlockLayout)
{
    TavroAudioProcessor processor;
    const auto block = writeState (processor);
    const auto* bytes = static_cast<const unsigned char*> (block.getData());
    const auto size = block.getSize();

    // More than 9 bytes means at least one byte of text besides the 8-byte header and the closing
    // zero.
    ASSERT_GT (size, 9u);
    EXPECT_EQ (std::memcmp (bytes, "VC2!", 4), 0);
    // The length field counts only the text: the total size minus 4 bytes of magic, 4 of length
    // and 1 closing byte.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), size - 9);
    EXPECT_EQ (bytes[size - 1], 0);

    const auto text = juce::String::fromUTF8 (reinterpret_cast<const char*> (bytes + 8), static_cast<int> (size - 9));
    // The root follows the declaration after a single space, with the room attribute before the
    // schema version; the default room is 6.
    EXPECT_TRUE (text.startsWith (R"(<?xml version="1.0" encoding="UTF-8"?> <PARAMS currentRoom="6" schemaVersion="1">)")) << text;
    EXPECT_TRUE (text.endsWith ("</PARAMS>")) << text;
    // With no carriage return, line feed or tab anywhere, the whole text is written on one line.
    EXPECT_FALSE (text.containsAnyOf ("\r\n\t")) << text;

    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getNumAttributes(), 2);
    // Twelve PARAM entries plus the SWITCHES element, which sits last at index 12.
    EXPECT_EQ (xml->getNumChildElements(), 13);

    // After the parameters, the page's switches at their defaults; no A/B slot is stored.
    const auto* switches = xml->getChildElement (12);
    ASSERT_NE (switches, nullptr);
    EXPECT_EQ (switches->getTagName(), "SWITCHES");
    EXPECT_EQ (switches->getStringAttribute ("algorithm"), "plate");
    // A fallback of -1 makes a missing flanger attribute fail the check instead of reading as 0.
    EXPECT_EQ (switches->getIntAttribute ("flanger", -1), 0);
    for (const auto* hyper : { "hyperSize", "hyperDecay", "hyperTone", "hyperMix" })
        EXPECT_EQ (switches->getDoubleAttribute (hyper), 1.0) << hyper;

    std::set<juce::String> seen;
    for (const auto* param : xml->getChildWithTagNameIterator ("PARAM"))
    {
        const auto id = param->getStringAttribute ("id");
        SCOPED_TRACE (id.toStdString());
        EXPECT_EQ (param->getTagName(), "PARAM");
        // Each PARAM carries its id and value and nothing else.
        EXPECT_EQ (param->getNumAttributes(), 2);
        EXPECT_FLOAT_EQ (static_cast<float> (param->getDoubleAttribute ("value")), raw (processor, id.toRawUTF8()));
        seen.insert (id);
    }
    // Comparing the set of ids with the written-out list catches any parameter that is missing or
    // unexpected.
    EXPECT_EQ (seen, std::set<juce::String> (kParamIds.begin(), kParamIds.end()));
}

TEST (PluginState, WritingIsRepeatableAndLeavesTheLiveTreeAlone)
{
    TavroAudioProcessor processor;
    moveEverything (processor);

    // The block starts with 27 unrelated bytes; matching a fresh write below shows the write
    // replaces them rather than keeping any of them.
    juce::MemoryBlock reused ("leftover bytes that must go", 27);
    processor.getStateInformation (reused);

    EXPECT_EQ (writeState (processor), reused);
    // Writing must not add the room or version attributes to the processor's own tree, which stays
    // without properties.
    EXPECT_EQ (processor.apvts.state.getNumProperties(), 0);
}

TEST (PluginState, RoundTripRestoresEveryParameterAndTheRoomOnAFreshProcessor)
{
    TavroAudioProcessor source;
    moveEverything (source);
    const auto block = writeState (source);

    TavroAudioProcessor restored;
    // A fresh processor starts at program 6 with every parameter at its default, so each match
    // below comes from the block.
    restore (restored, block);

    for (const auto* id : kParamIds)
    {
        SCOPED_TRACE (id);
        EXPECT_FLOAT_EQ (raw (restored, id), raw (source, id));
    }
    EXPECT_EQ (restored.getCurrentProgram(), 2);
    // Writing the restored processor again must give the same bytes, so the trip loses and adds
    // nothing.
    EXPECT_EQ (writeState (restored), block);

    // A length field beyond the block's end: the bytes that are there are read.
    auto overlong = block;
    // Overwrites bytes 4 to 7 with a length 100 bytes past the block's end; the restore must still
    // use the text that is there.
    const auto field = juce::ByteOrder::swapIfBigEndian (static_cast<juce::uint32> (block.getSize() + 100));
    overlong.copyFrom (&field, 4, 4);
    TavroAudioProcessor restoredFromOverlong;
    restore (restoredFromOverlong, overlong);
    EXPECT_EQ (writeState (restoredFromOverlong), block);
}

TEST (PluginState, UnreadableBlocksChangeNothing)
{
    // The valid block comes from a processor moved everywhere, so applying any part of it would
    // show in the state written afterwards.
    TavroAudioProcessor other;
    moveEverything (other);
    const auto valid = writeState (other);
    // Takes the text without the 8-byte header and the closing zero, so it can be packed again
    // under wrong length fields.
    const auto text = juce::String::fromUTF8 (static_cast<const char*> (valid.getData()) + 8, static_cast<int> (valid.getSize() - 9));

    std::vector<std::pair<juce::String, juce::MemoryBlock>> cases {
        { "empty", {} },
        { "8 bytes of header", juce::MemoryBlock (valid.getData(), 8) },
        { "other magic", [&] { auto b = valid; static_cast<char*> (b.getData())[3] = '?'; return b; }() },
        { "length field 0", blockWithText (text, 0u) },
        { "negative length field", blockWithText (text, 0x80000000u) },
        { "text starting with a zero byte", [&] { auto b = valid; static_cast<char*> (b.getData())[8] = 0; return b; }() },
        { "not XML", blockWithText ("room=3; size=0.5") },
        { "unclosed root", blockWithText (R"(<PARAMS currentRoom="4"><PARAM id="size" value="0.2"/>)") },
    };

    // Cut anywhere before the end of its text, a saved block is no document.
    for (size_t cut = 0; cut + 1 < valid.getSize(); ++cut)
        cases.emplace_back ("truncated to " + juce::String (cut), juce::MemoryBlock (valid.getData(), cut));

    // A fixed seed makes the 200 noise blocks the same on every run, with sizes from 0 to 299
    // bytes.
    juce::Random random (4);
    for (int i = 0; i < 200; ++i)
    {
        juce::MemoryBlock noise (static_cast<size_t> (random.nextInt (300)));
        random.fillBitsRandomly (noise.getData(), noise.getSize());
        // Each even-indexed block of at least 8 bytes gets the valid magic and length, so the
        // garbage reaches the text parser; that length can point past the block's end.
        if (i % 2 == 0 && noise.getSize() >= 8)
            noise.copyFrom (valid.getData(), 0, 8); // a good header over garbage text

        cases.emplace_back ("random " + juce::String (i), noise);
    }

    for (const auto& [name, block] : cases)
    {
        SCOPED_TRACE (name.toStdString());
        TavroAudioProcessor processor;
        // Program 9 and drive 0.66 differ from the defaults, so a restore that reset anything, or
        // applied part of a block, would change the written state.
        processor.setCurrentProgram (9);
        setRaw (processor, "drive", 0.66f);
        const auto before = writeState (processor);

        restore (processor, block);

        // Every unreadable block must leave the written state the same, byte for byte.
        EXPECT_EQ (writeState (processor), before);
    }
}

namespace
{
    // One restore scenario: the root's attributes and children to wrap in a document, the raw
    // values and program expected afterwards, and the root tag, which is PARAMS unless given.
    struct RestoreCase
    {
        const char* name;
        juce::String rootAttributes;
        juce::String children;
        std::map<const char*, float> expectedValues;
        int expectedProgram;
        juce::String rootName = "PARAMS";
    };

    // A processor that restores starts from program 3 (size 0.58, decay 0.56) and
    // drive 0.25, so a block that leaves them alone shows it.
    const juce::String kAllButDrive = R"(<PARAM id="size" value="0.31"/><PARAM id="decay" value="0.42"/>)"
                                      R"(<PARAM id="tone" value="0.53"/><PARAM id="mix" value="0.64"/>)"
                                      R"(<PARAM id="shimmer" value="0.1"/><PARAM id="predelay" value="0.2"/>)"
                                      R"(<PARAM id="garnish" value="2"/><PARAM id="mood" value="0.75"/>)"
                                      R"(<PARAM id="room" value="8"/><PARAM id="bypass" value="1"/>)"
                                      R"(<PARAM id="output" value="-3.5"/>)";

    // Drive stays at 0.25 because kAllButDrive has no drive entry, so a parameter left out of a
    // block keeps its value.
    const std::map<const char*, float> kAllButDriveValues { { "size", 0.31f }, { "decay", 0.42f }, { "tone", 0.53f }, { "mix", 0.64f }, { "shimmer", 0.1f }, { "predelay", 0.2f }, { "drive", 0.25f }, { "garnish", 2.0f }, { "mood", 0.75f }, { "room", 8.0f }, { "bypass", 1.0f }, { "output", -3.5f } };
} // namespace

TEST (PluginState, RestoreRules)
{
    // In "values beyond range clamp", size 5 becomes 1, room 20 becomes 12 and output -40 becomes
    // -12, while decay keeps program 3's 0.56; in "unknown children are ignored", size keeps 0.58.
    // A missing currentRoom keeps program 3, and a missing or different schema version still
    // restores.
    const std::vector<RestoreCase> cases {
        { "stored room 20 clamps to 12", R"(currentRoom="20" schemaVersion="1")", kAllButDrive, kAllButDriveValues, 12 },
        { "stored room -3 clamps to 0", R"(currentRoom="-3" schemaVersion="1")", kAllButDrive, kAllButDriveValues, 0 },
        { "no stored room keeps the room", R"(schemaVersion="1")", kAllButDrive, kAllButDriveValues, 3 },
        { "no schema version", R"(currentRoom="5")", kAllButDrive, kAllButDriveValues, 5 },
        { "schema version 7", R"(currentRoom="5" schemaVersion="7")", kAllButDrive, kAllButDriveValues, 5 },
        { "values beyond range clamp", R"(currentRoom="1")", R"(<PARAM id="size" value="5"/><PARAM id="room" value="20"/><PARAM id="output" value="-40"/>)", { { "size", 1.0f }, { "room", 12.0f }, { "output", -12.0f }, { "decay", 0.56f } }, 1 },
        { "value missing gives the default", R"(currentRoom="1")", R"(<PARAM id="mix"/><PARAM id="size" value="0.2"/>)", { { "mix", 0.45f }, { "size", 0.2f } }, 1 },
        { "unknown children are ignored", R"(currentRoom="1")", R"(<PARAM id="width" value="0.9"/><PARAM id="tone" value="0.7"/>)", { { "size", 0.58f }, { "tone", 0.7f } }, 1 },
        { "another root name", R"(currentRoom="4")", kAllButDrive, kAllButDriveValues, 4, "LEGACY" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TavroAudioProcessor processor;
        processor.setCurrentProgram (3);
        setRaw (processor, "drive", 0.25f);

        // Wraps each case in a declaration and a root of the chosen name, then packs it with the
        // hand-built layout.
        const auto xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <" + c.rootName + " " + c.rootAttributes + ">"
                         + c.children + "</" + c.rootName + ">";
        restore (processor, blockWithText (xml));

        for (const auto& [id, expected] : c.expectedValues)
        {
            SCOPED_TRACE (id);
            EXPECT_FLOAT_EQ (raw (processor, id), expected);
        }
        EXPECT_EQ (processor.getCurrentProgram(), c.expectedProgram);

        // The stored root, its name and attributes, becomes the live tree; the
        // next block carries it, the room and version set in place.
        const auto state = writeState (processor);
        const auto written = juce::AudioProcessor::getXmlFromBinary (state.getData(), static_cast<int> (state.getSize()));
        ASSERT_NE (written, nullptr);
        EXPECT_EQ (written->getTagName(), c.rootName);
        EXPECT_EQ (written->getIntAttribute ("currentRoom"), c.expectedProgram);
        EXPECT_EQ (written->getIntAttribute ("schemaVersion"), 1);
        // The written block has 13 children however few PARAM entries the restored one had, plus
        // the unknown "width" entry, which is carried through.
        EXPECT_EQ (written->getNumChildElements(), 13 + (c.children.contains ("width") ? 1 : 0));
    }
}

TEST (PluginState, RestoredRoomReachesTheEngineAtTheFirstBlock)
{
    TavroAudioProcessor source;
    setRaw (source, "room", 10.0f);
    const auto block = writeState (source); // "room" 10, but "currentRoom" still 6

    TavroAudioProcessor processor;
    // Preparing and playing one block sets the engine's room to the default of 6 before the
    // restore.
    prepareAt48k (processor, 256);
    playSilentBlock (processor, 256);
    ASSERT_EQ (processor.reverb.roomIndex.load(), 6);

    restore (processor, block);
    // After the restore, the program reads the block's currentRoom of 6 and the engine still holds
    // 6, so the restore alone does not hand the room parameter to the engine.
    EXPECT_EQ (processor.getCurrentProgram(), 6);
    EXPECT_EQ (processor.reverb.roomIndex.load(), 6);

    playSilentBlock (processor, 256);
    // The next audio block carries the restored room parameter, 10, to the engine, and the program
    // then follows it.
    EXPECT_EQ (processor.reverb.roomIndex.load(), 10);
    EXPECT_EQ (processor.getCurrentProgram(), 10);
}

TEST (PluginState, AnEntryRestoredWithoutAValueIsWrittenBackWithOne)
{
    TavroAudioProcessor processor;
    setRaw (processor, "mix", 0.9f); // moved by the restore; "room" stays where it is

    restore (processor, blockWithText (R"(<?xml version="1.0" encoding="UTF-8"?> <PARAMS currentRoom="6">)"
                                       R"(<PARAM id="mix"/><PARAM id="room"/></PARAMS>)"));
    // Mix, given no value, returns to its default of 0.45 rather than keeping the 0.9 set before.
    EXPECT_FLOAT_EQ (raw (processor, "mix"), 0.45f);

    const auto state = writeState (processor);
    const auto written = juce::AudioProcessor::getXmlFromBinary (state.getData(), static_cast<int> (state.getSize()));
    ASSERT_NE (written, nullptr);
    ASSERT_EQ (written->getNumChildElements(), 13);

    for (const auto* param : written->getChildWithTagNameIterator ("PARAM"))
    {
        const auto id = param->getStringAttribute ("id");
        SCOPED_TRACE (id.toStdString());
        // Every written PARAM, the valueless mix and room included, must have a value equal to the
        // processor's raw value.
        ASSERT_TRUE (param->hasAttribute ("value"));
        EXPECT_FLOAT_EQ (static_cast<float> (param->getDoubleAttribute ("value")), raw (processor, id.toRawUTF8()));
    }
}

namespace
{
    // What the page sets besides the parameters, as one comparable value.
    auto switchesOf (const TavroAudioProcessor& p)
    {
        // Each field is loaded from an atomic, and the tuple lets all six be compared at once.
        return std::tuple { p.reverb.algorithm.load(), p.reverb.flangerOn.load(), p.reverb.hyperSize.load(),
                            p.reverb.hyperDecay.load(), p.reverb.hyperTone.load(), p.reverb.hyperMix.load() };
    }

    // Index 0 is the slot named "a" and 1 is "b", as the page-settings rules test pairs them; an
    // empty slot gives nullopt.
    auto slotOf (const TavroAudioProcessor& p, int index)
    {
        const auto slot = p.abSlots.get (index);
        return slot.has_value() ? std::optional (std::tuple { slot->room, slot->size, slot->decay, slot->tone, slot->mix }) : std::nullopt;
    }

    // Two seconds of the same noise burst and its tail, as a host renders them.
    juce::AudioBuffer<float> renderBurst (TavroAudioProcessor& processor)
    {
        prepareAt48k (processor, 512);
        // Two channels of 96000 samples make two seconds at 48 kHz: the first 24000 hold noise
        // between -0.5 and 0.5, and the rest stay silent for the tail.
        juce::AudioBuffer<float> audio (2, 96000);
        audio.clear();
        // A fixed seed makes the burst identical on every call, so two renders can be compared
        // sample for sample.
        juce::Random random (21);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 24000; ++i)
                audio.setSample (ch, i, 0.5f * (2.0f * random.nextFloat() - 1.0f));
        render (processor, audio, 512);
        return audio;
    }

    // Loops over the channels and samples of a, so b must have at least as many of each.
    float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        float largest = 0.0f;
        for (int ch = 0; ch < a.getNumChannels(); ++ch)
            for (int i = 0; i < a.getNumSamples(); ++i)
                largest = std::max (largest, std::abs (a.getSample (ch, i) - b.getSample (ch, i)));
        return largest;
    }

    void chooseSwitchesAndSlots (TavroAudioProcessor& processor)
    {
        // These differ from the defaults the page-settings rules test expects (algorithm 0,
        // flanger off, multipliers 1.0), so a restore that keeps them or resets them can be told
        // apart.
        processor.reverb.algorithm = 3;
        processor.reverb.flangerOn = true;
        processor.reverb.hyperSize = 2.0f;
        processor.reverb.hyperDecay = 1.4f;
        processor.reverb.hyperTone = 1.2f;
        processor.reverb.hyperMix = 1.3f;
        // The slot's fields run room, size, decay, tone and mix, the order slotOf compares; index
        // 1 is slot "b".
        processor.abSlots.set (1, AbSlots::Slot { 7, 0.25f, 0.5f, 0.75f, 0.125f });
    }
} // namespace

// A project reopened without an editor sounds as it did when it was saved:
// the algorithm, the flanger and the hyper multipliers come back with the
// parameters, and so do the A/B slots.
TEST (PluginState, PageSettingsRestoredWithoutAnEditorSoundAsSaved)
{
    TavroAudioProcessor saved;
    moveEverything (saved);
    // moveEverything turns bypass on; turning it off here keeps the renders below from being
    // bypassed.
    setRaw (saved, "bypass", 0.0f);
    chooseSwitchesAndSlots (saved);
    const auto block = writeState (saved);

    TavroAudioProcessor reopened;
    restore (reopened, block);
    EXPECT_EQ (switchesOf (reopened), switchesOf (saved));
    EXPECT_EQ (slotOf (reopened, 0), std::nullopt);
    EXPECT_EQ (slotOf (reopened, 1), slotOf (saved, 1));
    EXPECT_EQ (writeState (reopened), block);
    EXPECT_EQ (reopened.apvts.state.getNumChildren(), 12); // the live tree holds parameters only

    // The same render, sample for sample; and the switches do change it.
    const auto before = renderBurst (saved);
    const auto after = renderBurst (reopened);
    // A largest difference of zero means the reopened processor renders bit for bit like the saved
    // one.
    EXPECT_EQ (largestDifference (before, after), 0.0f);

    TavroAudioProcessor parametersOnly;
    restore (parametersOnly, block);
    // The parameters are the same but algorithm 0 and flanger off; a difference above 0.01 shows
    // the switches shape the sound, so the zero above is meaningful.
    parametersOnly.reverb.algorithm = 0;
    parametersOnly.reverb.flangerOn = false;
    EXPECT_GT (largestDifference (before, renderBurst (parametersOnly)), 0.01f);
}

// A state saved before the switches were part of it restores exactly as it
// always did, and the switches and slots take their defaults.
TEST (PluginState, AStateFromBeforeThePageSettingsRestoresAsBefore)
{
    juce::MemoryBlock old;
    // The old block is read from a file under the source tree, and the test stops at once if it
    // cannot be loaded.
    ASSERT_TRUE (juce::File (TAVRO_SOURCE_DIR).getChildFile ("tests/data/state-before-switches.bin").loadFileAsData (old));

    TavroAudioProcessor processor;
    // Switches and slots are moved first, so finding defaults afterwards shows the restore reset
    // them rather than leaving them as they were.
    chooseSwitchesAndSlots (processor);
    restore (processor, old);

    const std::map<const char*, float> expected { { "size", 0.23f }, { "decay", 0.81f }, { "tone", 0.67f }, { "mix", 0.72f }, { "shimmer", 0.35f }, { "predelay", 0.3f }, { "drive", 0.48f }, { "garnish", 2.0f }, { "mood", 0.19f }, { "room", 3.0f }, { "bypass", 0.0f }, { "output", -4.5f } };
    for (const auto& [id, value] : expected)
        EXPECT_FLOAT_EQ (raw (processor, id), value) << id;
    EXPECT_EQ (processor.getCurrentProgram(), 3);

    TavroAudioProcessor fresh;
    // A block with no SWITCHES element brings back a fresh processor's switches and leaves both
    // slots empty.
    EXPECT_EQ (switchesOf (processor), switchesOf (fresh));
    EXPECT_EQ (slotOf (processor, 0), std::nullopt);
    EXPECT_EQ (slotOf (processor, 1), std::nullopt);

    // Written again, the old text comes back whole, the defaults added after it.
    const auto text = [] (const juce::MemoryBlock& b) { return juce::String::fromUTF8 (static_cast<const char*> (b.getData()) + 8, static_cast<int> (b.getSize() - 9)); };
    // Everything before the written "<SWITCHES" must equal the old text before its closing
    // "</PARAMS>".
    EXPECT_EQ (text (writeState (processor)).upToLastOccurrenceOf ("<SWITCHES", false, false), text (old).upToLastOccurrenceOf ("</PARAMS>", false, false));
}

TEST (PluginState, PageSettingsRestoreRules)
{
    using Switches = decltype (switchesOf (std::declval<TavroAudioProcessor&>()));
    using Slot = decltype (slotOf (std::declval<TavroAudioProcessor&>(), 0));
    struct Case
    {
        const char* name;
        juce::String children;
        Switches switches;
        Slot a, b;
    };
    // What the switches read when a restored block gives no usable SWITCHES values.
    const Switches defaults { 0, false, 1.0f, 1.0f, 1.0f, 1.0f };
    // clang-format off
    const std::vector<Case> cases {
        { "all given", R"(<SWITCHES algorithm="spring" flanger="1" hyperSize="1.5" hyperDecay="2" hyperTone="1.25" hyperMix="1.1"/>)"
                       R"(<AB_SLOT name="a" room="4" size="0.3" decay="0.25" tone="0.48" mix="0.22"/>)",
          { 1, true, 1.5f, 2.0f, 1.25f, 1.1f }, std::tuple { 4, 0.3f, 0.25f, 0.48f, 0.22f }, std::nullopt },
        { "out of range and unknown", R"(<SWITCHES algorithm="gated" flanger="0" hyperSize="5" hyperDecay="0.2" hyperTone="nan" hyperMix="-inf"/>)"
                                      R"(<AB_SLOT name="b" room="40" size="1.5" decay="-1" tone="0.5" mix="0.5"/><AB_SLOT name="c" room="1" size="0" decay="0" tone="0" mix="0"/>)",
          { 0, false, 2.0f, 1.0f, 1.0f, 1.0f }, std::nullopt, std::tuple { 12, 1.0f, 0.0f, 0.5f, 0.5f } },
        { "a slot without all five values", R"(<AB_SLOT name="a" room="4" size="0.3" decay="0.25" tone="0.48"/><AB_SLOT name="b" size="0.3" decay="0.25" tone="0.48" mix="0.1"/>)",
          defaults, std::nullopt, std::nullopt },
        { "only the switches element, empty", R"(<SWITCHES/>)", defaults, std::nullopt, std::nullopt },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TavroAudioProcessor processor;
        chooseSwitchesAndSlots (processor);
        // Each case's children follow the eleven PARAM entries of kAllButDrive inside a root with
        // room 2.
        restore (processor, blockWithText (R"(<?xml version="1.0" encoding="UTF-8"?> <PARAMS currentRoom="2">)" + kAllButDrive + c.children + "</PARAMS>"));

        // In "out of range and unknown", the unknown algorithm "gated" gives 0, hyperSize 5 gives
        // 2.0, and 0.2, nan and -inf each give 1.0; slot "b" clamps room 40 to 12, size 1.5 to 1
        // and decay -1 to 0, and slot "c" is ignored.
        EXPECT_EQ (switchesOf (processor), c.switches);
        EXPECT_EQ (slotOf (processor, 0), c.a);
        // Slot "b", set beforehand, is empty after "all given", so a block without that slot
        // clears it; a slot missing any of its five values is not restored.
        EXPECT_EQ (slotOf (processor, 1), c.b);
        // The SWITCHES and AB_SLOT elements stay out of the parameter tree, which keeps its 12
        // children.
        EXPECT_EQ (processor.apvts.state.getNumChildren(), 12);
    }
}
