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
Ref<TShader> LoadShader(std::string_view vertex, std::string_view fragment, std::string_view defines, int version);

// The handle whose program is in use, or null.
TShader* GetShader();

// Makes a program current (null: none). A handle on the program already in
// use only refreshes the engine-wide uniforms; null with no program in use
// issues no GL call. A program that failed to build leaves none current.
void SetShader(TShader* shader);

}  // namespace engine
