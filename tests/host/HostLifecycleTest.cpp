// Inserting and removing the plug-in again and again must not grow the host.
#include "HostedTavro.h"

#include <gtest/gtest.h>

#include <malloc.h>

using namespace tavro;

namespace
{
    // Heap bytes in use in the whole process.
    long long heapInUse()
    {
        return (long long) mallinfo2().uordblks;
    }

    void insertAndRemove (const juce::PluginDescription& description)
    {
        juce::VST3PluginFormat format;
        juce::String error;
        auto plugin = format.createInstanceFromDescription (description, 48000.0, 512, error);
        ASSERT_NE (plugin, nullptr) << error;
        plugin->prepareToPlay (48000.0, 512);
        juce::AudioBuffer<float> buffer (2, 512);
        buffer.clear();
        juce::MidiBuffer midi;
        plugin->processBlock (buffer, midi);
        plugin->releaseResources();
    }
} // namespace

TEST (HostLifecycle, TwoHundredInsertsAndRemovesLeaveTheHeapAsItWas)
{
    const auto description = HostedTavro::describe();

    // The first instances load the module and fill the framework's caches.
    for (int i = 0; i < 10; ++i)
        insertAndRemove (description);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);

    const auto before = heapInUse();
    constexpr int cycles = 200;
    for (int i = 0; i < cycles; ++i)
        insertAndRemove (description);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    const auto growthPerCycle = (double) (heapInUse() - before) / cycles;

    ::testing::Test::RecordProperty ("bytes_per_cycle", std::to_string (growthPerCycle));
    EXPECT_LT (growthPerCycle, 2048.0); // a host saw 6 kB per cycle from a leaking plug-in
}
