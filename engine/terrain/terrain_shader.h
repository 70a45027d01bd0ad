// The terrain programs. The builder makes one program per combination of 23
// options (per layer: a diffuse texture, a bump texture, vertical mapping;
// colour-map mode, a visibility map, a base texture; per layer: fit), from
// "terrain.vert" (or "terrain_flat.vert" in colour-map mode) and
// "terrain.frag" with the options as TB_ macros. Programs are cached by the
// option mask for the life of the library; the engine's shadow quality at
// the time a combination is first built is part of its macro text, not of
// its key.
//
// The shadow programs: "terrain_shadow.vert" alone, or with
// "terrain_shadow.frag" for a terrain with hidden tiles; each loaded once.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "engine/material/shader.h"

namespace engine::terrain {

inline constexpr int kShaderFlagCount = 23;

// The texture units the terrain programs sample (their samplers are named
// "texture" and the unit): the colour map, the visibility map, the base
// texture, the layers' alpha map, the normal map and the height map.
inline constexpr int kColorMapUnit = 10;
inline constexpr int kVisibilityUnit = 11;
inline constexpr int kBaseUnit = 12;
inline constexpr int kAlphaUnit = 13;
inline constexpr int kNormalUnit = 14;
inline constexpr int kHeightUnit = 15;

struct ShaderFlags {
  std::array<bool, 5> diffuse{};
  std::array<bool, 5> bump{};
  std::array<bool, 5> vertical{};
  bool colorMap = false;
  bool visibility = false;
  bool baseTexture = false;
  std::array<bool, 5> fit{};

  // The options in the builder's order as bits 0 to 22: diffuse 0-4, bump
  // 5-9, vertical 10-14, colour map 15, visibility 16, base texture 17, fit
  // 18-22.
  std::uint32_t Mask() const;
};

// The macro text of a combination at a shadow quality (0 to 3), one
// "#define" line per macro.
std::string ShaderMacros(const ShaderFlags& flags, int shadowQuality);

// The program of a combination, built at its first request with the current
// shadow quality. A combination that fails to build shows the error box
// "Failed to load shader." once and stays null: its terrains draw nothing.
TShader* TerrainShader(const ShaderFlags& flags);
// How many combinations have been asked for (built or failed).
int CachedTerrainShaders();

// The shadow program for a terrain with or without hidden tiles; null
// (after the error box "Failed to load shader.", shown once) when it does
// not build.
TShader* TerrainShadowShader(bool hiddenTiles);

}  // namespace engine::terrain
