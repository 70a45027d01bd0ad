/*
 * Builds and caches the terrain's GLSL programs. TerrainShader packs a ShaderFlags set into a bit
 * mask and looks it up in a process-wide map. On a miss it loads the vertex and fragment sources
 * with preprocessor text from ShaderMacros, storing even a null result so each combination is
 * compiled at most once. TerrainShadowShader keeps two one-shot slots: one with the fragment stage
 * for hidden tiles and one without it. A failed load shows an error box once and yields null, so
 * callers must check the pointer.
 */
#include "engine/terrain/terrain_shader.h"

#include <map>

#include "engine/core/error.h"
#include "engine/material/shader_commands.h"
#include "engine/platform/message_box.h"
#include "engine/render/light.h"

namespace engine::terrain {

namespace {

constexpr const char* kFailed = "Failed to load shader.";

// Keyed by the option mask; a failed combination keeps a null entry. Never
// destroyed: no static destructor may outlive the GL context.
std::map<std::uint32_t, Ref<TShader>>& Cache() {
  static auto* cache = new std::map<std::uint32_t, Ref<TShader>>;
  return *cache;
}

// A program, or null after the error box.
Ref<TShader> Load(const char* vertex, const char* fragment, const std::string& macros) {
  Ref<TShader> shader;
  try {
    // The sources are compiled as GLSL version 120.
    shader = LoadShader(vertex, fragment, macros, 120);
  } catch (const EngineError&) {
    shader = nullptr;  // the compiler's log is written already
  }
  if (!shader) platform::MessageBox(kFailed, true);
  return shader;
}

}  // namespace

// Each flag takes the next bit in a fixed order. Two flag sets share a cache key only when every
// flag matches, provided the total stays below 32 bits.
std::uint32_t ShaderFlags::Mask() const {
  std::uint32_t mask = 0;
  int bit = 0;
  const auto put = [&](bool on) { mask |= (on ? 1u : 0u) << bit++; };
  for (bool b : diffuse) put(b);
  for (bool b : bump) put(b);
  for (bool b : vertical) put(b);
  put(colorMap);
  put(visibility);
  put(baseTexture);
  for (bool b : fit) put(b);
  return mask;
}

std::string ShaderMacros(const ShaderFlags& flags, int shadowQuality) {
  std::string text = "#define TB_TERRAINLAYERS 5\n";
  if (flags.visibility) text += "#define TB_VISIBILITYMAP\n";
  if (flags.baseTexture) text += "#define TB_BASETEXTURE texture12\n";
  for (int i = 0; i < 5; ++i) {
    const std::size_t at = static_cast<std::size_t>(i);
    const std::string n = std::to_string(i);
    // Layer i uses unit 2i for diffuse and 2i+1 for bump. Layer 2 reads texture4 and texture5, and
    // unit 12 carries the base and variation textures.
    if (flags.diffuse[at]) text += "#define TB_LAYER" + n + " texture" + std::to_string(2 * i) + "\n";
    if (flags.bump[at]) text += "#define TB_BUMPMAP" + n + " texture" + std::to_string(2 * i + 1) + "\n";
  }
  for (int i = 0; i < 5; ++i)
    if (flags.fit[static_cast<std::size_t>(i)]) text += "#define TB_BLEND" + std::to_string(i) + "\n";
  text += "#define TB_VARIATIONMAP texture12\n";
  // No space: at quality 2 the line defines TB_LIGHTQUALITY2.
  text += "#define TB_LIGHTQUALITY" + std::to_string(shadowQuality) + "\n";
  for (int i = 0; i < 5; ++i)
    if (flags.vertical[static_cast<std::size_t>(i)]) text += "#define TB_LAYER" + std::to_string(i) + "_VERTICAL\n";
  if (flags.colorMap) text += "#define TB_RENDERTERRAINCOLORMAP\n";
  return text;
}

TShader* TerrainShader(const ShaderFlags& flags) {
  const std::uint32_t key = flags.Mask();
  auto& cache = Cache();
  // A cached null is returned as null too, and the build is not retried.
  if (auto it = cache.find(key); it != cache.end()) return it->second.get();
  const char* vertex = flags.colorMap ? "abstract::terrain_flat.vert" : "abstract::terrain.vert";
  // Shadow quality is read only when a combination is first built. Entries made earlier keep the
  // quality macro they were compiled with.
  Ref<TShader> shader = Load(vertex, "abstract::terrain.frag", ShaderMacros(flags, render::ShadowQuality()));
  return cache.emplace(key, std::move(shader)).first->second.get();
}

int CachedTerrainShaders() { return static_cast<int>(Cache().size()); }

TShader* TerrainShadowShader(bool hiddenTiles) {
  struct Slot {
    bool tried = false;
    Ref<TShader> shader;
  };
  // Allocated once and never freed, for the same reason as the cache.
  static auto* slots = new Slot[2];
  Slot& slot = slots[hiddenTiles ? 1 : 0];
  if (!slot.tried) {
    // The slot is marked before loading, so a failed shadow program is not reloaded and its error
    // box appears only once.
    slot.tried = true;
    slot.shader = Load("abstract::terrain_shadow.vert", hiddenTiles ? "abstract::terrain_shadow.frag" : "", "");
  }
  return slot.shader.get();
}

}  // namespace engine::terrain
