// Exports of the shader family. Loaded programs are pinned until FreeShader
// unpins them.
#include "engine/core/export_frame.h"
#include "engine/core/pinned.h"
#include "engine/material/shader_commands.h"

using namespace engine;

namespace {

TShader& ShaderArg(void* shader) { return exports::Arg<TShader>(shader, "shader"); }

template <class T>
const T* Values(const T* values, int count) {
  if (!values && count > 0) RuntimeError("The value pointer is null.");
  return values;
}

}  // namespace

ENGINE_EXPORT void* LoadShader(const char* vertex, const char* fragment, const char* defines) {
  return exports::Guard([&] {
    Ref<TShader> shader = engine::LoadShader(exports::Str(vertex), exports::Str(fragment), exports::Str(defines), 120);
    pinned::Pin(shader.get());
    return exports::ToHandle(shader.get());
  });
}

ENGINE_EXPORT int SetShader(void* shader) {
  return exports::Guard([&] {
    engine::SetShader(exports::OptArg<TShader>(shader, "shader"));
    return 0;
  });
}

ENGINE_EXPORT int SetShaderInt(void* shader, const char* name, int value) {
  return exports::Guard([&] { return ShaderArg(shader).SetInt(exports::Str(name), value); });
}

ENGINE_EXPORT int SetShaderFloat(void* shader, const char* name, float value) {
  return exports::Guard([&] { return ShaderArg(shader).SetFloat(exports::Str(name), value); });
}

ENGINE_EXPORT int SetShaderIntArray(void* shader, const char* name, const int* values, int count) {
  return exports::Guard(
      [&] { return ShaderArg(shader).SetIntArray(exports::Str(name), Values(values, count), count); });
}

ENGINE_EXPORT int SetShaderFloatArray(void* shader, const char* name, const float* values, int count) {
  return exports::Guard(
      [&] { return ShaderArg(shader).SetFloatArray(exports::Str(name), Values(values, count), count); });
}

ENGINE_EXPORT int SetShaderVec2(void* shader, const char* name, const float* values, int count) {
  return exports::Guard([&] { return ShaderArg(shader).SetVec2(exports::Str(name), Values(values, count), count); });
}

ENGINE_EXPORT int SetShaderVec3(void* shader, const char* name, const float* values, int count) {
  return exports::Guard([&] { return ShaderArg(shader).SetVec3(exports::Str(name), Values(values, count), count); });
}

ENGINE_EXPORT int SetShaderVec4(void* shader, const char* name, const float* values, int count) {
  return exports::Guard([&] { return ShaderArg(shader).SetVec4(exports::Str(name), Values(values, count), count); });
}

ENGINE_EXPORT int SetShaderMat3(void* shader, const char* name, const float* values, int count) {
  return exports::Guard([&] { return ShaderArg(shader).SetMat3(exports::Str(name), Values(values, count), count); });
}

ENGINE_EXPORT int SetShaderMat4(void* shader, const char* name, const float* values, int count) {
  return exports::Guard([&] { return ShaderArg(shader).SetMat4(exports::Str(name), Values(values, count), count); });
}

ENGINE_EXPORT int FreeShader(void* shader) { return exports::Unpin(shader); }
