#pragma once

#include <atomic>
#include <cmath>

namespace tavro
{
    // How a float control is read once per block. NaN or an infinity, from a
    // host, the page or any other writer, would pass every clamp and then stay
    // in the smoothing, the filters and the lines for good; here it never gets
    // in, and the last good value stays in force.
    class FiniteControl
    {
    public:
        explicit FiniteControl (float initial) : lastGood (initial) {}

        float read (const std::atomic<float>& field)
        {
            if (const auto value = field.load(); std::isfinite (value))
                lastGood = value;

            return lastGood;
        }

    private:
        float lastGood;
    };
}
