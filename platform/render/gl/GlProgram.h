#pragma once

#include <string>
#include <unordered_map>

#include "platform/base/Color.h"
#include "platform/base/Mat3.h"
#include "platform/base/Mat4.h"
#include "platform/base/Vec2.h"
#include "platform/base/Vec3.h"
#include "platform/render/gl/GlApi.h"

namespace Platform {

// A linked GLSL program with its uniform locations looked up once each. Setting
// a uniform the program does not use does nothing.
class GlProgram {
public:
    GlProgram() = default;
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;
    ~GlProgram();

    // Compiles and links; false, with the compiler's log as an error, on failure.
    bool Build(const std::string& _name, const std::string& _vertex, const std::string& _fragment);
    void Use() const { glUseProgram(m_program); }
    GLint Location(const std::string& _uniform);

    void Set(const std::string& _uniform, int _value) { glUniform1i(Location(_uniform), _value); }
    void Set(const std::string& _uniform, float _value) { glUniform1f(Location(_uniform), _value); }
    void Set(const std::string& _uniform, Vec2 _value) { glUniform2f(Location(_uniform), _value.x, _value.y); }
    void Set(const std::string& _uniform, Vec3 _value) {
        glUniform3f(Location(_uniform), _value.x, _value.y, _value.z);
    }
    void Set(const std::string& _uniform, Color _value) {
        glUniform4f(Location(_uniform), _value.r, _value.g, _value.b, _value.a);
    }
    void SetRgb(const std::string& _uniform, Color _value) {
        glUniform3f(Location(_uniform), _value.r, _value.g, _value.b);
    }
    void Set(const std::string& _uniform, const Mat4& _value) {
        glUniformMatrix4fv(Location(_uniform), 1, GL_FALSE, &_value.c0.x);
    }
    void Set(const std::string& _uniform, const Mat3& _value) {
        glUniformMatrix3fv(Location(_uniform), 1, GL_FALSE, &_value.c0.x);
    }

private:
    GLuint m_program = 0;
    std::unordered_map<std::string, GLint> m_locations;
};

} // namespace Platform
