// veld-sim's drawing: a window when a display exists (and --headless is not given), else a
// headless context; the null renderer when neither can be had. The window shows its frames through
// GLX where it can, else an EGL window surface; VELD_WINDOW_API=glx or egl allows only the one.
// Screenshots, the window's events and the lost-context path.
#pragma once

#include <string>

namespace engine {
class Node;
}

namespace sim {

struct Options;

// Makes the context and the renderer and hands the renderer to the director; one log line when
// there is none. Before the first surface.
void startRenderer(const Options& options, const std::string& title);
// Whether frames are drawn (a renderer exists and has not failed).
bool drawing();
// The window's events: a resize changes the frame size, a close asks for the end of the run,
// the left mouse button is touch 0 (queued like sim.touch). Before each frame.
void handleWindowEvents();
// The current frame size in pixels (the window's, once it was resized).
int frameWidth();
int frameHeight();
// Whether a file name fits what screenshots are: PNG images, named ".png" (any case).
bool isPngName(const std::string& path);
// Writes the frame just drawn as the window shows it; false (logged) when it cannot.
bool saveScreenshot(const std::string& path);
// Writes the last drawn frame (sim.screenshot); false when there is no renderer.
bool saveLastFrame(const std::string& path);
// Shows the frame just drawn.
void presentFrame();
// A node drawn over the game in every frame (the error screen); nullptr for none.
void setOverlay(engine::Node* overlay);
// Draws the running scene as it stands, with nothing of the game run (a game stopped by an error).
void drawStillFrame();
// The GL context is destroyed and a new one made, then the surface entry hears of it.
void loseContext();
// Before exit: the renderer, then the context.
void stopRenderer();

} // namespace sim
