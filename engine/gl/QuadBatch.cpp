/*
 * Turns collected quads into indexed GL draws with as few state changes as it can. Vertices pile
 * up under one key until the key or the projection changes or the owner calls flush(), which sets
 * what differs from the cached state, uploads the vertices and draws them. createBuffers() and
 * setPrograms() must come before the first flush that has quads. Code that changes these GL
 * bindings elsewhere has to call invalidateState(), or the cache will skip calls that are needed.
 */
#include "engine/gl/QuadBatch.h"

#include <cstddef>

namespace engine {
namespace gl {

void QuadBatch::createBuffers() {
    std::vector<GLushort> indices(size_t(kQuadsPerDraw) * 6);
    for (unsigned quad = 0; quad < kQuadsPerDraw; ++quad) {
        // Quad 1 starts at vertex 4 and gets the indices 4, 5, 6, 6, 5, 7. The last quad, 16383,
        // ends at vertex 65535, the largest value a GLushort holds.
        GLushort first = static_cast<GLushort>(quad * 4);
        GLushort* out = &indices[size_t(quad) * 6];
        // bottom-left, bottom-right, top-left; top-left, bottom-right, top-right
        out[0] = first, out[1] = GLushort(first + 1), out[2] = GLushort(first + 2);
        out[3] = GLushort(first + 2), out[4] = GLushort(first + 1), out[5] = GLushort(first + 3);
    }
    glGenBuffers(1, &m_indexBuffer);
    glGenBuffers(1, &m_vertexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(GLushort)), indices.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, m_vertexBuffer);
    // The arrays are enabled only here; flush() sets their pointers but relies on them staying
    // enabled.
    glEnableVertexAttribArray(kPositionAttribute);
    glEnableVertexAttribArray(kTexCoordAttribute);
    glEnableVertexAttribArray(kColorAttribute);
    m_vertices.clear();
    invalidateState();
}

void QuadBatch::invalidateState() {
    m_stateKnown = false;
    m_program = -1;
    // Projection uniforms live in the program objects, so each one must be uploaded again. Zeroed
    // serials no longer match the current serial, which does that on the next use.
    for (unsigned& serial : m_programProjectionSerial)
        serial = 0;
    ++m_projectionSerial;
}

void QuadBatch::setProjection(float scaleX, float scaleY, float offsetX, float offsetY) {
    const float projection[4] = {scaleX, scaleY, offsetX, offsetY};
    bool same = true;
    for (int i = 0; i < 4; ++i)
        same = same && projection[i] == m_projection[i];
    if (same)
        return;
    // The waiting quads belong to the old projection, so they are drawn before it is overwritten.
    flush();
    for (int i = 0; i < 4; ++i)
        m_projection[i] = projection[i];
    ++m_projectionSerial;
}

void QuadBatch::useProgram(ProgramKind kind) {
    int index = static_cast<int>(kind);
    const ShaderProgram& program = m_programs[index];
    if (m_program != index) {
        glUseProgram(program.id);
        glUniform1i(program.texture, 0);
        m_program = index;
    }
    // Each program remembers the serial it last received. If program 0 has serial 2 and the
    // projection moves to 3 while program 1 is in use, program 0 gets its upload when it is next
    // used.
    if (m_programProjectionSerial[index] != m_projectionSerial) {
        glUniform4fv(program.projection, 1, m_projection);
        m_programProjectionSerial[index] = m_projectionSerial;
    }
}

void QuadBatch::bindTexture(GLuint texture) {
    if (m_stateKnown && texture == m_texture)
        return;
    glBindTexture(GL_TEXTURE_2D, texture);
    m_texture = texture;
}

void QuadBatch::flush() {
    if (m_vertices.empty())
        return;
    if (!m_stateKnown) {
        // Everything below is set now, whatever the cache said.
        glBindBuffer(GL_ARRAY_BUFFER, m_vertexBuffer);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_indexBuffer);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, m_key.texture);
        m_texture = m_key.texture;
        glEnable(GL_BLEND);
        glBlendFunc(m_key.blend.src, m_key.blend.dst);
        m_blend = m_key.blend;
        m_stateKnown = true;
    }
    useProgram(m_key.program);
    bindTexture(m_key.texture);
    if (!(m_blend == m_key.blend)) {
        glBlendFunc(m_key.blend.src, m_key.blend.dst);
        m_blend = m_key.blend;
    }
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(m_vertices.size() * sizeof(Vertex)), m_vertices.data(), GL_STREAM_DRAW);
    size_t quads = m_vertices.size() / 4;
    for (size_t first = 0; first < quads; first += kQuadsPerDraw) {
        size_t count = quads - first < kQuadsPerDraw ? quads - first : kQuadsPerDraw;
        // An offset into the bound vertex buffer, not a real address. Indices restart at 0 for
        // each draw, so the attribute pointers move instead: 20000 quads draw as 16384 and then
        // 3616, the second from byte 1310720 (65536 vertices of 20 bytes).
        const char* base = reinterpret_cast<const char*>(first * 4 * sizeof(Vertex));
        glVertexAttribPointer(kPositionAttribute, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), base + offsetof(Vertex, x));
        glVertexAttribPointer(kTexCoordAttribute, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), base + offsetof(Vertex, u));
        glVertexAttribPointer(kColorAttribute, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                              base + offsetof(Vertex, r));
        glDrawElements(GL_TRIANGLES, GLsizei(count * 6), GL_UNSIGNED_SHORT, nullptr);
        ++m_counters.drawCalls;
    }
    m_counters.vertices += static_cast<unsigned>(m_vertices.size());
    m_vertices.clear();
}

} // namespace gl
} // namespace engine
