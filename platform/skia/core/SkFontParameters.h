#pragma once

// Describes a variable font's design axes.

#include "platform/skia/core/SkTypes.h"

struct SkFontParameters {
    struct Variation {
        struct Axis {
            SkFourByteTag tag = 0;
            float min = 0;
            float def = 0;
            float max = 0;
        };
    };
};
