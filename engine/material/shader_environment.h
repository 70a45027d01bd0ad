// ShaderEnvironment: the engine-wide values that every program receives when
// it is made current (TShaderReference::SetUniforms), and the start-up flags
// that shape the macro header of shader sources and the material state.
//
// The renderer, terrain and vegetation code write these values; the
// materials write the three shading values in Enable and reset them in
// Disable.
#pragma once

#include "engine/core/mat4.h"
#include "engine/core/vec2.h"
#include "engine/core/vec3.h"

namespace engine {

struct ShaderEnvironment {
  // Terrain values (one pair for all terrains) and vegetation values.
  TVec3 terrainScale{1, 1, 1};
  float terrainSize = 0;
  float vegetationViewDistance = 0;
  float vegetationHeight = 0;

  // The camera being rendered: the values of the camera that set up its view
  // last (they stay after its draw, for the passes that follow). While no
  // camera has, hasCamera is false and the camera uniforms are left alone.
  bool hasCamera = false;
  TVec2 cameraRange{0.1f, 1000.0f};  // near, far
  float cameraZoom = 1;
  TMat4 cameraMatrix;         // global matrix: rows i, j, k, t
  TMat4 cameraInverseMatrix;
  TMat4 cameraModelViewProjection;
  // Its projection, perspective or orthographic, as OpenGL takes it: the
  // passes that read a depth buffer back into eye space use it
  // ("cameraprojectionmatrix").
  TMat4 cameraProjection;

  // The ambient light of the current world; null while no world is current
  // (the ambient uniform is then left alone). The world keeps it pointed at
  // its own value.
  const TVec3* ambientLight = nullptr;

  // The current material's shading values (defaults while no material is
  // enabled).
  float bumpscale = 1.0f;
  float specular = 1.0f;
  float gloss = 0.5f;

  void ResetMaterialValues() {
    bumpscale = 1.0f;
    specular = 1.0f;
    gloss = 0.5f;
  }
};

// The one environment of the process (never destroyed).
ShaderEnvironment& ShaderEnv();

// Width and height of the current buffer: the renderer's answer
// (materials::Hooks().bufferSize), or the window's size.
void CurrentBufferSize(int& width, int& height);

// Flags the render start-up sets from the graphics card's extensions, read by
// the shader macro header and by the materials. Before the render start-up
// they are 0, 0, 0 and a pass size of 1.
namespace shader_flags {
void SetInstancingSupported(int on);  // "GL_ARB_draw_instanced": TB_INSTANCED
void SetShaderModel4(int on);         // "GL_EXT_gpu_shader4": TB_SM4 (with instancing)
void SetDrawBuffers2(int on);         // "GL_EXT_draw_buffers2": per-buffer colour masks
void SetPassSize(int size);           // TB_MAX_PASS_SIZE
int InstancingSupported();
//@lua global int ShaderModel4()
int ShaderModel4();
int DrawBuffers2();
int PassSize();
}  // namespace shader_flags

}  // namespace engine
