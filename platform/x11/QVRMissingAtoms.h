#pragma once

/** The errors of requests that name no atom, kept from the process's X error handler.

    JUCE takes the atoms a window manager defines (WM_PROTOCOLS, WM_STATE, _NET_WM_STATE and
    the like) only from a server that has them already, and uses None for those it has not:
    on a server where no window manager runs, nor a toolkit that made them, it writes its
    windows' protocols into the property None as each window opens, and reads the minimised
    state from it each time it asks whether a window shows. The server answers each such request
    with a BadAtom error naming None, and Xlib hands it to the process's error handler, which in
    a plug-in is the host's and may end the process (Xlib's default one does). A request naming
    no atom does nothing, whatever comes back; the errors saying so are dropped on the displays
    given here before the handler sees them. Every other error reaches the handler as before,
    a BadAtom naming an atom the server does not have among them.

    They are taken as QVRLostWindows takes its own, through Xlib's per-display hook for
    converting errors (XESetWireToError), installed for BadAtom alone and handing every error it
    keeps on to whatever converted BadAtom before; the display's error handler itself is never
    replaced.

    Threads: any, but not while the calling thread holds the display's lock.
*/
namespace QVRMissingAtoms
{
/** Errors of requests on `display` (an Xlib Display*) that name atom None never reach the
    process's error handler. Installing again on the same display changes nothing; the display
    is forgotten when it is closed. */
void keepErrorsFromHandler (void* display);
} // namespace QVRMissingAtoms
