// The camera as an entity and through its exports: its state at creation,
// the world's camera list, copies, the setters, and the clip-plane slots.
#include <algorithm>
#include <array>
#include <string>

#include "camera_fixture.h"
#include "engine/core/class_registry.h"
#include "engine/scene/pivot.h"
#include "include/engine.h"

namespace camera_test {
namespace {

// Matches by address in the world's camera list; later tests use it after Free and Copy to see
// whether a camera is still listed or newly listed.
bool InCameraList(const TWorld& w, const TCamera& c) { return w.cameras->Contains(&c); }

TEST_F(CameraTest, ANewCameraStartsWithTheDocumentedState) {
  Ref<TCamera> c = engine::CreateCamera(nullptr);
  EXPECT_EQ(c->aspect, 1);
  EXPECT_EQ(c->zoom, 1);
  EXPECT_EQ(c->theta, 1);
  EXPECT_EQ(c->projMode, TCamera::kPerspective);
  EXPECT_FLOAT_EQ(c->nearRange, 0.1f);
  EXPECT_EQ(c->farRange, 1000);
  EXPECT_EQ(c->clscolor, (TVec4{0, 0, 0, 1}));
  EXPECT_EQ(c->clsmode, 3);
  EXPECT_EQ(c->islight, 0);
  EXPECT_EQ(c->viewportSpecified, 0);
  EXPECT_EQ(c->viewdistance, 3);
  EXPECT_EQ(c->GetKey("class", ""), "Camera");
  EXPECT_EQ(c->GetClass(), ENGINE_CLASS_CAMERA);
  EXPECT_EQ(c->modelviewprojectionmatrix, TMat4{}) << "nothing is projected before the first view";
  ASSERT_TRUE(c->frustum);
  EXPECT_EQ(c->frustum->vertex.size(), 8u);
  EXPECT_TRUE(InCameraList(*world_, *c));
  EXPECT_EQ(world_->cameras->Last(), c.get()) << "a new camera goes to the end of the list";

  // The view it offers entities.
  EXPECT_EQ(&c->ViewEntity(), c.get());
  EXPECT_EQ(c->CullRange(3), 1000) << "class 3 is the camera's own far range";
  // No plane is set yet and this is still 12, so it counts the slots (0 to 11, as the clip-plane
  // test indexes them), not the planes in use.
  EXPECT_EQ(c->CountClipPlanes(), 12);

  // Zeroed first so both checks show that the export wrote near into entry 0 and far into entry 1.
  float range[2] = {};
  EXPECT_EQ(::GetCameraRange(c.get(), range), 0);
  EXPECT_FLOAT_EQ(range[0], 0.1f);
  EXPECT_EQ(range[1], 1000);
}

// Its fields and methods as scripts see them are the script interface's
// (tests/glue).
TEST_F(CameraTest, TheClassIsRegisteredAsAnEntity) {
  const ClassInfo* info = class_registry::Find("TCamera");
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->base, &TEntity::StaticClass());
  Ref<TCamera> c = engine::CreateCamera(nullptr);
  EXPECT_EQ(&c->Class(), info);
}

TEST_F(CameraTest, AParentHoldsTheCameraAtItsOrigin) {
  Ref<TPivot> parent = engine::CreatePivot(nullptr);
  parent->SetPositionf(1, 2, 3, 1);
  void* c = ::CreateCamera(parent.get());
  ASSERT_NE(c, nullptr);
  // The export hands back an opaque handle; it is turned back into an Object before narrowing to
  // TCamera.
  auto* camera = static_cast<TCamera*>(static_cast<Object*>(c));
  EXPECT_EQ(camera->parent.get(), parent.get());
  // The parent sits at (1, 2, 3) and the camera has no local offset, so its world translation
  // equals the parent's position.
  ExpectNear(camera->mat.Translation(), {1, 2, 3});
}

TEST_F(CameraTest, FreeingLeavesTheCameraList) {
  Ref<TCamera> c = engine::CreateCamera(nullptr);
  // Free takes the camera out of the list and clears valid, while c still points at it so both can
  // be read.
  c->Free();
  EXPECT_FALSE(InCameraList(*world_, *c));
  EXPECT_EQ(c->valid, 0);
}

TEST_F(CameraTest, TheExportsSetTheFields) {
  Ref<TCamera> c = engine::CreateCamera(nullptr);
  EXPECT_EQ(::CameraRange(c.get(), 0.5f, 250), 0);
  EXPECT_EQ(c->nearRange, 0.5f);
  EXPECT_EQ(c->farRange, 250);
  // The class-3 cull range follows the new far range, not just the value at creation.
  EXPECT_EQ(c->CullRange(3), 250);

  EXPECT_EQ(::CameraProjMode(c.get(), ENGINE_CAMERA_ORTHOGRAPHIC), 0);
  EXPECT_EQ(c->projMode, 2);

  float color[4] = {0.25f, 0.5f, 0.75f, 1};
  EXPECT_EQ(::CameraClearColor(c.get(), color), 0);
  color[0] = 9;
  EXPECT_EQ(c->clscolor, (TVec4{0.25f, 0.5f, 0.75f, 1})) << "the camera keeps its own copy";

  EXPECT_EQ(::CameraClearMode(c.get(), ENGINE_CAMERA_CLEAR_COLOR), 0);
  EXPECT_EQ(c->clsmode, 2);

  EXPECT_EQ(::CameraZoom(c.get(), 2), 0);
  EXPECT_EQ(c->zoom, 2);
  // At creation zoom 1 gave theta 1; zoom 2 gives 0.5 here.
  EXPECT_FLOAT_EQ(c->theta, 0.5f) << "zoom 2 halves the field's tangent";
}

TEST_F(CameraTest, ACopyTakesTheProjectionButNotWhetherTheViewportWasSet) {
  Ref<TCamera> c = PlaceCamera({1, 2, 3}, {0, 30, 0});
  c->SetZoom(3);
  c->SetViewRange(1, 50);
  c->projMode = TCamera::kOrthographic;
  c->clsmode = 1;
  c->clscolor = {1, 0, 0, 1};
  c->SetViewport(10, 20, 30, 40);
  // The viewport is 30 wide and 40 high, so the aspect the copy reports below is 30 / 40 = 0.75.
  c->UpdateViewport();

  Ref<TEntity> copy = c->Copy(0);
  auto* d = dynamic_cast<TCamera*>(copy.get());
  ASSERT_NE(d, nullptr);
  EXPECT_NE(d, c.get());
  EXPECT_EQ(d->zoom, 3);
  EXPECT_EQ(d->theta, c->theta);
  EXPECT_EQ(d->nearRange, 1);
  EXPECT_EQ(d->farRange, 50);
  EXPECT_EQ(d->projMode, TCamera::kOrthographic);
  EXPECT_EQ(d->clsmode, 1);
  EXPECT_EQ(d->clscolor, c->clscolor);
  EXPECT_EQ(d->aspect, 0.75f);
  EXPECT_EQ(d->viewport, (std::array<int, 4>{10, 20, 30, 40}));
  EXPECT_EQ(d->viewportSpecified, 0);
  EXPECT_EQ(d->GetKey("class", ""), "Camera");
  ExpectNear(d->mat.Translation(), {1, 2, 3});
  // Copying also appends the copy to the world's camera list.
  EXPECT_TRUE(InCameraList(*world_, *d));
}

TEST_F(CameraTest, ClipPlaneSlotsAreIndependentAndOutOfRangeIndicesAreIgnored) {
  Ref<TCamera> c = engine::CreateCamera(nullptr);
  float a[4] = {1, 0, 0, -2};
  const float b[4] = {0, 1, 0, 3};
  EXPECT_EQ(::SetCameraClipPlane(c.get(), 0, a), 0);
  EXPECT_EQ(::SetCameraClipPlane(c.get(), 11, b), 0);
  // Changing the caller's array after the call must not show in slot 0.
  a[3] = 99;  // the camera took its own plane
  ASSERT_NE(c->ClipPlane(0), nullptr);
  ASSERT_NE(c->ClipPlane(11), nullptr);
  EXPECT_EQ(*c->ClipPlane(0), Plane(1, 0, 0, -2));
  EXPECT_EQ(*c->ClipPlane(11), Plane(0, 1, 0, 3));
  // Slots between the two that were set stay empty.
  for (int i = 1; i < 11; ++i) EXPECT_EQ(c->ClipPlane(i), nullptr) << "slot " << i;

  // Outside the twelve slots nothing is written.
  for (int index : {-1, 12, 1000}) {
    // Each out-of-range index still returns 0, as a valid call does, and reading that index back
    // gives null.
    EXPECT_EQ(::SetCameraClipPlane(c.get(), index, b), 0) << index;
    EXPECT_EQ(c->ClipPlane(index), nullptr) << index;
  }

  // A null plane empties its slot alone.
  EXPECT_EQ(::SetCameraClipPlane(c.get(), 0, nullptr), 0);
  EXPECT_EQ(c->ClipPlane(0), nullptr);
  ASSERT_NE(c->ClipPlane(11), nullptr);
  EXPECT_EQ(*c->ClipPlane(11), Plane(0, 1, 0, 3));
}

TEST_F(CameraTest, TheCameraHandleIsChecked) {
  Ref<TPivot> pivot = engine::CreatePivot(nullptr);
  // A pivot passed where a camera handle is expected ends the process with code 255 and this
  // message on its own line; both a setter and the culling export check it.
  EXPECT_EXIT(::CameraZoom(pivot.get(), 2), testing::ExitedWithCode(255), "(^|\n)camera is a TPivot, not a TCamera\n");
  EXPECT_EXIT(::EntityCulled(pivot.get(), pivot.get()), testing::ExitedWithCode(255),
              "(^|\n)camera is a TPivot, not a TCamera\n");
}

}  // namespace
}  // namespace camera_test
