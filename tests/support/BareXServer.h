#pragma once

// A bare X server (Xvfb without a window manager) lacks the WM_PROTOCOLS atoms, and JUCE
// sets that property on every window it opens: the X error ends the process. JUCE looks
// the atoms up once, when it first talks to the server, so they are made before that, on
// a connection that stays open so that the server keeps them. It also keeps a window that
// another test process closed from ending this one. True when a display is there.
bool prepareBareXServer();
