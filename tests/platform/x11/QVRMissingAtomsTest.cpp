// Requests that name no atom, as JUCE's do on a server without a window manager (its windows'
// protocols written into the property None, the minimised state read from it): their errors
// reach no X error handler of the process on a display hooked for them, while every other error
// does, and on every other display they reach it as ever.

#include "platform/x11/QVRMissingAtoms.h"
#include "support/GuiTestSupport.h"
#include "support/XWindowsTest.h"

#include <functional>
#include <utility>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xlibint.h>

namespace
{
using qvr_test::CountedXErrors;

using MissingAtoms = qvr_test::XWindowsTest;

/** An atom no server has: its number is far above any a server hands out in a test's life. */
constexpr Atom kUnknownAtom = 0x1fffffff;

/** Requests naming `atom` where a property is named: JUCE's writing of its protocols and
    reading of the minimised state, and the deletion of a property. */
const std::pair<const char*, std::function<void (Display*, Window, Atom)>> kRequestsNamingAnAtom[] = {
    { "ChangeProperty",
      [] (Display* d, Window w, Atom atom) {
          const long protocols[2] = { 0, 0 };
          XChangeProperty (d, w, atom, XA_ATOM, 32, PropModeReplace, reinterpret_cast<const unsigned char*> (protocols), 2);
      } },
    { "GetProperty",
      [] (Display* d, Window w, Atom atom) {
          Atom type = None;
          int format = 0;
          unsigned long items = 0, after = 0;
          unsigned char* data = nullptr;
          if (XGetWindowProperty (d, w, atom, 0, 64, False, atom, &type, &format, &items, &after, &data) == Success && data != nullptr)
              XFree (data);
      } },
    { "DeleteProperty", [] (Display* d, Window w, Atom atom) { XDeleteProperty (d, w, atom); } },
};

int requestsNaming (Display* display, Window window, Atom atom)
{
    int made = 0;
    for (const auto& [name, request] : kRequestsNamingAnAtom)
    {
        request (display, window, atom);
        ++made;
    }
    XSync (display, False);
    return made;
}

TEST_F (MissingAtoms, RequestsNamingNoAtomBringNoErrorToTheHandlerOnAHookedDisplay)
{
    const auto window = makeWindow();
    QVRMissingAtoms::keepErrorsFromHandler (display);
    QVRMissingAtoms::keepErrorsFromHandler (display);   // again: nothing changes

    const CountedXErrors errors;
    requestsNaming (display, window, None);
    EXPECT_EQ (errors.seen(), 0) << "an error of a request naming no atom reached the handler: " << errors.last();

    // An atom the server does not have is a fault of another kind, and so is any other error.
    const auto made = requestsNaming (display, window, kUnknownAtom);
    EXPECT_EQ (errors.seen(), made) << "errors naming an atom other than None were kept from the handler";
    XUnmapWindow (display, 0x1fffffff);
    XSync (display, False);
    EXPECT_EQ (errors.seen(), made + 1) << "an error of another kind was kept from the handler";
}

TEST_F (MissingAtoms, AnotherDisplaysErrorsReachTheHandler)
{
    // A host's connection, beside the hooked one of the plug-in's.
    QVRMissingAtoms::keepErrorsFromHandler (display);
    auto* hosts = static_cast<Display*> (qvr_test::openDisplay());
    ASSERT_NE (hosts, nullptr);
    const auto window = XCreateSimpleWindow (hosts, DefaultRootWindow (hosts), 0, 0, 10, 10, 0, 0, 0);

    const CountedXErrors errors;
    const auto made = requestsNaming (hosts, window, None);
    EXPECT_EQ (errors.seen(), made);
    XCloseDisplay (hosts);
}

int convertedBefore = 0;

Bool countAndPassOn (Display*, XErrorEvent*, xError*)
{
    ++convertedBefore;
    return True;
}

TEST_F (MissingAtoms, WhatConvertedTheDisplaysErrorsBeforeStillSeesTheOthers)
{
    // A library with its own conversion of the connection's BadAtom errors.
    XESetWireToError (display, BadAtom, countAndPassOn);
    convertedBefore = 0;
    QVRMissingAtoms::keepErrorsFromHandler (display);
    const auto window = makeWindow();

    const CountedXErrors errors;
    requestsNaming (display, window, None);
    EXPECT_EQ (convertedBefore, 0);
    EXPECT_EQ (errors.seen(), 0) << errors.last();
    const auto made = requestsNaming (display, window, kUnknownAtom);
    EXPECT_EQ (convertedBefore, made);
    EXPECT_EQ (errors.seen(), made);
}
} // namespace
