// The debug drawings of a camera's frame: entity boxes (a root's whole box
// in orange, a child's own in light blue), physics shapes (green awake, red
// asleep), point-light outlines (yellow) and the octree nodes the walk
// visits (magenta), each only while its switch is on.
#include <GL/glew.h>

#include <functional>

#include "camera_render_fixture.h"
#include "engine/material/material_commands.h"
#include "engine/material/material_reference.h"
#include "engine/render/light.h"
#include "engine/render/render_startup.h"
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

}  // namespace
}  // namespace camera_render_test
