/*
 * Turns a pair of shader sources into a linked OpenGL program and keeps its id. Build compiles
 * both stages, links them and replaces the held program only on success; failures are logged and
 * reported as false. Everything here needs a current OpenGL context, the destructor of a built
 * program included.
 */
#include "frontend/gl_program.h"

#include "frontend/gl.h"

#include <vector>

#include "engine/log/log.h"

namespace torvane::frontend {

namespace {

#ifdef TORVANE_GLES
// The shaders are written for GLSL 3.30 core; ES 3.00 reads the same text once it has its own
// version line and default precisions.
std::string ForGles(const char* source) {
  std::string text(source);
  const std::string desktop = "#version 330 core";
  // Only a version line at the very start is swapped; any other text goes through unchanged.
  if (text.compare(0, desktop.size(), desktop) == 0)
    text.replace(0, desktop.size(),
                 "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision highp sampler2D;\n"
                 "precision highp sampler2DShadow;\nprecision highp sampler2DArray;");
  return text;
}
#endif

// Returns 0 on failure, with the shader object already deleted, so the caller has only non-zero
// results to release.
GLuint Compile(const std::string& name, GLenum kind, const char* source) {
  const GLuint s = glCreateShader(kind);
#ifdef TORVANE_GLES
  // Declared at function level because source points into it until glShaderSource has copied the
  // text.
  const std::string gles = ForGles(source);
  source = gles.c_str();
#endif
  glShaderSource(s, 1, &source, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    GLint len = 0;
    glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
    // At least one zeroed byte, so an empty log still prints as a terminated string.
    std::vector<char> text(static_cast<std::size_t>(len > 0 ? len : 1));
    glGetShaderInfoLog(s, len, nullptr, text.data());
    engine::Log::Errorf("renderer: the {} shader of '{}' does not compile: {}",
                        kind == GL_VERTEX_SHADER ? "vertex" : "fragment", name, text.data());
    glDeleteShader(s);
    return 0;
  }
  return s;
}

}  // namespace

GlProgram::~GlProgram() {
  if (id_) glDeleteProgram(id_);
}

bool GlProgram::Build(const std::string& name, const char* vertexSource, const char* fragmentSource) {
  const GLuint vs = Compile(name, GL_VERTEX_SHADER, vertexSource);
  const GLuint fs = Compile(name, GL_FRAGMENT_SHADER, fragmentSource);
  // Both stages have been compiled by now, so errors in either reach the log in one run.
  if (!vs || !fs) {
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    return false;
  }
  const GLuint p = glCreateProgram();
  glAttachShader(p, vs);
  glAttachShader(p, fs);
  glLinkProgram(p);
  // The program keeps attached shaders alive; deleting them here lets them go together with it.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char text[1024] = {};
    glGetProgramInfoLog(p, sizeof text, nullptr, text);
    engine::Log::Errorf("renderer: the shaders of '{}' do not link: {}", name, text);
    glDeleteProgram(p);
    return false;
  }
  // The old program goes only after the new one has linked, so a failed rebuild leaves the
  // previous one usable. Uniform locations fetched earlier must be looked up again after a
  // successful one.
  if (id_) glDeleteProgram(id_);
  id_ = p;
  return true;
}

// Gives -1 for a name that is not an active uniform, including one the compiler dropped as unused;
// OpenGL ignores values set at -1.
int GlProgram::Uniform(const char* name) const { return glGetUniformLocation(id_, name); }

void GlProgram::Use() const { glUseProgram(id_); }

}  // namespace torvane::frontend
