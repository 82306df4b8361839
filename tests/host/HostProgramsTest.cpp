// The rooms as the host sees them through the bundle: preset values, the
// program display, reopening a project whatever order the host restores in,
// and the host's own bypass.
#include "HostedTavro.h"

#include <gtest/gtest.h>

namespace
{
    enum Index
    {
        size,
        decay,
        tone,
        mix,
        room = 9,
        ownBypass = 10,
        hostBypass = 12,
        numOwn = 12
    };

    void setParam (juce::AudioPluginInstance& plugin, int index, float normalised)
    {
        auto* p = plugin.getParameters()[index];
        p->beginChangeGesture();
        p->setValueNotifyingHost (normalised);
        p->endChangeGesture();
    }

    float valueOf (juce::AudioPluginInstance& plugin, int index) { return plugin.getParameters()[index]->getValue(); }

    // Normalised values cross the wrapper in double precision and come back as float.
    void expectSameValues (juce::AudioPluginInstance& actual, juce::AudioPluginInstance& expected)
    {
        for (int i = 0; i < numOwn; ++i)
            EXPECT_NEAR (valueOf (actual, i), valueOf (expected, i), 1.0e-6f) << actual.getParameters()[i]->getName (20);
    }

    // Lets the plug-in's timers run, as a host's message loop does.
    void pump (int milliseconds)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
    }

    void processBlocks (juce::AudioPluginInstance& plugin, int count)
    {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        juce::Random random (3);

        for (int block = 0; block < count; ++block)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 512; ++i)
                    buffer.setSample (ch, i, 0.4f * (2.0f * random.nextFloat() - 1.0f));

            plugin.processBlock (buffer, midi);
        }
    }

    juce::MemoryBlock stateOf (juce::AudioPluginInstance& plugin)
    {
        juce::MemoryBlock block;
        plugin.getStateInformation (block);
        return block;
    }

    std::unique_ptr<juce::AudioPluginInstance> preparedInstance()
    {
        auto plugin = HostedTavro::instantiate();
        if (plugin != nullptr)
        {
            plugin->prepareToPlay (48000.0, 512);
            processBlocks (*plugin, 1); // a host's audio runs from activation on
        }
        return plugin;
    }
} // namespace

TEST (HostPrograms, EveryRoomLoadsItsFourPresetValues)
{
    struct Row
    {
        float size, decay, tone, mix;
    };
    const Row table[] {
        { 0.55f, 0.48f, 0.6f, 0.28f },
        { 0.36f, 0.32f, 0.22f, 0.24f },
        { 0.22f, 0.18f, 0.78f, 0.18f },
        { 0.58f, 0.56f, 0.25f, 0.44f },
        { 0.3f, 0.25f, 0.48f, 0.22f },
        { 0.58f, 0.62f, 0.6f, 0.38f },
        { 0.62f, 0.66f, 0.38f, 0.46f },
        { 0.74f, 0.76f, 0.88f, 0.32f },
        { 0.6f, 0.86f, 0.26f, 0.4f },
        { 0.95f, 0.94f, 0.72f, 0.48f },
        { 0.08f, 0.1f, 0.18f, 0.14f },
        { 0.82f, 0.72f, 0.75f, 0.32f },
        { 0.96f, 0.97f, 0.12f, 0.42f },
    };

    auto plugin = HostedTavro::instantiate();
    ASSERT_NE (plugin, nullptr);

    // Each program is chosen from another room, starting away from the first.
    plugin->setCurrentProgram (12);
    for (int r = 0; r < (int) std::size (table); ++r)
    {
        SCOPED_TRACE (plugin->getProgramName (r).toStdString());
        plugin->setCurrentProgram (r);

        EXPECT_EQ (plugin->getCurrentProgram(), r);
        EXPECT_NEAR (valueOf (*plugin, size), table[r].size, 1.0e-6f);
        EXPECT_NEAR (valueOf (*plugin, decay), table[r].decay, 1.0e-6f);
        EXPECT_NEAR (valueOf (*plugin, tone), table[r].tone, 1.0e-6f);
        EXPECT_NEAR (valueOf (*plugin, mix), table[r].mix, 1.0e-6f);
        EXPECT_NEAR (valueOf (*plugin, room), (float) r / 12.0f, 1.0e-6f);
    }
}

// The room moves without a program change; the host's program display
// follows it, and a project saved then comes back with the same program.
TEST (HostPrograms, DisplayFollowsTheRoomAndASavedProjectComesBackAsSaved)
{
    auto plugin = preparedInstance();
    ASSERT_NE (plugin, nullptr);

    // Automation moves the room to 04 ALLEY; the presets stay where they were.
    setParam (*plugin, room, 3.0f / 12.0f);
    processBlocks (*plugin, 2);
    pump (300);
    EXPECT_EQ (plugin->getCurrentProgram(), 3);
    EXPECT_NEAR (valueOf (*plugin, size), 0.6f, 1.0e-6f);

    const auto saved = stateOf (*plugin);
    auto reopened = preparedInstance();
    ASSERT_NE (reopened, nullptr);
    reopened->setStateInformation (saved.getData(), (int) saved.getSize());
    pump (300);

    EXPECT_EQ (reopened->getCurrentProgram(), plugin->getCurrentProgram());
    expectSameValues (*reopened, *plugin);
    EXPECT_EQ (stateOf (*reopened), saved);
}

