/*
 * Uniform setters that first check that the linked program has the uniform; if it does not, they
 * do nothing.
 */
#include "engine/render/optional_uniforms.h"

#include "engine/material/shader.h"

namespace engine::render::optional_uniforms {

bool HasUniform(TShader& shader, const std::string& name) {
  // False when the shader has no linked program reference.
  return shader.reference && shader.reference->GetUniform(name, 0) != nullptr;
}

void SetFloat(TShader& shader, const char* name, float v) {
  if (HasUniform(shader, name)) shader.SetFloat(name, v);
}

void SetVec2(TShader& shader, const char* name, const TVec2& v) {
  if (HasUniform(shader, name)) shader.SetVec2(name, &v.x, 1);
}

void SetVec3(TShader& shader, const char* name, const TVec3& v) {
  if (HasUniform(shader, name)) shader.SetVec3(name, &v.x, 1);
}

void SetVec4(TShader& shader, const char* name, const TVec4& v) {
  if (HasUniform(shader, name)) shader.SetVec4(name, v.Pointer(), 1);
}

}  // namespace engine::render::optional_uniforms
