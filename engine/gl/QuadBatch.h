// Quads collected into batches that share a program, a texture and a blend function, each batch
// drawn with one upload of its vertices and one indexed draw call (more only past the 16-bit
// index range). The GL switches are cached, so unchanged state costs no GL call.
#pragma once

#include "engine/gl/Shaders.h"

#include <GLES2/gl2.h>
#include <cstdint>
#include <vector>

namespace engine {
namespace gl {

struct Vertex {
    float x, y; // points in the target's space
    float u, v;
    uint8_t r, g, b, a;
};

struct BlendFactors {
    GLenum src = GL_ONE;
    GLenum dst = GL_ONE_MINUS_SRC_ALPHA;
    bool operator==(const BlendFactors& o) const { return src == o.src && dst == o.dst; }
};

struct BatchKey {
    ProgramKind program = ProgramKind::Textured;
    GLuint texture = 0;
    BlendFactors blend;
    bool operator==(const BatchKey& o) const {
        return program == o.program && texture == o.texture && blend == o.blend;
    }
};

// What was drawn since the counters were last reset.
struct DrawCounters {
    unsigned drawCalls = 0;
    unsigned vertices = 0;
};

class QuadBatch {
public:
    // Quads per draw call: their vertices must be reachable by 16-bit indices.
    static constexpr unsigned kQuadsPerDraw = 16384;

    // Makes the index and vertex buffers in the current context (the old names, of a lost
    // context, are forgotten, not deleted).
    void createBuffers();
    // Forgets every cached switch, so the next batch sets them all.
    void invalidateState();
    void setPrograms(const ShaderProgram* programs) { m_programs = programs; }
    // Clip space from points: scale and offset of each axis. Flushes when it changes.
    void setProjection(float scaleX, float scaleY, float offsetX, float offsetY);

    // Appends a quad (corners bottom-left, bottom-right, top-left, top-right); a new key draws the
    // quads collected so far first.
    void add(const BatchKey& key, const Vertex quad[4]) {
        if (!(key == m_key) && !m_vertices.empty())
            flush();
        m_key = key;
        m_vertices.insert(m_vertices.end(), quad, quad + 4);
    }
    // Draws what is collected.
    void flush();

    DrawCounters& counters() { return m_counters; }

    // Binds a texture through the cache (uploads need one bound).
    void bindTexture(GLuint texture);

private:
    // The projection uniform of the program is set when the program is used.
    void useProgram(ProgramKind kind);

    const ShaderProgram* m_programs = nullptr;
    GLuint m_indexBuffer = 0;
    GLuint m_vertexBuffer = 0;
    BatchKey m_key;
    std::vector<Vertex> m_vertices;
    DrawCounters m_counters;
    float m_projection[4] = {1, 1, 0, 0};

    // The cached state; while it is not known, all of it is set before the next draw. Blending is
    // always on (a copy blends with one, zero).
    bool m_stateKnown = false;
    int m_program = -1;
    unsigned m_projectionSerial = 1;
    unsigned m_programProjectionSerial[kProgramKinds] = {0, 0};
    GLuint m_texture = 0;
    BlendFactors m_blend;
};

} // namespace gl
} // namespace engine
