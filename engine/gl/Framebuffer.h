// An off-screen colour target: an RGBA texture with a framebuffer object drawing into it.
#pragma once

#include <GLES2/gl2.h>
#include <cstdint>
#include <string>

namespace engine {
namespace gl {

class Framebuffer {
public:
    // Makes the texture and the framebuffer in the current context, filled from `rgba` (rows from
    // the bottom) or transparent black. The old names, of a lost context, are forgotten. False
    // (error set) when the driver refuses the framebuffer.
    bool create(int width, int height, const uint8_t* rgba, std::string& error);
    // Deletes the GL objects (in the current context).
    void destroy();
    // Forgets the GL objects without deleting them: their context is gone.
    void forget() { m_texture = m_framebuffer = 0; }

    bool exists() const { return m_framebuffer != 0; }
    GLuint texture() const { return m_texture; }
    GLuint framebuffer() const { return m_framebuffer; }
    int width() const { return m_width; }
    int height() const { return m_height; }

private:
    GLuint m_texture = 0;
    GLuint m_framebuffer = 0;
    int m_width = 0;
    int m_height = 0;
};

} // namespace gl
} // namespace engine
