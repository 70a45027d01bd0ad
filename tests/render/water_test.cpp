// The water: the frame index of the animations, the patch and backdrop
// geometry, submersion, the animation frames the material receives as the
// application time runs (and wraps), the caustics under a sun, the
// underwater sound's volume, the mirrored reflection cameras and what the
// reflection shows (nothing while the camera is under the surface), and
// water that still draws after ClearWorld freed its objects in any of the
// three worlds.
#include <cmath>
#include <set>
#include <string>

#include "engine/audio/source.h"
#include "engine/material/material.h"
#include "engine/material/material_commands.h"
#include "engine/mesh/mesh.h"
#include "engine/model/model.h"
#include "engine/platform/apptime.h"
#include "engine/render/camera.h"
#include "engine/render/directional_light.h"
#include "engine/scene/world.h"
#include "engine/scene/world_commands.h"
#include "engine/surface/surface.h"
#include "engine/terrain/terrain_commands.h"
#include "renderer_fixture.h"

namespace renderer_test {
namespace {

std::string TwoDigits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// The file name part of a texture's path.
std::string FileOf(TTexture* texture) {
  if (!texture) return "none";
  const std::string name = texture->Name();
  return name.substr(name.find_last_of("/\\") + 1);
}

TEST(WaterFrameIndex, IsTheWholePartTakenModulo32Downwards) {
  const struct {
    float f;
    int index;
  } cases[] = {{0, 0},        {0.99f, 0}, {31.5f, 31}, {32, 0},        {33.25f, 1}, {-0.5f, 31}, {-1e-7f, 31},
               {-1, 31},      {-32, 0},   {-33, 31},   {-64.5f, 31},   {1e9f, 0},   {NAN, 0},    {INFINITY, 0},
               {-INFINITY, 0}};
  for (const auto& c : cases) EXPECT_EQ(TRenderer::FrameIndex(c.f), c.index) << c.f;
  // Every position lands in the range.
  for (float f = -100; f < 100; f += 0.37f) {
    const int i = TRenderer::FrameIndex(f);
    ASSERT_GE(i, 0) << f;
    ASSERT_LE(i, 31) << f;
  }
}

class Water : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    if (!fw_) return;
    Plain(kBackground, kWidth, kHeight);
  }
  void TearDown() override {
    apptime::Reset();
    FrameTest::TearDown();
  }
};

TEST_F(Water, ThePatchIsAGridFacingUp) {
  const int x = 2, z = 3;
  Ref<TMesh> patch = TRenderer::CreatePatch(x, z);
  ASSERT_EQ(patch->CountSurfaces(), 1);
  TSurface& s = *patch->GetSurface(1);
  ASSERT_EQ(s.CountVertices(), (x + 1) * (z + 1));
  EXPECT_EQ(s.CountTriangles(), 2 * x * z);
  EXPECT_EQ(patch->viewdistance, 3);
  for (int i = 0; i <= z; ++i) {
    for (int j = 0; j <= x; ++j) {
      const int g = i * (x + 1) + j;
      const TVec3 p = s.GetVertexPosition(g), n = s.GetVertexNormal(g);
      const TVec2 uv = s.GetVertexTexCoords(g, 0);
      EXPECT_FLOAT_EQ(p.x, float(j) / x - 0.5f) << g;
      EXPECT_FLOAT_EQ(p.y, 0) << g;
      EXPECT_FLOAT_EQ(p.z, float(i) / z - 0.5f) << g;
      EXPECT_EQ(n.y, 1) << g;
      EXPECT_FLOAT_EQ(uv.x, float(j) / x) << g;
      EXPECT_FLOAT_EQ(uv.y, 1 - float(i) / z) << g;
    }
  }
  // The two triangles of the last cell.
  const int g = z * (x + 1) + x;
  EXPECT_EQ(s.TriangleVertex(2 * x * z - 2, 0), g - 1);
  EXPECT_EQ(s.TriangleVertex(2 * x * z - 2, 1), g);
  EXPECT_EQ(s.TriangleVertex(2 * x * z - 2, 2), g - x - 1);
  EXPECT_EQ(s.TriangleVertex(2 * x * z - 1, 2), g - x - 2);
}

