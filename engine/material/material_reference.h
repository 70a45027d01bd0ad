// TMaterialReference: the drawing state of a surface, shared by every
// TMaterial handle on it: 32 texture slots (each may instead name a global
// object that supplies its texture), the normal and shadow programs, GL
// render states, a colour, three shading values, free keys and three host
// callbacks. Loaded materials are entered in the material name map under
// their resolved path; created ones have no name.
#pragma once

#include <array>
#include <map>
#include <string>
#include <vector>

#include "engine/core/class_registry.h"
#include "engine/core/shared_name_map.h"
#include "engine/core/vec4.h"
#include "engine/material/shader.h"
#include "engine/texture/texture.h"

namespace engine {

class TMaterial;

// Blend modes of TMaterialReference::blendmode.
enum MaterialBlend : int {
  kBlendNone = 0,
  kBlendAlpha = 1,
  kBlendLight = 2,
  kBlendShade = 3,
  kBlendMod2x = 4,
};

class TMaterialReference : public Object {
  ENGINE_CLASS(TMaterialReference)
 public:
  static constexpr int maxTextures = 32;

  // Logs "Deleting material reference" for a loaded material, then frees it.
  ~TMaterialReference() override;

  int refcount = 0;
  std::map<std::string, std::string> keys;
  std::vector<Ref<TTexture>> texture = std::vector<Ref<TTexture>>(maxTextures);
  // Per slot: the name of a global object that supplies the texture while
  // the slot has none of its own.
  std::array<std::string, maxTextures> texturetag;
  // Per slot and axis S, T, R (index slot * 3 + axis): 1 clamps to the edge
  // while the material is enabled.
  std::vector<int> clampMode = std::vector<int>(maxTextures * 3, 0);
  Ref<TShader> shader;
  Ref<TShader> shadowshader;
  std::string name;
  int depthmask = 1;
  std::vector<int> colormask = std::vector<int>(4, 1);
  int alphatest = 0;
  int usenormals = 1;
  int depthtest = 1;
  int cullface = 1;
  int blendmode = kBlendNone;
  TVec4 color{1, 1, 1, 1};
  int collisionType = -1;
  int lighting = 1;
  int castshadows = 1;
  int zsort = 0;
  int overlay = 0;
  int invisible = 0;
  float bumpscale = 1.0f;
  float specular = 1.0f;
  float gloss = 0.5f;
  int stipple = 0;
  // Host functions: draw (id 2) takes the material and the entity drawn,
  // enable (id 1) and disable (id 3) the material.
  void* DrawCallback = nullptr;
  void* EnableCallback = nullptr;
  void* DisableCallback = nullptr;

  int& ClampMode(int slot, int axis) { return clampMode[static_cast<std::size_t>(slot * 3 + axis)]; }
  int ClampMode(int slot, int axis) const { return clampMode[static_cast<std::size_t>(slot * 3 + axis)]; }

  // Leaves the name map and lets go of the keys, the programs and every
  // slot's texture (tags and clamp modes stay). Safe to run again.
  virtual void Free();
  // A new counting handle.
  virtual Ref<TMaterial> Instance();

  // The material name map's entry under a resolved path, or null.
  static TMaterialReference* Find(const std::string& path);
  static SharedNameMap<TMaterialReference>& NameMap();
};

}  // namespace engine
