#pragma once

#include "BlockSmoothing.h"
#include "DelayLine.h"
#include "ShimmerVoice.h"

namespace tavro
{
    // The shimmer: an octave-up pitch shifter with feedback. Two read heads
    // sweep its line at twice the write speed (see ShimmerVoice); the
    // high-passed octave feeds back, so repeats climb by further octaves while
    // they fade, and is added to the block at a share that grows with the
    // shimmer amount. It keeps its line, write position, heads and high-pass.
    class Shimmer : public DelayLine
    {
    public:
        using DelayLine::DelayLine;

        void reset() override
        {
            DelayLine::reset();
            readPos = {};
            highPass.reset();
        }

        // The fixed high-pass on the heads' sum.
        void setHighPass (const FilterPair::Design& design) { highPass.setDesign (design); }
        const FilterPair& highPassFilter() const { return highPass; }

        // Where channel `ch`'s first read head stands in the line.
        float readHead (size_t ch) const { return readPos[ch]; }

        // Starts the next block at shimmer `amount` (0..1) as it stands, with
        // no ramp into it.
        void holdAt (float amount)
        {
            feedbackBefore = feedbackAt (amount);
            shareBefore = shareAt (amount);
        }

        // Runs a block at shimmer `amount` (0..1). A moving amount ramps the
        // feedback and the share across the block, from nothing when the
        // shimmer comes on.
        void process (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples, float amount)
        {
            const auto feedback = feedbackAt (amount);
            const auto share = shareAt (amount);
            const auto feedbackRamp = rampBetween (feedbackBefore, feedback, numSamples);
            const auto shareRamp = rampBetween (shareBefore, share, numSamples);
            feedbackBefore = feedback;
            shareBefore = share;

            if (! isOn (amount))
            {
                // Off, the line records the sound as it passes, so that a
                // shimmer coming on finds recent sound all along its line: old
                // content next to new would be a seam that each head clicks
                // across.
                record (buffer, numChannels, numSamples);
            }
            else if (numChannels == 2)
            {
                ShimmerVoice<StereoFrame> voice { lines(), length(), feedback, share };
                StereoFrame heads { readPos[0], readPos[1] };
                auto filter = highPass;
                run (buffer, numSamples, voice, feedbackRamp, shareRamp, [&] (float* left, float* right, int i, int w) {
                    const auto y = voice.process (StereoFrame { left[i], right[i] }, w, heads, filter);
                    left[i] = y[0];
                    right[i] = y[1];
                });
                readPos = { heads[0], heads[1] };
                highPass = filter;
            }
            else
            {
                ShimmerVoice<float> voice { lines(), length(), feedback, share };
                auto filter = highPass.channel (0);
                run (buffer, numSamples, voice, feedbackRamp, shareRamp, [&] (float* left, float*, int i, int w) {
                    left[i] = voice.process (left[i], w, readPos[0], filter);
                });
                highPass.keep (0, filter);
            }

            advance (numSamples);
        }

    private:
        // Above a trace of shimmer the octave feeds back at 0.2 to 0.5 and is
        // added at up to 0.18, both growing with the amount.
        static constexpr float kOnAbove = 0.002f;
        static constexpr float kFeedbackBase = 0.2f;
        static constexpr float kFeedbackGrowth = 0.3f;
        static constexpr float kShare = 0.18f;

        static bool isOn (float amount) { return amount > kOnAbove; }
        static float feedbackAt (float amount) { return isOn (amount) ? kFeedbackBase + kFeedbackGrowth * amount : 0.0f; }
        static float shareAt (float amount) { return isOn (amount) ? kShare * amount : 0.0f; }

        std::array<float*, 2> lines() { return { line.getWritePointer (0), line.getWritePointer (1) }; }

        template <typename Voice, typename Step>
        void run (juce::AudioBuffer<float>& buffer, int numSamples, Voice& voice, const BlockRamp& feedbackRamp,
                  const BlockRamp& shareRamp, const Step& step) const
        {
            const auto moving = feedbackRamp.moving() || shareRamp.moving();
            auto* left = buffer.getWritePointer (0);
            auto* right = buffer.getNumChannels() > 1 ? buffer.getWritePointer (1) : nullptr;
            const auto lineLength = length();

            for (int i = 0, w = writePos; i < numSamples; ++i, w = nextPosition (w, lineLength))
            {
                if (moving)
                {
                    voice.feedback = feedbackRamp.at (i);
                    voice.amount = shareRamp.at (i);
                }

                step (left, right, i, w);
            }
        }

        std::array<float, 2> readPos {};
        FilterPair highPass;
        float feedbackBefore = 0.0f;
        float shareBefore = 0.0f;
    };
}
