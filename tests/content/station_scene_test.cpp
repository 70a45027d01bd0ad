// The station level as the game reads it: it loads without a warning, the
// root's children carry the game's "Type" values, the NPCs stand where the
// game expects them, a shot through the screen centre from the start hits
// the near NPC's head, a pick at an NPC's chest finds its model through the
// picked mesh, and a player walks from the start to the corridor's end on
// the level's static collision.
#include <cmath>
#include <map>

#include "content_fixture.h"
#include "engine/material/material.h"
#include "engine/material/shader.h"
#include "engine/material/shader_reference.h"
#include "engine/mesh/mesh.h"
#include "engine/model/model.h"
#include "engine/model/model_ref.h"
#include "engine/physics/collision_table.h"
#include "engine/physics/shape.h"
#include "engine/scene/controller.h"
#include "engine/scene/pick.h"
#include "engine/scene/pivot.h"
#include "engine/scenefile/scene_commands.h"
#include "engine/surface/surface.h"

namespace content_test {
namespace {

using namespace engine;

// The game's rifle filter: only what has collision type 2 (the scene).
int SceneOnly(TEntity& e) { return e.collisiontype == 2 ? 1 : 0; }

class StationScene : public ContentTest {
 protected:
  void SetUp() override {
    ContentTest::SetUp();
    if (HasFatalFailure()) return;
    root_ = LoadScene("abstract::station004.zne");
    ASSERT_TRUE(root_);
    for (int i = 1; i <= root_->CountChildren(); ++i) {
      TEntity* child = root_->GetChild(i);
      const std::string type = child->GetKey("Type", "");
      if (type == "PLAYERPOS") start_ = child;
      if (type == "NPC") npcs_.push_back(child);
    }
    // As the game does after loading it.
    root_->SetCollisionType(2, 1);
  }
  void TearDown() override {
    if (root_) root_->Free();
    root_.reset();
    scene::ClearCollisions();
    ContentTest::TearDown();
  }

  // The floor under the start marker: where the player's feet come to rest.
  TVec3 StartFeet() const {
    const TVec3 p = start_->mat.Translation();
    Ref<TPick> floor = LinePick({p.x, p.y + 1, p.z}, {p.x, p.y - 5, p.z}, 0, 0, &SceneOnly);
    EXPECT_TRUE(floor) << "no floor under the start";
    return floor ? TVec3{p.x, floor->y, p.z} : p;
  }

