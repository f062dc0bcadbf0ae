#include "support/BareXServer.h"

// Kept out of the header: Xlib's macros (KeyPress, None, Bool ...) would clash with JUCE's names.
#include <X11/Xlib.h>

#include <cstdlib>
#include <initializer_list>

bool prepareBareXServer()
{
    static Display* display = std::getenv ("DISPLAY") != nullptr ? XOpenDisplay (nullptr) : nullptr;
    if (display == nullptr)
        return false;
    for (const char* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE",
                              "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN" })
        XInternAtom (display, name, False);
    XSync (display, False);
    return true;
}
