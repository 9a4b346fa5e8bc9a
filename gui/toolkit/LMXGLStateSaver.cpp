/*
 * Reads bindings into a map keyed by query enum and binds them again, on request or when an active
 * saver goes out of scope.
 */
#include "gui/toolkit/LMXGLStateSaver.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

LMXGLStateSaver::LMXGLStateSaver (std::initializer_list<uint32_t> queries) : active (true) { save (queries); }

LMXGLStateSaver::~LMXGLStateSaver()
{
    if (active)
        restore();
}

void LMXGLStateSaver::save (std::initializer_list<uint32_t> queries)
{
    saved.clear();
    for (const auto query : queries)
    {
        GLint value = 0;
        glGetIntegerv (query, &value);
        saved[query] = value;
    }
}

void LMXGLStateSaver::restore()
{
    // std::map walks in ascending enum order.
    for (const auto& [query, value] : saved)
    {
        const auto name = static_cast<GLuint> (value);
        switch (query)
        {
            case GL_TEXTURE_BINDING_2D: glBindTexture (GL_TEXTURE_2D, name); break;
            case GL_VERTEX_ARRAY_BINDING: glBindVertexArray (name); break;
            case GL_ARRAY_BUFFER_BINDING: glBindBuffer (GL_ARRAY_BUFFER, name); break;
            // This binding is part of the bound vertex array, so the vertex array must be restored
            // first. The map's order sees to it: 0x85B5 (vertex array) sorts before 0x8895
            // (element buffer).
            case GL_ELEMENT_ARRAY_BUFFER_BINDING: glBindBuffer (GL_ELEMENT_ARRAY_BUFFER, name); break;
            case GL_FRAMEBUFFER_BINDING: glBindFramebuffer (GL_FRAMEBUFFER, name); break;
            default: break;
        }
    }
}
