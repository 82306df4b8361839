#pragma once

#include <algorithm>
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

    // How a choice control ("room", "garnish") becomes an index once per
    // block. Converting NaN, an infinity or anything beyond int to an int is
    // undefined, so a non-finite value keeps the last good index, and a finite
    // one is bounded to the choices before it is truncated.
    class FiniteChoice
    {
    public:
        FiniteChoice (int initial, int numChoices)
            : value (static_cast<float> (initial)), highest (static_cast<float> (numChoices - 1))
        {
        }

        int read (const std::atomic<float>& field) { return static_cast<int> (std::clamp (value.read (field), 0.0f, highest)); }

    private:
        FiniteControl value;
        float highest;
    };
}
