/*
 * Draws the terrain sectors that a camera has queued, grouping them by level of detail so that
 * each level is drawn in one instanced batch. Queue puts a sector into a per-level container, Draw
 * instances one shared patch surface per level at the sectors' offsets, and Clear empties the
 * queues while keeping the containers for the next frame. TerrainDrawScope sets the shader
 * environment and binds the terrain's maps for the length of a draw, then restores them.
 * PatchPaint lends the terrain's material to a patch for one level. PrepareTerrainShader turns the
 * five layers into shader flags, uniforms and material texture slots.
 */
#include "engine/terrain/terrain_batch.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/material/material.h"
#include "engine/material/shader_commands.h"
#include "engine/material/shader_environment.h"
#include "engine/platform/graphics.h"
#include "engine/render/camera.h"
#include "engine/scene/world.h"
#include "engine/surface/surface.h"
#include "engine/terrain/patches.h"
#include "engine/terrain/terrain.h"
#include "engine/terrain/terrain_shader.h"
#include "include/engine.h"

namespace engine {

namespace {

// The layers take material slots 0 to 9 (2i and 2i + 1), so the base texture goes above them.
constexpr int kBaseSlot = 12;

TMaterial* MaterialOf(const TTerrain& t) {
  auto* m = dynamic_cast<TMaterial*>(t.material.get());
  // Null both for a material of another class and for one without a reference, so callers test
  // only once.
  return m && m->reference ? m : nullptr;
}

// A patch surface painted with the terrain's material for one level's draw;
// the surface has no material again afterwards and the batch is empty.
class PatchPaint {
 public:
  PatchPaint(TSurface& patch, TMaterial* material, TBatch& batch) : patch_(patch), batch_(batch) {
    patch_.material = Ref<TMaterial>(material);
  }
  // Runs on every exit from a level's draw, so the shared patch never keeps the terrain's material
  // and the batch starts the next level empty.
  ~PatchPaint() {
    batch_.Clear();
    patch_.material = nullptr;
  }
  PatchPaint(const PatchPaint&) = delete;
  PatchPaint& operator=(const PatchPaint&) = delete;

