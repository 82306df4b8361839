#pragma once

#include "StereoFrame.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstddef>

namespace tavro
{
    // A second-order filter on each of two channels, in transposed direct form
    // II. The arithmetic, and its order, is that of
    // juce::dsp::IIR::Filter::processSample, so the output is the same to the
    // bit; but the coefficients are held raw, there is no order check per
    // sample, and both channels run in one pass over a block.
    template <typename FrameType>
    class BasicFilterPair
    {
    public:
        using Frame = FrameType;

        // b0, b1, b2, a0, a1, a2, as juce::dsp::IIR::ArrayCoefficients makes them.
        using Design = std::array<float, 6>;
        // b0, b1, b2, a1, a2 after division by a0.
        using Coefficients = std::array<float, 5>;

        // Divides the design by a0 the way JUCE does (times 1 / a0) and gives
        // it to both channels or, for a mono block, only the first; the running
        // state stays as it is.
        void setDesign (const Design& design, int numChannels = 2)
        {
            const auto a0Inverse = 1.0f / design[3];
            const auto normalised = [&] (size_t i) { return design[i] * a0Inverse; };

            for (size_t ch = 0; ch < static_cast<size_t> (numChannels); ++ch)
            {
                b0[ch] = normalised (0);
                b1[ch] = normalised (1);
                b2[ch] = normalised (2);
                a1[ch] = normalised (4);
                a2[ch] = normalised (5);
            }
        }

        void reset()
        {
            state1 = Frame {};
            state2 = Frame {};
        }

        Coefficients coefficients (size_t ch) const { return { b0[ch], b1[ch], b2[ch], a1[ch], a2[ch] }; }

        // One channel's filter as plain floats, for a loop that runs one
        // channel at a time: its state then stays in registers for the block
        // and goes back into the pair through keep.
        struct Channel
        {
            float b0, b1, b2, a1, a2, state1, state2;

            float processSample (float x)
            {
                const auto output = b0 * x + state1;
                state1 = b1 * x - a1 * output + state2;
                state2 = b2 * x - a2 * output;
                return output;
            }
        };

        Channel channel (size_t ch) const { return { b0[ch], b1[ch], b2[ch], a1[ch], a2[ch], state1[ch], state2[ch] }; }

        void keep (size_t ch, const Channel& channelState)
        {
            state1[ch] = channelState.state1;
            state2[ch] = channelState.state2;
        }

        Frame processFrame (Frame x)
        {
            const auto output = b0 * x + state1;
            state1 = b1 * x - a1 * output + state2;
            state2 = b2 * x - a2 * output;
            return output;
        }

    private:
        // A pass-through until the first design arrives.
        Frame b0 { 1.0f, 1.0f }, b1 {}, b2 {}, a1 {}, a2 {};
        Frame state1 {}, state2 {};
    };

    // The engine's filter pair, on the frame its compiler runs fastest.
    using FilterPair = BasicFilterPair<StereoFrame>;

    // Runs a block through filter pairs one after the other, every sample
    // through the whole chain before the next: the filters' recurrences then
    // overlap in time instead of waiting on each other.
    template <typename Pair, size_t N>
    void processChain (const std::array<Pair*, N>& chain, juce::AudioBuffer<float>& buffer, int numChannels, int numSamples)
    {
        auto* left = buffer.getWritePointer (0);

        if (numChannels == 1)
        {
            std::array<typename Pair::Channel, N> channels;

            for (size_t f = 0; f < N; ++f)
                channels[f] = chain[f]->channel (0);

            for (int i = 0; i < numSamples; ++i)
            {
                auto x = left[i];

                for (auto& filter : channels)
                    x = filter.processSample (x);

                left[i] = x;
            }

            for (size_t f = 0; f < N; ++f)
                chain[f]->keep (0, channels[f]);

            return;
        }

        auto* right = buffer.getWritePointer (1);

        // Local copies: the filters' state then stays in registers, where
        // through the pointers every store of a sample could have changed it.
        std::array<Pair, N> filters;

        for (size_t f = 0; f < N; ++f)
            filters[f] = *chain[f];

        for (int i = 0; i < numSamples; ++i)
        {
            typename Pair::Frame frame { left[i], right[i] };

            for (auto& filter : filters)
                frame = filter.processFrame (frame);

            left[i] = frame[0];
            right[i] = frame[1];
        }

        for (size_t f = 0; f < N; ++f)
            *chain[f] = filters[f];
    }
}
