// The camera pick export with a null screen point. A host has no export that
// makes a camera, so the host tests cannot reach this row of their null-array
// table; it runs here, in-process, with a test camera.
#include <gtest/gtest.h>

#include "include/engine.h"
#include "scene/scene_fixture.h"
#include "support/open_view.h"

using namespace scene_test;

namespace {

using CameraPickExport = SceneTest;

TEST_F(CameraPickExport, ANullPointEndsTheProcessWithAnErrorNamingIt) {
  Ref<test_support::OpenView> camera = New<test_support::OpenView>();
  EXPECT_EXIT(::CameraPick(nullptr, camera.get(), nullptr, 0, 0, nullptr), testing::ExitedWithCode(255),
              "(^|\n)point is null\n");
}

}  // namespace
