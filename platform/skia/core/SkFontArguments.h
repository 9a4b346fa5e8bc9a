#pragma once

// Arguments for SkTypeface::makeClone: which face of a collection file, and
// the position on the variable-font design axes (each axis named by its
// four-byte tag, such as 'wght', 'wdth' and 'slnt').

#include "platform/skia/core/SkTypes.h"

struct SkFontArguments {
    struct VariationPosition {
        struct Coordinate {
            SkFourByteTag axis;
            float value;
        };
        const Coordinate* coordinates = nullptr;
        int coordinateCount = 0;
    };
    /** Colour-font palettes; accepted for completeness, this layer draws outlines only. */
    struct Palette {
        struct Override {
            int index;
            uint32_t color;
        };
        int index = 0;
        const Override* overrides = nullptr;
        int overrideCount = 0;
    };

    SkFontArguments& setCollectionIndex(int collectionIndex) {
        fCollectionIndex = collectionIndex;
        return *this;
    }
    SkFontArguments& setVariationDesignPosition(VariationPosition position) {
        fVariationDesignPosition = position;
        return *this;
    }
    SkFontArguments& setPalette(Palette palette) {
        fPalette = palette;
        return *this;
    }
    int getCollectionIndex() const { return fCollectionIndex; }
    VariationPosition getVariationDesignPosition() const { return fVariationDesignPosition; }
    Palette getPalette() const { return fPalette; }

private:
    int fCollectionIndex = 0;
    VariationPosition fVariationDesignPosition;
    Palette fPalette;
};
