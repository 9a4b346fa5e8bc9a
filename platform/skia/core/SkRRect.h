#pragma once

// A rounded rectangle: a sorted rectangle plus an elliptical radius pair for
// each corner. Radii are always made to fit: when adjacent corners would
// overlap along a side, every radius is scaled down by the same factor.

#include "platform/skia/core/SkRect.h"

class SkRRect {
public:
    enum Type { kEmpty_Type, kRect_Type, kOval_Type, kSimple_Type, kNinePatch_Type, kComplex_Type };
    enum Corner { kUpperLeft_Corner, kUpperRight_Corner, kLowerRight_Corner, kLowerLeft_Corner };

    SkRRect() = default;

    static SkRRect MakeEmpty() { return SkRRect(); }
    static SkRRect MakeRect(const SkRect& r) { SkRRect rr; rr.setRect(r); return rr; }
    static SkRRect MakeOval(const SkRect& oval) { SkRRect rr; rr.setOval(oval); return rr; }
    static SkRRect MakeRectXY(const SkRect& rect, SkScalar xRad, SkScalar yRad) {
        SkRRect rr;
        rr.setRectXY(rect, xRad, yRad);
        return rr;
    }

    Type getType() const { return fType; }
    Type type() const { return fType; }
    bool isEmpty() const { return fType == kEmpty_Type; }
    bool isRect() const { return fType == kRect_Type; }
    bool isOval() const { return fType == kOval_Type; }
    bool isSimple() const { return fType == kSimple_Type; }

    const SkRect& rect() const { return fRect; }
    const SkRect& getBounds() const { return fRect; }
    SkScalar width() const { return fRect.width(); }
    SkScalar height() const { return fRect.height(); }
    SkVector radii(Corner corner) const { return fRadii[corner]; }
    /** The upper-left radii, which all corners share for simple, oval and rect types. */
    SkVector getSimpleRadii() const { return fRadii[0]; }

    void setEmpty() { *this = SkRRect(); }
    void setRect(const SkRect& rect);
    void setOval(const SkRect& oval);
    /** Same radii at every corner; radii <= 0 give a plain rectangle, radii of at
        least half the size an oval. */
    void setRectXY(const SkRect& rect, SkScalar xRad, SkScalar yRad);
    /** radii in corner order: upper-left, upper-right, lower-right, lower-left. */
    void setRectRadii(const SkRect& rect, const SkVector radii[4]);

    /** Insets the bounds by (dx, dy) and moves every non-zero radius by the same
        amounts (a negative inset grows the radii); radii that would become
        negative become zero. */
    void inset(SkScalar dx, SkScalar dy, SkRRect* dst) const;
    void inset(SkScalar dx, SkScalar dy) { inset(dx, dy, this); }
    void outset(SkScalar dx, SkScalar dy, SkRRect* dst) const { inset(-dx, -dy, dst); }
    void outset(SkScalar dx, SkScalar dy) { inset(-dx, -dy, this); }
    SkRRect makeOffset(SkScalar dx, SkScalar dy) const {
        SkRRect rr = *this;
        rr.fRect.offset(dx, dy);
        return rr;
    }
    void offset(SkScalar dx, SkScalar dy) { fRect.offset(dx, dy); }

    bool operator==(const SkRRect& other) const;

private:
    void computeType();

    SkRect fRect = SkRect::MakeEmpty();
    SkVector fRadii[4] = {};
    Type fType = kEmpty_Type;
};
