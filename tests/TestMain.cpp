#include "TestDataFolders.h"

#include <Orbolib/core/ErrorAlert.h>

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>
#include <dlfcn.h>
#include <iostream>

// JUCE uses WM_PROTOCOLS and WM_STATE without checking that the atom exists, and on a bare X server
// (xvfb-run starts no window manager) it does not, so creating any window ends the program with
// BadAtom. The atoms are made here, before JUCE reads them; the connection stays open so that the
// server does not reset and forget them.
static void createWindowManagerAtoms()
{
    const char* display = std::getenv ("DISPLAY");
    if (display == nullptr)
        return;

    auto* x11 = dlopen ("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (x11 == nullptr)
        return;

    using OpenDisplay = void* (*)(const char*);
    using InternAtom = unsigned long (*) (void*, const char*, int);
    using Flush = int (*) (void*);
    using ErrorHandler = int (*) (void*, void*);
    using SetErrorHandler = ErrorHandler (*) (ErrorHandler);
    auto openDisplay = reinterpret_cast<OpenDisplay> (dlsym (x11, "XOpenDisplay"));
    auto internAtom = reinterpret_cast<InternAtom> (dlsym (x11, "XInternAtom"));
    auto flush = reinterpret_cast<Flush> (dlsym (x11, "XFlush"));
    auto setErrorHandler = reinterpret_cast<SetErrorHandler> (dlsym (x11, "XSetErrorHandler"));
    if (openDisplay == nullptr || internAtom == nullptr || flush == nullptr || setErrorHandler == nullptr)
        return;

    // Test programs share one X server: a window of another program can vanish between JUCE's
    // query and its next request. Xlib's own handler ends the program on that BadWindow; JUCE
    // ignores such errors, but installs its handler only in a standalone application.
    setErrorHandler ([] (void*, void*) { return 0; });

    static void* connection = openDisplay (display);
    if (connection == nullptr)
        return;

    for (auto* name :
         {"WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_STATE", "WM_CHANGE_STATE"})
        internAtom (connection, name, 0);

    // Gestures never move the real pointer, but a window another program maps under it sends
    // this program's windows real enter and exit events, which end a hover a test relies on. The
    // pointer waits in the screen's far corner, where no test window reaches (scripts/test makes
    // the screen large).
    using DefaultScreen = int (*) (void*);
    using RootWindow = unsigned long (*) (void*);
    using DisplaySize = int (*) (void*, int);
    using WarpPointer = int (*) (void*, unsigned long, unsigned long, int, int, unsigned, unsigned, int, int);
    auto defaultScreen = reinterpret_cast<DefaultScreen> (dlsym (x11, "XDefaultScreen"));
    auto rootWindow = reinterpret_cast<RootWindow> (dlsym (x11, "XDefaultRootWindow"));
    auto displayWidth = reinterpret_cast<DisplaySize> (dlsym (x11, "XDisplayWidth"));
    auto displayHeight = reinterpret_cast<DisplaySize> (dlsym (x11, "XDisplayHeight"));
    auto warpPointer = reinterpret_cast<WarpPointer> (dlsym (x11, "XWarpPointer"));
    if (defaultScreen != nullptr && rootWindow != nullptr && displayWidth != nullptr && displayHeight != nullptr
        && warpPointer != nullptr)
    {
        const int screen = defaultScreen (connection);
        warpPointer (connection, 0, rootWindow (connection), 0, 0, 0, 0, displayWidth (connection, screen) - 1,
                     displayHeight (connection, screen) - 1);
    }

    flush (connection);
}

// Message-thread objects (change broadcasters, timers) need JUCE initialised, also headless.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    createWindowManagerAtoms();
    juce::ScopedJuceInitialiser_GUI juce;

    // No test reaches the real data folders, and no test opens a real alert window (a modal loop
    // would hang the run): an "error" alert that no test expects is only printed.
    TestDataFolders dataFolders;
    ErrorAlert::setHandler ([] (const juce::String& message)
                            { std::cerr << "unexpected \"error\" alert: " << message << std::endl; });

    const auto result = RUN_ALL_TESTS();

    // Singletons that write files when they go (the missing-file list's "path.xml") go while the
    // data folders still point at the temporary ones.
    juce::DeletedAtShutdown::deleteAll();
    ErrorAlert::setHandler (nullptr);
    return result;
}
