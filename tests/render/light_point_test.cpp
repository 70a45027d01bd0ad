// Point lights: the face tables agree with each other, the face volumes and
// the refresh bits a caster raises, which faces a shadow render draws, when
// the affected meshes are rebuilt, and that shadow passes leave the light as
// it was.
#include <GL/glew.h>

#include <cmath>
#include <string>

#include "camera_render_fixture.h"
#include "engine/render/light_commands.h"
#include "engine/scene/pivot.h"

namespace camera_render_test {
namespace {

using test_support::ExpectNear;

class PointLights : public CameraRenderTest {
 protected:
  void SetUp() override {
    CameraRenderTest::SetUp();
    light_ = CreatePointLight(10, nullptr);
  }
  void TearDown() override {
    light_.reset();
    CameraRenderTest::TearDown();
  }
  // A frame of a camera behind the light looking at it, with the shadow
  // passes counted.
  int ShadowPasses(TCamera& camera) {
    world_->ShadowsDrawn = 0;
    RenderFrame(camera);
    return world_->ShadowsDrawn;
  }

  Ref<TPointLight> light_;
};

// ---- the face tables ------------------------------------------------------------

TEST_F(PointLights, FaceTablesAgreeOnEachFacesDirection) {
  const TVec3 at{1, 2, 3};
  for (int f = 0; f < TPointLight::kFaces; ++f) {
    SCOPED_TRACE(f);
    const TVec3 dir = TPointLight::PassDirection(f);
    // The face view looks along the direction from the light.
    const TMat4 view = TPointLight::FaceMatrix(f, at, 0);
    ExpectNear(view.K(), dir, 1e-6f);
    ExpectNear(view.Translation(), at, 1e-6f);
    // The volume matrix opens the pyramid (base at z = -1) along it.
    const TMat4 place = TPointLight::VolumeMatrix(f).Inverse();
    ExpectNear(place.TimesVector({0, 0, -1}), dir, 1e-6f);
    EXPECT_NEAR(std::abs(place.Determinant()), 1, 1e-6f);
    // The lookup gives the face view's -x, -y and depth.
    const TMat4 toView = view.Inverse();
    const TMat4 lookup = TPointLight::LookupMatrix(f);
    for (const TVec3& w : {TVec3{0.3f, -0.2f, 0.9f}, TVec3{-1, 0.5f, 0.25f}, TVec3{0.1f, 1, -0.7f}}) {
      const TVec3 local = toView.TimesVector(w);
      ExpectNear(lookup.TimesVector(w), TVec3{-local.x, -local.y, local.z}, 1e-5f);
    }
    // The face's cull volume holds the points straight ahead.
    light_->SetPosition(at, 1);
    light_->UpdateVolumes();
    const TSolid& volume = *light_->volume[static_cast<std::size_t>(TPointLight::PassVolume(f))];
    EXPECT_TRUE(volume.IntersectsPoint(at + dir * 5, 0));
    EXPECT_FALSE(volume.IntersectsPoint(at - dir * 5, 0));
  }
}

TEST_F(PointLights, TheBoxIsTheCubeOfTheRangeAndOnlyBoxesOutsideItAreCulled) {
  light_->SetPositionf(2, 0, 0, 1);
  EXPECT_FLOAT_EQ(light_->aabb.x0, -8);
  EXPECT_FLOAT_EQ(light_->aabb.x1, 12);
  EXPECT_FLOAT_EQ(light_->aabb.radius, 10);
  EXPECT_EQ(light_->CullsAABB(TAABB::FromCorners(11.5f, -1, -1, 13, 1, 1)), 0);
  EXPECT_EQ(light_->CullsAABB(TAABB::FromCorners(12.5f, -1, -1, 13, 1, 1)), 1);
  EXPECT_EQ(light_->CullsPoint({2, 10.5f, 0}, 1), 0);
  EXPECT_EQ(light_->CullsPoint({2, 12, 0}, 1), 1);
  EXPECT_EQ(light_->QueryVolumeContainsPoint({2, 0, 10.5f}, 1), 1);
  EXPECT_EQ(light_->QueryVolumeContainsPoint({2, 0, 12}, 1), 0);
}

// ---- refresh bits ------------------------------------------------------------------

struct RefreshCase {
  const char* name;
  TVec3 from, to;  // the caster moves between them
  float edge;
  int castshadows;
  int bits;
};

class PointRefresh : public PointLights, public testing::WithParamInterface<RefreshCase> {};

TEST_P(PointRefresh, AMovingCasterMarksTheFacesItsBoxMeets) {
  const RefreshCase& c = GetParam();
  Ref<TMesh> caster = Cube(c.from);
  caster->SetScalef(c.edge, c.edge, c.edge);
  caster->castshadows = c.castshadows;
  light_->UpdateAffectedMeshes();
  ASSERT_TRUE(light_->affectedMeshes.contains(caster.get()));
  light_->drawShadowNeeded = 0;
  caster->SetPosition(c.to, 1);
  EXPECT_EQ(light_->drawShadowNeeded, c.bits) << std::hex << light_->drawShadowNeeded;
}

// Face volumes: 0 -z, 1 +z, 2 -y, 3 +y, 4 +x, 5 -x; dynamic bit 1 << (5 - v),
// static bit 1 << (11 - v).
const RefreshCase kRefreshCases[] = {
    {"DynamicAlongPlusX", {5, 0, 0}, {5.5f, 0.2f, 0}, 1, 1, 0x2},
    {"StaticAlongPlusX", {5, 0, 0}, {5.5f, 0.2f, 0}, 1, 2, 0x2 | 0x80},
    {"DynamicAlongPlusZ", {0, 0, 4}, {0.3f, 0, 5}, 1, 1, 0x10},
    {"DynamicAlongMinusY", {0, -6, 0}, {0, -5, 0.5f}, 1, 1, 0x8},
    {"DynamicAlongMinusX", {-5, 0, 0}, {-6, 0, 0}, 1, 1, 0x1},
    {"DynamicAcrossTwoFaces", {5, 5, 0}, {5, 5.2f, 0}, 1, 1, 0x2 | 0x4},
    {"DynamicAroundTheLight", {0.5f, 0, 0}, {0.4f, 0, 0}, 2, 1, 0x3f},
    {"StaticAroundTheLight", {0.5f, 0, 0}, {0.4f, 0, 0}, 2, 2, 0xfff},
};

INSTANTIATE_TEST_SUITE_P(Casters, PointRefresh, testing::ValuesIn(kRefreshCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- shadow renders -------------------------------------------------------------------

TEST_F(PointLights, TheFirstRenderDrawsSixFacesAndTheNextNone) {
  Ref<TCamera> camera = PlaceCamera({0, 0, -15});
  Ref<TMesh> caster = Cube({3, 0, 0});
  EXPECT_EQ(ShadowPasses(*camera), 6);
  EXPECT_EQ(light_->drawShadowNeeded, 0);
  ASSERT_TRUE(light_->HasShadowMap());
  EXPECT_EQ(light_->faceshadowbuffer[5]->Width(), 256);
  EXPECT_EQ(ShadowPasses(*camera), 0);
  // Moving the caster within the +x face redraws that face alone.
  caster->SetPositionf(3.5f, 0, 0, 1);
  EXPECT_EQ(ShadowPasses(*camera), 1);
}

TEST_F(PointLights, TheStaticCacheIsDrawnOnlyWhenStaticCastersChange) {
  light_->SetShadowMode(7, 0);
  Ref<TCamera> camera = PlaceCamera({0, 0, -15});
  Ref<TMesh> wall = Cube({4, 0, 0});
  wall->castshadows = 2;
  Ref<TMesh> mover = Cube({0, 4, 0});
  EXPECT_EQ(ShadowPasses(*camera), 12) << "each face: the cache, then the dynamic casters";
  ASSERT_TRUE(light_->facestaticshadowbuffer[0]);
  mover->SetPositionf(0.2f, 4, 0, 1);
  EXPECT_EQ(ShadowPasses(*camera), 1) << "the copied cache and one dynamic pass";
  wall->SetPositionf(4, 0.2f, 0, 1);
  EXPECT_EQ(ShadowPasses(*camera), 2);
}

TEST_F(PointLights, SmallMovesKeepTheAffectedMeshesAndLargerOnesRebuildThem) {
  Ref<TCamera> camera = PlaceCamera({0, 0, -15});
  ShadowPasses(*camera);
  // A mesh made after the light's last look around.
  Ref<TMesh> newcomer = Cube({2, 0, 0});
  light_->affectedMeshes.erase(newcomer.get());
  const struct {
    TVec3 move;
    bool rebuilt;
  } rows[] = {{{0.005f, 0.005f, 0.005f}, false}, {{0.02f, 0, 0}, true}};
  for (const auto& r : rows) {
    light_->affectedMeshes.erase(newcomer.get());
    light_->Movef(r.move.x, r.move.y, r.move.z, 1);
    ShadowPasses(*camera);
    EXPECT_EQ(light_->affectedMeshes.contains(newcomer.get()), r.rebuilt) << r.move.x;
  }
}

TEST_F(PointLights, ShadowPassesPutTheLightBackWithoutFlaggingItOrMovingItsChildren) {
  Ref<TCamera> camera = PlaceCamera({0, 0, -15});
  light_->SetPositionf(0.5f, 0.25f, 1, 1);
  Ref<TPivot> child = CreatePivot(light_.get());
  child->SetPositionf(0.5f, 0.25f, 3, 1);
  Ref<TMesh> caster = Cube({3, 0, 0});
  const TMat4 light = light_->mat;
  const TMat4 kid = child->mat;
  EXPECT_EQ(ShadowPasses(*camera), 6);
  EXPECT_EQ(light_->drawShadowNeeded, 0);
  EXPECT_TRUE(light_->mat == light);
  EXPECT_TRUE(child->mat == kid);
  EXPECT_EQ(light_->projMode, 0);
  EXPECT_FLOAT_EQ(light_->aabb.cx, 0.5f) << "the box stays the light's own";
  EXPECT_EQ(CurrentBuffer(), target_.get());
}

TEST_F(PointLights, AMapThatCannotBeMadeStopsTheShadowRender) {
  Ref<TCamera> camera = PlaceCamera({0, 0, -15});
  Ref<TMesh> caster = Cube({3, 0, 0});
  light_->shadowMapResolution = 1 << 30;
  EXPECT_EQ(ShadowPasses(*camera), 0);
  EXPECT_FALSE(light_->HasShadowMap());
}

// A light that walked its own visible lights (it is a camera too) queued
// itself: once freed, it holds itself no more and goes when dropped.
TEST_F(PointLights, AFreedLightThatQueuedItselfHoldsItselfNoMore) {
  light_->queriesenabled = 1;
  light_->DetermineVisibleLights();
  light_->Free();
  EXPECT_EQ(light_->RefCount(), 1);
}

}  // namespace
}  // namespace camera_render_test
