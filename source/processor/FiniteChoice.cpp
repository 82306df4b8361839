#include "FiniteChoice.h"

#include <cmath>

namespace tavro
{
    namespace
    {
        // JUCE's choice keeps its index in a private member that only its own
        // private setValue writes: a class of ours may replace setValue but not
        // call it. An explicit instantiation is where C++ lets a name through
        // without the access check, so this one hands over a pointer to that
        // member, and the replacement stores the index just as JUCE's does.
        template <auto member, typename Tag>
        struct MemberAccess
        {
            friend constexpr auto memberOf (Tag) { return member; }
        };

        struct ChoiceIndex
        {
            friend constexpr auto memberOf (ChoiceIndex);
        };

        template struct MemberAccess<&juce::AudioParameterChoice::value, ChoiceIndex>;
    } // namespace

    void FiniteChoice::setValue (float newValue)
    {
        if (! std::isfinite (newValue))
            return;

        this->*memberOf (ChoiceIndex {}) = convertFrom0to1 (newValue);
        valueChanged (getIndex());
    }
}
