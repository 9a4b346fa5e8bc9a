#pragma once

// How a new clip shape combines with the current clip.
enum class SkClipOp {
    kDifference,  // keep what lies outside the shape
    kIntersect,   // keep what lies inside the shape
};
