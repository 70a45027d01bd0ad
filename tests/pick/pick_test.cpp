// Picking: the nearest hit through the octree, the collision-type and pick
// filters, hidden children, the exported record and its untouched miss,
// entity, camera and visibility picks, and terrains through their seam.
#include <cstring>
#include <vector>

#include "engine/material/material.h"
#include "engine/material/material_commands.h"
#include "engine/mesh/mesh.h"
#include "engine/physics/collision_table.h"
#include "engine/scene/hooks.h"
#include "engine/scene/pick.h"
#include "engine/scene/render_view.h"
#include "engine/surface/surface.h"
#include "include/engine.h"
#include "scene/scene_fixture.h"
#include "support/open_view.h"

using namespace engine;
using namespace scene_test;

namespace {

// Adds a 2 by 2 square in the mesh's x-y plane at local z, as the two
// triangles (0, 1, 2), the half above the diagonal, and (0, 2, 3).
TSurface* AddSquare(TMesh& mesh, float z, TMaterial* material = nullptr) {
  TSurface* s = mesh.AddSurface(material);
  const float corners[4][3] = {{-1, -1, z}, {-1, 1, z}, {1, 1, z}, {1, -1, z}};
  for (const auto& c : corners) s->AddVertex(c, nullptr, nullptr, nullptr);
  s->AddTriangle(0, 1, 2);
  s->AddTriangle(0, 2, 3);
  s->UpdateAABB();
  mesh.UpdateLocalAABB();
  mesh.UpdateAABB();
  return s;
}

// A square standing across the z axis at world z.
Ref<TMesh> Wall(float z, TEntity* parent = nullptr) {
  Ref<TMesh> m = engine::CreateMesh(parent);
  AddSquare(*m, 0);
  m->SetPositionf(0, 0, z, 1);
  return m;
}

Ref<TPick> PickAlongZ(int type = 0, PickFilter filter = nullptr, float radius = 0) {
  return engine::LinePick({0.5f, -0.5f, 0}, {0.5f, -0.5f, 20}, radius, type, filter);
}

class Pick : public SceneTest {
 protected:
  void TearDown() override {
    scene::ClearCollisions();
    scene::Hooks().terrain.pickVegetation = nullptr;
    SceneTest::TearDown();
  }
};

TEST_F(Pick, TheNearestHitWinsWhateverTheOrder) {
  Ref<TMesh> far = Wall(10), nearer = Wall(5), farther = Wall(15);
  Ref<TPick> p = PickAlongZ();
  ASSERT_TRUE(p);
  EXPECT_EQ(p->entity.get(), nearer.get());
  EXPECT_EQ(p->surface.get(), nearer->GetSurface(1));
  EXPECT_EQ(p->triangle, 1);  // below the diagonal
  EXPECT_EQ(p->vegetationindex, -1);
  ExpectNear(p->position, {0.5f, -0.5f, 5});
  ExpectNear({p->x, p->y, p->z}, p->position, 0);
  ExpectNear(p->normal, {0, 0, -1});
  ExpectNear({p->nx, p->ny, p->nz}, p->normal, 0);
  // Each call makes its own result; the radius changes nothing.
  Ref<TPick> again = PickAlongZ(0, nullptr, 3);
  ASSERT_TRUE(again);
  EXPECT_NE(again.get(), p.get());
  EXPECT_EQ(again->entity.get(), nearer.get());
  ExpectNear(again->position, p->position, 0);
  // Nothing behind the start or past the end.
  EXPECT_FALSE(engine::LinePick({0, 0, 16}, {0, 0, 30}, 0, 0, nullptr));
  EXPECT_FALSE(engine::LinePick({0, 0, 0}, {0, 0, 4.9f}, 0, 0, nullptr));
}

TEST_F(Pick, AMovedTurnedAndScaledMeshGivesWorldPositionAndUnitNormal) {
  Ref<TMesh> m = Wall(0);
  m->SetScalef(3, 3, 3);
  m->SetRotationf(0, 90, 0, 1);  // the square now stands across the x axis
  m->SetPositionf(7, 1, 0, 1);
  Ref<TPick> p = engine::LinePick({0, 1.5f, 0.5f}, {20, 1.5f, 0.5f}, 0, 0, nullptr);
  ASSERT_TRUE(p);
  ExpectNear(p->position, {7, 1.5f, 0.5f}, 1e-4f);
  ExpectNear(p->normal, {-1, 0, 0}, 1e-4f);
}

TEST_F(Pick, OfEquallyNearHitsTheLastTestedWins) {
  Ref<TMesh> m = Wall(5);
  TSurface* second = AddSquare(*m, 0);
  Ref<TPick> p = PickAlongZ();
  ASSERT_TRUE(p);
  EXPECT_EQ(p->surface.get(), second);
}

TEST_F(Pick, CollisionTypesFilterMeshesAndSurfaces) {
  scene::Collisions(1, 2, 1);
  scene::Collisions(1, 4, 2);
  Ref<TMesh> typeThree = Wall(5), typeTwo = Wall(10), typeFour = Wall(12), untyped = Wall(14);
  typeThree->SetCollisionType(3, 0);
  typeTwo->SetCollisionType(2, 0);
  typeFour->SetCollisionType(4, 0);
  struct Case {
    int pickType;
    TEntity* expected;
  };
  for (const Case c : {Case{0, typeThree.get()}, Case{1, typeTwo.get()}, Case{3, nullptr}, Case{1000, nullptr},
                       Case{-1, nullptr}}) {
    SCOPED_TRACE(c.pickType);
    Ref<TPick> p = PickAlongZ(c.pickType);
    EXPECT_EQ(p ? p->entity.get() : nullptr, c.expected);
  }
  // A response of 2 is not 0: report-only types are picked too.
  typeTwo->Hide();
  Ref<TPick> p = PickAlongZ(1);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->entity.get(), typeFour.get());

