/*
 * Draws textures as quads into a stack of render targets. A push binds a framebuffer and copies
 * its origin and size into the quad drawer, drawTexture combines these with the texture's own
 * placement into uniforms, and a pop returns to the enclosing target. The outermost push and pop
 * bracket a frame: bindings saved at the first are restored at the last, where tracked objects
 * marked for release are also deleted. Each push therefore needs its pop, or the frame never ends
 * and those objects stay alive.
 */
#include "gui/toolkit/LMXGLCompositor.h"

#include <algorithm>

#include <dlfcn.h>

// Must come before the GL headers: without it glext.h declares only pointer types for functions
// such as glCreateShader.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

namespace
{
// Pixels map to clip space from -1 to 1: in a 200 x 100 viewport, pixel (50, 100) becomes (-0.5,
// 1). The flip turns v into 1 - v when z is 1 (0.25 becomes 0.75) and leaves it alone when z is 0.
// The attribute and uniform names are looked up as strings in SingleQuadRender's constructor, so
// both places must change together.
const char* const kVertexSource = R"(#version 330 core
in vec3 position;
in vec2 texcoord_in;
out vec2 texcoord_from_vshader;
uniform vec4 Loc;
uniform vec2 ViewportSize;
uniform vec2 TextureOffset;
uniform vec3 TextureScale;
void main()
{
    // TextureScale.z = 1 flips v (framebuffer attachments are stored bottom row first).
    float z = TextureScale.z;
    vec2 uv = vec2(texcoord_in.x, texcoord_in.y + z - 2.0 * texcoord_in.y * z);
    texcoord_from_vshader = (uv + TextureOffset) * TextureScale.xy;
    vec2 pixel = Loc.xy + Loc.zw * position.xy;
    gl_Position = vec4((pixel / ViewportSize) * 2.0 - 1.0, position.z, 1.0);
}
)";

// texSampler is never set, so it keeps its initial value 0, texture unit 0; drawTexture binds its
// texture on that unit.
const char* const kFragmentSource = R"(#version 330 core
in vec2 texcoord_from_vshader;
out vec4 outColor;
uniform sampler2D texSampler;
uniform float ExtraAlpha;
void main()
{
    // Premultiplied colour: opacity scales all four channels.
    outColor = texture(texSampler, texcoord_from_vshader) * ExtraAlpha;
}
)";

// A unit square hanging down from its origin: positions, then texture coordinates.
const GLfloat kQuadPositions[12] = { 0.0f, 0.0f, 0.0f, 1.0f, -1.0f, 0.0f, 0.0f, -1.0f, 0.0f, 1.0f, 0.0f, 0.0f };
// Same vertex order as the positions: v is 0 on the top edge (y = 0) and 1 on the bottom edge (y =
// -1).
const GLfloat kQuadTexcoords[8] = { 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 1.0f, 1.0f, 0.0f };
// Two triangles sharing the diagonal from vertex 0 (top left) to vertex 1 (bottom right). Both
// wind clockwise, so back-face culling with OpenGL's default front face would drop them.
const GLuint kQuadIndices[6] = { 0, 1, 2, 0, 3, 1 };

// Returns the shader name even when compilation failed; the link in Shader's constructor then
// fails too. The caller deletes the shader.
GLuint compileShader (GLenum type, const char* source)
{
    const GLuint shader = glCreateShader (type);
    glShaderSource (shader, 1, &source, nullptr);
    glCompileShader (shader);

    GLint ok = GL_FALSE;
    glGetShaderiv (shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE)
    {
        // Not reported: a broken program draws nothing visible, which the frame survives.
        char log[512] {};
        glGetShaderInfoLog (shader, sizeof (log), nullptr, log);
    }
    return shader;
}
} // namespace

//==============================================================================
Shader::Shader (const char* vertexSource, const char* fragmentSource)
{
    const GLuint vertex = compileShader (GL_VERTEX_SHADER, vertexSource);
    const GLuint fragment = compileShader (GL_FRAGMENT_SHADER, fragmentSource);

    program = glCreateProgram();
    glAttachShader (program, vertex);
    glAttachShader (program, fragment);
    glLinkProgram (program);

    GLint linked = GL_FALSE;
    glGetProgramiv (program, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE)
    {
        char log[512] {};
        glGetProgramInfoLog (program, sizeof (log), nullptr, log);
    }

    // An attached shader is only marked for deletion here and lives on until the program itself is
    // deleted.
    glDeleteShader (vertex);
    glDeleteShader (fragment);
}

int32_t Shader::uniformLocation (const char* name)
{
    if (const auto found = locationCache.find (name); found != locationCache.end())
        return found->second;

    // OpenGL silently ignores a glUniform call with location -1, so a uniform missing from the
    // program does no harm.
    const GLint location = glGetUniformLocation (program, name);
    locationCache.emplace (name, location);
    return location;
}

