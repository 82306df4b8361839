#pragma once

// The identifiers of the twelve host parameters, as the host, the saved state
// and the page know them. Every piece of code that names a parameter takes
// its name from here; ParameterTable.h holds the rest of their facts.
namespace tavro::param
{
    inline constexpr const char* size = "size";
    inline constexpr const char* decay = "decay";
    inline constexpr const char* tone = "tone";
    inline constexpr const char* mix = "mix";
    inline constexpr const char* shimmer = "shimmer";
    inline constexpr const char* predelay = "predelay";
    inline constexpr const char* drive = "drive";
    inline constexpr const char* garnish = "garnish";
    inline constexpr const char* mood = "mood";
    inline constexpr const char* room = "room";
    inline constexpr const char* bypass = "bypass";
    inline constexpr const char* output = "output";
}