TEST_F(Water, TheBackdropIsAnOpenBoxUnderTheSurfaceFacingIn) {
  Ref<TMesh> box = TRenderer::CreateBackdropMesh();
  ASSERT_EQ(box->CountSurfaces(), 1);
  TSurface& s = *box->GetSurface(1);
  ASSERT_EQ(s.CountVertices(), 24);
  ASSERT_EQ(s.CountTriangles(), 10);
  EXPECT_TRUE(box->material) << "painted with the default material";
  // Each triangle lies in one side of the box: the coordinate its three
  // corners share names the side.
  std::set<std::string> faces;
  for (int t = 0; t < 10; ++t) {
    TVec3 p[3];
    for (int k = 0; k < 3; ++k) {
      const int v = s.TriangleVertex(t, k);
      p[k] = s.GetVertexPosition(v);
      EXPECT_LE(std::abs(p[k].x), 0.5f);
      EXPECT_LE(std::abs(p[k].z), 0.5f);
      EXPECT_GE(p[k].y, -1);
      EXPECT_LE(p[k].y, 0);
      // The normal points to the middle of the box.
      const TVec3 n = s.GetVertexNormal(v), in{-p[k].x, -0.5f - p[k].y, -p[k].z};
      EXPECT_GT(n.x * in.x + n.y * in.y + n.z * in.z, 0) << t;
    }
    const auto shared = [&](float TVec3::*axis) { return p[0].*axis == p[1].*axis && p[1].*axis == p[2].*axis; };
    if (shared(&TVec3::y))
      faces.insert(p[0].y == -1 ? "bottom" : "top");
    else if (shared(&TVec3::x))
      faces.insert(p[0].x < 0 ? "left" : "right");
    else if (shared(&TVec3::z))
      faces.insert(p[0].z < 0 ? "front" : "back");
  }
  EXPECT_EQ(faces, (std::set<std::string>{"bottom", "left", "right", "front", "back"}));
}

TEST_F(Water, AtTheSurfaceTheCameraIsDryBelowItTheBackdropFollows) {
  TRenderer& r = Renderer();
  r.SetWater(1);
  r.SetWaterHeight(2);
  MainCamera().SetPositionf(3, 2, -4, 1);
  EXPECT_EQ(r.PointSubmerged(MainCamera().GetPosition(1)), 0);
  Frame();
  EXPECT_TRUE(!r.waterbackdrop || r.waterbackdrop->Hidden());
  MainCamera().SetPositionf(3, 1.5f, -4, 1);
  Frame();
  ASSERT_TRUE(r.waterbackdrop);
  EXPECT_FALSE(r.waterbackdrop->Hidden());
  EXPECT_EQ(r.waterbackdrop->world, fw_->main->world);
  const TVec3 at = r.waterbackdrop->GetPosition(1), scale = r.waterbackdrop->GetScale(1);
  EXPECT_FLOAT_EQ(at.x, 3);
  EXPECT_FLOAT_EQ(at.y, 2);
  EXPECT_FLOAT_EQ(at.z, -4);
  EXPECT_FLOAT_EQ(scale.y, 0.5f * MainCamera().farRange);
  MainCamera().SetPositionf(3, 2.5f, -4, 1);
  Frame();
  EXPECT_TRUE(r.waterbackdrop->Hidden());
}

TEST_F(Water, FramesCycleWithTheTimeAndWrapAndCausticsRunTwiceAsFast) {
  TRenderer& r = Renderer();
  Ref<TDirectionalLight> sun = CreateDirectionalLight(nullptr);
  sun->SetRotationf(60, 0, 0, 1);
  r.SetWater(1);
  r.SetWaterHeight(-1);
  const struct {
    float time, speed;
    int water, caustics;
  } steps[] = {
      {0, 1, 0, 0},
      {3300, 1, 16, 1},      // caustics past 32 frames: wrapped
      {6300, 1, 31, 31},
      {6450, 1, 0, 0},       // the water wraps too
      {250, -1, 30, 29},     // a negative speed runs backwards from 31
      {100000, -2.5f, 30, 28},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(testing::Message() << "time " << s.time << ", speed " << s.speed);
    apptime::SetTime(s.time);
    r.SetWaterWaveSpeed(s.speed);
    Frame();
    EXPECT_EQ(r.causticsenabled, 1);
    ASSERT_TRUE(r.watermaterial[0]);
    EXPECT_EQ(FileOf(r.watermaterial[0]->GetTexture(6)), "water02_" + TwoDigits(s.water) + ".dds");
    EXPECT_EQ(FileOf(r.watermaterial[0]->GetTexture(0)), "water02_" + TwoDigits((s.water + 31) % 32) + ".dds");
    EXPECT_EQ(FileOf(r.causticstexture[static_cast<std::size_t>(s.caustics)].get()),
              "caustics_0" + TwoDigits(s.caustics) + ".dds");
    EXPECT_TRUE(r.causticstexture[static_cast<std::size_t>((s.caustics + 31) % 32)]);
  }
  // Only the frames shown were loaded.
  EXPECT_FALSE(r.watertexture[5]);
  EXPECT_FALSE(r.causticstexture[5]);
}

