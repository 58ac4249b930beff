/*
 * Holds the GLSL sources of the renderer's programs and builds them. Both programs share one
 * vertex shader and differ in how the fragment shader uses the texture. buildProgram() picks the
 * sources for a kind and hands them to buildProgramFromSources(), which compiles, binds the
 * attribute slots, links and looks up the uniforms. Any failing step deletes the GL objects made
 * so far and puts the driver's log into the error. A GL context must be current.
 */
#include "engine/gl/Shaders.h"

#include <vector>

namespace engine {
namespace gl {

namespace {

// u_projection holds the scale in xy and the offset in zw. With scale 0.0025 and offset -1, x =
// 400 lands at 0, the middle of clip space, and x = 800 at 1, its right edge.
constexpr const char* kVertexShader = R"(
attribute vec2 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_color;
uniform vec4 u_projection;
varying vec2 v_texCoord;
varying vec4 v_color;
void main() {
    gl_Position = vec4(a_position * u_projection.xy + u_projection.zw, 0.0, 1.0);
    v_texCoord = a_texCoord;
    v_color = a_color;
}
)";

constexpr const char* kTexturedFragmentShader = R"(
precision mediump float;
uniform sampler2D u_texture;
varying vec2 v_texCoord;
varying vec4 v_color;
void main() {
    gl_FragColor = texture2D(u_texture, v_texCoord) * v_color;
}
)";

// Takes only the texture's alpha, because an alpha-only texture samples as black and multiplying
// by its colour would lose the vertex colour. The rgb is not scaled by the coverage.
constexpr const char* kCoverageFragmentShader = R"(
precision mediump float;
uniform sampler2D u_texture;
varying vec2 v_texCoord;
varying vec4 v_color;
void main() {
    gl_FragColor = vec4(v_color.rgb, v_color.a * texture2D(u_texture, v_texCoord).a);
}
)";

std::string infoLog(GLuint object, bool isProgram) {
    GLint length = 0;
    isProgram ? glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length)
              : glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    // The reported length counts the terminating null, so 1 also means an empty log.
    if (length <= 1)
        return "no message from the driver";
    std::vector<char> text(static_cast<size_t>(length));
    isProgram ? glGetProgramInfoLog(object, length, nullptr, text.data())
              : glGetShaderInfoLog(object, length, nullptr, text.data());
    std::string message(text.data());
    while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
        message.pop_back();
    return message;
}

// Returns 0 on failure, a name GL never gives to a shader, so callers can test the result
// directly.
GLuint compile(GLenum type, const char* source, const std::string& name, std::string& error) {
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled == GL_TRUE)
        return shader;
    error = "shader \"" + name + "\" did not compile: " + infoLog(shader, false);
    glDeleteShader(shader);
    return 0;
}

} // namespace

const char* programName(ProgramKind kind) {
    return kind == ProgramKind::Textured ? "textured" : "coverage";
}

bool buildProgram(ProgramKind kind, ShaderProgram& out, std::string& error) {
    const char* fragmentSource = kind == ProgramKind::Textured ? kTexturedFragmentShader : kCoverageFragmentShader;
    return buildProgramFromSources(programName(kind), kVertexShader, fragmentSource, out, error);
}

bool buildProgramFromSources(const std::string& name, const char* vertexSource, const char* fragmentSource,
                             ShaderProgram& out, std::string& error) {
    GLuint vertex = compile(GL_VERTEX_SHADER, vertexSource, name + ".vert", error);
    if (!vertex)
        return false;
    GLuint fragment = compile(GL_FRAGMENT_SHADER, fragmentSource, name + ".frag", error);
    if (!fragment) {
        // No program owns the vertex shader yet, so it has to be deleted here.
        glDeleteShader(vertex);
        return false;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    // Bindings take effect at the next link, so they must come before glLinkProgram.
    glBindAttribLocation(program, kPositionAttribute, "a_position");
    glBindAttribLocation(program, kTexCoordAttribute, "a_texCoord");
    glBindAttribLocation(program, kColorAttribute, "a_color");
    glLinkProgram(program);
    // The program keeps what it needs; the shaders go when it goes.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) {
        error = "shader program \"" + name + "\" did not link: " + infoLog(program, true);
        glDeleteProgram(program);
        return false;
    }
    // out is written only after a successful link, so on failure the caller's program stays as it
    // was. Uniform locations exist only once the program is linked.
    out.id = program;
    out.projection = glGetUniformLocation(program, "u_projection");
    out.texture = glGetUniformLocation(program, "u_texture");
    return true;
}

} // namespace gl
} // namespace engine
