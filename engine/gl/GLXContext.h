// A window context through GLX: an OpenGL ES 2 context (GLX_EXT_create_context_es2_profile) on an
// X11 window made in the visual of its frame buffer configuration. Where the GL draws in software
// (Mesa's llvmpipe), GLX shows each frame through MIT shared memory when the X server offers it,
// where an EGL window surface writes every frame's pixels through the X socket.
#pragma once

#include "engine/gl/GLContext.h"

#include <memory>
#include <string>

namespace engine {
namespace gl {

// nullptr with `error` set when GLX cannot be loaded, lacks OpenGL ES contexts or refuses one.
std::unique_ptr<GLContext> createGlxWindow(int width, int height, const std::string& title, std::string& error);

} // namespace gl
} // namespace engine
