#pragma once

namespace tavro
{
    // The twelve host parameters as a host must see them after creation, written
    // out by hand so that tests check the layout rather than restate it: the
    // processor's tests and the host-level tests read the same rows.
    struct ExpectedParameter
    {
        const char* id;
        const char* name;
        const char* label;
        float rawDefault;
        float normalisedDefault;
        const char* defaultText;
    };

    inline constexpr ExpectedParameter kExpectedParameters[] {
        // clang-format off
    //  id           name          label   raw    normalised  text
    { "size",      "Size",       "%",    0.6f,  0.6f,       "0.60" },
    { "decay",     "Decay",      "%",    0.6f,  0.6f,       "0.60" },
    { "tone",      "Tone",       "%",    0.4f,  0.4f,       "0.40" },
    { "mix",       "Mix",        "%",    0.45f, 0.45f,      "0.45" },
    { "shimmer",   "Shimmer",    "%",    0.0f,  0.0f,       "0.00" },
    { "predelay",  "Pre-delay",  "%",    0.0f,  0.0f,       "0.00" },
    { "drive",     "Drive",      "%",    0.0f,  0.0f,       "0.00" },
    { "garnish",   "Garnish",    "",     0.0f,  0.0f,       "Cherry" },
    { "mood",      "Mood",       "%",    0.5f,  0.5f,       "0.50" },
    { "room",      "Room",       "",     6.0f,  0.5f,       "07 RED ROOM" },
    { "bypass",    "Bypass",     "",     0.0f,  0.0f,       "Off" },
    { "output",    "Output",     " dB",  0.0f,  0.5f,       "0.0" },
        // clang-format on
    };
}
