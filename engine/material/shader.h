// TShader: what callers hold of a shader program. Every handle refers to a
// shared TShaderReference; the setters set a uniform by name on that
// program, whatever program is in use at the time.
#pragma once

#include <string>

#include "engine/core/class_registry.h"
#include "engine/material/shader_reference.h"

namespace engine {

class TShader : public Object {
  ENGINE_CLASS(TShader)
 public:
  // Releases the handle: the reference's count goes down, and a count of 0
  // or less frees the reference.
  ~TShader() override;

  Ref<TShaderReference> reference;

  // Each looks the uniform up (a warning the first time a name is missing),
  // makes this program current for the call and then makes the program that
  // was current before current again. A missing uniform does nothing more.
  // Counts are numbers of elements (vectors or matrices).
  virtual int SetInt(const std::string& name, int value);
  virtual int SetFloat(const std::string& name, float value);
  virtual int SetIntArray(const std::string& name, const int* values, int count);
  virtual int SetFloatArray(const std::string& name, const float* values, int count);
  virtual int SetVec2(const std::string& name, const float* values, int count);
  virtual int SetVec3(const std::string& name, const float* values, int count);
  virtual int SetVec4(const std::string& name, const float* values, int count);
  virtual int SetMat3(const std::string& name, const float* values, int count);
  virtual int SetMat4(const std::string& name, const float* values, int count);

 private:
  template <class F>
  int WithUniform(const std::string& name, F&& set);
};

}  // namespace engine
