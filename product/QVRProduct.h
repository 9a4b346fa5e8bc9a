#pragma once

/** The product definition in one include: the 18 parameters' user-interface and DSP records,
    the rules for their values (normalisation, steps, legal values, snapping, channel rules) and
    the product's constants. Everything here is built once when the plug-in is loaded and is
    read-only afterwards.
*/

#include "product/LMXFontFamilyNames.h"
#include "product/LMXParameterInfo.h"
#include "product/QVRParameterSpec.h"
#include "product/QVRParameterValues.h"
#include "product/QVRProductConstants.h"
