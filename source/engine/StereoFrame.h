#pragma once

#include <cstddef>

namespace tavro
{
    // One sample of each of the two channels, side by side, so that a stereo
    // stage runs both channels in one pass. Each lane gets exactly the
    // operations it would get alone, so a channel comes out the same to the
    // bit whether it runs in a frame or on its own. This is the plain C++
    // frame, for every compiler; see StereoFrame below.
    struct PortableStereoFrame
    {
        float lanes[2] {};

        PortableStereoFrame() = default;
        PortableStereoFrame (float left, float right) : lanes { left, right } {}

        float operator[] (size_t lane) const { return lanes[lane]; }
        float& operator[] (size_t lane) { return lanes[lane]; }

        // Applies a function of one float to each lane.
        template <typename Function>
        friend PortableStereoFrame perLane (PortableStereoFrame x, Function&& function)
        {
            return { function (x.lanes[0]), function (x.lanes[1]) };
        }

        friend PortableStereoFrame operator+ (PortableStereoFrame a, PortableStereoFrame b) { return { a.lanes[0] + b.lanes[0], a.lanes[1] + b.lanes[1] }; }
        friend PortableStereoFrame operator- (PortableStereoFrame a, PortableStereoFrame b) { return { a.lanes[0] - b.lanes[0], a.lanes[1] - b.lanes[1] }; }
        friend PortableStereoFrame operator* (PortableStereoFrame a, PortableStereoFrame b) { return { a.lanes[0] * b.lanes[0], a.lanes[1] * b.lanes[1] }; }
        friend PortableStereoFrame operator/ (PortableStereoFrame a, PortableStereoFrame b) { return { a.lanes[0] / b.lanes[0], a.lanes[1] / b.lanes[1] }; }

        // A float on either side counts for both lanes.
        friend PortableStereoFrame operator+ (PortableStereoFrame a, float b) { return a + PortableStereoFrame { b, b }; }
        friend PortableStereoFrame operator- (PortableStereoFrame a, float b) { return a - PortableStereoFrame { b, b }; }
        friend PortableStereoFrame operator* (PortableStereoFrame a, float b) { return a * PortableStereoFrame { b, b }; }
        friend PortableStereoFrame operator/ (PortableStereoFrame a, float b) { return a / PortableStereoFrame { b, b }; }
        friend PortableStereoFrame operator+ (float a, PortableStereoFrame b) { return PortableStereoFrame { a, a } + b; }
        friend PortableStereoFrame operator- (float a, PortableStereoFrame b) { return PortableStereoFrame { a, a } - b; }
        friend PortableStereoFrame operator* (float a, PortableStereoFrame b) { return PortableStereoFrame { a, a } * b; }
    };

    // The same for a single channel, so that code written for frames also
    // runs on one float.
    template <typename Function>
    float perLane (float x, Function&& function)
    {
        return function (x);
    }

#if defined(__GNUC__)
    // GCC and Clang hold a frame in one register and do both lanes'
    // arithmetic in one instruction, with the same result in each lane as
    // PortableStereoFrame; the engine's stereo filters run markedly faster.
    using StereoFrame = float __attribute__ ((vector_size (8)));

    template <typename Function>
    StereoFrame perLane (StereoFrame x, Function&& function)
    {
        return StereoFrame { function (x[0]), function (x[1]) };
    }
#else
    using StereoFrame = PortableStereoFrame;
#endif
}
