// The rooms as the host sees them through the bundle: preset values, the
// program display, reopening a project whatever order the host restores in,
// and the host's own bypass.
#include "HostedTavro.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace tavro;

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

    // The time the output takes to fall 60 dB once the input stops, from the
    // slope of its level in 50 ms windows between 5 and 25 dB below where the
    // fall starts (or to the end, when the ring has not fallen that far).
    double reverberationTime (const juce::AudioBuffer<float>& audio, int inputEnd, double rate)
    {
        const auto window = (int) (0.05 * rate);
        std::vector<double> levels;
        for (int start = inputEnd; start + window <= audio.getNumSamples(); start += window)
        {
            double sum = 0.0;
            for (int ch = 0; ch < audio.getNumChannels(); ++ch)
                for (int i = start; i < start + window; ++i)
                    sum += (double) audio.getSample (ch, i) * audio.getSample (ch, i);
            levels.push_back (10.0 * std::log10 (sum + 1.0e-30));
        }

        const auto reference = levels.front();
        const auto first = (size_t) std::distance (levels.begin(), std::find_if (levels.begin(), levels.end(), [&] (double l) { return l <= reference - 5.0; }));
        auto last = (size_t) std::distance (levels.begin(), std::find_if (levels.begin(), levels.end(), [&] (double l) { return l <= reference - 25.0; }));
        last = std::min (last, levels.size() - 1);

        if (first >= last)
            return 0.0;

        const auto fallPerSecond = (levels[first] - levels[last]) / (0.05 * (double) (last - first));
        return fallPerSecond > 0.0 ? 60.0 / fallPerSecond : 1.0e9;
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
// restore, before the state (Ardour 7, from the program it chose last, which
// predates the user's edits), after it, or both; JUCE's hosting after it,
// from its display.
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

// Ardour 7 reopens a project by activating the plug-in, re-selecting the
// program it chose last, then restoring the state, and only then plays. The
// program request waits, and the restore, which is newer, cancels it.
TEST (HostPrograms, AProgramAskedForBeforeARestoreGivesWayToTheRestoredState)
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
    processBlocks (*reopened, 2);
    pump (400);
    expectSameValues (*reopened, *original);

    // Once audio runs, a program request is a user's and loads its values.
    reopened->setCurrentProgram (4);
    EXPECT_NEAR (valueOf (*reopened, size), 0.3f, 1.0e-6f);
}

// A program the user chooses takes effect whatever the host does around it:
// between activation and the first block, with the host's own bypass on (the
// wrapper then never calls processBlock), with no audio at all (a host that
// stops processing with its transport), after a project was reopened.
TEST (HostPrograms, AChosenProgramTakesEffectWhateverTheHostDoesAroundIt)
{
    const auto saved = stateOf (*preparedInstance()); // a project with the default values

    struct Case
    {
        const char* name;
        bool hostBypassed;
        bool reopened;
        int blocksBeforeChoice;
        int waitBeforeChoiceMs;
        int blocksAfterChoice;
    };
    // clang-format off
    const Case cases[] {
        //  name                                          bypassed reopened before wait  after
        { "activated, chosen, then audio",                false,   false,   0,     0,    2 },
        { "activated, chosen, no audio",                  false,   false,   0,     0,    0 },
        { "host bypass on, chosen, then audio",           true,    false,   0,     0,    2 },
        { "reopened, audio, chosen",                      false,   true,    2,     0,    2 },
        { "reopened with host bypass on, audio, chosen",  true,    true,    2,     0,    2 },
        { "reopened, no audio, chosen a while later",     false,   true,    0,     1200, 0 },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto plugin = HostedTavro::instantiate();
        ASSERT_NE (plugin, nullptr);
        plugin->prepareToPlay (48000.0, 512);

        // A restored state carries the host's bypass too, so it is set after.
        if (c.reopened)
            plugin->setStateInformation (saved.getData(), (int) saved.getSize());

        if (c.hostBypassed)
            setParam (*plugin, hostBypass, 1.0f);

        processBlocks (*plugin, c.blocksBeforeChoice);
        pump (c.waitBeforeChoiceMs);

        plugin->setCurrentProgram (12);
        processBlocks (*plugin, c.blocksAfterChoice);
        pump (400);

        EXPECT_NEAR (valueOf (*plugin, size), 0.96f, 1.0e-6f);
        EXPECT_NEAR (valueOf (*plugin, decay), 0.97f, 1.0e-6f);
        EXPECT_NEAR (valueOf (*plugin, tone), 0.12f, 1.0e-6f);
        EXPECT_NEAR (valueOf (*plugin, mix), 0.42f, 1.0e-6f);
        EXPECT_NEAR (valueOf (*plugin, room), 1.0f, 1.0e-6f);
    }
}

// A renderer that activates the plug-in, chooses THE VOID and renders at
// once, all on one thread, hears THE VOID from the first block: the ring
// lasts as long as the room's own size and decay make it.
TEST (HostPrograms, TheVoidChosenJustBeforeARenderRingsAsTheVoid)
{
    constexpr double rate = 48000.0;
    constexpr int block = 512;
    auto plugin = HostedTavro::instantiate (rate, block);
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (rate, block);
    plugin->setCurrentProgram (12);

    const auto burst = (int) rate / 2;
    const auto total = burst + (int) (6.0 * rate);
    juce::AudioBuffer<float> audio (2, total);
    audio.clear();
    juce::Random random (11);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < burst; ++i)
            audio.setSample (ch, i, 0.5f * (2.0f * random.nextFloat() - 1.0f));

    juce::MidiBuffer midi;
    for (int start = 0; start + block <= total; start += block)
    {
        juce::AudioBuffer<float> part (audio.getArrayOfWritePointers(), 2, start, block);
        plugin->processBlock (part, midi);
    }

    const auto seconds = reverberationTime (audio, burst, rate);
    ::testing::Test::RecordProperty ("rt60_seconds", std::to_string (seconds));
    EXPECT_GT (seconds, 9.0);

    // Once the message thread runs, the parameters show it too.
    pump (200);
    EXPECT_NEAR (valueOf (*plugin, size), 0.96f, 1.0e-6f);
    EXPECT_NEAR (valueOf (*plugin, room), 1.0f, 1.0e-6f);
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
