#include "support/BareXServer.h"

// Kept out of the header: Xlib's macros (KeyPress, None, Bool ...) would clash with JUCE's names.
#include <X11/Xlib.h>

#include <cstdlib>
#include <initializer_list>

namespace
{
XErrorHandler defaultXErrorHandler = nullptr;

// Test processes share one display, so a window another process owns (the focused one, say)
// can go between JUCE's look at the window tree and its next request about it. JUCE installs
// its own handler only in an application; without one, Xlib's default ends the process.
int ignoreVanishedWindows (Display* display, XErrorEvent* event)
{
    if (event->error_code == BadWindow)
        return 0;
    return defaultXErrorHandler != nullptr ? defaultXErrorHandler (display, event) : 0;
}
}

bool prepareBareXServer()
{
    static Display* display = std::getenv ("DISPLAY") != nullptr ? XOpenDisplay (nullptr) : nullptr;
    if (display == nullptr)
        return false;
    if (defaultXErrorHandler == nullptr)
        defaultXErrorHandler = XSetErrorHandler (ignoreVanishedWindows);
    for (const char* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE",
                              "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN" })
        XInternAtom (display, name, False);
    XSync (display, False);
    return true;
}
