// Minutes of play: every modulation sweep (room modulation, flanger, Cherry's
// vibrato) must run as smoothly after minutes as in the first seconds. A
// sweep whose phase has grown too large for single precision stalls inside a
// block and jumps at the next one, a click train at the block rate.
#include "EngineTestSupport.h"
#include "TavroReverbInspector.h"

#include <gtest/gtest.h>

using namespace tavro;
using namespace engine_test;

namespace
{
    // Mean |second difference| of the output where its three-sample stencil
    // meets a block start, over the same figure inside blocks: about 1 for a
    // smooth signal, well above 1 when the blocks do not join up.
    class BlockJoinRoughness
    {
    public:
        void add (const juce::AudioBuffer<float>& block)
        {
            const auto n = block.getNumSamples();

            for (int ch = 0; ch < 2; ++ch)
            {
                const auto* y = block.getReadPointer (ch);
                auto& [beforeLast, last] = previous[static_cast<size_t> (ch)];

                if (started)
                {
                    atJoins += std::abs (y[0] - 2.0 * last + beforeLast);
                    atJoins += std::abs (y[1] - 2.0 * y[0] + last);
                    joins += 2;
                }

                for (int i = 1; i < n - 1; ++i)
                    inside += std::abs (y[i + 1] - 2.0 * y[i] + y[i - 1]);

                insideCount += n - 2;
                beforeLast = y[n - 2];
                last = y[n - 1];
            }

            started = true;
        }

        double ratio() const { return (atJoins / joins) / (inside / insideCount); }

    private:
        std::array<std::pair<double, double>, 2> previous {};
        bool started = false;
        double atJoins = 0.0, inside = 0.0;
        long joins = 0, insideCount = 0;
    };

    // A 1 kHz sine at 48 kHz repeats every 48 samples exactly, so the test
    // signal itself stays clean however long it plays.
    class Sine
    {
    public:
        Sine()
        {
            for (size_t i = 0; i < period.size(); ++i)
                period[i] = 0.5f * static_cast<float> (std::sin (juce::MathConstants<double>::twoPi * static_cast<double> (i) / 48.0));
        }

        void fill (juce::AudioBuffer<float>& block)
        {
            for (int i = 0; i < block.getNumSamples(); ++i, position = (position + 1) % period.size())
                for (int ch = 0; ch < block.getNumChannels(); ++ch)
                    block.setSample (ch, i, period[position]);
        }

    private:
        std::array<float, 48> period {};
        size_t position = 0;
    };

    struct LongPlayCase
    {
        const char* name;
        int room;
        bool flanger;
        float drive;
    };

    // Plays the sine for `seconds` and answers the roughness of the blocks
    // from `measureFrom` seconds on.
    double roughnessOfPlay (TavroReverb& engine, Sine& sine, double seconds, double measureFrom)
    {
        juce::AudioBuffer<float> block (2, blockSize);
        BlockJoinRoughness roughness;
        const auto blocks = static_cast<int> (seconds * sampleRate) / blockSize;
        const auto firstMeasured = static_cast<int> (measureFrom * sampleRate) / blockSize;

        for (int n = 0; n < blocks; ++n)
        {
            sine.fill (block);
            engine.process (block);

            if (n >= firstMeasured)
                roughness.add (block);
        }

        return roughness.ratio();
    }

    class LongPlay : public ::testing::TestWithParam<LongPlayCase>
    {
    };
}

TEST_P (LongPlay, BlocksJoinAsSmoothlyAfterMinutesAsAtTheStart)
{
    juce::ScopedNoDenormals noDenormals;
    const auto& c = GetParam();
    Settings settings;
    settings.room = c.room;
    settings.flanger = c.flanger;
    settings.drive = c.drive;
    settings.mix = 1.0f;
    TavroReverb engine;
    prepareSettled (engine, settings);
    settle (engine); // brings a drive back up after the reset

    Sine sine;
    const auto start = roughnessOfPlay (engine, sine, 10.0, 2.0);
    const auto afterMinutes = roughnessOfPlay (engine, sine, 7.0 * 60.0, 7.0 * 60.0 - 10.0);
    std::cout << c.name << ": " << start << " at the start, " << afterMinutes << " after seven minutes\n";

    EXPECT_LT (start, 1.1);
    EXPECT_LT (afterMinutes, 1.1);

    // Every phase is kept within one turn.
    const TavroReverbInspector inspect (engine);
    for (const auto phase : { inspect.roomModLine().lfoPhase(), inspect.flangerLine().lfoPhase(), inspect.cherryLine().lfoPhase() })
    {
        EXPECT_GE (phase, 0.0f);
        EXPECT_LT (phase, juce::MathConstants<float>::twoPi);
    }
}

INSTANTIATE_TEST_SUITE_P (ModulatedRooms, LongPlay,
                          ::testing::Values (LongPlayCase { "POOL", 7, false, 0.0f },
                                             LongPlayCase { "HONEY", 5, false, 0.0f },
                                             LongPlayCase { "THE_VOID", 12, false, 0.0f },
                                             LongPlayCase { "RED_ROOM", 6, false, 0.0f },
                                             // CLOSET has no room modulation of its own.
                                             LongPlayCase { "flanger", 10, true, 0.0f },
                                             LongPlayCase { "Cherry", 10, false, 1.0f }),
                          [] (const auto& instance) { return std::string (instance.param.name); });
