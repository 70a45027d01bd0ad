// The camera pick export with a null screen point, in-process, through a
// test view rather than the renderer's camera (the host tests' null-array
// table has the row with a real camera).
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
