#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <cstdlib>

// Test processes share one virtual display: a request about a window that another process
// has just closed must not end this one.
TEST (SharedDisplay, ARequestAboutAWindowClosedElsewhereLeavesTheProcessRunning)
{
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "no display";

    Display* owner = XOpenDisplay (nullptr);
    Display* asker = XOpenDisplay (nullptr);
    ASSERT_NE (owner, nullptr);
    ASSERT_NE (asker, nullptr);

    const auto window = XCreateSimpleWindow (owner, DefaultRootWindow (owner), 0, 0, 10, 10, 0, 0, 0);
    XSync (owner, False);
    XDestroyWindow (owner, window);
    XSync (owner, False);

    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    const auto found = XQueryTree (asker, window, &root, &parent, &children, &count);
    XSync (asker, False);
    if (children != nullptr)
        XFree (children);

    EXPECT_EQ (found, 0);
    XCloseDisplay (asker);
    XCloseDisplay (owner);
}
