#pragma once

#include "editor/NativeFunctions.h"

namespace tavro
{
    // Builds a native function's argument array as the page would send it. A
    // braced list is ambiguous for juce::Array (a text and a number also match
    // its pointer-and-count constructor), so tests spell calls as args (...).
    template <typename... Values>
    NativeFunctions::Args args (Values&&... values)
    {
        NativeFunctions::Args result;
        (result.add (juce::var (std::forward<Values> (values))), ...);
        return result;
    }
}
