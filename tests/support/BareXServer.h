#pragma once

#include <X11/Xlib.h>

#include <cstdlib>

// A bare X server (Xvfb without a window manager) lacks the WM_PROTOCOLS atoms, and JUCE
// sets that property on every window it opens: the X error ends the process. JUCE looks
// the atoms up once, when it first talks to the server, so they are made before that, on
// a connection that stays open so that the server keeps them. True when a display is there.
inline bool prepareBareXServer()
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