  // A material's collision type of 0 or more decides for its surface.
  Ref<TMaterial> solid = engine::CreateMaterial(), unset = engine::CreateMaterial();
  solid->reference->collisionType = 2;
  Ref<TMesh> painted = engine::CreateMesh(nullptr);
  TSurface* first = AddSquare(*painted, 0, unset.get());
  TSurface* second = AddSquare(*painted, 0.5f, solid.get());
  painted->SetPositionf(0, 0, 2, 1);
  painted->SetCollisionType(3, 0);
  p = PickAlongZ(1);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->surface.get(), second);
  solid->reference->collisionType = 3;
  unset->reference->collisionType = 2;
  p = PickAlongZ(1);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->surface.get(), first);
}

std::vector<TEntity*> filtered;
TEntity* rejected = nullptr;
int RejectOne(TEntity& e) {
  filtered.push_back(&e);
  return &e == rejected ? 0 : 1;
}

TEST_F(Pick, TheFilterSeesOnlyMeshesAndSkipsJustTheEntityItRejects) {
  Ref<TMesh> parent = Wall(5);
  Ref<TMesh> child = Wall(8, parent.get());
  Ref<TMesh> behind = Wall(12);
  Ref<TPivot> pivot = engine::CreatePivot(behind.get());
  filtered.clear();
  rejected = parent.get();
  Ref<TPick> p = PickAlongZ(0, &RejectOne);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->entity.get(), child.get());
  for (TEntity* e : filtered) EXPECT_EQ(e->GetClass(), kClassMesh);
  // Children first: the child was asked before its parent.
  ASSERT_GE(filtered.size(), 2u);
  EXPECT_EQ(filtered[0], child.get());
  EXPECT_EQ(filtered[1], parent.get());

  // Hidden children are not hit.
  child->Hide();
  p = PickAlongZ(0, &RejectOne);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->entity.get(), behind.get());
  parent->Hide();
  p = PickAlongZ();
  ASSERT_TRUE(p);
  EXPECT_EQ(p->entity.get(), behind.get());
}

