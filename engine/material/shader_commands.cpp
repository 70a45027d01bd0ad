/*
 * Keeps the process-wide current shader handle and implements loading and switching programs.
 * LoadShader resolves both paths, reuses a named reference that still has handles, or builds a new
 * one. SetShader picks among four cases: no program, a released handle, the program already in
 * use, and a program that must be enabled.
 */
#include "engine/material/shader_commands.h"

#include <GL/glew.h>

#include <string>

#include "engine/core/abstract_path.h"
#include "engine/core/log.h"

namespace engine {
namespace {

Ref<TShader>& Current() {
  static auto* current = new Ref<TShader>;  // lives for the whole process
  return *current;
}

void RequireResolved(const std::string& given, const std::string& resolved) {
  // Only a non-empty path that resolves to nothing throws.
  if (resolved.empty() && !given.empty()) {
    const std::string line = "Error: Shader file \"" + given + "\" not found.";
    log::Print(line);
    throw ShaderError(line);
  }
}

}  // namespace

Ref<TShader> LoadShader(std::string_view vertex, std::string_view fragment, std::string_view defines, int version) {
  const std::string v = paths::AbstractPath(vertex);
  const std::string f = paths::AbstractPath(fragment);
  RequireResolved(std::string(vertex), v);
  RequireResolved(std::string(fragment), f);
  const std::string def(defines);
  // Only a reference that still has handles (refcount above 0) is reused; otherwise a new
  // reference is built.
  if (TShaderReference* ref = TShaderReference::Find(v, f, def, version); ref && ref->refcount > 0)
    return ref->Instance();
  auto ref = New<TShaderReference>();
  if (!ref->Load(v, f, def, version)) return nullptr;
  return ref->Instance();
}

TShader* GetShader() { return Current().get(); }

void SetShader(TShader* shader) {
  Ref<TShader>& current = Current();
  if (!shader) {
    if (!current) return;
    glUseProgramObjectARB(0);
    current = nullptr;
    return;
  }
  // The Ref keeps the passed handle alive while current is reassigned.
  Ref<TShader> keep(shader);
  if (!shader->reference) {
    // A released handle has no program: nothing is in use afterwards.
    if (current) glUseProgramObjectARB(0);
    current = nullptr;
    return;
  }
  // On the same program, current moves to the new handle and only the uniforms refresh, with no
  // glUseProgram call.
  if (current && current->reference == shader->reference) {
    current = keep;
    shader->reference->SetUniforms();
    return;
  }
  // A failed Enable has already bound program 0, so nothing is current.
  current = shader->reference->Enable() ? keep : nullptr;
}

}  // namespace engine
