// Spot lights: the cone's box, which points and meshes its volume holds,
// the refresh bits of casters inside and outside it, its shadow projection
// and its shadow render.
#include <cmath>
#include <string>

#include "camera_render_fixture.h"
#include "engine/render/light_commands.h"

namespace camera_render_test {
namespace {

using test_support::ExpectNear;

// Each test starts from a spot light of range 10 with the outer angle of 45 degrees the volume
// cases assume.
class SpotLights : public CameraRenderTest {
 protected:
  void SetUp() override {
    CameraRenderTest::SetUp();
    light_ = CreateSpotLight(10, nullptr);
  }
  void TearDown() override {
    // The light is released before the base fixture tears down.
    light_.reset();
    CameraRenderTest::TearDown();
  }
  Ref<TSpotLight> light_;
};

TEST_F(SpotLights, TheBoxIsTheConesBoxThroughTheLightsMatrix) {
  // With the outer angle at 45 degrees the cone is tan 45 * 10 = 10 wide to each side at its far
  // end, and it spans z 0 to 10.
  ExpectNear(TVec3{light_->aabb.x0, light_->aabb.y0, light_->aabb.z0}, {-10, -10, 0});
  ExpectNear(TVec3{light_->aabb.x1, light_->aabb.y1, light_->aabb.z1}, {10, 10, 10});
  light_->SetConeAngles(20, 30);
  // At an outer angle of 30 degrees the far end is tan 30 * 10, about 5.774, to each side.
  const float t = std::tan(30 * 3.14159265f / 180) * 10;
  EXPECT_NEAR(light_->aabb.x1, t, 1e-4f);
  light_->SetPositionf(1, 2, 3, 1);
  // Moving the light to z 3 moves the far end to 3 + 10 = 13.
  EXPECT_NEAR(light_->aabb.z1, 13, 1e-4f);
}

struct VolumeCase {
  const char* name;
  TVec3 point;
  float radius;
  int query;       // QueryVolumeContainsPoint
  float contains;  // VolumeContainsPoint
};

class SpotVolume : public SpotLights, public testing::WithParamInterface<VolumeCase> {};

TEST_P(SpotVolume, HoldsThePointsOfItsCone) {
  const VolumeCase& c = GetParam();
  // Turned and moved: the rows are in the light's own space.
  light_->SetPositionf(3, -1, 2, 1);
  light_->SetRotationf(0, 90, 0, 1);
  // Mapping the row through the light's matrix keeps each case in the light's own space whatever
  // the pose.
  const TVec3 world = light_->mat.TimesPoint(c.point);
  // For BesideTheApex, 1.2 off the axis lies within 1 / cos 45, about 1.414, so the query holds,
  // while the plain test widens only along the axis and fails.
  EXPECT_EQ(light_->QueryVolumeContainsPoint(world, c.radius), c.query);
  EXPECT_FLOAT_EQ(light_->VolumeContainsPoint(world, c.radius), c.contains);
}

// Outer angle 45 and range 10. The query test widens the cone by the radius
// across it (radius / cos 45 at the apex); the plain test by the radius
// along it.
const VolumeCase kVolumeCases[] = {
    {"OnTheAxis", {0, 0, 5}, 0, 1, 1},
    {"InsideNearTheRim", {0, 6.9f, 7}, 0, 1, 1},
    {"OutsideTheRim", {0, 7.5f, 7}, 0, 0, 0},
    {"BeyondTheRange", {0, 0, 10.6f}, 0.5f, 0, 0},
    {"WithinTheRangeByItsRadius", {0, 0, 10.4f}, 0.5f, 1, 1},
    {"BehindByMoreThanItsRadius", {0, 0, -1}, 0.5f, 0, 0},
    {"BehindWithinItsRadius", {0, 0, -0.999f}, 1, 1, 1},
    {"BehindWithinItsRadiusAndAside", {0.5f, 0, -0.999f}, 1, 0, 0},
    {"BesideTheApex", {1.2f, 0, 0}, 1, 1, 0},
};

INSTANTIATE_TEST_SUITE_P(Points, SpotVolume, testing::ValuesIn(kVolumeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// At z 2 the cone is 2 wide, so the cube at y 8 lies far outside it, while the one at z 5 sits on
// the axis.
TEST_F(SpotLights, OnlyCastersInsideTheConeMarkItAndAffectIt) {
  Ref<TMesh> inside = Cube({0, 0, 5});
  Ref<TMesh> outside = Cube({0, 8, 2});
  light_->UpdateAffectedMeshes();
  EXPECT_TRUE(light_->affectedMeshes.contains(inside.get()));
  EXPECT_FALSE(light_->affectedMeshes.contains(outside.get()));
  const struct {
    TMesh* mesh;
    int castshadows;
    int bits;
  } rows[] = {{outside.get(), 1, 0}, {inside.get(), 1, 1}, {inside.get(), 2, 2}, {outside.get(), 2, 0}};
  for (const auto& r : rows) {
    // The bits are cleared for each row so that one row's result does not carry into the next.
    light_->drawShadowNeeded = 0;
    r.mesh->castshadows = r.castshadows;
    light_->Refresh(r.mesh);
    EXPECT_EQ(light_->drawShadowNeeded, r.bits);
  }
  light_->drawShadowNeeded = 0;
  // From y 8 to 8.5 the cube stays outside the cone, so moving it must mark nothing.
  outside->SetPositionf(0, 8.5f, 2, 1);
  EXPECT_EQ(light_->drawShadowNeeded, 0) << "a move outside the cone";
}

// At the default outer angle of 45 degrees the tangent is 1, so the scale is -1.
TEST_F(SpotLights, TheProjectionScalesTheFirstTwoRowsByMinusTheConeTangent) {
  light_->SetPositionf(1, 2, 3, 1);
  light_->SetRotationf(10, 20, 0, 1);
  light_->CalculateProjectionMatrix();
  const TMat4& p = light_->projectionMatrix[0];
  const TMat4& m = light_->mat;
  ExpectNear(p.I(), m.I() * -1.0f);
  ExpectNear(p.J(), m.J() * -1.0f);
  ExpectNear(p.K(), m.K());
  ExpectNear(p.Translation(), m.Translation());
}

TEST_F(SpotLights, ARenderDrawsOneMapAndPutsTheLightBack) {
  Ref<TCamera> camera = PlaceCamera({0, 0, -15});
  Ref<TMesh> caster = Cube({0, 0, 4});
  const TMat4 before = light_->mat;
  world_->ShadowsDrawn = 0;
  RenderFrame(*camera);
  EXPECT_EQ(world_->ShadowsDrawn, 1);
  ASSERT_TRUE(light_->HasShadowMap());
  EXPECT_EQ(light_->shadowmap->Width(0), 256);
  EXPECT_FALSE(light_->staticshadowbuffer) << "no cache without bit 4";
  EXPECT_EQ(light_->drawShadowNeeded, 0);
  EXPECT_EQ(light_->completeUpdateNeeded, 0);
  // Whatever the shadow pass does to the light's matrix, it has to be restored exactly.
  EXPECT_TRUE(light_->mat == before);
  EXPECT_TRUE(light_->affectedMeshes.contains(caster.get()));
  // The first frame cleared the refresh bits, so an unchanged second frame draws no shadow.
  world_->ShadowsDrawn = 0;
  RenderFrame(*camera);
  EXPECT_EQ(world_->ShadowsDrawn, 0) << "nothing changed";
}

}  // namespace
}  // namespace camera_render_test
