// The binding of the physics and joint libraries: by name beside the engine,
// failures remembered until freed, missing names bound to raising stubs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "engine/core/bound_functions.h"
#include "engine/core/error.h"
#include "engine/physics/physics_binding.h"
#include "engine/physics/shape.h"
#include "engine/physics/shape_world.h"
#include "engine/platform/dynlib.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

class PhysicsBinding : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("physics-binding-" + std::to_string(getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    physics::SetLibraryName("libphysics.so");
    physics::SetJointLibraryName("libjointlibrary.so");
    fs::remove_all(dir_);
  }
  static void ExpectRaises(const std::function<void()>& call) {
    try {
      call();
      ADD_FAILURE() << "no error raised";
    } catch (const EngineError& e) {
      EXPECT_STREQ(e.what(), "Attempt to call uninitialized function pointer");
    }
  }
  fs::path dir_;
};

}  // namespace

TEST_F(PhysicsBinding, FindsBothLibrariesBesideTheEngineAndBindsEveryName) {
  ASSERT_TRUE(physics::LoadLibrary());
  EXPECT_TRUE(physics::MissingFunctions().empty());
  NewtonWorld* world = physics::NewtonCreate();
  ASSERT_NE(world, nullptr);
  EXPECT_EQ(physics::NewtonGetThreadsCount(world), 1);
  physics::NewtonDestroy(world);
  ASSERT_TRUE(physics::LoadJointLibrary());
  EXPECT_TRUE(physics::MissingJointFunctions().empty());
  EXPECT_FALSE(bound::IsStub(physics::CreateCustomHinge));

  physics::FreeLibrary();
  physics::FreeJointLibrary();
  EXPECT_FALSE(physics::LibraryLoaded());
  ExpectRaises([] { physics::NewtonCreate(); });
  ExpectRaises([] { physics::CustomDestroyJoint(nullptr); });
}

TEST_F(PhysicsBinding, AMissingLibraryIsRememberedUntilFreed) {
  fs::path path = dir_ / "libphysics.so";
  physics::SetLibraryName(path.string());
  EXPECT_FALSE(physics::LoadLibrary());
  ExpectRaises([] { physics::NewtonCreate(); });

  // The library appears, but the failure stands until the binding is freed.
  fs::create_symlink(platform::EngineFolder() + "/libphysics.so", path);
  EXPECT_FALSE(physics::LoadLibrary());
  physics::FreeLibrary();
  ASSERT_TRUE(physics::LoadLibrary());
  NewtonWorld* world = physics::NewtonCreate();
  EXPECT_NE(world, nullptr);
  physics::NewtonDestroy(world);

  // The joint library works the same way and says nothing when it is absent.
  physics::SetJointLibraryName((dir_ / "libnothing.so").string());
  testing::internal::CaptureStdout();
  EXPECT_FALSE(physics::LoadJointLibrary());
  EXPECT_FALSE(physics::LoadJointLibrary());
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_TRUE(bound::IsStub(physics::CreateCustomBallAndSocket));
}

TEST_F(PhysicsBinding, FreeingTheLibraryForgetsTheShapesWorld) {
  ASSERT_NE(shapes::World(), nullptr);
  physics::FreeLibrary();
  EXPECT_EQ(shapes::Existing(), nullptr);
  // Loaded again, the library makes a fresh world for new shapes.
  Ref<TShape> box = CreateShapeBox(1, 1, 1);
  ASSERT_TRUE(box && box->newtonCollision);
}

TEST_F(PhysicsBinding, FunctionsTheLibraryLacksRaiseWhenCalled) {
  physics::SetLibraryName("libm.so.6");  // loads, but holds none of the names
  ASSERT_TRUE(physics::LoadLibrary());
  EXPECT_FALSE(physics::MissingFunctions().empty());
  ExpectRaises([] { physics::NewtonCreate(); });
  ExpectRaises([] { physics::NewtonUpdate(nullptr, 1.0f / 60); });
}
