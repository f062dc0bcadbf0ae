#include <gtest/gtest.h>

#include "common/JuceHeaders.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <csignal>
#include <iostream>
#include <sys/wait.h>
#include <unistd.h>

// Starts the real application under the test's X display and drives it as a window manager would.
namespace
{
const char* const appTitle = "Dazod - Music + MIDI You Control";

// Windows of other programs come and go while the test walks the tree; an error about one
// that is already gone is expected and must not end the test process.
int ignoreXErrors (Display*, XErrorEvent*) { return 0; }

struct XDisplay
{
    XDisplay() { XSetErrorHandler (ignoreXErrors); }
    Display* display = XOpenDisplay (nullptr);
    ~XDisplay() { if (display != nullptr) XCloseDisplay (display); }
};

juce::String windowTitle (Display* d, Window w)
{
    juce::String title;
    for (auto* property : { "_NET_WM_NAME", "WM_NAME" })
    {
        Atom type; int format; unsigned long items, after; unsigned char* data = nullptr;
        if (XGetWindowProperty (d, w, XInternAtom (d, property, False), 0, 1024, False, AnyPropertyType,
                                &type, &format, &items, &after, &data) == Success && data != nullptr)
        {
            if (format == 8)
                title = juce::String::fromUTF8 ((const char*) data, (int) items);
            XFree (data);
        }
        if (title.isNotEmpty())
            break;
    }
    return title;
}

pid_t windowPid (Display* d, Window w)
{
    Atom pidAtom = XInternAtom (d, "_NET_WM_PID", False);
    Atom type; int format; unsigned long items, after; unsigned char* data = nullptr;
    pid_t pid = 0;
    if (XGetWindowProperty (d, w, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after, &data) == Success && data != nullptr)
    {
        if (items == 1)
            pid = (pid_t) *(unsigned long*) data;
        XFree (data);
    }
    return pid;
}

void collectWindows (Display* d, Window w, std::vector<Window>& out)
{
    Window root, parent, *children = nullptr;
    unsigned int n = 0;
    if (! XQueryTree (d, w, &root, &parent, &children, &n))
        return;
    for (unsigned int i = 0; i < n; ++i)
    {
        out.push_back (children[i]);
        collectWindows (d, children[i], out);
    }
    if (children != nullptr)
        XFree (children);
}

Window findAppWindow (Display* d, pid_t pid, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (juce::Time::getMillisecondCounter() < end)
    {
        std::vector<Window> all;
        collectWindows (d, DefaultRootWindow (d), all);
        for (auto w : all)
        {
            XWindowAttributes attrs;
            if (windowPid (d, w) == pid && windowTitle (d, w) == appTitle
                && XGetWindowAttributes (d, w, &attrs) && attrs.map_state == IsViewable)
                return w;
        }
        juce::Thread::sleep (100);
    }
    return 0;
}

pid_t startApp()
{
    const pid_t pid = fork();
    if (pid == 0)
    {
        ::setenv ("JACK_DEFAULT_SERVER", "dazod-no-such-server", 1);
        execl (DAZOD_APP_BINARY, DAZOD_APP_BINARY, (char*) nullptr);
        _exit (127);
    }
    return pid;
}

// Waits for the process to end; -1 when it is still running after the timeout.
int waitForExit (pid_t pid, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (juce::Time::getMillisecondCounter() < end)
    {
        int status = 0;
        if (waitpid (pid, &status, WNOHANG) == pid)
            return WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);
        juce::Thread::sleep (50);
    }
    return -1;
}

// What a window manager sends when the user presses the title bar's close button.
void sendCloseRequestOnce (Display* d, Window w)
{
    XEvent ev {};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = w;
    ev.xclient.message_type = XInternAtom (d, "WM_PROTOCOLS", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = (long) XInternAtom (d, "WM_DELETE_WINDOW", False);
    ev.xclient.data.l[1] = CurrentTime;
    XSendEvent (d, w, False, NoEventMask, &ev);
    XFlush (d);
}

// A window can be mapped a moment before its program reads events; a user clicking close
// that early would click again, and so does this.
int closeAndWaitForExit (Display* d, Window w, pid_t pid)
{
    juce::Thread::sleep (500);
    for (int attempt = 0; attempt < 4; ++attempt)
    {
        sendCloseRequestOnce (d, w);
        const int result = waitForExit (pid, 10000);
        if (result != -1)
            return result;
    }

    // Still running: show where it hangs.
    juce::ChildProcess gdb;
    if (gdb.start (juce::StringArray { "gdb", "-p", juce::String (pid), "-batch", "-ex", "thread apply all bt 15" }))
        std::cerr << gdb.readAllProcessOutput() << std::endl;
    return -1;
}
} // namespace

class ApplicationWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (std::getenv ("DISPLAY") == nullptr || x.display == nullptr)
            GTEST_SKIP() << "needs an X display (the test script runs the suite under xvfb-run)";

        // On a desktop the window manager has made these atoms long before any program starts;
        // a bare virtual display has not, and the application only looks up existing ones.
        for (auto* name : { "WM_PROTOCOLS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_TAKE_FOCUS" })
            XInternAtom (x.display, name, False);
        XSync (x.display, False);
    }

    void TearDown() override
    {
        for (auto pid : started)
            if (waitForExit (pid, 0) == -1)
            {
                kill (pid, SIGKILL);
                waitForExit (pid, 5000);
            }
    }

    pid_t start()
    {
        auto pid = startApp();
        started.push_back (pid);
        return pid;
    }

    XDisplay x;
    std::vector<pid_t> started;
};

TEST_F (ApplicationWindow, OpensFullScreenWithItsTitleAndQuitsThroughTheCloseButton)
{
    auto* d = x.display;
    const auto pid = start();
    const auto w = findAppWindow (d, pid, 30000);
    ASSERT_NE (w, 0u) << "no main window appeared";

    // Full screen: the window covers the whole screen.
    juce::Thread::sleep (300);
    XWindowAttributes attrs;
    ASSERT_TRUE (XGetWindowAttributes (d, w, &attrs));
    Window child;
    int rootX = 0, rootY = 0;
    XTranslateCoordinates (d, w, DefaultRootWindow (d), 0, 0, &rootX, &rootY, &child);
    const auto* screen = DefaultScreenOfDisplay (d);
    EXPECT_EQ (rootX, 0);
    EXPECT_EQ (rootY, 0);
    EXPECT_EQ (attrs.width, std::min (WidthOfScreen (screen), 3840));
    EXPECT_EQ (attrs.height, std::min (HeightOfScreen (screen), 2160));

    EXPECT_EQ (closeAndWaitForExit (d, w, pid), 0) << "the application did not quit without a question";
}

TEST_F (ApplicationWindow, ASecondInstanceStartsIndependently)
{
    auto* d = x.display;
    const auto first = start();
    const auto firstWindow = findAppWindow (d, first, 30000);
    ASSERT_NE (firstWindow, 0u);

    const auto second = start();
    const auto secondWindow = findAppWindow (d, second, 30000);
    ASSERT_NE (secondWindow, 0u) << "the second instance opened no window of its own";
    EXPECT_NE (firstWindow, secondWindow);

    EXPECT_EQ (closeAndWaitForExit (d, secondWindow, second), 0);
    EXPECT_EQ (waitForExit (first, 0), -1) << "closing the second instance ended the first";

    EXPECT_EQ (closeAndWaitForExit (d, firstWindow, first), 0);
}
