/*
 * Compiles two shader stages, links them into a program and remembers its uniform locations. Build
 * must succeed before a uniform is looked up, since a location is kept for the life of the object.
 * The setters write to whichever program is current, so Use comes before them.
 */
#include "platform/render/gl/GlProgram.h"

#include <vector>

#include "platform/base/Log.h"

namespace Platform {

namespace {

// The compiler's or linker's message about _object.
template <class GetInteger, class GetLog> std::string InfoLog(GLuint _object, GetInteger _getInteger, GetLog _getLog) {
    GLint length = 0;
    _getInteger(_object, GL_INFO_LOG_LENGTH, &length);
    // GL's length counts the terminating zero. At least one zeroed char is kept, so an empty log
    // still gives a valid string.
    std::vector<char> log(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
    _getLog(_object, static_cast<GLsizei>(log.size()), nullptr, log.data());
    return log.data();
}

GLuint Compile(const std::string& _name, GLenum _stage, const std::string& _source) {
    GLuint shader = glCreateShader(_stage);
    const char* text = _source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE) return shader;
    Log::Error("[Render] the " + std::string(_stage == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader of '" +
               _name + "' does not compile: " + InfoLog(shader, glGetShaderiv, glGetShaderInfoLog));
    glDeleteShader(shader);
    return 0;
}

} // namespace

GlProgram::~GlProgram() {
    if (m_program) glDeleteProgram(m_program);
}

bool GlProgram::Build(const std::string& _name, const std::string& _vertex, const std::string& _fragment) {
    GLuint vertex = Compile(_name, GL_VERTEX_SHADER, _vertex);
    GLuint fragment = Compile(_name, GL_FRAGMENT_SHADER, _fragment);
    // Checked only after both stages have compiled, so one run logs the errors of both.
    if (!vertex || !fragment) {
        if (vertex) glDeleteShader(vertex);
        if (fragment) glDeleteShader(fragment);
        return false;
    }
    m_program = glCreateProgram();
    glAttachShader(m_program, vertex);
    glAttachShader(m_program, fragment);
    glLinkProgram(m_program);
    // The program still holds the attached shaders, so this only marks them; GL frees them when
    // the program is deleted.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = GL_FALSE;
    glGetProgramiv(m_program, GL_LINK_STATUS, &ok);
    if (ok == GL_TRUE) return true;
    Log::Error("[Render] the program '" + _name +
               "' does not link: " + InfoLog(m_program, glGetProgramiv, glGetProgramInfoLog));
    glDeleteProgram(m_program);
    // Keeps the destructor from deleting the same name again.
    m_program = 0;
    return false;
}

GLint GlProgram::Location(const std::string& _uniform) {
    auto found = m_locations.find(_uniform);
    if (found != m_locations.end()) return found->second;
    GLint location = glGetUniformLocation(m_program, _uniform.c_str());
    // A location of -1, for a name the program does not use, is kept as well, so GL is asked once;
    // glUniform calls ignore -1.
    m_locations.emplace(_uniform, location);
    return location;
}

} // namespace Platform
