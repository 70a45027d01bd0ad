// TUniform: one located uniform of a linked program. The setters write to
// the program that is in use, so callers make the program current first
// (TShader's setters do that for them).
#pragma once

#include "engine/core/class_registry.h"

namespace engine {

class TUniform : public Object {
  ENGINE_CLASS(TUniform)
 public:
  int index = 0;  // the GL uniform location

  // Counts are numbers of elements: vectors or matrices, not floats.
  virtual void SetInt(int value);
  virtual void SetFloat(float value);
  virtual void SetIntArray(const int* values, int count);
  virtual void SetFloatArray(const float* values, int count);
  virtual void SetVec2(const float* values, int count);
  virtual void SetVec3(const float* values, int count);
  virtual void SetVec4(const float* values, int count);
  // Matrices in OpenGL's column-major order, not transposed.
  virtual void SetMat3(const float* values, int count);
  virtual void SetMat4(const float* values, int count);
};

}  // namespace engine