TEST_F(Water, TheUnderwaterSoundFadesInPausesAtSilenceAndGoesWithTheWater) {
  TRenderer& r = Renderer();
  TCamera& camera = MainCamera();
  // Water off: nothing is made.
  r.UpdateSound(camera);
  EXPECT_FALSE(r.sound_underwater);
  EXPECT_EQ(r.source_underwater_volume, 0);

  r.SetWater(1);
  r.SetWaterHeight(1);
  const float step = 0.1f * apptime::Speed();
  ASSERT_GT(step, 0);
  const int steps = static_cast<int>(std::ceil(1 / step));
  for (int i = 1; i <= steps + 2; ++i) {
    r.UpdateSound(camera);
    ASSERT_NEAR(r.source_underwater_volume, std::min(1.0f, i * step), 1e-4f) << i;
    ASSERT_TRUE(r.source_underwater);
    if (r.source_underwater->HasVoice()) {
      EXPECT_EQ(r.source_underwater->GetState(), TSource::kPlaying) << i;
    }
  }
  ASSERT_TRUE(r.sound_underwater);
  Ref<TSource> source = r.source_underwater;

  // Surfacing fades it out; at silence it is paused, not stopped.
  camera.SetPositionf(0, 2, 0, 1);
  for (int i = 1; i <= steps + 2; ++i) {
    r.UpdateSound(camera);
    ASSERT_NEAR(r.source_underwater_volume, std::max(0.0f, 1 - i * step), 1e-4f) << i;
  }
  EXPECT_EQ(r.source_underwater, source);
  if (source->HasVoice()) {
    EXPECT_EQ(source->GetState(), TSource::kPaused);
  }

  // Diving again resumes the same source.
  camera.SetPositionf(0, 0, 0, 1);
  r.UpdateSound(camera);
  EXPECT_EQ(r.source_underwater, source);
  if (source->HasVoice()) {
    EXPECT_EQ(source->GetState(), TSource::kPlaying);
  }

  // Water off stops and drops it.
  r.SetWater(0);
  r.UpdateSound(camera);
  EXPECT_FALSE(r.source_underwater);
  EXPECT_FALSE(r.sound_underwater);
  EXPECT_EQ(source->GetState(), TSource::kStopped);
  EXPECT_EQ(r.source_underwater_volume, 0);

  // Freeing the renderer stops it too: nothing plays on without its frame.
  r.SetWater(1);
  r.UpdateSound(camera);
  source = r.source_underwater;
  ASSERT_TRUE(source);
  r.Free();
  EXPECT_FALSE(r.source_underwater);
  EXPECT_EQ(source->GetState(), TSource::kStopped);
}

