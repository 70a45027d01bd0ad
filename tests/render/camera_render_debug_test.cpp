// The debug drawings of a camera's frame: entity boxes (a root's whole box
// in orange, a child's own in light blue), physics shapes (green awake, red
// asleep), point-light outlines (yellow) and the octree nodes the walk
// visits (magenta), each only while its switch is on; a scaled body's
// outline where the body collides.
#include <GL/glew.h>

#include <algorithm>
#include <functional>

#include "camera_render_fixture.h"
#include "engine/material/material_commands.h"
#include "engine/material/material_reference.h"
#include "engine/render/light.h"
#include "engine/render/render_startup.h"
#include "engine/physics/collision_table.h"
#include "engine/scene/body.h"
#include "engine/scene/pivot.h"

namespace camera_render_test {
namespace {

class OutlinedLight : public TLight {
 public:
  int GetClass() const override { return kClassPointLight; }
};

struct DebugCase {
  const char* name;
  void (*setSwitch)(int on);
  // Makes what is drawn; the returned entities live through the frame.
  std::function<std::vector<Ref<TEntity>>()> scene;
  Rgba colour;
};

class DebugDrawings : public CameraRenderTest, public testing::WithParamInterface<DebugCase> {
 protected:
  void TearDown() override {
    GetParam().setSwitch(0);
    CameraRenderTest::TearDown();
  }
};

// How many pixels have about the colour.
int Count(const Image& image, const Rgba& colour) {
  int n = 0;
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x) n += Near(image.At(x, y), colour, 3) ? 1 : 0;
  return n;
}

TEST_P(DebugDrawings, AreDrawnOnlyWhileTheirSwitchIsOn) {
  const DebugCase& c = GetParam();
  Ref<TCamera> camera = PlaceCamera({0, 0, 0});
  const std::vector<Ref<TEntity>> scene = c.scene();
  c.setSwitch(0);
  RenderFrame(*camera);
  EXPECT_EQ(Count(Read(0), c.colour), 0) << Read(0).Map(kBackground);
  c.setSwitch(1);
  RenderFrame(*camera);
  EXPECT_GT(Count(Read(0), c.colour), 10) << Read(0).Map(kBackground);
}

// A cube that draws nothing itself, so only its box shows.
Ref<TMesh> UnseenCube(const TVec3& position) {
  Ref<TMaterial> invisible = CreateMaterial();
  invisible->reference->invisible = 1;
  Ref<TMesh> cube = Cube(position);
  cube->Paint(invisible.get(), 0);
  return cube;
}

const DebugCase kDebugCases[] = {
    {"RootBoxInOrange", render::SetDebugEntities, [] { return std::vector<Ref<TEntity>>{UnseenCube({0, 0, 4})}; },
     {255, 191, 0, 255}},
    {"ChildBoxInBlue", render::SetDebugEntities,
     [] {
       Ref<TPivot> parent = CreatePivot(nullptr);
       Ref<TMesh> child = UnseenCube({0, 0, 4});
       child->SetParent(parent.get(), 1);
       return std::vector<Ref<TEntity>>{parent, child};
     },
     {128, 128, 255, 255}},
    {"SleepingBodyInRed", render::SetDebugPhysics,
     [] {
       Ref<TBody> body = CreateBodyBox(1, 1, 1, nullptr);
       body->SetPosition(TVec3{0, 0, 4}, 1);
       return std::vector<Ref<TEntity>>{body};
     },
     {255, 0, 0, 255}},
    {"AwakeBodyInGreen", render::SetDebugPhysics,
     [] {
       Ref<TBody> body = CreateBodyBox(1, 1, 1, nullptr);
       body->SetPosition(TVec3{0, 0, 4}, 1);
       body->SetMass(1);
       return std::vector<Ref<TEntity>>{body};
     },
     {0, 255, 0, 255}},
    {"PointLightInYellow", render::SetDebugLights,
     [] {
       Ref<OutlinedLight> light = New<OutlinedLight>();
       light->SetPosition(TVec3{0, 0, 6}, 1);
       light->range = 2;
       return std::vector<Ref<TEntity>>{light};
     },
     {255, 255, 0, 255}},
};

// The octree nodes the walk visits, in magenta: the cube lies wholly in a
// small node beside the camera, so the walk goes down to it.
const DebugCase kSceneGraphCase = {"OctreeNodesInMagenta", render::SetDebugSceneGraph,
                                   [] { return std::vector<Ref<TEntity>>{Cube({3, 3, 4})}; },
                                   {255, 0, 255, 255}};

INSTANTIATE_TEST_SUITE_P(SceneGraph, DebugDrawings, testing::Values(kSceneGraphCase),
                         [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Switches, DebugDrawings, testing::ValuesIn(kDebugCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A scaled body's physics outline is drawn where the body collides: a ball
// dropped on a box body of half scale rests on its scaled top, and the
// outline covers the scaled box, not the one the body's shape was made as.
TEST_F(CameraRenderTest, AScaledBodysOutlineIsWhereItCollides) {
  Ref<TCamera> camera = PlaceCamera({0, 0, 0});
  Ref<TBody> box = CreateBodyBox(2, 2, 2, nullptr);
  box->SetScalef(0.5f, 0.5f, 0.5f);
  box->SetPosition(TVec3{0, 0, 4}, 1);
  constexpr float kRadius = 0.1f;
  Ref<TBody> ball = CreateBodySphere(kRadius, nullptr);
  box->collisiontype = ball->collisiontype = 1;
  scene::Collisions(1, 1, 1);
  ball->SetPosition(TVec3{0, 1.5f, 4}, 1);
  ball->SetMass(1);
  for (int i = 0; i < 120; ++i) world_->Update(1);
  scene::ClearCollisions();
  const float top = ball->mat.ty - kRadius;
  EXPECT_NEAR(top, 0.5f, 0.05f) << "the ball rests on the scaled box";
  ball->Free();

  render::SetDebugPhysics(1);
  RenderFrame(*camera);
  render::SetDebugPhysics(0);
  const Image image = Read(0);
  int x0 = kSize, y0 = kSize, x1 = -1, y1 = -1;
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x) {
      if (Near(image.At(x, y), kBackground, 3)) continue;
      x0 = std::min(x0, x), x1 = std::max(x1, x);
      y0 = std::min(y0, y), y1 = std::max(y1, y);
    }
  int px0 = 0, py0 = 0, px1 = 0, py1 = 0;
  Projected(*camera, TAABB::FromCorners(-0.5f, top - 1, 3.5f, 0.5f, top, 4.5f), px0, py0, px1, py1);
  EXPECT_NEAR(x0, px0, 1) << image.Map(kBackground);
  EXPECT_NEAR(x1, px1, 1) << image.Map(kBackground);
  EXPECT_NEAR(y0, py0, 1) << image.Map(kBackground);
  EXPECT_NEAR(y1, py1, 1) << image.Map(kBackground);
}

}  // namespace
}  // namespace camera_render_test
