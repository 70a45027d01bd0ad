/*
 * Implements TShader handles. The destructor hands the handle's share of the reference back, and
 * every uniform setter goes through WithUniform. WithUniform looks the uniform up on the
 * reference, makes this program current, applies the value and then makes the previously current
 * handle current again. A handle whose reference is gone, or a name the program lacks, sets
 * nothing.
 */
#include "engine/material/shader.h"

#include "engine/material/shader_commands.h"

namespace engine {

const ClassInfo& TShader::StaticClass() {
  return DescribeClass<TShader, Object>("TShader");
}

TShader::~TShader() {
  if (!reference) return;
  // Moving the reference out clears the field before Free runs, and the local Ref keeps the
  // reference alive through Free.
  Ref<TShaderReference> ref = std::move(reference);
  --ref->refcount;
  // The reference is freed when the count reaches 0, e.g. two handles on one program free it only
  // when the second is destroyed.
  if (ref->refcount <= 0) ref->Free();
}

template <class F>
int TShader::WithUniform(const std::string& name, F&& set) {
  if (!reference) return 0;
  TUniform* uniform = reference->GetUniform(name, 1);
  if (!uniform) return 0;
  // Refs on the uniform and on the previous handle keep both alive across the two SetShader calls,
  // which replace the current handle.
  Ref<TUniform> keep(uniform);
  Ref<TShader> previous(GetShader());
  SetShader(this);
  set(*uniform);
  SetShader(previous.get());
  // Always 0, whether or not the uniform was found.
  return 0;
}

int TShader::SetInt(const std::string& name, int value) {
  return WithUniform(name, [&](TUniform& u) { u.SetInt(value); });
}
int TShader::SetFloat(const std::string& name, float value) {
  return WithUniform(name, [&](TUniform& u) { u.SetFloat(value); });
}
int TShader::SetIntArray(const std::string& name, const int* values, int count) {
  return WithUniform(name, [&](TUniform& u) { u.SetIntArray(values, count); });
}
int TShader::SetFloatArray(const std::string& name, const float* values, int count) {
  return WithUniform(name, [&](TUniform& u) { u.SetFloatArray(values, count); });
}
int TShader::SetVec2(const std::string& name, const float* values, int count) {
  return WithUniform(name, [&](TUniform& u) { u.SetVec2(values, count); });
}
int TShader::SetVec3(const std::string& name, const float* values, int count) {
  return WithUniform(name, [&](TUniform& u) { u.SetVec3(values, count); });
}
int TShader::SetVec4(const std::string& name, const float* values, int count) {
  return WithUniform(name, [&](TUniform& u) { u.SetVec4(values, count); });
}
int TShader::SetMat3(const std::string& name, const float* values, int count) {
  return WithUniform(name, [&](TUniform& u) { u.SetMat3(values, count); });
}
int TShader::SetMat4(const std::string& name, const float* values, int count) {
  return WithUniform(name, [&](TUniform& u) { u.SetMat4(values, count); });
}

}  // namespace engine
