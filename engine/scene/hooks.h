// The scene's hooks: where the scene must reach code of a layer above it
// (models, emitters, the renderer, meshes, terrain), the owner
// fills in an entry at its start-up. This is the engine's one way of calling
// up a layer: one table per layer that needs it, a plain struct of function
// pointers; an entry left empty is skipped, unless it states a default.
#pragma once

#include <string>

#include "engine/core/aabb.h"
#include "engine/core/object.h"
#include "engine/core/vec3.h"
#include "engine/core/vec4.h"

namespace engine {
class RenderView;
class TEntity;
class TSurface;
class TWorld;
}  // namespace engine

namespace engine::scene {

// The parts of a world update that belong to kinds built above the scene:
// model collision scripts and particle emitters.
struct WorldUpdateHooks {
  // 1 for a model whose model runs a collision script; the script run with
  // (other, position, normal, force, speed).
  int (*usesCollisionScript)(const TEntity& e) = nullptr;
  void (*runCollisionScript)(TEntity& model, TEntity& other, const TVec3& position, const TVec3& normal,
                             const TVec3& force, float speed) = nullptr;
  // The world's particle emitters, once per physics step taken.
  void (*updateEmitters)(TWorld& world) = nullptr;
};

// What picking and the character controller need of a terrain beyond what
// every entity offers. A terrain is an entity of class 0x10 whose RayCast
// (the entity's virtual one) works in world space on its height field; its
// vegetation and hidden tiles are reached here. While an entry is empty a
// terrain has no vegetation and every one of its tiles is visible.
struct TerrainHooks {
  // The vegetation pick of the terrain over the segment start-end: records
  // its hits through SetPickResult (pick.h) and moves the pick's line end.
  void (*pickVegetation)(TEntity& terrain, const TVec3& start, const TVec3& end, int collisionType,
                         float radius) = nullptr;
  // The number of hidden tiles; the tiles per side of the height field.
  int (*countHiddenTiles)(const TEntity& terrain) = nullptr;
  int (*resolution)(const TEntity& terrain) = nullptr;
  // Non-zero when the tile (x, z) of the height field is visible.
  int (*tileVisibility)(TEntity& terrain, int x, int z) = nullptr;
};

// What drawing needs of the renderer.
struct ViewHooks {
  // Draws the renderer's unit cube (centred on the origin, side 1), the
  // proxy of occlusion queries. Default: a fixed-function cube.
  void (*drawUnitCube)() = nullptr;
  // Draws a box as its twelve edges with the renderer's debug program, in
  // the given colour or, for null, the current one: the scene-graph debug
  // drawing of octree nodes and groups.
  void (*drawWireBox)(const TAABB& box, const TVec4* colour) = nullptr;
};

// What animation needs of the model file reader.
struct AnimationHooks {
  // Reads the key frames of a model file into a new entity tree (surfaces
  // skipped) in the current world; null when it does not load.
  Ref<TEntity> (*loadAnimationFile)(const std::string& path) = nullptr;
};

// What a new world needs of the renderer.
struct WorldHooks {
  // The render start-up, run by every world creation once the physics
  // world exists, with the new world current.
  void (*renderStartup)(TWorld& world) = nullptr;
};

struct SceneHooks {
  WorldHooks world;
  WorldUpdateHooks update;
  TerrainHooks terrain;
  ViewHooks view;
  AnimationHooks animation;
};

// The one table, filled in by the owners at start-up (never destroyed).
SceneHooks& Hooks();

// 0 when the entity is a terrain with hidden tiles and the tile under the
// world point is hidden, else 1. The tile is point x / scale x plus half
// the resolution (a whole-number half), rounded to the nearest whole number
// with 0.5 going up; likewise for z.
int TerrainPointVisible(TEntity& terrain, const TVec3& point);

}  // namespace engine::scene
