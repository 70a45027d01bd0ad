/*
 * Keeps a heightmap terrain's samples inside the physics library's height-field collision and
 * builds the terrain around them. The constructor only registers the terrain; Initialize must come
 * before anything reads samples, and it runs the steps in order: quadtree, height field, sectors,
 * then maps. SetScale rebuilds the height field with the samples copied across and rescales the
 * sector boxes in place. Every reader goes through HasHeightField, so a terrain whose shape or
 * physics library is gone answers with zeros and nulls. RayCast and the tile queries read the
 * attribute array, where 0xFF marks a visible tile.
 */
#include "engine/terrain/terrain.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <new>

#include "engine/core/log.h"
#include "engine/core/zeroed.h"
#include "engine/material/material_commands.h"
#include "engine/material/shader_commands.h"
#include "engine/material/shader_environment.h"
#include "engine/physics/physics_binding.h"
#include "engine/physics/shape.h"
#include "engine/physics/shape_world.h"
#include "engine/platform/graphics.h"
#include "engine/scene/group.h"
#include "engine/scene/world.h"
#include "engine/terrain/patches.h"
#include "engine/texture/texture_commands.h"

namespace engine {

const ClassInfo& TTerrain::StaticClass() {
  return DescribeClass<TTerrain, TBody>("TTerrain");
}

namespace terrain {

// For example, 32 is refused for being below one sector, and so is anything above MaxTextureSize;
// an empty string means the value is accepted.
std::string ResolutionProblem(int resolution) {
  const int largest = MaxTextureSize();
  if (resolution >= TTerrain::kSectorResolution && resolution <= largest) return {};
  return "Terrain resolution " + std::to_string(resolution) + " refused: it must be from " +
         std::to_string(TTerrain::kSectorResolution) + " to " + std::to_string(largest) + " (the largest texture).";
}

}  // namespace terrain

TTerrain::TTerrain() {
  if (world) terrainlink = world->terrains->AddFirst(this);
  // The body joined its group's bodies; a terrain belongs among its terrains.
  if (group) {
    // The base body put itself among the group's bodies; this moves it to the group's terrain list
    // through the override of AddToGroup, and a hidden terrain ends up in neither list.
    grouplink.Remove();
    if (!Hidden()) grouplink = AddToGroup(*group);
  }
  // One layer per texture slot (MaxLayers, 5), each of them made even though none has a texture
  // yet.
  for (int i = 0; i < MaxLayers; ++i) layer.push_back(New<TTerrainLayer>());
  material = CreateMaterial();
  // The normal-map generator; without a window there are no maps to make.
  if (platform::GraphicsOpen()) {
    // A shader that fails to load only logs a warning; filter_normals then stays empty.
    try {
      filter_normals = LoadShader("abstract::generic.vert", "abstract::sobel.frag", "", 120);
    } catch (const std::exception& e) {
      log::Warning(std::string("Terrain normal shader not loaded: ") + e.what());
    }
  }
  SetKey("class", "Terrain");
  scale = {1, 500, 1};
  castshadows = 0;
  terrain::MakePatchSurfaces();
}

bool TTerrain::HasHeightField() const {
  // All of these must hold: the record has an elevation array, the shape and its collision exist,
  // the shape's generation is still live and the physics library is loaded.
  return newtonHeightFieldCollisionTag.elevation && shape && shape->newtonCollision &&
         shapes::Live(shape->generation) && physics::LibraryLoaded();
}

std::uint16_t* TTerrain::Samples() const {
  return HasHeightField() ? newtonHeightFieldCollisionTag.elevation : nullptr;
}

std::uint8_t* TTerrain::Attributes() const {
  return HasHeightField() ? newtonHeightFieldCollisionTag.attributes : nullptr;
}

TSector* TTerrain::Sector(int i, int j) const {
  if (i < 0 || j < 0 || i >= sectors || j >= sectors) return nullptr;
  // Row-major over i: with 4 sectors per side, sector (2, 1) is element 2 * 4 + 1 = 9. Indices
  // outside the grid give null rather than an element.
  return sector[static_cast<std::size_t>(i) * static_cast<std::size_t>(sectors) + static_cast<std::size_t>(j)].get();
}

// ---- creation ----------------------------------------------------------------

void TTerrain::Initialize() {
  // Keeps this terrain alive while the calls below free and replace the objects that refer to it.
  Ref<TTerrain> hold(this);
  if (const std::string problem = terrain::ResolutionProblem(resolution); !problem.empty()) {
    log::Warning(problem);
    return;
  }
  ReleaseMaps();
  // The old quadtree is moved out before it is freed, so the field is already empty while Free
  // runs.
  if (Ref<TQuadTree> old = std::move(quadtree)) old->Free();
  quadtree = TQuadTree::Create(this, static_cast<float>(resolution) * 2, 128);
  size = static_cast<float>(resolution) * meterspertile;
  ShaderEnv().terrainScale = scale;
  ShaderEnv().terrainSize = size;
  // InitPhysics must run before MakeSectors, because each sector's UpdateAABB reads the samples;
  // these are all zero at this point.
  if (!InitPhysics())
    RuntimeError("Failed to create the terrain's height field of " + std::to_string(resolution) + " x " +
                 std::to_string(resolution) + " samples.");
  // Whole sectors only: the tiles beyond the last one belong to none and
  // are not drawn.
  sectors = resolution / kSectorResolution;
  // Example: resolution 1000 gives 15 sectors per side; tiles 960 to 999 lie in no sector.
  detaillevels = kDetailLevels;
  sectorresolution = kSectorResolution;
  sectorsize = static_cast<float>(kSectorResolution) * meterspertile;
  MakeSectors();
  MakeMaps();
  UpdateMatrix(1);
}

void TTerrain::MakeSectors() {
  sector.clear();
  // Sector (i, j) is pushed as element i * sectors + j, the layout that Sector() indexes.
  sector.reserve(static_cast<std::size_t>(sectors) * static_cast<std::size_t>(sectors));
  for (int i = 0; i < sectors; ++i)
    for (int j = 0; j < sectors; ++j) {
      Ref<TSector> s = New<TSector>();
      s->px = i;
      s->py = j;
      s->terrain = this;
      // With resolution 128 and meterspertile 1, size is 128 and sectorsize 64, so sector (1, 0)
      // gets offset (0, 0, -64) and centre (32, 0, -32).
      s->offset = {static_cast<float>(i) * sectorsize - size / 2, 0, static_cast<float>(j) * sectorsize - size / 2};
      s->center = s->offset + TVec3{sectorsize / 2, 0, sectorsize / 2};
      sector.push_back(s);
      s->UpdateAABB();
    }
}

bool TTerrain::InitPhysics() {
  Ref<TTerrain> hold(this);
  // The body and shape built on the previous field are released first, and the record is emptied
  // so that HasHeightField is false on every failure path below.
  FreeNewtonBody();
  if (Ref<TShape> old = std::move(shape)) old->Free();
  newtonHeightFieldCollisionTag = {};
  NewtonWorld* shapeWorld = physics::LibraryLoaded() ? shapes::World() : nullptr;
  if (!shapeWorld || resolution < 2) return false;

  // Arrays the memory cannot hold are a failure to report, like a field the
  // physics library cannot make.
  const std::size_t count = static_cast<std::size_t>(resolution) * static_cast<std::size_t>(resolution);
  ZeroedArray<std::uint16_t> elevation = AllocateZeroed<std::uint16_t>(count);
  ZeroedArray<std::uint8_t> attributes = AllocateZeroed<std::uint8_t>(count);
  if (!elevation || !attributes) return false;
  // Every tile starts visible (0xFF).
  std::memset(attributes.get(), 0xFF, count);
  // The full range once, so the collision is made for every height.
  elevation[0] = 65535;
  // Each sample counts meterspertile apart horizontally and scale.y / 65535 per unit vertically,
  // so 65535 stands for scale.y.
  NewtonCollision* collision =
      physics::NewtonCreateHeightFieldCollision(shapeWorld, resolution, resolution, 0, elevation.get(),
                                                attributes.get(), meterspertile, scale.y / kFullHeight, 0);
  if (!collision) return false;
  Ref<TShape> s = New<TShape>();
  s->Adopt(collision);
  s->MakeUnique();
  NewtonCollisionInfoRecord info{};
  physics::NewtonCollisionGetInfo(collision, &info);
  // The local arrays only seed the creation; from here on the terrain uses the arrays that the
  // collision's info record reports, and it refuses a field that reports none.
  if (info.collisionType != NEWTON_COLLISION_HEIGHT_FIELD || !info.param.heightField.elevation ||
      !info.param.heightField.attributes) {
    s->Free();
    return false;
  }
  newtonHeightFieldCollisionTag = info.param.heightField;
  // The seeding peak is written back to 0, leaving an all-zero field.
  newtonHeightFieldCollisionTag.elevation[0] = 0;

  mat = TMat4::Identity();
  // The body is created at this matrix, so sample (0, 0) sits at (-size/2, 0, -size/2).
  mat.tx = -size / 2;
  mat.tz = -size / 2;
  CreateNewtonBody(s.get());
  shape = s;
  return true;
}

// ---- the entity ----------------------------------------------------------------

void TTerrain::Free() {
  Ref<TTerrain> hold(this);
  terrainlink.Remove();
  ReleaseMaps();
  // Sectors that are still held elsewhere lose their back-pointer and every camera's queries, so
  // they no longer reach a freed terrain.
  for (const Ref<TSector>& s : sector) {
    s->terrain = nullptr;
    s->ClearQueries(nullptr);
  }
  sector.clear();
  if (Ref<TQuadTree> tree = std::move(quadtree)) tree->Free();
  if (Ref<TTerrainBatch> batch = std::move(terrainbatch)) batch->Free();
  filter_normals.reset();
  newtonHeightFieldCollisionTag = {};
  // The shape is held across TBody::Free, which releases the body built on its collision, and is
  // freed only after that.
  Ref<TShape> s = shape;
  TBody::Free();
  if (s) s->Free();
}

void TTerrain::SetScale(const float* v) {
  const TVec3 next{v[0], v[1], v[2]};
  // Rejects zero, negative, infinite and NaN components alike, leaving the terrain untouched.
  for (float c : {next.x, next.y, next.z})
    if (!std::isfinite(c) || c <= 0) {
      log::Warning("Terrain scale " + next.ToString() + " ignored: every component must be above 0.");
      return;
    }
  // An unchanged scale does nothing, so the costly rebuild below is skipped.
  if (next.x == scale.x && next.y == scale.y && next.z == scale.z) return;
  Ref<TTerrain> hold(this);
  const TVec3 old = scale;
  // The samples and tiles move to the new height field exactly as they were.
  // Without the memory for that copy the scale stays as it is.
  std::vector<std::uint16_t> samples;
  std::vector<std::uint8_t> tiles;
  const std::size_t count = static_cast<std::size_t>(resolution) * static_cast<std::size_t>(resolution);
  // InitPhysics replaces the arrays with zeros, so the samples and tile attributes are copied out
  // beforehand; with no height field there is nothing to carry over.
  const bool had = HasHeightField();
  if (had) {
    try {
      samples.assign(Samples(), Samples() + count);
      tiles.assign(Attributes(), Attributes() + count);
    } catch (const std::bad_alloc&) {
      log::Warning("Terrain scale " + next.ToString() + " ignored: no memory to move the samples.");
      return;
    }
  }
  scale = next;
  // The horizontal spacing follows scale.x only; scale.z plays no part in size, sectorsize or the
  // new field.
  meterspertile = next.x;
  size = meterspertile * static_cast<float>(resolution);
  ShaderEnv().terrainScale = scale;
  ShaderEnv().terrainSize = size;
  sectorsize = static_cast<float>(sectorresolution) * meterspertile;
  if (had) {
    if (InitPhysics()) {
      std::copy(samples.begin(), samples.end(), Samples());
      std::copy(tiles.begin(), tiles.end(), Attributes());
      // The whole-terrain form of the normals update, since every world-space slope changed.
      UpdateNormals(-1, -1, 1, 1);
    } else {
      log::Warning("Terrain scale " + next.ToString() + ": the height field could not be made again; the terrain " +
                   "has none now.");
    }
  }
  for (const Ref<TSector>& s : sector) {
    TAABB& b = s->aabb;
    // The boxes are scaled by the ratio of the scales instead of being recomputed: going from (1,
    // 500, 1) to (2, 250, 1) doubles their x and z bounds and halves their heights.
    const float fx = next.x / old.x, fy = next.y / old.y;
    b.x0 *= fx, b.x1 *= fx, b.z0 *= fx, b.z1 *= fx;
    b.y0 *= fy, b.y1 *= fy;
    b.Update();
  }
  UpdateMatrix(1);
}

LinkRef TTerrain::AddToGroup(TGroup& g) { return g.terrains->AddFirst(this); }

void TTerrain::UpdateMatrix(int updateChildren) {
  Ref<TEntity> hold(this);
  // Position, rotation and parent are ignored; the terrain's matrix is only this translation.
  networkmatrixreset = 1;
  mat = TMat4::Identity();
  mat.tx = -size / 2;
  mat.tz = -size / 2;
  if (updateChildren) UpdateChildren();
  DoUpdateMatrixStuff();
}

void TTerrain::SetNewtonBodyMatrix() {
  // Not while the physics step is running; the body's matrix is left as it is then.
  if (TWorld::PhysicsUpdating()) return;
  if (Live()) physics::NewtonBodySetMatrix(newtonBody, mat.Pointer());
}

void TTerrain::UpdateAABB() {
  const float r = static_cast<float>(resolution);
  aabb = TAABB{};
  // Spans the full height range 0 to scale.y whatever the samples are; x uses scale.x and z uses
  // scale.z.
  aabb.x0 = -r * scale.x / 2;
  aabb.x1 = r * scale.x / 2;
  aabb.y0 = 0;
  aabb.y1 = scale.y;
  aabb.z0 = -r * scale.z / 2;
  aabb.z1 = r * scale.z / 2;
  aabb.Update();
  // Children add nothing to the recursive box.
  recursiveaabb = aabb;
}

void TTerrain::SetParent(TEntity* p, int) {
  Ref<TEntity> hold(this);
  parentLink.Remove();
  parent.reset();
  if (p) {
    // Only the link changes; keepGlobal is ignored and the matrix is not recomputed.
    parent = Ref<TEntity>(p);
    parentLink = p->kids->AddLast(this);
  }
}

// Copying gives back this same terrain, not a new one.
Ref<TEntity> TTerrain::Copy(int) { return Ref<TEntity>(this); }

int TTerrain::RayCast(const TVec3& start, const TVec3& end, TVec3& position, TVec3& normal, float, int) {
  if (!HasHeightField()) return 0;
  for (float c : {start.x, start.y, start.z, end.x, end.y, end.z})
    if (!std::isfinite(c)) return 0;
  // Into the height field's space, whose origin is the corner of sample (0, 0).
  const TVec3 shift{size / 2, 0, size / 2};
  const TVec3 to = end + shift;
  TVec3 from = start + shift;
  const TVec3 whole = to - from;
  const double length = std::sqrt(double(whole.x) * whole.x + double(whole.y) * whole.y + double(whole.z) * whole.z);
  // Hidden tiles are passed through: cast again from just beyond each hit on
  // one. Every restart moves on by at least a hundredth of a tile (a start on
  // a hidden tile would otherwise find the same hit for ever), and the cells
  // the segment crosses bound the number of restarts.
  const double least = length > 0 ? 0.01 * meterspertile / length : 1.0;
  // For resolution 64 this allows 8 * 65 + 64 = 584 passes.
  const int most = 8 * (resolution + 1) + 64;
  float n[3] = {0, 1, 0};
  for (int pass = 0; pass < most; ++pass) {
    int attribute = 0xFF;
    const float t = physics::NewtonCollisionRayCast(shape->newtonCollision, &from.x, &to.x, n, &attribute);
    // The result is the hit's fraction along from..to; anything above 1, or NaN, which the negated
    // test also catches, means no hit on the rest of the segment.
    if (!(t <= 1.0f)) return 0;
    // With no hidden tiles the first hit always counts; otherwise a hit counts only when the
    // tile's attribute is not 0.
    if (counthiddentiles == 0 || attribute != 0) {
      position = from * (1 - t) + to * t - shift;
      normal = {n[0], n[1], n[2]};
      return 1;
    }
    const TVec3 rest = to - from;
    const double restLength = std::sqrt(double(rest.x) * rest.x + double(rest.y) * rest.y + double(rest.z) * rest.z);
    // The step is a fraction of the remaining segment: past the hit, and at least a hundredth of a
    // tile. With length 100, meterspertile 1 and 50 units left, least is 0.0001 and the floor is
    // 0.0002 of the rest, which is 0.01 units.
    const double step = std::max(1.01 * t, restLength > 0 ? least * length / restLength : 1.0);
    if (step >= 1.0) return 0;
    from = from + rest * static_cast<float>(step);
  }
  return 0;
}

// ---- tiles ---------------------------------------------------------------------

int TTerrain::GetTileVisibility(int x, int y) const {
  const std::uint8_t* tiles = Attributes();
  if (!tiles || resolution <= 0) return 0;
  x = std::clamp(x, 0, resolution - 1);
  y = std::clamp(y, 0, resolution - 1);
  // Only 0xFF counts as visible; any other attribute value reads as hidden.
  return tiles[static_cast<std::size_t>(x) + static_cast<std::size_t>(y) * static_cast<std::size_t>(resolution)] == 0xFF
             ? 1
             : 0;
}

int TTerrain::GetVisibilityAtPoint(float x, float z) const {
  if (!std::isfinite(x) || !std::isfinite(z) || !(scale.x > 0) || !(scale.z > 0)) return 0;
  const int half = resolution / 2;
  // Rounds to the nearest sample: with resolution 128 and scale 1, x = -64 gives tile 0 and x =
  // 0.4 gives floor(64.9) = 64.
  const double tx = std::floor(double(x) / scale.x + half + 0.5);
  const double tz = std::floor(double(z) / scale.z + half + 0.5);
  const double limit = 1e9;
  // The clamp to ±1e9 keeps the conversion to int within range for far points; GetTileVisibility
  // then clamps the index to the edge tile.
  return GetTileVisibility(static_cast<int>(std::clamp(tx, -limit, limit)),
                           static_cast<int>(std::clamp(tz, -limit, limit)));
}

}  // namespace engine
