#pragma once

#include <cstdint>

#include <juce_graphics/juce_graphics.h>

namespace juce
{

/** What the parameter controls ask of the look-and-feel: the colour of a control, from its
    parameter's record and the current theme. The look-and-feel implements it; the control base
    names it `LMXControl::LookAndFeelMethods` and passes its own parameter index, which is all
    the colour depends on (so the toolkit needs nothing of the controls).
*/
class LMXControlLookAndFeelMethods
{
public:
    virtual ~LMXControlLookAndFeelMethods() = default;

    /** The opaque colour of the control of `parameterIndex` in the current theme. Throws
        std::out_of_range for an index that names no parameter. Message thread. */
    virtual Colour getControlColour (int32_t parameterIndex) const = 0;
};

} // namespace juce