// A host reopening a project re-selects the program it remembers around the
// restore: Ardour before and after the state, from the program it chose last
// (which predates the user's edits); JUCE's hosting after it, from its display.
TEST (HostPrograms, AReopenedProjectKeepsItsValuesWhateverOrderTheHostReselectsIn)
{
    auto original = preparedInstance();
    ASSERT_NE (original, nullptr);
    original->setCurrentProgram (4); // 05 DINER, then the user's own values and 04 ALLEY
    const std::pair<int, float> edits[] { { size, 0.23f }, { decay, 0.81f }, { tone, 0.67f }, { mix, 0.72f }, { room, 0.25f } };
    for (const auto& [index, value] : edits)
        setParam (*original, index, value);
    processBlocks (*original, 2);
    pump (300);
    const auto saved = stateOf (*original);

    struct Order
    {
        const char* name;
        int before;
        int after;
    };
    const Order orders[] {
        { "Ardour: remembered program, state, remembered program", 4, 4 },
        { "state, remembered program", -1, 4 },
        { "JUCE: state, displayed program", -1, 3 },
        { "displayed program, state, displayed program", 3, 3 },
    };

    for (const auto& order : orders)
    {
        SCOPED_TRACE (order.name);
        auto reopened = preparedInstance();
        ASSERT_NE (reopened, nullptr);
        if (order.before >= 0)
            reopened->setCurrentProgram (order.before);
        reopened->setStateInformation (saved.getData(), (int) saved.getSize());
        if (order.after >= 0)
            reopened->setCurrentProgram (order.after);

        processBlocks (*reopened, 2);
        pump (300);

        expectSameValues (*reopened, *original);
        EXPECT_EQ (stateOf (*reopened), saved);

        // Choosing a program the normal way still loads its values.
        reopened->setCurrentProgram (4);
        EXPECT_NEAR (valueOf (*reopened, size), 0.3f, 1.0e-6f);
        EXPECT_NEAR (valueOf (*reopened, room), 4.0f / 12.0f, 1.0e-6f);
    }
}

// Ardour reopens a project by activating the plug-in, re-selecting the
// program it chose last, then restoring the state; it then plays back the
// values that program loaded. So a program request before the first audio
// block must leave every value where it was.
TEST (HostPrograms, AProgramRequestedBeforeTheFirstAudioBlockChangesNothing)
{
    auto original = preparedInstance();
    ASSERT_NE (original, nullptr);
    setParam (*original, size, 0.23f);
    processBlocks (*original, 1);
    const auto saved = stateOf (*original);

    auto reopened = HostedTavro::instantiate();
    ASSERT_NE (reopened, nullptr);
    reopened->prepareToPlay (48000.0, 512);
    const auto untouched = stateOf (*reopened);
    reopened->setCurrentProgram (4);
    EXPECT_EQ (stateOf (*reopened), untouched);

    reopened->setStateInformation (saved.getData(), (int) saved.getSize());
    processBlocks (*reopened, 1);
    expectSameValues (*reopened, *original);

    // Once audio runs, a program request is a user's and loads its values.
    reopened->setCurrentProgram (4);
    EXPECT_NEAR (valueOf (*reopened, size), 0.3f, 1.0e-6f);
}

TEST (HostBypass, TheHostsBypassAndTheOwnOneStayApart)
{
    auto plugin = preparedInstance();
    ASSERT_NE (plugin, nullptr);
    processBlocks (*plugin, 4); // a running reverb tail

    setParam (*plugin, hostBypass, 1.0f);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::Random random (9);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 512; ++i)
            buffer.setSample (ch, i, 0.3f * (2.0f * random.nextFloat() - 1.0f));
    const auto input = buffer;
    juce::MidiBuffer midi;
    plugin->processBlock (buffer, midi);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 512; ++i)
            ASSERT_EQ (buffer.getSample (ch, i), input.getSample (ch, i)) << ch << ", " << i;
    EXPECT_EQ (valueOf (*plugin, ownBypass), 0.0f);

    setParam (*plugin, hostBypass, 0.0f);
    setParam (*plugin, ownBypass, 1.0f);
    processBlocks (*plugin, 2);
    EXPECT_EQ (valueOf (*plugin, hostBypass), 0.0f);
    EXPECT_EQ (valueOf (*plugin, ownBypass), 1.0f);
}
