// Exports of the shader family. Loaded programs are pinned until FreeShader
// unpins them. A uniform array may be null when
// its count is 0 or less: nothing is read.
#include "engine/core/export_frame.h"
#include "engine/material/shader_commands.h"

using namespace engine;

namespace {

// Every setter resolves its handle through this; SetShader alone uses OptArg, so that a null
// handle selects no program.
TShader& ShaderArg(void* shader) { return exports::Arg<TShader>(shader, "shader"); }

}  // namespace

ENGINE_EXPORT void* LoadShader(const char* vertex, const char* fragment, const char* defines) {
  return exports::Guard([&] {
    // The version is fixed at 120 here; the engine function accepts others. The engine:: prefix
    // avoids calling this export of the same name.
    return exports::Pinned(
        engine::LoadShader(exports::Str(vertex), exports::Str(fragment), exports::Str(defines), 120));
  });
}

ENGINE_EXPORT int SetShader(void* shader) {
  // Do wraps a call with no result; the setters below use Guard to pass their result on.
  return exports::Do([&] { engine::SetShader(exports::OptArg<TShader>(shader, "shader")); });
}

ENGINE_EXPORT int SetShaderInt(void* shader, const char* name, int value) {
  // This returns SetInt's result, which WithUniform makes 0 whether or not the uniform exists.
  return exports::Guard([&] { return ShaderArg(shader).SetInt(exports::Str(name), value); });
}

ENGINE_EXPORT int SetShaderFloat(void* shader, const char* name, float value) {
  return exports::Guard([&] { return ShaderArg(shader).SetFloat(exports::Str(name), value); });
}

ENGINE_EXPORT int SetShaderIntArray(void* shader, const char* name, const int* values, int count) {
  return exports::Guard([&] {
    TShader& s = ShaderArg(shader);
    return s.SetIntArray(exports::Str(name), exports::ArrayArg(values, count, "values"), count);
  });
}

ENGINE_EXPORT int SetShaderFloatArray(void* shader, const char* name, const float* values, int count) {
  return exports::Guard([&] {
    TShader& s = ShaderArg(shader);
    return s.SetFloatArray(exports::Str(name), exports::ArrayArg(values, count, "values"), count);
  });
}

ENGINE_EXPORT int SetShaderVec2(void* shader, const char* name, const float* values, int count) {
  return exports::Guard([&] {
    TShader& s = ShaderArg(shader);
    // Counts are in elements: count 2 here means four floats.
    return s.SetVec2(exports::Str(name), exports::ArrayArg(values, count, "values"), count);
  });
}

ENGINE_EXPORT int SetShaderVec3(void* shader, const char* name, const float* values, int count) {
  return exports::Guard([&] {
    TShader& s = ShaderArg(shader);
    // Count 2 here means six floats, three per vector.
    return s.SetVec3(exports::Str(name), exports::ArrayArg(values, count, "values"), count);
  });
}

ENGINE_EXPORT int SetShaderVec4(void* shader, const char* name, const float* values, int count) {
  return exports::Guard([&] {
    TShader& s = ShaderArg(shader);
    return s.SetVec4(exports::Str(name), exports::ArrayArg(values, count, "values"), count);
  });
}

ENGINE_EXPORT int SetShaderMat3(void* shader, const char* name, const float* values, int count) {
  return exports::Guard([&] {
    TShader& s = ShaderArg(shader);
    // Each Mat3 element is nine floats, so count 1 reads nine.
    return s.SetMat3(exports::Str(name), exports::ArrayArg(values, count, "values"), count);
  });
}

ENGINE_EXPORT int SetShaderMat4(void* shader, const char* name, const float* values, int count) {
  return exports::Guard([&] {
    TShader& s = ShaderArg(shader);
    // Each Mat4 element is sixteen floats, so count 2 reads thirty-two.
    return s.SetMat4(exports::Str(name), exports::ArrayArg(values, count, "values"), count);
  });
}

// This releases the pin from LoadShader; the program itself is freed by TShader's destructor once
// the reference's count falls to 0.
ENGINE_EXPORT int FreeShader(void* shader) { return exports::Unpin(shader); }
