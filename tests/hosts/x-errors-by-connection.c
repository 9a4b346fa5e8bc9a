/* A preload library for scripts/check-lv2-hosts.sh: every X error that reaches the process's
   error handler (the host's, or Xlib's default, which ends the process) is logged on stderr
   as "XERR code=C request=R.M resource=0xID connection=LIB", LIB being the library that opened
   the connection the error came on (libgdk-3 for GTK's, the plug-in's library for the editor's),
   and then handed on. So a check can tell an error of the plug-in's connection from GTK's own. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <pthread.h>
#include <stdio.h>
#include <string.h>
#include <X11/Xlib.h>

extern int _XDefaultError (Display*, XErrorEvent*);

static pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
static XErrorHandler (*realSetHandler) (XErrorHandler);
static XErrorHandler chosen; /* the process's own choice; NULL for Xlib's default */

enum { kConnections = 32 };
static struct { Display* display; char opener[128]; } connections[kConnections];

static const char* openerOf (Display* display)
{
    for (int i = 0; i < kConnections; ++i)
        if (connections[i].display == display)
            return connections[i].opener;
    return "unknown";
}

Display* XOpenDisplay (const char* name)
{
    static Display* (*realOpen) (const char*);
    if (realOpen == NULL)
        realOpen = (Display* (*) (const char*)) dlsym (RTLD_NEXT, "XOpenDisplay");
    Display* display = realOpen (name);
    Dl_info info;
    const char* opener = "unknown";
    if (dladdr (__builtin_return_address (0), &info) && info.dli_fname != NULL)
        opener = strrchr (info.dli_fname, '/') != NULL ? strrchr (info.dli_fname, '/') + 1 : info.dli_fname;
    pthread_mutex_lock (&lock);
    for (int i = 0; display != NULL && i < kConnections; ++i)
        if (connections[i].display == NULL)
        {
            connections[i].display = display;
            snprintf (connections[i].opener, sizeof connections[i].opener, "%s", opener);
            break;
        }
    pthread_mutex_unlock (&lock);
    return display;
}

static int logError (Display* display, XErrorEvent* error)
{
    fprintf (stderr, "XERR code=%d request=%d.%d resource=0x%lx connection=%s\n", error->error_code, error->request_code,
             error->minor_code, error->resourceid, openerOf (display));
    fflush (stderr);
    XErrorHandler handler = chosen;
    return handler != NULL ? handler (display, error) : _XDefaultError (display, error);
}

XErrorHandler XSetErrorHandler (XErrorHandler handler)
{
    pthread_mutex_lock (&lock);
    if (realSetHandler == NULL)
        realSetHandler = (XErrorHandler (*) (XErrorHandler)) dlsym (RTLD_NEXT, "XSetErrorHandler");
    XErrorHandler previous = chosen;
    chosen = handler == _XDefaultError ? NULL : handler;
    realSetHandler (logError);
    pthread_mutex_unlock (&lock);
    return previous != NULL ? previous : _XDefaultError;
}

__attribute__ ((constructor)) static void start (void)
{
    pthread_mutex_lock (&lock);
    realSetHandler = (XErrorHandler (*) (XErrorHandler)) dlsym (RTLD_NEXT, "XSetErrorHandler");
    if (realSetHandler != NULL)
    {
        XErrorHandler before = realSetHandler (logError);
        chosen = before == _XDefaultError ? NULL : before;
    }
    pthread_mutex_unlock (&lock);
}