  Ref<TPivot> root_;
  TEntity* start_ = nullptr;
  std::vector<TEntity*> npcs_;
};

TEST_F(StationScene, LoadsWithoutWarningsAndCarriesTheGamesTypes) {
  EXPECT_EQ(test_support::LogCount("Warning"), 0) << test_support::LogText();
  std::map<std::string, int> types;
  for (int i = 1; i <= root_->CountChildren(); ++i) {
    TEntity* child = root_->GetChild(i);
    EXPECT_EQ(child->GetClass(), kClassModel) << "child " << i;
    ++types[child->GetKey("Type", "")];
  }
  EXPECT_EQ(types["PLAYERPOS"], 1);
  EXPECT_EQ(types["DECAL"], 1);
  EXPECT_EQ(types["NPC"], 3);
  // Everything else is scenery without a type.
  EXPECT_EQ(types.size(), 4u);
  EXPECT_GT(types[""], 2);
}

TEST_F(StationScene, NpcsStandNearMiddleAndFarFromTheStart) {
  ASSERT_TRUE(start_);
  ASSERT_EQ(npcs_.size(), 3u);
  const TVec3 s = start_->mat.Translation();
  std::vector<float> distances;
  for (TEntity* npc : npcs_) {
    const TVec3 p = npc->mat.Translation();
    distances.push_back(std::hypot(p.x - s.x, p.z - s.z));
    EXPECT_NEAR(p.y, 0, 0.01f) << "an NPC stands on the floor";
  }
  std::sort(distances.begin(), distances.end());
  // Noticed at once (closer than 7), thinking but not noticing (7 to 50),
  // and beyond the thinking range of 50.
  EXPECT_NEAR(distances[0], 4, 0.25f);
  EXPECT_GT(distances[1], 15);
  EXPECT_LT(distances[1], 25);
  EXPECT_GT(distances[2], 50);
}

TEST_F(StationScene, AShotThroughTheScreenCentreFromTheStartHitsTheNearNpcsHead) {
  ASSERT_TRUE(start_);
  // The camera stands 1.5 above the player's feet and looks along +z at
  // first; the game's pick reaches 1000 ahead.
  const TVec3 feet = StartFeet();
  const TVec3 eye{feet.x, feet.y + 1.5f, feet.z};
  Ref<TPick> hit = LinePick(eye, {eye.x, eye.y, eye.z + 1000}, 0, 0, &SceneOnly);
  ASSERT_TRUE(hit);
  ASSERT_TRUE(hit->entity->parent);
  TEntity* npc = hit->entity->parent.get();
  EXPECT_EQ(npc->GetKey("Type", ""), "NPC");
  const TVec3 p = npc->mat.Translation();
  EXPECT_NEAR(p.z - eye.z, 4, 0.5f);
  // Above 1.25 over the NPC's feet: a head shot, which kills.
  EXPECT_GT(hit->y - p.y, 1.25f);
}

TEST_F(StationScene, APickAtAnNpcsChestReturnsAMeshWhoseParentIsTheModel) {
  ASSERT_EQ(npcs_.size(), 3u);
  for (TEntity* npc : npcs_) {
    const TVec3 p = npc->mat.Translation();
    // From two units in front of it (the NPCs face the start, -z).
    Ref<TPick> hit = LinePick({p.x, p.y + 1.3f, p.z - 2}, {p.x, p.y + 1.3f, p.z + 2}, 0, 0, &SceneOnly);
    ASSERT_TRUE(hit) << "at z " << p.z;
    EXPECT_EQ(hit->entity->GetClass(), kClassMesh);
    EXPECT_EQ(hit->entity->parent.get(), npc);
    EXPECT_NEAR(hit->z, p.z - 0.12f, 0.05f) << "the chest's front";
  }
}

// The game's player: a controller of height 1.5 and radius 0.3 on the
// level's collision (type 2), running straight ahead from the start. The
// NPCs are out of the way, as they are once their own controllers exist.
TEST_F(StationScene, APlayerWalksFromTheStartToTheCorridorsEndOverSixtyUnitsAway) {
  ASSERT_TRUE(start_);
  for (TEntity* npc : npcs_) npc->SetCollisionType(99, 0);
  scene::Collisions(1, 1, 1);
  scene::Collisions(1, 2, 1);
  world_->SetGravityf(0, -20, 0);
  Ref<TController> player = CreateController(1.5f, 0.3f, 0.3f, 45, 0);
  player->SetCollisionType(1, 0);
  player->SetMass(50);
  player->SetPosition(start_->mat.Translation(), 0);
  const float startZ = start_->mat.Translation().z;
  float lowest = 10;
  for (int step = 0; step < 900; ++step) {
    player->Update(0, 8, 0, 0, 10000, 10, 0);
    world_->Update(1);
    lowest = std::min(lowest, player->mat.Translation().y);
  }
  const TVec3 end = player->mat.Translation();
  EXPECT_GT(lowest, -0.05f) << "the player fell through the floor";
  EXPECT_NEAR(end.y, 0, 0.05f);
  // Straight on: pressed against the end wall it slides a little at most.
  EXPECT_NEAR(end.x, 0, 0.25f);
  // Stopped by the end wall, over 60 units from where it started.
  EXPECT_GT(end.z - startZ, 60);
  EXPECT_EQ(player->IsAirborne(), 0);
  Ref<TPick> wall = LinePick({end.x, 1, end.z}, {end.x, 1, end.z + 5}, 0, 0, &SceneOnly);
  ASSERT_TRUE(wall) << "nothing ahead at the corridor's end";
  EXPECT_LT(wall->z - end.z, 0.5f);
}

// Every model of the level brings its shape from the archive, and the light
// panels draw with the full-bright program.
TEST_F(StationScene, ModelsHaveTheirShapesAndThePanelsShine) {
  int panels = 0;
  for (int i = 1; i <= root_->CountChildren(); ++i) {
    auto* model = static_cast<TModel*>(root_->GetChild(i));
    ASSERT_TRUE(model->modelref) << "child " << i;
    ASSERT_TRUE(model->modelref->shape) << model->modelref->path;
    EXPECT_TRUE(model->modelref->shape->newtonCollision) << model->modelref->path;
    if (model->modelref->path.find("sw_lightpanel.gmf") == std::string::npos) continue;
    ++panels;
    TEntity* level = model->modelref->LODEntity[0].get();
    ASSERT_TRUE(level);
    bool glows = false;
    auto* mesh = static_cast<TMesh*>(level);
    for (int s = 1; s <= mesh->CountSurfaces(); ++s) {
      TSurface* surface = mesh->GetSurface(s);
      if (!surface->material || !surface->material->reference || !surface->material->reference->shader) continue;
      const TShader& shader = *surface->material->reference->shader;
      if (shader.reference && shader.reference->fragpath.ends_with("sw_glow.frag")) glows = true;
    }
    EXPECT_TRUE(glows);
  }
  EXPECT_GE(panels, 2);
}

}  // namespace
}  // namespace content_test