TEST_F(Water, TheReflectionCamerasMirrorTheMainCameraInTheSurface) {
  TRenderer& r = Renderer();
  r.SetWater(1);
  r.SetWaterHeight(-1);
  MainCamera().SetPositionf(2, 0.5f, 3, 1);
  MainCamera().SetRotationf(20, 30, 5, 1);
  MainCamera().SetZoom(1.5f);
  Frame();
  const struct {
    const char* name;
    Ref<TCamera> camera;
    TWorld* world;
    bool placed;
  } cameras[] = {{"main", r.waterreflectioncamera, fw_->main->world.get(), true},
                 {"transparency", r.watertransparencyreflectioncamera, fw_->transparency->world.get(), true},
                 {"background", r.waterbackgroundreflectioncamera, fw_->background->world.get(), false}};
  for (const auto& c : cameras) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(c.camera);
    EXPECT_EQ(c.camera->world.get(), c.world);
    EXPECT_EQ(c.camera->clsmode, 0);
    EXPECT_TRUE(c.camera->Hidden()) << "shown only while the reflection renders";
    EXPECT_EQ(c.camera->zoom, 1.5f);
    EXPECT_EQ(c.camera->farRange, MainCamera().farRange);
    if (!c.placed) continue;
    const TVec3 at = c.camera->GetPosition(1);
    EXPECT_NEAR(at.x, 2, 1e-5f);
    EXPECT_NEAR(at.y, -2.5f, 1e-5f);
    EXPECT_NEAR(at.z, 3, 1e-5f);
    EXPECT_NEAR(c.camera->GetScale(0).y, -1, 1e-5f);
    ASSERT_TRUE(c.camera->clipPlane[0]);
    EXPECT_EQ(c.camera->clipPlane[0]->ny, 1);
    EXPECT_EQ(c.camera->clipPlane[0]->d, 1);
  }
  // The layer cameras are shown again.
  EXPECT_FALSE(MainCamera().Hidden());
  EXPECT_FALSE(fw_->transparency->camera->Hidden());
  EXPECT_FALSE(fw_->background->camera->Hidden());
}

TEST_F(Water, TheReflectionPutsTheDetailAndShadowSettingsBack) {
  TRenderer& r = Renderer();
  r.SetWater(1);
  r.SetWaterHeight(-1);
  r.reflectionrendercomponents = 18;
  r.reflectionshadowquality = 0;
  const int terrainDetail = GetTerrainDetail(), modelDetail = GetModelDetail(), shadows = render::ShadowQuality();
  TerrainDetail(3);
  ModelDetail(2);
  render::SetShadowQuality(3);
  Frame();
  ASSERT_TRUE(r.waterreflectioncamera) << "the reflection was drawn";
  EXPECT_EQ(GetTerrainDetail(), 3);
  EXPECT_EQ(GetModelDetail(), 2);
  EXPECT_EQ(render::ShadowQuality(), 3);
  TerrainDetail(terrainDetail);
  ModelDetail(modelDetail);
  render::SetShadowQuality(shadows);
}

// The brightness of a block of pixels.
int Brightness(const Image& image, int x0, int y0, int x1, int y1) {
  int sum = 0;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      const Rgb c = image.At(x, y);
      sum += c.r + c.g + c.b;
    }
  return sum;
}

TEST_F(Water, TheReflectionShowsWhatTheElementMaskAsksFor) {
  TRenderer& r = Renderer();
  fw_->main->world->AmbientLight = {1, 1, 1};
  r.SetBackgroundColor({0.05f, 0.05f, 0.1f, 1});
  r.SetWater(1);
  r.SetWaterHeight(-0.3f);
  // A bright box over the water ahead (rows 17 to 24, columns 29 to 35);
  // its mirror image lies below the horizon under it (rows 26 to 33),
  // where the surface is seen at a low angle and reflects well.
  Ref<TMesh> box = Box({0, 1, 10}, {1, 1, 1, 1}, {2, 2, 2});
  const Image above = Frame();
  EXPECT_GT(Brightness(above, 29, 18, 35, 23), 42 * 600) << above.Map(ToRgb({0.05f, 0.05f, 0.1f, 1}), 8);
  const struct {
    int elements;
    bool reflected;
  } cases[] = {{0, false}, {16, false}, {18, true}, {2, true}};
  int without = -1;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "elements " << c.elements);
    r.reflectionrendercomponents = c.elements;
    const Image image = Frame();
    const int mirror = Brightness(image, 29, 27, 35, 32);
    if (!c.reflected) {
      if (without < 0) without = mirror;
      EXPECT_NEAR(mirror, without, 42 * 6);
    } else {
      EXPECT_GT(mirror, without + 42 * 100) << image.Map(ToRgb({0.05f, 0.05f, 0.1f, 1}), 8);
    }
  }
  // A dark slab just under the surface, between the mirrored camera and the
  // mirrored box, is clipped away from the reflection: the box still shows.
  r.reflectionrendercomponents = 18;
  r.SetWaterSoftness(0.001f);  // the water is opaque right at its surface
  Ref<TMesh> slab = Box({0, -0.45f, 3.25f}, {0.05f, 0.05f, 0.1f, 1}, {10, 0.2f, 5.5f});
  EXPECT_GT(Brightness(Frame(), 29, 27, 35, 32), without + 42 * 100);
}

