#include <gtest/gtest.h>

#include <functional>

#include <juce_gui_basics/juce_gui_basics.h>

#include "gui/toolkit/LMXFocusRing.h"

namespace juce
{
namespace
{

using Data = LMXFocusRing::Data;

TEST (LMXFocusRingData, DefaultsOfANewRecord)
{
    const Data d (7);
    EXPECT_EQ (d.id, 7);
    EXPECT_EQ (d.colour, (std::array<float, 4> { 0, 0, 0, 0 }));
    EXPECT_EQ (d.dashLength, 4.0f);
    EXPECT_EQ (d.gapLength, 3.0f);
    EXPECT_EQ (d.outset, 3.0f);
    EXPECT_FALSE (d.visible);
    EXPECT_EQ (d.strokeWidth, 2.0f);
    EXPECT_EQ (d.shape, 0);
    EXPECT_TRUE (d.transform.isIdentity());
    EXPECT_EQ (Data().id, -1);
}

// The ring layer copies a record to its painter only when it differs from the one shown, so a
// change of any single field (each colour component included) must make records unequal.
TEST (LMXFocusRingData, EveryFieldTakesPartInEquality)
{
    const std::pair<const char*, std::function<void (Data&)>> changes[] = {
        { "id", [] (Data& d) { d.id = 3; } },
        { "red", [] (Data& d) { d.colour[0] = 0.5f; } },
        { "green", [] (Data& d) { d.colour[1] = 0.5f; } },
        { "blue", [] (Data& d) { d.colour[2] = 0.5f; } },
        { "alpha", [] (Data& d) { d.colour[3] = 0.5f; } },
        { "dashLength", [] (Data& d) { d.dashLength = 5; } },
        { "gapLength", [] (Data& d) { d.gapLength = 5; } },
        { "outset", [] (Data& d) { d.outset = 1; } },
        { "visible", [] (Data& d) { d.visible = true; } },
        { "x", [] (Data& d) { d.x = 1; } },
        { "y", [] (Data& d) { d.y = 1; } },
        { "cornerRadius", [] (Data& d) { d.cornerRadius = 1; } },
        { "width", [] (Data& d) { d.width = 1; } },
        { "height", [] (Data& d) { d.height = 1; } },
        { "strokeWidth", [] (Data& d) { d.strokeWidth = 1; } },
        { "shape", [] (Data& d) { d.shape = 2; } },
        { "transform", [] (Data& d) { d.transform = AffineTransform::translation (1, 0); } },
    };
    for (const auto& [name, change] : changes)
    {
        Data a (1), b (1);
        ASSERT_EQ (a, b);
        change (b);
        EXPECT_NE (a, b) << name;
        EXPECT_FALSE (a == b) << name;
    }
}

struct Focusable : Component, LMXFocusRing
{
    Focusable() : LMXFocusRing (11) {}
};

// Controls place their rings with these: the two line shapes start one unit above the frame,
// the rectangle and the bracket on it; a colour keeps its RGB bytes over 255 and takes its alpha.
TEST (LMXFocusRingData, PlacingOnAFrameAndColouringFromRGB)
{
    const std::pair<int32_t, float> shapes[] = {
        { Data::roundedRectangle, 20.0f }, { Data::straightLine, 19.0f }, { Data::rightBracket, 20.0f }, { Data::topAndBottomLines, 19.0f }
    };
    for (const auto& [shape, top] : shapes)
    {
        Data d;
        d.shape = shape;
        d.placeOn ({ 10.0f, 20.0f, 30.0f, 8.0f });
        EXPECT_EQ (d.x, 10.0f) << shape;
        EXPECT_EQ (d.y, top) << shape;
        EXPECT_EQ (d.width, 30.0f) << shape;
        EXPECT_EQ (d.height, 8.0f) << shape;
    }

    Data d;
    d.setColourFromRGB (0x40FF3300u);
    EXPECT_EQ (d.colour, (std::array<float, 4> { 1.0f, 0x33 / 255.0f, 0.0f, 1.0f })) << "the top byte is not the alpha";
    d.setColourFromRGB (0x0000FF80u, 0.25f);
    EXPECT_EQ (d.colour, (std::array<float, 4> { 0.0f, 1.0f, 0x80 / 255.0f, 0.25f }));
}

TEST (LMXFocusRing, OwnerMakesItsRecordWithItsFocusId)
{
    Focusable owner;
    ASSERT_NE (owner.getFocusRingData(), nullptr);
    EXPECT_EQ (owner.getFocusRingData()->id, 11);

    Component* asComponent = &owner;
    EXPECT_EQ (dynamic_cast<LMXFocusRing*> (asComponent), static_cast<LMXFocusRing*> (&owner))
        << "the editor finds the mix-in from the focused component";
}

} // namespace
} // namespace juce
