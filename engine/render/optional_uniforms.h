// Uniform setters for the renderer's full-target and water passes that set a
// value only where the program has it: a program or material of the host's
// own may leave out what it does not use, and that is not worth a warning
// every frame.
#pragma once

#include <string>

#include "engine/core/vec2.h"
#include "engine/core/vec3.h"
#include "engine/core/vec4.h"

namespace engine {
class TShader;
}  // namespace engine

namespace engine::render::optional_uniforms {

bool HasUniform(TShader& shader, const std::string& name);
void SetFloat(TShader& shader, const char* name, float v);
void SetVec2(TShader& shader, const char* name, const TVec2& v);
void SetVec3(TShader& shader, const char* name, const TVec3& v);
void SetVec4(TShader& shader, const char* name, const TVec4& v);

}  // namespace engine::render::optional_uniforms
