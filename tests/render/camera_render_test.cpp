// One frame of a camera: what it sees reaches the targets with the mesh
// program (albedo in colour 0, the eye-space normal in colour 1) at the
// pixels the projection gives, what it does not see or the render mask
// leaves out is not drawn, mirrored cameras keep back faces culled, the
// depth-sorted surfaces go far to near, the hook runs and the queues are
// drained for the next frame.
#include <GL/glew.h>

#include "camera_render_fixture.h"
#include "engine/material/material_commands.h"
#include "engine/material/material_reference.h"
#include "engine/render/batch.h"
#include "engine/render/triangle_counters.h"
#include "engine/surface/surface.h"

namespace camera_render_test {
namespace {

// Every pixel of the rectangle (inclusive) is `colour`, and the ring one
// pixel outside it is the background.
void ExpectRectangle(const Image& image, int x0, int y0, int x1, int y1, const Rgba& colour) {
  int wrong = 0;
  for (int y = 0; y < image.Height(); ++y) {
    for (int x = 0; x < image.Width(); ++x) {
      const bool inside = x >= x0 && x <= x1 && y >= y0 && y <= y1;
      const bool outside = x < x0 - 1 || x > x1 + 1 || y < y0 - 1 || y > y1 + 1;
      if (inside && !Near(image.At(x, y), colour)) ++wrong;
      if (outside && image.At(x, y) != kBackground) ++wrong;
    }
  }
  EXPECT_EQ(wrong, 0) << "expected " << colour << " on (" << x0 << ", " << y0 << ") - (" << x1 << ", " << y1
                      << "), centre " << image.At(image.Width() / 2, image.Height() / 2) << "\n"
                      << image.Map(kBackground);
}

TEST_F(CameraRenderTest, ACubeInFrontReachesBothTargetsAtItsProjectedPixels) {
  Ref<TCamera> camera = PlaceCamera({0, 0, 0});
  Ref<TMesh> cube = Cube({0, 0, 2}, {1, 0.5f, 0.25f, 1});
  RenderFrame(*camera);

  int x0, y0, x1, y1;
  Projected(*camera, cube->aabb, x0, y0, x1, y1);
  ASSERT_GT(x1 - x0, 10) << "the cube covers a good part of the view";
  // The albedo is the entity colour times the white surface.
  ExpectRectangle(Read(0), x0 + 1, y0 + 1, x1 - 1, y1 - 1, ToRgba(1, 0.5f, 0.25f, 1));
  // The face towards the camera has the eye-space normal (0, 0, 1); the
  // gloss of no material is 0.5.
  ExpectRectangle(Read(1), x0 + 1, y0 + 1, x1 - 1, y1 - 1, ToRgba(0.5f, 0.5f, 1, 0.5f));

  EXPECT_EQ(world_->MeshesDrawn, 1);
  EXPECT_EQ(world_->BatchesDrawn, 1);
  EXPECT_EQ(world_->stats_entitiesdrawn, 1);
  EXPECT_EQ(render::triangles::Take(render::triangles::kView), 12);
  EXPECT_EQ(CurrentCamera(), camera.get());
}

// ---- what is not drawn -----------------------------------------------------------

struct HiddenCase {
  const char* name;
  TVec3 position;
  int mask;
  float farRange;
  bool drawn;
};

class CameraRenderCases : public CameraRenderTest, public testing::WithParamInterface<HiddenCase> {};

TEST_P(CameraRenderCases, OnlyWhatTheCameraSeesAndTheMaskAllowsIsDrawn) {
  const HiddenCase& c = GetParam();
  Ref<TCamera> camera = PlaceCamera({0, 0, 0});
  camera->farRange = c.farRange;
  Ref<TMesh> cube = Cube(c.position, {0, 1, 0, 1});
  RenderFrame(*camera, c.mask);
  const Image image = Read(0);
  if (c.drawn) {
    EXPECT_GT(image.CountOther(kBackground), 0);
    EXPECT_EQ(world_->MeshesDrawn, 1);
  } else {
    EXPECT_EQ(image.CountOther(kBackground), 0) << image.Map(kBackground);
    EXPECT_EQ(world_->MeshesDrawn, 0);
    EXPECT_EQ(world_->BatchesDrawn, 0);
    EXPECT_EQ(BatchOf(*cube->surfaces_.front()).instance_count, 0);
  }
  EXPECT_TRUE(camera->BatchDrawQueue.empty() || c.drawn);
}

const HiddenCase kHiddenCases[] = {
    {"InFront", {0, 0, 3}, 0xB313, 1000, true},
    {"EntityBitOnly", {0, 0, 3}, 0x1, 1000, true},
    {"Behind", {0, 0, -3}, 0xB313, 1000, false},
    {"BesideTheView", {8, 0, 3}, 0xB313, 1000, false},
    {"AboveTheView", {0, 8, 3}, 0xB313, 1000, false},
    {"BeyondTheFarRange", {0, 0, 30}, 0xB313, 20, false},
    {"TerrainAndVegetationMaskOnly", {0, 0, 3}, 0x10 | 0x8000, 1000, false},
};

INSTANTIATE_TEST_SUITE_P(Cubes, CameraRenderCases, testing::ValuesIn(kHiddenCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- mirrored cameras ------------------------------------------------------------

struct MirrorCase {
  const char* name;
  TVec3 scale;
  int flipped;
};

class CameraMirrorCases : public CameraRenderTest, public testing::WithParamInterface<MirrorCase> {};

// A single face towards the camera stays visible however the camera is
// mirrored: the front faces follow the mirror count.
TEST_P(CameraMirrorCases, BackFacesStayCulled) {
  const MirrorCase& c = GetParam();
  Ref<TCamera> camera = PlaceCamera({0, 0, 0});
  camera->SetScale(c.scale);
  // The cube's -z face alone.
  Ref<TMesh> face = CreateMesh(nullptr);
  TSurface& s = *face->AddSurface(nullptr);
  const float corners[4][3] = {{-0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0.5f, -0.5f, 0}};
  const float normal[3] = {0, 0, -1};
  for (const auto& p : corners) s.AddVertex(p, normal, nullptr, nullptr);
  s.AddTriangle(0, 1, 2);
  s.AddTriangle(0, 2, 3);
  face->Update();
  face->SetPosition(TVec3{0, 0, 2}, 1);

  RenderFrame(*camera);
  EXPECT_EQ(camera->flippedaxes, c.flipped);
  EXPECT_GT(Read(0).CountOther(kBackground), 100);

  // Turned round, the camera sees the face's back: nothing.
  camera->SetRotation(TVec3{0, 180, 0}, 1);
  camera->SetPosition(TVec3{0, 0, 4}, 1);
  RenderFrame(*camera);
  EXPECT_EQ(Read(0).CountOther(kBackground), 0) << Read(0).Map(kBackground);
}

const MirrorCase kMirrorCases[] = {
    {"Plain", {1, 1, 1}, 0},
    {"MirroredInX", {-1, 1, 1}, 1},
    {"MirroredInXAndY", {-1, -1, 1}, 2},
    {"MirroredInY", {1, -1, 1}, 1},
};

INSTANTIATE_TEST_SUITE_P(Scales, CameraMirrorCases, testing::ValuesIn(kMirrorCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- depth sorting ---------------------------------------------------------------

// Two half-transparent cubes one behind the other, blended: the far one
// must be drawn first for the near one's colour to lie on top.
TEST_F(CameraRenderTest, DepthSortedSurfacesAreDrawnFarToNear) {
  Ref<TMaterial> glass = CreateMaterial();
  glass->reference->zsort = 1;
  glass->reference->blendmode = kBlendAlpha;
  glass->reference->depthmask = 0;
  Ref<TCamera> camera = PlaceCamera({0, 0, 0});
  Ref<TMesh> nearCube = Cube({0, 0, 2}, {1, 0, 0, 0.6f});
  Ref<TMesh> farCube = Cube({0, 0, 4}, {0, 0, 1, 0.6f});
  // The near one is made first: the map orders by distance, not creation.
  nearCube->Paint(glass.get(), 0);
  farCube->Paint(glass.get(), 0);

  RenderFrame(*camera);
  EXPECT_EQ(camera->zsortpass, 0);
  ASSERT_EQ(camera->zsortobjects->size(), 2u);
  EXPECT_EQ((*camera->zsortobjects->begin())->o.get(), farCube.get()) << "the map holds the far one first";
  EXPECT_EQ(world_->MeshesDrawn, 2) << "each drawn alone through its batch";
  EXPECT_EQ(world_->BatchesDrawn, 2);
  EXPECT_EQ(BatchOf(*nearCube->surfaces_.front()).instance_count, 0);

  // Blue (0.6) first, then red over it: 0.6 red + 0.4 of that blue.
  const Rgba centre = Read(0).At(kSize / 2, kSize / 2);
  EXPECT_TRUE(Near(centre, ToRgba(0.6f, 0, 0.24f, centre.a / 255.0f), 3)) << centre;
}

// ---- the camera hook and the queues ---------------------------------------------

TEST_F(CameraRenderTest, TheHookRunsLastAndTheQueuesAreDrainedForTheNextFrame) {
  Ref<TCamera> camera = PlaceCamera({0, 0, 0});
  Ref<TMesh> a = Cube({-1, 0, 4});
  Ref<TEntity> b = a->Copy(0);  // shares the surface
  b->SetPosition(TVec3{1, 0, 4}, 1);
  int calls = 0;
  int instancesSeen = -1;
  camera->DrawCameraHook = [&](TCamera& c, int flag) {
    EXPECT_EQ(&c, camera.get());
    EXPECT_EQ(flag, 0);
    ++calls;
    instancesSeen = BatchOf(*a->surfaces_.front()).instance_count;
  };
  for (int frame = 0; frame < 3; ++frame) {
    RenderFrame(*camera);
    EXPECT_EQ(world_->MeshesDrawn, 2) << "frame " << frame;
    EXPECT_EQ(world_->BatchesDrawn, 1) << "one surface, two instances";
  }
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(instancesSeen, 0) << "the batches were drawn and cleared before the hook";
}

TEST_F(CameraRenderTest, InstancesLeftByAnUndrawnViewDoNotKeepASurfaceOutOfTheQueue) {
  Ref<TCamera> camera = PlaceCamera({0, 0, 0});
  Ref<TMesh> cube = Cube({0, 0, 3});
  world_->UpdateOctree();
  world_->renderelements = 0xB313;
  // A view that found its entities but never drew them.
  camera->CopyCullRanges();
  camera->DrawBegin();
  EXPECT_EQ(BatchOf(*cube->surfaces_.front()).instance_count, 1);
  camera->DrawEnd();

  RenderFrame(*camera);
  EXPECT_EQ(world_->MeshesDrawn, 1);
  EXPECT_GT(Read(0).CountOther(kBackground), 0);
}

}  // namespace
}  // namespace camera_render_test
