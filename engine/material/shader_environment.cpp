/*
 * Holds the process-wide objects the shader code reads: the material hooks, the shader environment
 * and the start-up flags. Each is allocated on first use and never deleted. CurrentBufferSize lets
 * a renderer hook answer in place of the window size.
 */
#include "engine/material/shader_environment.h"

#include "engine/material/hooks.h"
#include "engine/platform/graphics.h"

namespace engine {
namespace {

struct Flags {
  int instancing = 0;
  int model4 = 0;
  int drawBuffers2 = 0;
  int passSize = 1;
};
Flags& F() {
  static auto* f = new Flags;  // lives for the whole process
  return *f;
}

}  // namespace

namespace materials {
MaterialHooks& Hooks() {
  static auto* h = new MaterialHooks;  // lives for the whole process
  return *h;
}
}  // namespace materials

ShaderEnvironment& ShaderEnv() {
  static auto* env = new ShaderEnvironment;  // lives for the whole process
  return *env;
}

void CurrentBufferSize(int& width, int& height) {
  // A set hook answers alone; the window size is read only when no hook is installed.
  if (auto size = materials::Hooks().bufferSize) {
    size(width, height);
    return;
  }
  width = platform::GraphicsWidth();
  height = platform::GraphicsHeight();
}

namespace shader_flags {
// The setters and getters share the one Flags object, so a value written at start-up is what the
// shader header and materials read later.
void SetInstancingSupported(int on) { F().instancing = on; }
void SetShaderModel4(int on) { F().model4 = on; }
void SetDrawBuffers2(int on) { F().drawBuffers2 = on; }
void SetPassSize(int size) { F().passSize = size; }
int InstancingSupported() { return F().instancing; }
int ShaderModel4() { return F().model4; }
int DrawBuffers2() { return F().drawBuffers2; }
int PassSize() { return F().passSize; }
}  // namespace shader_flags

}  // namespace engine