 private:
  TSurface& patch_;
  TBatch& batch_;
};

}  // namespace

namespace terrain {

TerrainDrawScope::TerrainDrawScope(TTerrain& t)
    : terrain_(t), scale_(ShaderEnv().terrainScale), size_(ShaderEnv().terrainSize) {
  ShaderEnv().terrainScale = t.scale;
  ShaderEnv().terrainSize = t.size;
  if (t.colormapbuffer)
    if (TTexture* color = t.colormapbuffer->GetColorBuffer(0)) color->Bind(terrain::kColorMapUnit);
  if (t.visibilitytexture) t.visibilitytexture->Bind(terrain::kVisibilityUnit);
  if (t.basetexture && t.basetexture->reference) t.basetexture->Bind(terrain::kBaseUnit);
  if (t.alphatexture) t.alphatexture->Bind(terrain::kAlphaUnit);
  if (t.normaltexture) t.normaltexture->Bind(terrain::kNormalUnit);
  if (t.heightmap) {
    // Nearest filtering while drawing, so that the height map is read without blending between
    // samples.
    t.heightmap->SetFilter(ENGINE_FILTER_NEAREST);
    t.heightmap->Bind(terrain::kHeightUnit);
  }
}

TerrainDrawScope::~TerrainDrawScope() {
  if (terrain_.heightmap) {
    terrain_.heightmap->SetFilter(ENGINE_FILTER_LINEAR);
    terrain_.heightmap->Bind(terrain::kHeightUnit);
  }
  // Leaves texture unit 0 active after the binds to other units.
  glActiveTexture(GL_TEXTURE0);
  ShaderEnv().terrainScale = scale_;
  ShaderEnv().terrainSize = size_;
}

}  // namespace terrain

const ClassInfo& TTerrainBatch::StaticClass() {
  return DescribeClass<TTerrainBatch, Object>("TTerrainBatch");
}

void TTerrainBatch::Free() {
  terrain = nullptr;
  // Unlike Clear, drops the containers and the batch themselves, so the object cannot draw again.
  sectorDrawQueue.clear();
  pass.clear();
  for (Ref<TContainer>& c : container) c.reset();
  if (batch) batch->Clear();
  batch.reset();
}

void TTerrainBatch::Clear() {
  for (auto& level : pass) level.clear();
  sectorDrawQueue.clear();
  for (const Ref<TContainer>& c : container)
    if (c) c->Clear();
}

void TTerrainBatch::Queue(TSector& sector, int level) {
  // Levels outside 0 to kContainers - 1 are dropped without a message; the containers are created
  // on first use.
  if (level < 0 || level >= kContainers) return;
  if (container.size() < kContainers) container.resize(kContainers);
  Ref<TContainer>& c = container[static_cast<std::size_t>(level)];
  if (!c) c = New<TContainer>();
  c->AddLast(&sector);
}

int TTerrainBatch::Queued(int level) const {
  if (level < 0 || level >= static_cast<int>(container.size())) return 0;
  const Ref<TContainer>& c = container[static_cast<std::size_t>(level)];
  return c ? c->Count() : 0;
}

void TTerrainBatch::Draw(TCamera& camera, int shadowpass) {
  if (!terrain || !batch || !platform::GraphicsOpen()) return;
  const std::vector<Ref<TSurface>>& patches = terrain::TerrainPatches();
  // Only levels that have a patch surface, a container and a detail level are drawn.
  const int levels = std::min({terrain->detaillevels, static_cast<int>(patches.size()), kContainers});
  bool any = false;
  for (int level = 0; level < levels; ++level) any = any || Queued(level) > 0;
  if (!any) return;

  Ref<TTerrainBatch> hold(this);
  Ref<TTerrain> holdTerrain(terrain);
  TTerrain& t = *terrain;
  TMaterial* material = MaterialOf(t);
  // A mirrored view turns the patches' front faces away.
  if (material) material->reference->cullface = camera.flippedaxes == 1 || camera.flippedaxes == 3 ? 0 : 1;
  terrain::TerrainDrawScope scope(t);
  TShader* program = nullptr;
  if (shadowpass) {
    // The shadow program has a variant that takes hidden tiles into account, chosen whenever any
    // tile is hidden.
    program = terrain::TerrainShadowShader(t.counthiddentiles > 0);
    if (material) material->SetShader(program, 1);
  } else {
    program = PrepareTerrainShader(t, 0);
  }
  // Without its program the batch would draw the flat patches with the mesh
  // program.
  if (!program || !material) return;

  TWorld* w = t.world.get();
  for (int level = 0; level < levels; ++level) {
    if (Queued(level) == 0) continue;
    TSurface& patch = *patches[static_cast<std::size_t>(level)];
    PatchPaint paint(patch, material, *batch);
    TContainer& queue = *container[static_cast<std::size_t>(level)];
    for (int i = 0; i < queue.Count(); ++i) {
      auto* s = static_cast<TSector*>(queue.Item(i));
      if (w) ++w->TerrainSectorsDrawn;
      TMat4 place = TMat4::Identity();
      // Sector origins are in tiles; the terrain's horizontal scale is
      // scale.x on both axes, as for its heights and collisions.
      place.tx = s->offset.x * t.scale.x;
      place.tz = s->offset.z * t.scale.x;
      batch->AddInstance(place.Pointer(), nullptr, nullptr);
    }
    // The patch is drawn once per level, with every queued sector as an instance of it.
    batch->Draw(patch, shadowpass ? 1 : 0);
  }
}

TShader* TTerrainBatch::PrepareTerrainShader(TTerrain& t, int colormapmode) {
  terrain::ShaderFlags flags;
  float scale[5], rotation[10], constraints[20] = {}, color[20], blend[5];
  for (std::size_t i = 0; i < 5; ++i) {
    const TTerrainLayer& l = *t.layer[i];
    flags.diffuse[i] = l.texture[0] && l.texture[0]->reference;
    flags.bump[i] = l.texture[1] && l.texture[1]->reference;
    flags.vertical[i] = l.verticalMapping != 0;
    flags.fit[i] = l.fit != 0;
    scale[i] = l.scale;
    // Degrees to a unit vector: a rotation of 90 gives (cos, sin) = (0, 1).
    const double angle = double(l.rotation) * std::numbers::pi / 180.0;
    rotation[2 * i] = static_cast<float>(std::cos(angle));
    rotation[2 * i + 1] = static_cast<float>(std::sin(angle));
    color[4 * i] = l.color.x, color[4 * i + 1] = l.color.y, color[4 * i + 2] = l.color.z, color[4 * i + 3] = l.color.w;
    blend[i] = l.blend;
    // Limits at the ends of their ranges are moved beyond them, so a layer
    // reaches flat ground, cliffs, sea level and the top of the terrain.
    if (i >= 1) {
      // Layer 0 has no limits: layer i's four limits go in vec4 number i - 1, and the last of the
      // five vec4s stays zero.
      float* c = constraints + 4 * (i - 1);
      c[0] = l.minslope == 0 ? -10.0f : l.minslope;
      c[1] = l.maxslope == 90 ? 100.0f : l.maxslope;
      c[2] = l.minheight == 0 ? -10.0f : l.minheight;
      // With scale.y 500, a maxheight of 500 is sent as 510.
      c[3] = l.maxheight == t.scale.y ? t.scale.y + 10.0f : l.maxheight;
    }
  }
  flags.colorMap = colormapmode != 0;
  flags.visibility = t.counthiddentiles > 0 && t.visibilitytexture;
  flags.baseTexture = t.basetexture && t.basetexture->reference;

  TShader* program = terrain::TerrainShader(flags);
  SetShader(program);
  // The uniforms are written only if the program compiled and is the one now bound.
  TShaderReference* ref = program && program->reference && program->reference->compiled == 1 && GetShader() == program
                              ? program->reference.get()
                              : nullptr;
  if (ref) {
    if (ref->uniform_terrainsize) ref->uniform_terrainsize->SetFloat(t.size);
    if (ref->uniform_terrainaltitude) ref->uniform_terrainaltitude->SetFloat(t.scale.y);
    const float across = static_cast<float>(t.resolution) * t.meterspertile;
    // For example scale.y 500 over 1024 units across gives about 0.488; a terrain of zero width
    // gets 0.
    if (ref->uniform_terrainaspect) ref->uniform_terrainaspect->SetFloat(across != 0 ? t.scale.y / across : 0);
    if (ref->uniform_layerscale) ref->uniform_layerscale->SetFloatArray(scale, 5);
    if (ref->uniform_layerrotation) ref->uniform_layerrotation->SetVec2(rotation, 5);
    if (ref->uniform_layerconstraints) ref->uniform_layerconstraints->SetVec4(constraints, 5);
    if (ref->uniform_layercolor) ref->uniform_layercolor->SetVec4(color, 5);
    if (TUniform* u = ref->GetUniform("layerblend", 0)) u->SetFloatArray(blend, 5);
  }
  if (TMaterial* material = MaterialOf(t)) {
    for (std::size_t i = 0; i < 5; ++i) {
      const TTerrainLayer& l = *t.layer[i];
      material->SetTexture(l.texture[0].get(), static_cast<int>(2 * i));
      material->SetTexture(l.texture[1].get(), static_cast<int>(2 * i + 1));
    }
    material->SetTexture(flags.baseTexture ? t.basetexture.get() : nullptr, kBaseSlot);
    // The draw program goes in material shader slot 0, while Draw puts the shadow program in slot
    // 1.
    material->SetShader(program, 0);
  }
  return program;
}

}  // namespace engine
