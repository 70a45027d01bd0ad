// The framework: its layers and current framework, the commands on it (and
// with none current), update and render, and creation that fails for want of
// the physics library.
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "engine/physics/physics_binding.h"
#include "engine/render/camera.h"
#include "engine/render/framework_commands.h"
#include "engine/scene/listener.h"
#include "engine/scene/pivot.h"
#include "engine/scene/world.h"
#include "engine/scene/world_commands.h"
#include "renderer_fixture.h"
#include "support/test_world.h"

namespace renderer_test {
namespace {

namespace fs = std::filesystem;

using FrameworkTest = FrameTest;

// The fixture has already made the framework, so this test only inspects what creation left
// behind: a world and a camera per layer, the listener and the renderer.
TEST_F(FrameworkTest, CreationMakesThreeLayersWithTheMainWorldCurrent) {
  EXPECT_EQ(TFramework::Current(), fw_.get());
  for (TLayer* layer : {fw_->background.get(), fw_->transparency.get(), fw_->main.get()}) {
    ASSERT_TRUE(layer);
    ASSERT_TRUE(layer->world);
    ASSERT_TRUE(layer->camera);
    EXPECT_EQ(layer->camera->world, layer->world);
    // Each layer's camera is made with a clear mode of 0.
    EXPECT_EQ(layer->camera->clsmode, 0) << "the renderer clears its own targets";
  }
  // Only the two side worlds are compared with the main world; nothing here checks that the
  // background and transparency worlds differ from each other.
  EXPECT_NE(fw_->background->world, fw_->main->world);
  EXPECT_NE(fw_->transparency->world, fw_->main->world);
  EXPECT_EQ(TWorld::Current(), fw_->main->world.get());
  // An entity made next belongs to the main layer.
  Ref<TPivot> pivot = CreatePivot(nullptr);
  EXPECT_EQ(pivot->world, fw_->main->world);
  ASSERT_TRUE(fw_->listener);
  EXPECT_EQ(fw_->listener->parent.get(), fw_->main->camera.get());
  EXPECT_EQ(fw_->statsEnabled, 1);
  EXPECT_TRUE(fw_->renderer);
  EXPECT_STREQ(TFramework::version, "1.05");
}

// The lookup maps -1 to the background layer, 1 to the transparency layer and 0 to the main layer.
// Any other index, such as 5 or -2, also gives the main layer.
TEST_F(FrameworkTest, GetFrameworkLayerByIndex) {
  const struct {
    int index;
    TLayer* expected;
  } cases[] = {{-1, fw_->background.get()}, {1, fw_->transparency.get()}, {0, fw_->main.get()},
               {5, fw_->main.get()}, {-2, fw_->main.get()}};
  for (const auto& c : cases) EXPECT_EQ(framework::GetFrameworkLayer(c.index), c.expected) << c.index;
  TLayer& main = *framework::GetFrameworkLayer(0);
  EXPECT_EQ(framework::GetLayerWorld(main), fw_->main->world.get());
  EXPECT_EQ(framework::GetLayerCamera(main), fw_->main->camera.get());
  EXPECT_EQ(framework::GetFrameworkListener(), fw_->listener.get());
}

// One zoom call sets all three layer cameras. A zoom of 2 gives each camera a theta of 0.5.
TEST_F(FrameworkTest, SetZoomChangesTheThreeCamerasAlike) {
  framework::SetZoom(2);
  for (TLayer* layer : {fw_->background.get(), fw_->transparency.get(), fw_->main.get()}) {
    EXPECT_EQ(layer->camera->zoom, 2);
    EXPECT_FLOAT_EQ(layer->camera->theta, 0.5f);
  }
}

TEST_F(FrameworkTest, UpdateRunsEveryLayerWorldAndLeavesTheMainWorldCurrent) {
  const int before[3] = {fw_->background->world->updateticks, fw_->transparency->world->updateticks,
                         fw_->main->world->updateticks};
  // The background world is made current first, so the last check shows that the update ends by
  // making the main world current again rather than leaving the caller's world in place.
  scene::SetWorld(*fw_->background->world);
  framework::UpdateFramework();
  EXPECT_EQ(fw_->background->world->updateticks, before[0] + 1);
  EXPECT_EQ(fw_->transparency->world->updateticks, before[1] + 1);
  EXPECT_EQ(fw_->main->world->updateticks, before[2] + 1);
  EXPECT_EQ(TWorld::Current(), fw_->main->world.get());
}

TEST_F(FrameworkTest, RenderDrawsEachLayerWorldThroughItsCamera) {
  UseTarget(24, 24);
  const int before[3] = {fw_->background->world->renderticks, fw_->transparency->world->renderticks,
                         fw_->main->world->renderticks};
  // The transparency world is made current before rendering for the same reason: rendering must
  // hand the main world back as current.
  scene::SetWorld(*fw_->transparency->world);
  framework::RenderFramework();
  // No sky: the background world is not drawn; the transparency and main
  // worlds are, each through its one camera.
  EXPECT_EQ(fw_->background->world->renderticks, before[0]);
  EXPECT_EQ(fw_->transparency->world->renderticks, before[1] + 1);
  EXPECT_EQ(fw_->main->world->renderticks, before[2] + 1);
  EXPECT_EQ(TWorld::Current(), fw_->main->world.get());
  // After rendering, the main world's render elements are left at kRenderAll.
  EXPECT_EQ(fw_->main->world->renderelements, TRenderer::kRenderAll);
}

TEST_F(FrameworkTest, ASecondFrameworkBecomesCurrentAndFreeingTheOtherLeavesIt) {
  Ref<TFramework> second = framework::CreateFramework();
  ASSERT_TRUE(second);
  EXPECT_EQ(TFramework::Current(), second.get());
  // Freeing a framework that is not current leaves the current one alone and empties the freed
  // framework's main layer.
  framework::FreeFramework(*fw_);
  EXPECT_EQ(TFramework::Current(), second.get());
  EXPECT_FALSE(fw_->main);
  fw_ = second;
  // Freeing the current framework leaves no framework current, and its main world stops being the
  // current world as well.
  framework::FreeFramework(*fw_);
  EXPECT_EQ(TFramework::Current(), nullptr);
  EXPECT_EQ(TWorld::Current(), nullptr) << "the freed main world is no longer current";
}

// Every command on the current framework, for running with none current.
const std::function<void()> kCommands[] = {
    [] { framework::RenderFramework(); },
    [] { framework::UpdateFramework(); },
    [] { framework::ResetFramework(); },
    [] { framework::SetStats(2); },
    [] { framework::SetZoom(2); },
    [] { framework::SetBackgroundColor({1, 0, 0, 1}); },
    [] { framework::SetBackgroundMode(0); },
    [] { framework::SetSkybox(nullptr); },
    [] { framework::SetDistanceFog(1); },
    [] { framework::SetDistanceFogColor({1, 1, 1, 1}); },
    [] { framework::SetDistanceFogAngle(1, 2); },
    [] { framework::SetDistanceFogRange(1, 2); },
    [] { framework::SetBloom(1); },
    [] { framework::SetNearDOF(1); },
    [] { framework::SetFarDOF(1); },
    [] { framework::SetNearDOFStrength(0.5f); },
    [] { framework::SetFarDOFStrength(0.5f); },
    [] { framework::SetNearDOFRange(1, 2); },
    [] { framework::SetFarDOFRange(1, 2); },
    [] { framework::SetContrast(2); },
    [] { framework::SetBrightness(2); },
    [] { framework::SetSaturation(2); },
    [] { framework::SetHDR(1); },
    [] { framework::SetGodRays(1); },
    [] { framework::SetSSAO(1); },
    [] { framework::SetAntialias(1); },
    [] { framework::SetWater(1); },
    [] { framework::SetWaterWaveSpeed(2); },
    [] { framework::SetWaterHeight(2); },
    [] { framework::SetWaterColor({1, 1, 1, 1}, nullptr); },
    [] { framework::SetWaterSoftness(2); },
    [] { framework::SetWaterVisibility(1, 2); },
    [] { framework::SetReflectionElements(2); },
    [] { framework::SetWaterAmplitude(2); },
    [] { framework::SetWireframe(1); },
};

// The framework is freed and its handle dropped, so every command in kCommands must return
// quietly. They must also leave the world, the render buffer and the layer and listener lookups
// empty or unchanged.
TEST_F(FrameworkTest, CommandsWithNoFrameworkCurrentDoNothing) {
  fw_->Free();
  fw_.reset();
  ASSERT_EQ(TFramework::Current(), nullptr);
  Ref<TBuffer> before(CurrentBuffer());
  for (const auto& command : kCommands) EXPECT_NO_THROW(command());
  EXPECT_EQ(TWorld::Current(), nullptr);
  EXPECT_EQ(CurrentBuffer(), before.get());
  EXPECT_EQ(framework::GetFrameworkLayer(-1), nullptr);
  EXPECT_EQ(framework::GetFrameworkLayer(0), nullptr);
  EXPECT_EQ(framework::GetFrameworkListener(), nullptr);
}

TEST_F(FrameworkTest, SettingCommandsReachTheCurrentRenderer) {
  const TVec4 under{0.1f, 0.2f, 0.3f, 1};
  framework::SetBackgroundColor({0.5f, 0.25f, 0, 1});
  framework::SetBackgroundMode(0);
  framework::SetReflectionElements(18);
  framework::SetWireframe(1);
  framework::SetNearDOFStrength(0.5f);
  // The second argument of SetWaterColor supplies the submersion fog colour. Passing the address
  // of `under` is how its y of 0.2 reaches the renderer.
  framework::SetWaterColor({0, 1, 0, 1}, &under);
  framework::SetStats(2);
  const TRenderer& r = *fw_->renderer;
  EXPECT_EQ(r.backgroundcolor.y, 0.25f);
  EXPECT_EQ(r.backgroundmode, 0);
  EXPECT_EQ(r.reflectionrendercomponents, 18);
  EXPECT_EQ(r.wiremode, 1);
  EXPECT_EQ(r.neardofstrength, 0.5f);
  EXPECT_EQ(r.watercolor.y, 1);
  EXPECT_EQ(r.submersionfogcolor.y, 0.2f);
  // SetStats stores its value on the framework's statsEnabled, not on the renderer.
  EXPECT_EQ(fw_->statsEnabled, 2);
}

// Creation while the physics library cannot be loaded: its name points into
// an empty folder. Switching the library unloads it under the worlds and the
// query box's collision, so this runs in a child process, which ends with
// the number of the first step that went wrong (0: none).
[[noreturn]] void CreateWithoutPhysics(Ref<TFramework> fw) {
  // The folder name carries the process id, so separate runs of the test never share it. The
  // folder is created empty so that no library can be found in it.
  const fs::path dir = fs::temp_directory_path() / ("framework-libs-" + std::to_string(getpid()));
  fs::create_directories(dir);
  // On a failed step the helper removes the folder and ends the child with that step's number.
  // `_exit` skips atexit handlers and static destructors, which would otherwise run again in the
  // child.
  const auto check = [&](bool ok, int step) {
    if (ok) return;
    fs::remove_all(dir);
    _exit(step);
  };
  // The main world is saved here so step 3 can show that a failed creation leaves it current.
  TWorld* mainWorld = TWorld::Current();
  // The framework's physics worlds go before the library does.
  for (TLayer* layer : {fw->background.get(), fw->transparency.get(), fw->main.get()}) {
    // Each layer's physics world is destroyed while the library that made it is still loaded. The
    // pointer is then cleared so nothing later refers to the destroyed world.
    physics::NewtonDestroy(layer->world->newtonWorld);
    layer->world->newtonWorld = nullptr;
  }
  physics::SetLibraryName((dir / "libphysics-missing.so").string());

  // Creation must fail and return nothing. It must also leave the previous framework, its current
  // world and all three of its layers in place.
  check(!framework::CreateFramework(), 1);
  check(TFramework::Current() == fw.get(), 2);  // the previous framework stays current
  check(TWorld::Current() == mainWorld, 3);
  check(fw->main && fw->background && fw->transparency, 4);

  // With none current before, none is current after.
  fw->Free();
  check(TFramework::Current() == nullptr, 5);
  // With no framework and no world current, a failed creation must leave both still empty. Every
  // command must then run without finding a layer.
  TWorld::SetCurrent(nullptr);
  check(!framework::CreateFramework(), 6);
  check(TFramework::Current() == nullptr && TWorld::Current() == nullptr, 7);
  for (const auto& command : kCommands) command();
  check(framework::GetFrameworkLayer(0) == nullptr, 8);
  fs::remove_all(dir);
  _exit(0);
}

TEST_F(FrameworkTest, WithoutThePhysicsLibraryNoLayerlessFrameworkBecomesCurrent) {
  // The threadsafe style runs the child as a fresh run of the test binary that executes only this
  // test. The empty pattern accepts any output, so only the exit code 0 matters.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(CreateWithoutPhysics(fw_), testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace renderer_test
