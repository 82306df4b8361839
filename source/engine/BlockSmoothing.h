#pragma once

#include <cmath>

// The one-pole smoothing that the engine's controls and the processor's
// output gain share: advanced once per block with a 30 ms time constant,
// snapping onto the target once within 0.00001 of it.
namespace tavro
{
    inline float blockSmoothingCoefficient (int numSamples, float sampleRate)
    {
        return 1.0f - std::exp (-static_cast<float> (numSamples) / (0.03f * sampleRate));
    }

    inline float smoothTowards (float smoothed, float target, float alpha)
    {
        smoothed += (target - smoothed) * alpha;
        return std::abs (smoothed - target) < 0.00001f ? target : smoothed;
    }
}
