// The scene the visibility benchmarks walk: 100,000 small renderable
// entities with boxes spread evenly (seeded) over a world of the default
// size, held so the octree keeps them.
#pragma once

#include <random>
#include <vector>

#include "engine/scene/pivot.h"
#include "engine/scene/world.h"

namespace bench_scene {

constexpr int kEntities = 100000;

// A drawable stand-in: a pivot that counts as renderable, with a box.
class Thing : public engine::TPivot {
 public:
  Thing() { IncrementRenderableEntities(1); }
};

// Fills the current world with the entities and brings its octree up to date.
inline std::vector<engine::Ref<Thing>> Scatter(engine::TWorld& world) {
  std::vector<engine::Ref<Thing>> things;
  std::mt19937 random(12345);
  std::uniform_real_distribution<float> coordinate(-1020, 1020), side(0.5f, 4);
  things.reserve(kEntities);
  for (int i = 0; i < kEntities; ++i) {
    engine::Ref<Thing> t = engine::New<Thing>();
    const float h = side(random) / 2;
    t->localaabb.x0 = t->localaabb.y0 = t->localaabb.z0 = -h;
    t->localaabb.x1 = t->localaabb.y1 = t->localaabb.z1 = h;
    t->localaabb.Update();
    t->haslocalaabb = 1;
    t->SetPosition(engine::TVec3{coordinate(random), coordinate(random), coordinate(random)}, 1);
    things.push_back(t);
  }
  world.UpdateOctree();
  return things;
}

}  // namespace bench_scene
