#pragma once
#include <string>

namespace torvane::frontend {

/// A linked OpenGL shader program from vertex and fragment source; compile and link errors go
/// to the log with the program's name.
class GlProgram {
 public:
  GlProgram() = default;
  GlProgram(const GlProgram&) = delete;
  GlProgram& operator=(const GlProgram&) = delete;
  ~GlProgram();

  bool Build(const std::string& name, const char* vertexSource, const char* fragmentSource);
  unsigned id() const { return id_; }
  int Uniform(const char* name) const;
  void Use() const;

 private:
  unsigned id_ = 0;
};

}  // namespace torvane::frontend