// Each call uses up one entry, however many floats it sets, so the calls must follow the order in
// which the locations were stored, and at most 16 fit between two resets. glUniform writes to the
// program in use, so glUseProgram comes first.
void Shader::setNext (float a) { glUniform1f (uniformLocations[nextUniform++], a); }
void Shader::setNext (float a, float b) { glUniform2f (uniformLocations[nextUniform++], a, b); }
void Shader::setNext (float a, float b, float c) { glUniform3f (uniformLocations[nextUniform++], a, b, c); }
void Shader::setNext (float a, float b, float c, float d)
{
    glUniform4f (uniformLocations[nextUniform++], a, b, c, d);
}

//==============================================================================
SingleQuadRender::SingleQuadRender()
{
    const LMXGLStateSaver saver { GL_VERTEX_ARRAY_BINDING, GL_ARRAY_BUFFER_BINDING, GL_ELEMENT_ARRAY_BUFFER_BINDING };

    shader = std::make_shared<Shader> (kVertexSource, kFragmentSource);
    // This order is the order of the setNext calls in drawTexture; changing one without the other
    // sends values to the wrong uniforms.
    const char* const names[] = { "Loc", "ViewportSize", "TextureOffset", "TextureScale", "ExtraAlpha" };
    for (size_t i = 0; i < std::size (names); ++i)
        shader->uniformLocations[i] = shader->uniformLocation (names[i]);

    glGenBuffers (1, &indexBuffer);
    glGenBuffers (1, &vertexBuffer);
    glGenVertexArrays (1, &vertexArray);

    // Bound before the rest because the vertex array records the attribute pointers and the
    // element buffer binding made below; drawTexture then has only this one object to bind.
    glBindVertexArray (vertexArray);
    glBindBuffer (GL_ARRAY_BUFFER, vertexBuffer);
    // Positions take bytes 0 to 47 and texture coordinates bytes 48 to 79, two blocks rather than
    // interleaved.
    glBufferData (GL_ARRAY_BUFFER, sizeof (kQuadPositions) + sizeof (kQuadTexcoords), nullptr, GL_STATIC_DRAW);
    glBufferSubData (GL_ARRAY_BUFFER, 0, sizeof (kQuadPositions), kQuadPositions);
    glBufferSubData (GL_ARRAY_BUFFER, sizeof (kQuadPositions), sizeof (kQuadTexcoords), kQuadTexcoords);
    glBindBuffer (GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    glBufferData (GL_ELEMENT_ARRAY_BUFFER, sizeof (kQuadIndices), kQuadIndices, GL_STATIC_DRAW);

    // The location is -1 when the program did not link or does not use the attribute; cast to
    // unsigned, that would be a huge index.
    if (const GLint position = glGetAttribLocation (shader->program, "position"); position >= 0)
    {
        glVertexAttribPointer (static_cast<GLuint> (position), 3, GL_FLOAT, GL_FALSE, 0, nullptr);
        glEnableVertexAttribArray (static_cast<GLuint> (position));

        if (const GLint texcoord = glGetAttribLocation (shader->program, "texcoord_in"); texcoord >= 0)
        {
            // With a buffer bound, the last argument is a byte offset into it, here 48.
            glVertexAttribPointer (static_cast<GLuint> (texcoord),
                                   2,
                                   GL_FLOAT,
                                   GL_FALSE,
                                   0,
                                   reinterpret_cast<const void*> (sizeof (kQuadPositions)));
            glEnableVertexAttribArray (static_cast<GLuint> (texcoord));
        }
    }
}

// Example: in a 200 x 100 target with origin (10, 20), a 40 x 10 texture at (30, 50) gets Loc =
// (20, 70, 40, 10). Its top edge lies at 70 counted from the bottom, which is 30 below the
// target's top, and the quad hangs down to 60.
void SingleQuadRender::drawTexture (const LMXTexture& texture)
{
    glUseProgram (shader->program);
    shader->nextUniform = 0;

    // The quad's top-left corner in the target's bottom-up pixels, and its size.
    shader->setNext (texture.drawPosition[0] - viewportOrigin[0],
                     viewportOrigin[1] - texture.drawPosition[1] + static_cast<float> (viewportHeight),
                     texture.drawSize[0],
                     texture.drawSize[1]);
    shader->setNext (static_cast<float> (viewportWidth), static_cast<float> (viewportHeight));
    // The offset is given in texels: 16 in a texture 64 wide shifts u by 0.25, so u runs from 0.25
    // to 1.25. Width and height must not be zero.
    shader->setNext (texture.textureOffset[0] / static_cast<float> (texture.width),
                     texture.textureOffset[1] / static_cast<float> (texture.height));
    shader->setNext (1.0f, 1.0f, texture.flipVertically ? 1.0f : 0.0f);
    shader->setNext (texture.extraAlpha);

    glActiveTexture (GL_TEXTURE0);
    glBindTexture (GL_TEXTURE_2D, texture.textureId);

    GLint previousArray = 0;
    glGetIntegerv (GL_VERTEX_ARRAY_BINDING, &previousArray);
    glBindVertexArray (vertexArray);
    glDrawElements (GL_TRIANGLES, 6, GL_UNSIGNED_INT, nullptr);
    glBindVertexArray (static_cast<GLuint> (previousArray));
}

//==============================================================================
LMXGLCompositor::LMXGLCompositor() : quad (std::make_shared<SingleQuadRender>())
{
    // The context must be current already: the quad drawer in the initialiser list compiles its
    // shaders before this line.
    GLint limit = 0;
    glGetIntegerv (GL_MAX_TEXTURE_SIZE, &limit);
    maxTextureSize = limit;
}

void LMXGLCompositor::track (std::shared_ptr<LMXGPUReleasable> object)
{
    if (object != nullptr)
        pendingReleases.push_back (std::move (object));
}

// Fractional sizes are cut, not rounded: 99.8 gives a viewport 99 wide. Later draws use the origin
// and size stored here until the next bind.
void LMXGLCompositor::bind (const LMXRenderTarget& target)
{
    const auto width = static_cast<GLsizei> (target.size[0]);
    const auto height = static_cast<GLsizei> (target.size[1]);
    glBindFramebuffer (GL_FRAMEBUFFER, target.framebufferId);
    glViewport (0, 0, width, height);
    quad->viewportOrigin[0] = target.drawPosition[0];
    quad->viewportOrigin[1] = target.drawPosition[1];
    quad->viewportWidth = static_cast<uint32_t> (width);
    quad->viewportHeight = static_cast<uint32_t> (height);
}

void LMXGLCompositor::pushRenderTarget (LMXRenderTarget* target)
{
    // Only the outermost push saves; a nested one would overwrite the caller's bindings with the
    // frame's own. Framebuffer and viewport are not in the list, so the last pop leaves them as
    // they are.
    if (targetStack.empty())
        savedBindings.save ({ GL_VERTEX_ARRAY_BINDING, GL_TEXTURE_BINDING_2D });

    if (target != nullptr)
        bind (*target);

    targetStack.push_back (target);
}

void LMXGLCompositor::popRenderTarget()
{
    if (targetStack.empty())
        return;

    targetStack.pop_back();

    if (! targetStack.empty())
    {
        // Rebinding also brings back the enclosing target's origin and size, which the quad drawer
        // needs for its next draw.
        if (auto* enclosing = targetStack.back())
            bind (*enclosing);
        return;
    }

    // The frame's last pop: put the caller's bindings back, then delete what was let go of
    // during the frame (never earlier, so nothing disappears while the frame still draws it).
    savedBindings.restore();
    // Empties the saver, so that a later restore cannot rebind names from a finished frame.
    savedBindings.save ({});

    // Objects without a request stay in the list and are asked again at the end of the next frame.
    std::erase_if (pendingReleases, [] (const std::shared_ptr<LMXGPUReleasable>& object) {
        if (! object->isReleaseRequested())
            return false;
        object->release();
        return true;
    });
}

void LMXGLCompositor::releaseGLResources()
{
    for (auto& object : pendingReleases)
        object->release();
    pendingReleases.clear();

    if (quad == nullptr)
        return;

    if (quad->vertexArray != 0)
        glDeleteVertexArrays (1, &quad->vertexArray);
    if (quad->vertexBuffer != 0)
        glDeleteBuffers (1, &quad->vertexBuffer);
    if (quad->indexBuffer != 0)
        glDeleteBuffers (1, &quad->indexBuffer);
    // Zeroed names make a second call skip the deletes.
    quad->vertexArray = quad->vertexBuffer = quad->indexBuffer = 0;
}

//==============================================================================
void resolveGLExtensions (LMXGLExtensions& table)
{
    // A null name gives a handle to the main program and the libraries loaded with it. The handle
    // is never closed, so the pointers found through it stay usable.
    static void* const globalSymbols = dlopen (nullptr, RTLD_LAZY);
    if (globalSymbols == nullptr)
        return;

    if (table.glTexImage2DMultisample == nullptr)
        table.glTexImage2DMultisample =
            reinterpret_cast<decltype (table.glTexImage2DMultisample)> (dlsym (globalSymbols, "glTexImage2DMultisample"));
    if (table.glBlitFramebuffer == nullptr)
        table.glBlitFramebuffer =
            reinterpret_cast<decltype (table.glBlitFramebuffer)> (dlsym (globalSymbols, "glBlitFramebuffer"));
}
