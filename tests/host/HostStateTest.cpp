// State saved through the host restores into a fresh instance, the way a
// host reloads a project.
#include "HostedTavro.h"

#include <gtest/gtest.h>

using namespace tavro;

namespace
{
    // Values come in the instance's parameter order, and only the first twelve are kept; with
    // fewer than twelve, the resize pads the list with zeros.
    std::vector<float> valuesOf (juce::AudioPluginInstance& plugin)
    {
        std::vector<float> values;
        for (auto* p : plugin.getParameters())
            values.push_back (p->getValue());
        values.resize (12); // the plug-in's own twelve; the wrapper's two follow
        return values;
    }

    // The begin and end gestures bracket the change as a host's automation does, so the value
    // takes the host-notifying path rather than a raw write.
    void setParam (juce::AudioPluginInstance& plugin, int index, float normalised)
    {
        auto* p = plugin.getParameters()[index];
        p->beginChangeGesture();
        p->setValueNotifyingHost (normalised);
        p->endChangeGesture();
    }

    // A saved project from program 3 with eight parameters edited afterwards (0, 4, 5, 6, 7, 8, 10
    // and 11). Only the bytes are returned; the instance that made them is gone when they are
    // restored.
    juce::MemoryBlock savedProject()
    {
        auto plugin = HostedTavro::instantiate();
        plugin->setCurrentProgram (3);
        const std::pair<int, float> edits[] { { 0, 0.31f }, { 4, 0.7f }, { 5, 0.25f }, { 6, 0.9f }, { 7, 0.5f }, { 8, 0.12f }, { 10, 1.0f }, { 11, 0.25f } };
        for (const auto& [index, value] : edits)
            setParam (*plugin, index, value);

        juce::MemoryBlock state;
        plugin->getStateInformation (state);
        return state;
    }
} // namespace

TEST (HostState, RestoresEveryParameterAndTheProgramIntoANewInstance)
{
    auto original = HostedTavro::instantiate();
    original->setCurrentProgram (3);
    setParam (*original, 0, 0.31f);
    setParam (*original, 6, 0.9f);
    setParam (*original, 7, 0.5f);
    setParam (*original, 10, 1.0f);
    setParam (*original, 11, 0.25f);

    juce::MemoryBlock state;
    original->getStateInformation (state);

    // A fresh instance gets nothing but the saved bytes, so each value that matches must have come
    // through the state.
    auto restored = HostedTavro::instantiate();
    restored->setStateInformation (state.getData(), (int) state.getSize());

    const auto expected = valuesOf (*original);
    const auto actual = valuesOf (*restored);
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR (actual[i], expected[i], 1.0e-5f) << "parameter " << i;

    EXPECT_EQ (restored->getCurrentProgram(), 3);
    // Program index 3 is displayed as "04 ALLEY" on parameter 9, so the shown number counts from
    // one.
    EXPECT_EQ (restored->getParameters()[9]->getCurrentValueAsText(), "04 ALLEY");
}

TEST (HostState, ProgramSelectedRightAfterRestoreKeepsTheRestoredValues)
{
    const auto state = savedProject();

    auto restored = HostedTavro::instantiate();
    restored->setStateInformation (state.getData(), (int) state.getSize());
    const auto afterRestore = valuesOf (*restored);

    // Some hosts select the stored program again straight after a restore.
    restored->setCurrentProgram (restored->getCurrentProgram());

    // Selecting the current program again must leave the program at 3 and must not reload its
    // preset over the restored edits.
    EXPECT_EQ (restored->getCurrentProgram(), 3);
    EXPECT_EQ (valuesOf (*restored), afterRestore);
    EXPECT_NEAR (restored->getParameters()[0]->getValue(), 0.31f, 1.0e-5f); // not ALLEY's preset size
}
