// Camera geometry: world points to screen points and back in both
// projections with a viewport offset, the frustum corners and what zoom does
// to them, the frustum planes and solid against known points, and mirrored
// cameras.
#include <GL/glew.h>

#include <array>
#include <ostream>
#include <string>

#include "camera_fixture.h"
#include "include/engine.h"

namespace camera_test {
namespace {

// ---- world to screen and back ----------------------------------------------

struct ProjectionCase {
  const char* name;
  int mode;
  float zoom;
  TVec3 position;
  TVec3 angles;
};

void PrintTo(const ProjectionCase& c, std::ostream* os) { *os << c.name; }

class CameraProjection : public CameraTest, public testing::WithParamInterface<ProjectionCase> {};

// A viewport of 320 by 240 whose top left lies at (100, 50).
constexpr int kVx = 100, kVy = 50, kVw = 320, kVh = 240;

TEST_P(CameraProjection, UnprojectThenProjectReturnsTheWorldPoint) {
  const ProjectionCase& p = GetParam();
  Ref<TCamera> c = PlaceCamera(p.position, p.angles);
  c->projMode = p.mode;
  c->SetZoom(p.zoom);
  c->SetViewport(kVx, kVy, kVw, kVh);

  // A point on the view axis lands on the viewport's centre, at its depth.
  const TVec3 onAxis = c->mat.TimesPoint({0, 0, 7});
  ExpectNear(c->FromWorld(onAxis), {kVx + kVw / 2.0f, kVy + kVh / 2.0f, 7}, 1e-3f);

  // Points in camera space: to the screen and back again.
  for (const TVec3& local : {TVec3{1, -0.5f, 7}, TVec3{-2, 1.5f, 20}, TVec3{0.25f, 3, 4}}) {
    SCOPED_TRACE(testing::Message() << "camera-space point " << local.x << ", " << local.y << ", " << local.z);
    const TVec3 world = c->mat.TimesPoint(local);
    const TVec3 screen = c->FromWorld(world);
    EXPECT_NEAR(screen.z, local.z, 1e-3f) << "the depth is the camera-space z";
    ExpectNear(c->ToWorld(screen), world, 2e-3f);

    // The exports convert the caller's array in place.
    float point[3] = {world.x, world.y, world.z};
    EXPECT_EQ(::CameraUnproject(c.get(), point), 0);
    ExpectNear({point[0], point[1], point[2]}, screen);
    EXPECT_EQ(::CameraProject(c.get(), point), 0);
    ExpectNear({point[0], point[1], point[2]}, world, 2e-3f);
  }

  // Right and down on the screen are +x and -y of the camera.
  const TVec3 right = c->FromWorld(c->mat.TimesPoint({1, 0, 7}));
  const TVec3 up = c->FromWorld(c->mat.TimesPoint({0, 1, 7}));
  EXPECT_GT(right.x, kVx + kVw / 2.0f);
  EXPECT_LT(up.y, kVy + kVh / 2.0f);
}

TEST_P(CameraProjection, TheScaleOfTheScreenFollowsZoomAndViewport) {
  const ProjectionCase& p = GetParam();
  Ref<TCamera> c = PlaceCamera(p.position, p.angles);
  c->projMode = p.mode;
  c->SetZoom(p.zoom);
  c->SetViewport(kVx, kVy, kVw, kVh);
  const TVec3 centre = c->FromWorld(c->mat.TimesPoint({0, 0, 10}));
  const TVec3 right = c->FromWorld(c->mat.TimesPoint({1, 0, 10}));
  const TVec3 up = c->FromWorld(c->mat.TimesPoint({0, 1, 10}));
  if (p.mode == TCamera::kPerspective) {
    // tan of the half field is 1 / zoom across the width; square pixels.
    EXPECT_NEAR(right.x - centre.x, kVw / 2.0f * p.zoom / 10, 1e-3f);
    EXPECT_NEAR(centre.y - up.y, kVw / 2.0f * p.zoom / 10, 1e-3f);
  } else {
    EXPECT_NEAR(right.x - centre.x, p.zoom, 1e-3f) << "zoom pixels per unit";
    EXPECT_NEAR(centre.y - up.y, p.zoom, 1e-3f);
  }
}

const ProjectionCase kProjections[] = {
    {"Perspective", TCamera::kPerspective, 1, {0, 0, 0}, {0, 0, 0}},
    {"PerspectiveZoomedMovedAndTurned", TCamera::kPerspective, 2, {3, -2, 5}, {20, -35, 10}},
    {"Orthographic", TCamera::kOrthographic, 1, {0, 0, 0}, {0, 0, 0}},
    {"OrthographicZoomedMovedAndTurned", TCamera::kOrthographic, 16, {-4, 1, 2}, {-15, 120, 0}},
};

INSTANTIATE_TEST_SUITE_P(Modes, CameraProjection, testing::ValuesIn(kProjections),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CameraTest, AnUnspecifiedViewportIsTheCurrentBuffer) {
  Ref<TCamera> c = engine::CreateCamera(nullptr);
  c->UpdateViewport();
  EXPECT_EQ(c->viewport, (std::array<int, 4>{0, 0, TargetWidth(), TargetHeight()}));
  EXPECT_FLOAT_EQ(c->aspect, float(TargetWidth()) / TargetHeight());

  // Once set, the viewport stays; aspect follows it.
  c->SetViewport(4, 8, 30, 20);
  c->UpdateViewport();
  EXPECT_EQ(c->viewport, (std::array<int, 4>{4, 8, 30, 20}));
  EXPECT_FLOAT_EQ(c->aspect, 1.5f);
}

// ---- the frustum ---------------------------------------------------------------

TEST_F(CameraTest, ZoomTwoHalvesTheCorners) {
  Ref<TCamera> c = engine::CreateCamera(nullptr);
  c->SetViewport(0, 0, 64, 48);
  c->UpdateViewport();
  for (float zoom : {1.0f, 2.0f}) {
    SCOPED_TRACE(testing::Message() << "zoom " << zoom);
    c->SetZoom(zoom);
    c->UpdateFrustum();
    const float x = 0.1f / zoom, y = x * 48 / 64;
    // Upper-left, upper-right, lower-right, lower-left on the near plane.
    ExpectNear(c->LocalFrustumPoint(0), {-x, y, 0.1f}, 1e-6f);
    ExpectNear(c->LocalFrustumPoint(1), {x, y, 0.1f}, 1e-6f);
    ExpectNear(c->LocalFrustumPoint(2), {x, -y, 0.1f}, 1e-6f);
    ExpectNear(c->LocalFrustumPoint(3), {-x, -y, 0.1f}, 1e-6f);
    ExpectNear(c->LocalFrustumPoint(6), {1000 / zoom, -1000 / zoom * 0.75f, 1000}, 1e-2f);
  }
}

TEST_F(CameraTest, TheFrustumFollowsTheCameraIntoTheWorld) {
  Ref<TCamera> c = PlaceCamera({5, 1, -3}, {0, 90, 0});
  c->SetViewport(0, 0, 64, 64);
  c->UpdateViewport();
  c->UpdateFrustum();
  for (int i = 0; i < 8; ++i) {
    ExpectNear(c->FrustumPoint(i), c->mat.TimesPoint(c->LocalFrustumPoint(i)), 1e-3f);
    ExpectNear(c->frustum->vertex[i], c->FrustumPoint(i), 1e-6f);
  }
  // The entity box holds the eight world corners.
  for (int i = 0; i < 8; ++i) EXPECT_TRUE(c->aabb.IntersectsPoint(c->FrustumPoint(i), 1e-3f)) << "corner " << i;
  // Edges join their corners and carry the planes that meet there: edge 8
  // runs from corner 0 to 1 between the top and near planes.
  ExpectNear(c->edge[8].point[0], c->FrustumPoint(0));
  ExpectNear(c->edge[8].point[1], c->FrustumPoint(1));
  EXPECT_EQ(c->edge[8].plane[0], c->plane[2]);
  EXPECT_EQ(c->edge[8].plane[1], c->plane[0]);
}

enum FrustumPlane : int { kNearPlane, kFarPlane, kTopPlane, kBottomPlane, kRightPlane, kLeftPlane, kInside };

struct PointCase {
  const char* name;
  TVec3 point;  // camera space
  int outside;  // the plane that rejects it, or kInside
};

void PrintTo(const PointCase& c, std::ostream* os) { *os << c.name; }

class CameraPlanes : public CameraTest, public testing::WithParamInterface<PointCase> {};

// A perspective camera of 90 degrees across a square viewport, placed and
// turned so that nothing lines up with the world axes.
TEST_P(CameraPlanes, ThePlanesFaceInwardAndTheSolidAgrees) {
  const PointCase& p = GetParam();
  Ref<TCamera> c = PlaceCamera({2, -1, 4}, {10, 25, 5});
  c->SetViewport(0, 0, 64, 64);
  c->UpdateViewport();
  c->UpdateFrustum();
  const TVec3 world = c->mat.TimesPoint(p.point);
  for (int i = 0; i < 6; ++i) {
    const float d = c->plane[i].DistanceToPoint(world);
    if (i == p.outside) {
      EXPECT_LT(d, 0) << "plane " << i;
    } else if (p.outside == kInside) {
      EXPECT_GT(d, 0) << "plane " << i;
    }
  }
  const int culled = p.outside == kInside ? 0 : 1;
  EXPECT_EQ(c->CullsPoint(world, 0), culled);
  EXPECT_EQ(c->CullsAABB(TAABB::FromCorners(world.x - 0.01f, world.y - 0.01f, world.z - 0.01f, world.x + 0.01f,
                                            world.y + 0.01f, world.z + 0.01f)),
            culled);
}

const PointCase kPoints[] = {
    {"InFront", {0.5f, -0.5f, 10}, kInside},
    {"NearTheFarCorner", {-900, 900, 990}, kInside},
    {"BeforeTheNearPlane", {0, 0, 0.05f}, kNearPlane},
    {"Behind", {0, 0, -5}, kNearPlane},
    {"BeyondTheFarPlane", {0, 0, 1001}, kFarPlane},
    {"Above", {0, 11, 10}, kTopPlane},
    {"Below", {0, -11, 10}, kBottomPlane},
    {"ToTheRight", {11, 0, 10}, kRightPlane},
    {"ToTheLeft", {-11, 0, 10}, kLeftPlane},
};

INSTANTIATE_TEST_SUITE_P(Points, CameraPlanes, testing::ValuesIn(kPoints),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CameraTest, TheOrthographicFrustumIsTheBufferAtZoomPixelsPerUnit) {
  Ref<TCamera> c = engine::CreateCamera(nullptr);
  c->projMode = TCamera::kOrthographic;
  c->SetZoom(8);
  c->UpdateViewport();
  c->UpdateFrustum();
  const float x = TargetWidth() / 8.0f / 2, y = TargetHeight() / 8.0f / 2;
  ExpectNear(c->FrustumPoint(0), {-x, y, 0.1f});
  ExpectNear(c->FrustumPoint(6), {x, -y, 1000});
  EXPECT_EQ(c->CullsPoint({x - 0.1f, 0, 500}, 0), 0);
  EXPECT_EQ(c->CullsPoint({x + 0.1f, 0, 500}, 0), 1);
  EXPECT_GT(c->plane[kRightPlane].DistanceToPoint({x - 0.1f, 0, 500}), 0);
  EXPECT_LT(c->plane[kRightPlane].DistanceToPoint({x + 0.1f, 0, 500}), 0);
  EXPECT_LT(c->plane[kTopPlane].DistanceToPoint({0, y + 0.1f, 500}), 0);

  // Corners of a box that straddles the right side.
  const TAABB box = TAABB::FromCorners(x - 1, -1, 10, x + 1, 1, 12);
  EXPECT_EQ(c->CountAABBPointsInFrustum(box), 4);
  EXPECT_EQ(c->CullsAABB(box), 0);
}

// ---- mirrored cameras ---------------------------------------------------------

struct MirrorCase {
  const char* name;
  TVec3 scale;
  int flippedaxes;
};

void PrintTo(const MirrorCase& c, std::ostream* os) { *os << c.name; }

class CameraMirror : public CameraTest, public testing::WithParamInterface<MirrorCase> {};

TEST_P(CameraMirror, AnOddMirrorInvertsThePlanesAndTheFrontFaces) {
  const MirrorCase& m = GetParam();
  Ref<TCamera> c = PlaceCamera({1, 2, 3}, {0, 40, 0});
  c->SetScale(m.scale);
  c->SetViewport(0, 0, 64, 64);
  c->DrawBegin();
  GLint front = 0;
  glGetIntegerv(GL_FRONT_FACE, &front);
  c->DrawEnd();
  EXPECT_EQ(c->flippedaxes, m.flippedaxes);
  const bool odd = m.flippedaxes % 2 == 1;
  EXPECT_EQ(front, odd ? GL_CCW : GL_CW);

  // The corners of a mirrored camera wind the other way round, so the
  // planes through them face out, and are turned back in.
  const TVec3 c0 = c->FrustumPoint(0), c1 = c->FrustumPoint(1), c2 = c->FrustumPoint(2);
  const TPlane through = TPlane::FromTriangle(c0, c2, c1);
  EXPECT_EQ(c->plane[kNearPlane], odd ? through.Inverse() : through);

  // Either way the planes face into the view volume.
  const TVec3 inside = c->mat.TimesPoint({0.2f, 0.3f, 10});
  const TVec3 behind = c->mat.TimesPoint({0, 0, -1});
  for (int i = 0; i < 6; ++i) EXPECT_GT(c->plane[i].DistanceToPoint(inside), 0) << "plane " << i;
  EXPECT_LT(c->plane[kNearPlane].DistanceToPoint(behind), 0);
  EXPECT_EQ(c->CullsPoint(inside, 0), 0);
  EXPECT_EQ(c->CullsPoint(behind, 0), 1);
}

const MirrorCase kMirrors[] = {
    {"Plain", {1, 1, 1}, 0},
    {"MirroredInX", {-1, 1, 1}, 1},
    {"MirroredInXAndY", {-1, -1, 1}, 2},
    {"MirroredInAllThree", {-1, -1, -1}, 3},
};

INSTANTIATE_TEST_SUITE_P(Scales, CameraMirror, testing::ValuesIn(kMirrors),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace camera_test