TEST_F(Water, WaterStillDrawsAfterClearWorldFreedItsObjects) {
  TRenderer& r = Renderer();
  r.SetWater(1);
  r.SetWaterHeight(-1);
  r.SetWaterColor({1, 0, 0, 1}, nullptr);
  const Rgb background = ToRgb(kBackground);
  const auto watery = [&](const Image& image) {
    int n = 0;
    for (int y = kHeight / 2; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        if (image.At(x, y).g + 40 < background.g) ++n;
    return n;
  };
  const Image before = Frame();
  EXPECT_GT(watery(before), kWidth * kHeight / 4) << before.Map(background, 8);
  ASSERT_TRUE(r.waterpatch && r.waterreflectioncamera);
  const Ref<TCamera> oldMirror = r.waterreflectioncamera;

  // The host clears the main world: the reflection camera goes with it.
  scene::SetWorld(*fw_->main->world);
  scene::ClearWorld();
  EXPECT_FALSE(oldMirror->valid);
  const Image after = Frame();
  EXPECT_GT(watery(after), kWidth * kHeight / 4) << after.Map(background, 8);
  ASSERT_TRUE(r.waterreflectioncamera);
  EXPECT_TRUE(r.waterreflectioncamera->valid);
  EXPECT_NE(r.waterreflectioncamera, oldMirror);

  // A freed patch is made again in the transparency world.
  const Ref<TMesh> oldPatch = r.waterpatch;
  oldPatch->Free();
  Frame();
  ASSERT_TRUE(r.waterpatch);
  EXPECT_TRUE(r.waterpatch->valid);
  EXPECT_NE(r.waterpatch, oldPatch);
  EXPECT_EQ(r.waterpatch->world, fw_->transparency->world);
  EXPECT_GT(watery(Frame()), kWidth * kHeight / 4);
}

// None of the renderer's kept entities is one the host freed.
void ExpectNoFreedEntityKept(const TRenderer& r) {
  const struct {
    const char* name;
    const TEntity* entity;
  } kept[] = {{"sky cube", r.skybox.get()},
              {"patch", r.waterpatch.get()},
              {"backdrop", r.waterbackdrop.get()},
              {"reflection camera", r.waterreflectioncamera.get()},
              {"background reflection camera", r.waterbackgroundreflectioncamera.get()},
              {"transparency reflection camera", r.watertransparencyreflectioncamera.get()}};
  for (const auto& k : kept) EXPECT_TRUE(!k.entity || k.entity->valid) << k.name;
}

TEST_F(Water, ClearingAnyLayersWorldRemakesTheWaterObjectsThatLivedThere) {
  TRenderer& r = Renderer();
  r.SetWater(1);
  r.SetWaterHeight(-1);
  r.SetSkybox(LoadMaterial("abstract::default.mat", 0).get());
  Frame();
  // The backdrop too: one frame under the surface, then up again.
  MainCamera().SetPositionf(0, -2, 0, 1);
  Frame();
  MainCamera().SetPositionf(0, 0, 0, 1);
  Frame();
  ASSERT_TRUE(r.skybox && r.waterpatch && r.waterbackdrop && r.waterreflectioncamera &&
              r.waterbackgroundreflectioncamera && r.watertransparencyreflectioncamera);

  // The background world: the sky cube and the background reflection camera.
  const Ref<TMesh> oldSky = r.skybox;
  const Ref<TCamera> oldBackgroundMirror = r.waterbackgroundreflectioncamera;
  scene::SetWorld(*fw_->background->world);
  scene::ClearWorld();
  Frame();
  ExpectNoFreedEntityKept(r);
  ASSERT_TRUE(r.skybox && r.waterbackgroundreflectioncamera);
  EXPECT_NE(r.skybox, oldSky);
  EXPECT_EQ(r.skybox->world, fw_->background->world);
  EXPECT_NE(r.waterbackgroundreflectioncamera, oldBackgroundMirror);
  EXPECT_EQ(r.waterbackgroundreflectioncamera->world, fw_->background->world);

  // The main world: the backdrop goes and comes back at the next dive.
  const Ref<TMesh> oldBackdrop = r.waterbackdrop;
  scene::SetWorld(*fw_->main->world);
  scene::ClearWorld();
  Frame();
  ExpectNoFreedEntityKept(r);
  EXPECT_FALSE(r.waterbackdrop);
  MainCamera().SetPositionf(0, -2, 0, 1);
  Frame();
  ExpectNoFreedEntityKept(r);
  ASSERT_TRUE(r.waterbackdrop);
  EXPECT_NE(r.waterbackdrop, oldBackdrop);
  EXPECT_FALSE(r.waterbackdrop->Hidden());
  MainCamera().SetPositionf(0, 0, 0, 1);

  // The transparency world: the patch comes back there. Its layer camera
  // went too, so nothing is reflected for it; the transparency mirror is
  // forgotten rather than kept freed.
  const Ref<TMesh> oldPatch = r.waterpatch;
  scene::SetWorld(*fw_->transparency->world);
  scene::ClearWorld();
  Frame();
  ExpectNoFreedEntityKept(r);
  ASSERT_TRUE(r.waterpatch);
  EXPECT_NE(r.waterpatch, oldPatch);
  EXPECT_EQ(r.waterpatch->world, fw_->transparency->world);
}

TEST_F(Water, SwitchedOnUnderTheSurfaceItReflectsNothing) {
  TRenderer& r = Renderer();
  r.SetWaterHeight(5);
  r.SetWater(1);
  Frame();
  Frame();
  EXPECT_TRUE(r.waterpatch) << "the surface is drawn from below";
  EXPECT_FALSE(r.waterreflectioncamera);
  EXPECT_FALSE(r.waterbackgroundreflectioncamera);
  EXPECT_FALSE(r.watertransparencyreflectioncamera);
  // Surfacing brings the reflection.
  r.SetWaterHeight(-1);
  Frame();
  EXPECT_TRUE(r.waterreflectioncamera);
}

TEST_F(Water, CausticsLightWhatLiesUnderTheSurfaceOnly) {
  TRenderer& r = Renderer();
  fw_->main->world->AmbientLight = {0.2f, 0.2f, 0.2f};
  Ref<TDirectionalLight> sun = CreateDirectionalLight(nullptr);
  sun->SetRotationf(70, 20, 0, 1);
  // The camera looks down onto a grey floor whose top lies at y = -4.5.
  MainCamera().SetRotationf(60, 0, 0, 1);
  Ref<TMesh> floor = Box({0, -5, 0}, {0.3f, 0.3f, 0.3f, 1}, {60, 1, 60});
  // The composed image before the water is drawn over it.
  const auto composed = [&] {
    Frame();
    return Image(r.postbuffer[0]->GetPixels());
  };
  const Image dry = composed();
  ASSERT_GT(Brightness(dry, 0, 0, kWidth - 1, kHeight - 1), kWidth * kHeight * 100) << "the floor is lit";
  const struct {
    const char* name;
    float height;
    bool caustics;
  } cases[] = {{"floor 3.5 under the surface", -1, true}, {"floor 1.5 over the surface", -6, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    r.SetWater(1);
    r.SetWaterHeight(c.height);
    const Image wet = composed();
    EXPECT_EQ(r.causticsenabled, 1);
    int brighter = 0;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const Rgb a = wet.At(x, y), b = dry.At(x, y);
        // Caustics are light: they never darken.
        ASSERT_GE(a.r + a.g + a.b + 3, b.r + b.g + b.b) << x << ", " << y;
        if (a.r + a.g + a.b > b.r + b.g + b.b + 12) ++brighter;
      }
    }
    if (c.caustics)
      EXPECT_GT(brighter, kWidth * kHeight / 10);
    else
      EXPECT_EQ(brighter, 0);
    r.SetWater(0);
  }
}

TEST_F(Water, AFreedSkyCubeIsMadeAgain) {
  TRenderer& r = Renderer();
  r.SetSkybox(LoadMaterial("abstract::default.mat", 0).get());
  Frame();
  ASSERT_TRUE(r.skybox);
  const Ref<TMesh> old = r.skybox;
  scene::SetWorld(*fw_->background->world);
  old->Free();
  Frame();
  ASSERT_TRUE(r.skybox);
  EXPECT_TRUE(r.skybox->valid);
  EXPECT_NE(r.skybox, old);
}

}  // namespace
}  // namespace renderer_test
