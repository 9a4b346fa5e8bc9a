#pragma once

// What a shader shows outside its defined range.
enum class SkTileMode {
    kClamp,   // repeat the edge colour
    kRepeat,  // repeat the pattern
    kMirror,  // repeat it mirrored
    kDecal,   // transparent outside
};
