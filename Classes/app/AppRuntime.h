// The runtime's start-up and release, and the entries a platform host calls: surface created,
// one frame, background, foreground, and destruction of the application object.
#pragma once

struct lua_State;

namespace VELD {

// Start-up of the runtime, called once by the launch callback.
void appInit();
// Release of the runtime, in a fixed order, called once by the application object's destruction.
void appRelease();

// The GL surface exists (again); width and height in pixels. The first call creates and launches
// the application; later ones (a lost and recreated GL context) only tell the engine.
void onSurfaceCreated(int width, int height);
// One frame of the director.
void onFrame();
void onEnterBackground();
void onEnterForeground();
// Ends the director (the scene leaves the stage), then destroys the application object, which
// runs the whole shutdown.
void destroyApplication();
// veld-sim's reload: destroyApplication, then a first surface again, so the whole shutdown and
// start-up run and the game starts over in a fresh Lua state. The engine's settings stay.
void restartApplication(int width, int height);

// Host settings, made before the first surface.
// The blocking pause of the launch callback (3 seconds by default).
void setStartupPauseSeconds(double seconds);
double getStartupPauseSeconds();
// Called with the Lua state after every script module group is registered (veld-sim's `sim`).
using ScriptHostExtension = void (*)(lua_State* L);
void setScriptHostExtension(ScriptHostExtension extension);

} // namespace VELD
