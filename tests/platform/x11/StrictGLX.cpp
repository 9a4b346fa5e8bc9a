// A GLX that holds to the rule Mesa's libraries relax: a context that supports less than
// OpenGL 3.0 cannot be made current without a drawable. The call is a BadMatch, handed to the
// process's X error handler as Mesa hands the errors it finds itself, and as a driver that keeps
// the rule, or the server of an indirect context, does. Every context of this program supports
// OpenGL 2.1 (its test command sets MESA_GL_VERSION_OVERRIDE), so the rule refuses every such
// call here.
//
// Defined in the program, this glXMakeCurrent is the one the guards call on (their
// __real_glXMakeCurrent, see platform/x11/CMakeLists.txt); any other call goes on to the
// library's.

#include <dlfcn.h>

#include <GL/glx.h>
#include <X11/Xlibint.h>
#include <X11/Xproto.h>

extern "C" Bool glXMakeCurrent (Display* display, GLXDrawable drawable, GLXContext context)
{
    if (drawable == None && context != nullptr)
    {
        int glx = 0, firstEvent = 0, firstError = 0;
        XQueryExtension (display, "GLX", &glx, &firstEvent, &firstError);
        constexpr CARD8 makeCurrentRequest = 5;
        LockDisplay (display);
        xError error {};
        error.type = X_Error;
        error.errorCode = BadMatch;
        error.majorCode = static_cast<CARD8> (glx);
        error.minorCode = makeCurrentRequest;
        error.sequenceNumber = static_cast<CARD16> (display->request);
        _XError (display, &error);
        UnlockDisplay (display);
        return False;
    }
    using MakeCurrent = Bool (*) (Display*, GLXDrawable, GLXContext);
    static const auto library = reinterpret_cast<MakeCurrent> (dlsym (RTLD_NEXT, "glXMakeCurrent"));
    return library (display, drawable, context);
}