TEST_F(Pick, EntityPickGoesAlongTheGlobalZAxisAndMayHitItself) {
  Ref<TMesh> target = Wall(0);
  target->SetRotationf(0, 90, 0, 1);
  target->SetPositionf(-6, 0, 0, 1);
  Ref<TPivot> eye = engine::CreatePivot(nullptr);
  eye->SetRotationf(0, 90, 0, 1);  // +z turns onto -x
  Ref<TPick> p = engine::EntityPick(*eye, 10, 0, 0, nullptr);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->entity.get(), target.get());
  ExpectNear(p->position, {-6, 0, 0}, 1e-4f);
  EXPECT_FALSE(engine::EntityPick(*eye, 5, 0, 0, nullptr));
  // A mesh picking from its own origin finds itself.
  Ref<TMesh> self = engine::CreateMesh(nullptr);
  AddSquare(*self, 0.5f);
  self->SetPositionf(0, 0, 30, 1);
  Ref<TPick> own = engine::EntityPick(*self, 1, 0, 0, nullptr);
  ASSERT_TRUE(own);
  EXPECT_EQ(own->entity.get(), self.get());

  Ref<TPivot> other = engine::CreatePivot(nullptr);
  other->SetPositionf(-10, 0, 0, 1);
  Ref<TPivot> beside = engine::CreatePivot(nullptr);
  beside->SetPositionf(-3, 0, 0, 1);
  EXPECT_EQ(engine::EntityVisible(*eye, *other, 0, 0, nullptr), 0);
  EXPECT_EQ(engine::EntityVisible(*eye, *beside, 0, 0, nullptr), 1);
  EXPECT_EQ(engine::PointVisible({0, 5, 0}, {-10, 5, 0}, 0, 0, nullptr), 1);
}

// A camera at its pivot whose screen maps 10 pixels to one unit across a
// plane `z` in front of it, centred on pixel (50, 50).
class TestCamera : public test_support::OpenView {
 public:
  TestCamera() { projection = 2; }
  TVec3 ToWorld(const TVec3& p) override {
    return mat.TimesPoint({(p.x - 50) / 10, (50 - p.y) / 10, p.z});
  }
};

TEST_F(Pick, CameraPickRunsFromTheCameraToItsScreenPoint) {
  Ref<TMesh> wall = Wall(8);
  Ref<TestCamera> camera = New<TestCamera>();
  camera->SetPositionf(0, 0, -2, 1);
  Ref<TPick> p = engine::CameraPick(*camera, {55, 55, 20}, 0, 0, nullptr);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->entity.get(), wall.get());
  ExpectNear(p->position, {0.25f, -0.25f, 8}, 1e-4f);
  EXPECT_FALSE(engine::CameraPick(*camera, {55, 55, 5}, 0, 0, nullptr));

  EnginePickResult record{};
  const float point[3] = {50, 50, 20};
  EXPECT_EQ(::CameraPick(&record, camera.get(), point, 0, 0, nullptr), 1);
  EXPECT_EQ(record.entity, static_cast<Object*>(wall.get()));
  EXPECT_FLOAT_EQ(record.z, 8);
}

int hostCalls = 0;
void* hostRejects = nullptr;
int HostFilter(void* entity) {
  ++hostCalls;
  return entity == hostRejects ? 0 : 1;
}

