/*
 * Keeps a weight, width and slant together as a small value that can be built and compared at
 * compile time. Numbers enter through one constructor that clamps them, so weight() stays within
 * 0..1000 and width() within 1..9.
 */
#pragma once

// A font's weight (100 thin .. 900 black), width (1 ultra-condensed .. 9
// ultra-expanded) and slant, used to ask font managers for a typeface.

#include <algorithm>

class SkFontStyle {
public:
    enum Weight {
        kInvisible_Weight = 0, kThin_Weight = 100, kExtraLight_Weight = 200, kLight_Weight = 300,
        kNormal_Weight = 400, kMedium_Weight = 500, kSemiBold_Weight = 600, kBold_Weight = 700,
        kExtraBold_Weight = 800, kBlack_Weight = 900, kExtraBlack_Weight = 1000,
    };
    enum Width {
        kUltraCondensed_Width = 1, kExtraCondensed_Width = 2, kCondensed_Width = 3, kSemiCondensed_Width = 4,
        kNormal_Width = 5, kSemiExpanded_Width = 6, kExpanded_Width = 7, kExtraExpanded_Width = 8,
        kUltraExpanded_Width = 9,
    };
    enum Slant { kUpright_Slant, kItalic_Slant, kOblique_Slant };

    constexpr SkFontStyle() = default;
    // Out-of-range numbers are pulled to the nearest limit: weight 1200 becomes 1000 and width 0
    // becomes 1. Values between the named ones, such as 450, are kept as they are.
    constexpr SkFontStyle(int weight, int width, Slant slant)
        : fWeight(weight < 0 ? 0 : (weight > 1000 ? 1000 : weight)),
          fWidth(width < 1 ? 1 : (width > 9 ? 9 : width)), fSlant(slant) {}

    static constexpr SkFontStyle Normal() { return SkFontStyle(); }
    static constexpr SkFontStyle Bold() { return SkFontStyle(kBold_Weight, kNormal_Width, kUpright_Slant); }
    static constexpr SkFontStyle Italic() { return SkFontStyle(kNormal_Weight, kNormal_Width, kItalic_Slant); }
    static constexpr SkFontStyle BoldItalic() { return SkFontStyle(kBold_Weight, kNormal_Width, kItalic_Slant); }

    constexpr int weight() const { return fWeight; }
    constexpr int width() const { return fWidth; }
    constexpr Slant slant() const { return fSlant; }

    // Exact comparison of all three fields; weights 400 and 450 are different styles.
    constexpr bool operator==(const SkFontStyle&) const = default;

private:
    // These defaults are what Normal() returns.
    int fWeight = kNormal_Weight;
    int fWidth = kNormal_Width;
    Slant fSlant = kUpright_Slant;
};
