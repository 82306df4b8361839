#pragma once

#include "FilterPair.h"

#include <array>

namespace tavro
{
    // Runs a block through filter pairs one after the other while each moves
    // to a new design: every coefficient goes in equal steps per sample from
    // the design in force to the new one, which holds exactly from the end of
    // the block. A redesign that follows a moving control (or a room gliding
    // into another) is then no step at the block edge. Between two stable
    // second-order designs every step is stable too: the coefficient pairs
    // (a1, a2) of stable sections form a convex region. The running state
    // stays as it is. The new design goes to `designChannels` channels, by
    // default both, even when only the first was played.
    template <size_t N>
    void processGliding (const std::array<FilterPair*, N>& chain, const std::array<FilterPair::Design, N>& designs,
                         juce::AudioBuffer<float>& buffer, int numChannels, int numSamples, int designChannels = 2)
    {
        std::array<FilterPair, N> targets;

        for (size_t f = 0; f < N; ++f)
            targets[f].setDesign (designs[f]);

        const auto perSample = 1.0f / static_cast<float> (numSamples);

        for (size_t ch = 0; ch < static_cast<size_t> (numChannels); ++ch)
        {
            auto* samples = buffer.getWritePointer (static_cast<int> (ch));
            std::array<FilterPair::Channel, N> filters;
            std::array<FilterPair::Coefficients, N> steps;

            for (size_t f = 0; f < N; ++f)
            {
                filters[f] = chain[f]->channel (ch);
                const auto from = chain[f]->coefficients (ch);
                const auto to = targets[f].coefficients (ch);

                for (size_t k = 0; k < from.size(); ++k)
                    steps[f][k] = (to[k] - from[k]) * perSample;
            }

            for (int i = 0; i < numSamples; ++i)
            {
                auto x = samples[i];

                for (size_t f = 0; f < N; ++f)
                {
                    auto& filter = filters[f];
                    const auto& step = steps[f];
                    filter.b0 += step[0];
                    filter.b1 += step[1];
                    filter.b2 += step[2];
                    filter.a1 += step[3];
                    filter.a2 += step[4];
                    x = filter.processSample (x);
                }

                samples[i] = x;
            }

            for (size_t f = 0; f < N; ++f)
                chain[f]->keep (ch, filters[f]);
        }

        for (size_t f = 0; f < N; ++f)
            chain[f]->setDesign (designs[f], designChannels);
    }
}
