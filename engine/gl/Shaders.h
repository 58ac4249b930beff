// The renderer's two shader programs: textured quads tinted by their vertex colour, and coverage
// masks (a label's text, any alpha-only texture) drawn in their vertex colour.
#pragma once

#include <GLES2/gl2.h>
#include <string>

namespace engine {
namespace gl {

// Attribute slots, bound before linking so every program takes the same vertex layout.
enum Attribute : GLuint { kPositionAttribute = 0, kTexCoordAttribute = 1, kColorAttribute = 2 };

struct ShaderProgram {
    GLuint id = 0;
    GLint projection = -1; // vec4: scale x, scale y, offset x, offset y from points to clip space
    GLint texture = -1;
};

enum class ProgramKind { Textured, Coverage };
constexpr int kProgramKinds = 2;

const char* programName(ProgramKind kind);

// Compiles and links one of the renderer's programs. False with `error` naming the shader and
// holding the driver's message when compiling or linking fails; nothing is left behind then.
bool buildProgram(ProgramKind kind, ShaderProgram& out, std::string& error);
// The same for any pair of sources, the shaders named `name`.vert and `name`.frag.
bool buildProgramFromSources(const std::string& name, const char* vertexSource, const char* fragmentSource,
                             ShaderProgram& out, std::string& error);

} // namespace gl
} // namespace engine
