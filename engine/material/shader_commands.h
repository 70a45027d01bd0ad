// The shader commands: loading programs (shared by their two resolved paths,
// defines and version) and the current program. All need a current GL
// context.
#pragma once

#include <string_view>

#include "engine/material/shader.h"

namespace engine {

// Resolves both paths, hands out a new handle on a program loaded before
// with the same four values, else loads, compiles and links a new one. An
// empty path means no shader of that kind. ShaderError "Shader file ... not
// found." when a given path does not resolve, and for compile and link
// failures; null, with a warning, when a file cannot be read.
//@lua global TShader LoadShader(string vertex, string fragment, string defines)
//@+ = LoadShader(vertex, fragment, defines, 120)
Ref<TShader> LoadShader(std::string_view vertex, std::string_view fragment, std::string_view defines, int version);

// The handle whose program is in use, or null.
//@lua global TShader GetShader()
TShader* GetShader();

// Makes a program current (null: none). A handle on the program already in
// use only refreshes the engine-wide uniforms; null with no program in use
// issues no GL call. A program that failed to build leaves none current.
//@lua global void SetShader(TShader* shader)
//@lua global int SetShaderInt(TShader& shader, string name, int value) = shader.SetInt(name, value)
//@lua global int SetShaderFloat(TShader& shader, string name, float value) = shader.SetFloat(name, value)
//@lua global int SetShaderVec2(TShader& shader, string name, TVec2& value) = shader.SetVec2(name, &value.x, 1)
//@lua global int SetShaderVec3(TShader& shader, string name, TVec3& value) = shader.SetVec3(name, &value.x, 1)
//@lua global int SetShaderVec4(TShader& shader, string name, TVec4& value) = shader.SetVec4(name, &value.x, 1)
//@lua global int SetShaderMat3(TShader& shader, string name, TMat3& value) = shader.SetMat3(name, &value.ix, 1)
//@lua global int SetShaderMat4(TShader& shader, string name, TMat4& value) = shader.SetMat4(name, &value.ix, 1)
void SetShader(TShader* shader);

}  // namespace engine