TEST_F(Pick, TheExportsFillTheRecordOnAHitAndLeaveItOnAMiss) {
  static_assert(sizeof(EnginePickResult) == 48 && offsetof(EnginePickResult, surface) == 8 &&
                offsetof(EnginePickResult, x) == 16 && offsetof(EnginePickResult, nx) == 28 &&
                offsetof(EnginePickResult, triangle) == 40);
  Ref<TMesh> nearer = Wall(5), far = Wall(10);
  EnginePickResult record;
  std::memset(&record, 0xAB, sizeof record);
  const EnginePickResult untouched = record;
  const float start[3] = {0.5f, -0.5f, 0}, end[3] = {0.5f, -0.5f, 20}, shortEnd[3] = {0.5f, -0.5f, 4};

  EXPECT_EQ(::LinePick(&record, start, shortEnd, 0, 0, nullptr), 0);
  EXPECT_EQ(std::memcmp(&record, &untouched, sizeof record), 0);
  EXPECT_EQ(::PointVisible(start, shortEnd, 0, 0, nullptr), 1);

  EXPECT_EQ(::LinePick(&record, start, end, 0, 0, nullptr), 1);
  EXPECT_EQ(record.entity, static_cast<Object*>(nearer.get()));
  EXPECT_EQ(record.surface, static_cast<Object*>(nearer->GetSurface(1)));
  EXPECT_FLOAT_EQ(record.x, 0.5f);
  EXPECT_FLOAT_EQ(record.y, -0.5f);
  EXPECT_FLOAT_EQ(record.z, 5);
  EXPECT_FLOAT_EQ(record.nz, -1);
  EXPECT_EQ(record.triangle, 1);
  EXPECT_EQ(::PointVisible(start, end, 0, 0, nullptr), 0);

  // The host's filter gets object handles; 0 skips that mesh.
  hostCalls = 0;
  hostRejects = static_cast<Object*>(nearer.get());
  EXPECT_EQ(::LinePick(&record, start, end, 0, 0, &HostFilter), 1);
  EXPECT_EQ(record.entity, static_cast<Object*>(far.get()));
  EXPECT_EQ(hostCalls, 2);
  // A later export without a filter forgets it.
  EXPECT_EQ(::LinePick(&record, start, end, 0, 0, nullptr), 1);
  EXPECT_EQ(record.entity, static_cast<Object*>(nearer.get()));
  EXPECT_EQ(hostCalls, 2);

  Ref<TPivot> eye = engine::CreatePivot(nullptr);
  EXPECT_EQ(::EntityPick(&record, eye.get(), 20, 0, 0, nullptr), 1);
  EXPECT_EQ(::EntityPick(nullptr, eye.get(), 20, 0, 0, nullptr), 1);
  EXPECT_EQ(::EntityVisible(eye.get(), far.get(), 0, 0, nullptr), 0);
}

// A flat terrain at y = 0 over the whole world, and its vegetation: one
// plant hit at y = 1 straight above the origin.
class FlatTerrain : public TPivot {
 public:
  int GetClass() const override { return kClassTerrain; }
  int RayCast(const TVec3& start, const TVec3& end, TVec3& position, TVec3& normal, float, int) override {
    if ((start.y > 0) == (end.y > 0)) return 0;
    position = start.Blend(end, start.y / (start.y - end.y));
    normal = {0, start.y > 0 ? 1.0f : -1.0f, 0};
    return 1;
  }
};

void PlantAtOrigin(TEntity& terrain, const TVec3& start, const TVec3& end, int, float) {
  if (start.y < 1 || end.y > 1) return;
  scene::CurrentPick().lineEnd = {0, 1, 0};
  scene::SetPickResult(&terrain, nullptr, {0, 1, 0}, {0, 1, 0}, 7, 3);
}

TEST_F(Pick, TerrainsAndTheirVegetationArePickedAfterTheOctree) {
  Ref<FlatTerrain> terrain = New<FlatTerrain>();
  terrain->aabb = terrain->recursiveaabb = TAABB::FromCorners(-100, -1, -100, 100, 1, 100);
  world_->terrains->AddLast(terrain.get());
  Ref<TPick> p = engine::LinePick({3, 5, 0}, {3, -5, 0}, 0, 0, nullptr);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->entity.get(), terrain.get());
  EXPECT_FALSE(p->surface);
  EXPECT_EQ(p->triangle, -1);
  EXPECT_EQ(p->vegetationindex, -1);
  ExpectNear(p->position, {3, 0, 0});

  scene::Hooks().terrain.pickVegetation = &PlantAtOrigin;
  p = engine::LinePick({0, 5, 0}, {0, -5, 0}, 0, 0, nullptr);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->vegetationindex, 3);
  EXPECT_EQ(p->triangle, 7);
  // A terrain that does not answer the pick's type hides its plants too.
  terrain->SetCollisionType(5, 0);
  EXPECT_FALSE(engine::LinePick({0, 5, 0}, {0, -5, 0}, 0, 1, nullptr));
  scene::Collisions(1, 5, 1);
  p = engine::LinePick({0, 5, 0}, {0, -5, 0}, 0, 1, nullptr);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->vegetationindex, 3);
}

}  // namespace
