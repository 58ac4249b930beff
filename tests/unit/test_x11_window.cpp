// The X error handler a window's display connection installs. Xlib's error handler is the
// process's. The window's goes in with the connection, once, and passes every error about anything
// but the window on to the one it found: a connection that failed, however often it was tried, must
// leave that one in place, or the window's handler would find itself behind itself and pass an
// error on to itself for ever.
#include <gtest/gtest.h>

// Xlib's macros (None, Bool) after gtest's headers, which use those names.
#include "engine/gl/X11Window.h"

#include <cstdlib>
#include <string>

namespace {

using namespace engine;

int g_applicationErrors = 0;
int countApplicationError(Display*, XErrorEvent*) {
    ++g_applicationErrors;
    return 0;
}

// Run without a server, and again under Xvfb (DISPLAY set), where the connection made after the
// failed ones takes an error of the application's.
TEST(X11Window, FailedConnectionsLeaveTheErrorHandlerAlone) {
    std::string why;
    const gl::X11Library* x = gl::x11Library(&why);
    if (!x)
        GTEST_SKIP() << why;
    const char* display = getenv("DISPLAY");
    const std::string server = display ? display : "";
    XErrorHandler before = x->SetErrorHandler(countApplicationError);
    setenv("DISPLAY", ":4242", 1); // no server listens there
    for (int attempt = 0; attempt < 2; ++attempt) {
        gl::X11Window window;
        std::string error;
        ASSERT_FALSE(window.openDisplay(error));
        EXPECT_EQ(error, "cannot open the X display :4242");
    }
    EXPECT_EQ(x->SetErrorHandler(countApplicationError), countApplicationError);
    if (!server.empty()) {
        setenv("DISPLAY", server.c_str(), 1);
        gl::X11Window window;
        std::string error;
        ASSERT_TRUE(window.openDisplay(error)) << error;
        x->DestroyWindow(window.display(), None); // BadWindow, about no window of ours
        x->Sync(window.display(), False);
        EXPECT_EQ(g_applicationErrors, 1);
    } else {
        unsetenv("DISPLAY");
    }
    x->SetErrorHandler(before);
}

} // namespace
