#pragma once

#include <array>
#include <cmath>

// The "garnish" curves of the drive stage, one per drive flavour. Each is
// built once per block from the drive amount A (0.4 x smoothed drive squared,
// 0.1 to 0.4 where the stage runs) and then shapes one sample at a time. The
// stateful parts (the Cherry vibrato, Lemon's previous sample, the Salt shelf,
// the DC blockers) live in the engine.
namespace tavro
{
    // Cherry: a soft clip with a little bias; subtracting tanh (bias) keeps
    // silence silent.
    struct CherryShaper
    {
        explicit CherryShaper (float amount)
            : k (1.0f + 4.0f * amount),
              bias (0.08f * amount),
              tanhBias (std::tanh (bias)),
              norm (std::tanh (0.7f * k))
        {
        }

        float operator() (float x) const { return (std::tanh (k * x + bias) - tanhBias) / norm; }

        float k, bias, tanhBias, norm;
    };

    // Olive: a symmetric tanh whose slope at zero stays 1.
    struct OliveShaper
    {
        explicit OliveShaper (float amount) : scale (0.55f * (1.0f + 1.8f * amount)) {}

        float operator() (float x) const { return std::tanh (scale * x) / scale; }

        float scale;
    };

    // Lemon: a first-difference pre-emphasis into a soft knee at +-0.6.
    struct LemonShaper
    {
        explicit LemonShaper (float amount)
            : k (1.0f + 5.0f * amount),
              emphasis (1.5f * amount),
              norm (0.3f + 0.7f * k)
        {
        }

        float operator() (float x, float previous) const
        {
            auto u = k * (x + emphasis * (x - 0.88f * previous));

            if (u > 0.6f)
                u = 0.6f + 0.3f * std::tanh (3.0f * (u - 0.6f));
            else if (u < -0.6f)
                u = -0.6f + 0.3f * std::tanh (3.0f * (u + 0.6f));

            return u / norm;
        }

        float k, emphasis, norm;
    };

    // Salt: a soft knee at +-0.75; the engine's treble shelf follows it.
    struct SaltShaper
    {
        explicit SaltShaper (float amount) : k (1.0f + 6.0f * amount), norm (0.45f + 0.55f * k) {}

        float operator() (float x) const
        {
            auto u = k * x;
            const auto magnitude = std::abs (u);

            if (magnitude > 0.75f)
                u = std::copysign (0.75f + 0.25f * std::tanh (2.5f * (magnitude - 0.75f)), u);

            return u / norm;
        }

        float k, norm;
    };

    // Honey: a bias inside the tanh makes the curve lean to one side; the
    // offset it leaves at zero input is taken out again.
    struct HoneyShaper
    {
        explicit HoneyShaper (float amount)
            : bias (0.06f * amount),
              steepness (0.4f + 0.45f * amount),
              k (1.0f + 3.2f * amount),
              gain (1.0f / (1.0f + 0.6f * amount)),
              offset (std::tanh (steepness * bias) / steepness)
        {
        }

        float operator() (float x) const { return gain * (std::tanh (steepness * (k * x + bias)) / steepness - offset); }

        float bias, steepness, k, gain, offset;
    };

    // What follows Cherry and Honey, whose lean turns a symmetric signal into
    // one with an offset that follows its level: a first-order high-pass at
    // 5 Hz with unity gain at half the rate, as b0, b1, b2, a0, a1, a2. It
    // takes an offset out within about 30 ms and leaves the bass of the tail
    // (40 Hz and up, after the room high-pass) within 0.1 dB.
    inline std::array<float, 6> dcBlocker (double rate)
    {
        const auto pole = std::exp (-2.0 * 3.14159265358979323846 * 5.0 / rate);
        const auto gain = static_cast<float> ((1.0 + pole) / 2.0);
        return { gain, -gain, 0.0f, 1.0f, static_cast<float> (-pole), 0.0f };
    }
}
