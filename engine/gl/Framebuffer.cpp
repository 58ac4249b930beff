/*
 * Builds a texture and a framebuffer that renders into it, and tears both down again. create works
 * through the context's current bindings, so it saves them first and puts them back before it
 * reports the outcome. A refused framebuffer ends in destroy, which leaves both names at zero and
 * exists() false.
 */
#include "engine/gl/Framebuffer.h"

#include <cstdio>

namespace engine {
namespace gl {

bool Framebuffer::create(int width, int height, const uint8_t* rgba, std::string& error) {
    m_width = width;
    m_height = height;
    GLint previousFramebuffer = 0, previousTexture = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previousFramebuffer);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previousTexture);
    glGenTextures(1, &m_texture);
    glBindTexture(GL_TEXTURE_2D, m_texture);
    // The default minifying filter needs mipmaps, which this texture lacks. Clamping matters as
    // well: core OpenGL ES 2.0 cannot sample sizes that are not powers of two with repeat
    // wrapping.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glGenFramebuffers(1, &m_framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_texture, 0);
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    // Without pixels glTexImage2D only allocates storage with undefined contents. Clearing needs a
    // complete framebuffer, hence the status test.
    if (status == GL_FRAMEBUFFER_COMPLETE && !rgba) {
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previousFramebuffer));
    glBindTexture(GL_TEXTURE_2D, GLuint(previousTexture));
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        char text[96];
        snprintf(text, sizeof text, "a framebuffer of %d x %d pixels is incomplete (status 0x%04X)", width, height,
                 status);
        error = text;
        destroy();
        return false;
    }
    return true;
}

void Framebuffer::destroy() {
    // With both names zero no GL call is made, so a repeated destroy has no effect.
    if (m_framebuffer)
        glDeleteFramebuffers(1, &m_framebuffer);
    if (m_texture)
        glDeleteTextures(1, &m_texture);
    forget();
}

} // namespace gl
} // namespace engine
