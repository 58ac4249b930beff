// GLX, opened when the first GLX window is made rather than linked, as Xlib is: a headless run never
// maps it. The GLES2 calls of the renderer reach a GLX context through the same GL dispatch as an
// EGL one (libglvnd), so only the window's own calls go through this table.
#pragma once

#include <GL/glx.h>
#include <string>

namespace engine {
namespace gl {

// The GLX entry points a window context calls, each named after its GLX function; the extension
// functions are taken through GetProcAddressARB and valid only where the extension is listed.
struct GLXLibrary {
    const char* (*QueryExtensionsString)(Display* display, int screen);
    GLXFBConfig* (*ChooseFBConfig)(Display* display, int screen, const int* attributes, int* count);
    int (*GetFBConfigAttrib)(Display* display, GLXFBConfig config, int attribute, int* value);
    XVisualInfo* (*GetVisualFromFBConfig)(Display* display, GLXFBConfig config);
    Bool (*MakeContextCurrent)(Display* display, GLXDrawable draw, GLXDrawable read, GLXContext context);
    void (*DestroyContext)(Display* display, GLXContext context);
    void (*SwapBuffers)(Display* display, GLXDrawable drawable);
    // GLX_ARB_create_context
    GLXContext (*CreateContextAttribsARB)(Display* display, GLXFBConfig config, GLXContext share, Bool direct,
                                          const int* attributes);
    // GLX_EXT_swap_control, GLX_MESA_swap_control
    void (*SwapIntervalEXT)(Display* display, GLXDrawable drawable, int interval);
    int (*SwapIntervalMESA)(unsigned interval);
};

// The system's GLX ("libGLX.so.0", else "libGL.so.1"), opened once, on first use; null when it
// cannot be loaded or lacks an entry point, with the reason in *why. It stays loaded.
const GLXLibrary* glxLibrary(std::string* why);

} // namespace gl
} // namespace engine
