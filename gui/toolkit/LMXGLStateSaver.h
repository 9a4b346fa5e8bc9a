#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>

/** Saves OpenGL bindings and puts them back, so that code drawing in the middle of someone
    else's frame leaves their state as it found it.

    It saves any `glGetIntegerv` query it is given and restores five of them, in ascending enum
    order: the 2D texture, the vertex array, the array and element array buffers and the
    framebuffer. Other queries are saved but not restored.

    Threads: render thread, context current.
*/
class LMXGLStateSaver
{
public:
    /** Inactive and empty: the destructor restores nothing. */
    LMXGLStateSaver() = default;

    /** Active: saves the queries now and restores them when destroyed. */
    explicit LMXGLStateSaver (std::initializer_list<uint32_t> queries);

    /** Restores when active. */
    ~LMXGLStateSaver();

    LMXGLStateSaver (const LMXGLStateSaver&) = delete;
    LMXGLStateSaver& operator= (const LMXGLStateSaver&) = delete;

    /** Forgets what was saved, then reads and stores each query. */
    void save (std::initializer_list<uint32_t> queries);

    /** Rebinds every saved binding it knows. */
    void restore();

    bool active = false;
    std::map<uint32_t, int32_t> saved;
};
