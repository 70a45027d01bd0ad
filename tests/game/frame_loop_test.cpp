/*
 * Drives StartUp, RunFrame, RunLoop and ShutDown against the fake engine and checks what they
 * leave in it and in the game state. MakeScene builds a station scene and hands it to the fake's
 * LoadScene through sceneRoot, so StartUp finds a start marker, a decal and two NPCs in it. Tests
 * then queue key presses, close requests or suspension on the fake and check the recorded calls,
 * draws, logs and objects. StartUp must succeed before any frame runs, since frames use the
 * camera, controller and fonts it sets up.
 */
#include "game/frame_loop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "game/on_foot.h"
#include "tests/game/game_fixture.h"

namespace {

using swtest::FakeObject;

using namespace swtest::keys;

class FrameLoop : public swtest::GameTest {
 protected:
  // A station scene: a start marker, a decal and two NPCs.
  FakeObject* MakeScene() {
    // The root's path is the scene StartUp loads; the missing-scene test marks that same path as
    // missing.
    FakeObject* root = engine.Make("model", "abstract::station004.zne");
    // The PLAYERPOS marker at (4, 1, -6) is where StartUp places the controller; the tests expect
    // it freed afterwards.
    marker = engine.MakeChild(root, "entity", {{"Type", "PLAYERPOS"}});
    marker->position = {4, 1, -6};
    // Besides the two NPCs there are a decal and an untyped model, so npcCount 2 shows that only
    // NPC-typed children are counted.
    engine.MakeChild(root, "model", {{"Type", "DECAL"}});
    engine.MakeChild(root, "model", {{"Type", "NPC"}});
    engine.MakeChild(root, "model", {{"Type", "NPC"}});
    engine.MakeChild(root, "model");
    engine.sceneRoot = root;
    return root;
  }
  bool Start() { return sw::StartUp(g, entry); }
  FakeObject* FindLoaded(const std::string& path) {
    for (auto& o : engine.objects)
      if (o.path == path) return &o;
    return nullptr;
  }
  sw::EntryState entry;
  FakeObject* marker = nullptr;
};

TEST_F(FrameLoop, StartUpConfiguresTheEngineAndLevel) {
  FakeObject* root = MakeScene();
  ASSERT_TRUE(Start());
  // Exactly one abstract path and one archive password are registered.
  ASSERT_EQ(engine.registeredPaths, std::vector<std::string>{"resource"});
  ASSERT_EQ(engine.passwords.size(), 1u);
  EXPECT_EQ(engine.passwords[0].first, "resource.pak");
  EXPECT_EQ(engine.passwords[0].second, STARWHARF_ARCHIVE_PASSWORD);
  ASSERT_EQ(engine.titles.size(), 1u);
  EXPECT_EQ(engine.titles[0], std::string("Starwharf - ") + STARWHARF_HOST_NAME);
  // The password is set before anything is loaded.
  EXPECT_LT(engine.FirstCall("SetZipStreamPassword"), engine.FirstCall("Graphics"));
  // Graphics comes before the framework is created, after the password is set.
  EXPECT_LT(engine.FirstCall("Graphics"), engine.FirstCall("CreateFramework"));

  EXPECT_EQ(g.camera, engine.mainCamera);
  EXPECT_FALSE(g.flight);
  EXPECT_EQ(engine.luaGlobals.at("fw"), engine.framework);
  // Each lua_pushobject is matched by lua_setglobal or lua_pop, so the fake's stack count ends at
  // 0.
  EXPECT_EQ(engine.luaStack, 0);
  EXPECT_EQ(engine.collisions, (std::vector<std::tuple<int, int, int>>{{1, 1, 1}, {1, 2, 1}}));
  // The scene root and its first child both get collision type 2, which means the type was set
  // over the whole tree.
  EXPECT_EQ(root->collisionType, 2);
  EXPECT_EQ(root->children.front()->collisionType, 2);

  FakeObject* controller = static_cast<FakeObject*>(g.player.controller);
  ASSERT_NE(controller, nullptr);
  EXPECT_EQ(controller->collisionType, 1);
  EXPECT_FLOAT_EQ(controller->mass, 50);
  FakeObject* light = static_cast<FakeObject*>(g.player.flashlight);
  ASSERT_NE(light, nullptr);
  EXPECT_FLOAT_EQ(light->color.z, 0.8f);

  FakeObject* rifle = static_cast<FakeObject*>(g.player.rifle);
  ASSERT_NE(rifle, nullptr);
  // The rifle hangs below the controller with collision type 99 and no shadows.
  EXPECT_EQ(rifle->parent, controller);
  EXPECT_EQ(rifle->collisionType, 99);
  EXPECT_EQ(rifle->shadowMode, 0);
  EXPECT_FLOAT_EQ(rifle->scale.x, 0.6f);

  // The controller stands at the start marker, which is freed and only
  // remembered as found; the rifle keeps its place relative to the
  // controller's start position (the origin).
  EXPECT_TRUE(marker->freed);
  EXPECT_EQ(g.player.startMarker, nullptr);
  EXPECT_TRUE(g.player.startFound);
  EXPECT_FLOAT_EQ(controller->position.x, 4);
  EXPECT_FLOAT_EQ(controller->position.z, -6);
  EXPECT_FLOAT_EQ(rifle->position.y, 1.35f);
  EXPECT_EQ(g.npcCount, 2);

  EXPECT_NE(g.ui.normalFont, nullptr);
  EXPECT_EQ(engine.currentFont, g.ui.normalFont);
  // Both small fonts load the same path, and each load gives its own object, so they differ as
  // handles.
  EXPECT_EQ(static_cast<FakeObject*>(g.ui.smallFont)->path, "abstract::font_arial_7px");
  EXPECT_EQ(static_cast<FakeObject*>(g.ui.secondSmallFont)->path, "abstract::font_arial_7px");
  EXPECT_NE(g.ui.smallFont, g.ui.secondSmallFont);
  EXPECT_NE(g.ui.cursorTexture, nullptr);
  EXPECT_NE(g.ui.windowBackground, nullptr);
  FakeObject* typing = static_cast<FakeObject*>(g.typingSource);
  ASSERT_NE(typing, nullptr);
  // The typing sound's source is created looping.
  EXPECT_EQ(typing->flags, ENGINE_SOURCE_LOOP);
  FakeObject* music = static_cast<FakeObject*>(entry.musicSource);
  ASSERT_NE(music, nullptr);
  // The music plays once at volume 0.75.
  EXPECT_EQ(music->playCount, 1);
  EXPECT_FLOAT_EQ(music->volume, 0.75f);
  EXPECT_NE(entry.scopeOverlay, nullptr);
  EXPECT_FALSE(entry.physicsDebug);
  // A complete scene and full assets log no warnings.
  for (const auto& [text, flags] : engine.logs) EXPECT_EQ(flags & ENGINE_LOG_WARNING, 0) << text;
}

TEST_F(FrameLoop, MissingSceneIsAWarningAndAnEmptyLevel) {
  // Only the scene is missing: StartUp still succeeds, logs a warning naming the file, and counts
  // no NPCs and no start.
  engine.missing.insert("abstract::station004.zne");
  ASSERT_TRUE(Start());
  ASSERT_FALSE(engine.logs.empty());
  EXPECT_TRUE(std::any_of(engine.logs.begin(), engine.logs.end(), [](const auto& l) {
    return (l.second & ENGINE_LOG_WARNING) && l.first.find("station004.zne") != std::string::npos;
  }));
  EXPECT_EQ(g.npcCount, 0);
  EXPECT_FALSE(g.player.startFound);
  // Frames run on the empty level; walking does nothing without a start.
  engine.keysDown = {kW};
  EXPECT_TRUE(sw::RunFrame(g, entry));
  // Without a start marker, holding W sends no controller update for the player.
  EXPECT_TRUE(engine.controllerUpdates.empty());
}

TEST_F(FrameLoop, MissingAssetsSkipTheirCalls) {
  MakeScene();
  // All these assets fail to load; the fake adds a failure for any null handle passed where an
  // object is needed.
  for (const char* path : {"abstract::sw_m4a1dx_HUD.gmf", "abstract::fire_weap1.wav", "abstract::background.wav",
                           "abstract::snd_typing_characters.wav", "abstract::font_normal",
                           "abstract::zielfernrohr2.dds", "abstract::back_station.dds"})
    engine.missing.insert(path);
  // The fake fails the test on any null handle the engine would need.
  ASSERT_TRUE(Start());
  EXPECT_EQ(g.player.rifle, nullptr);
  EXPECT_EQ(g.player.fireSource, nullptr);
  EXPECT_EQ(g.typingSource, nullptr);
  // Without the sounds no source is created, and without the normal font SetFont is never called.
  EXPECT_FALSE(engine.Called("CreateSource"));
  EXPECT_FALSE(engine.Called("SetFont"));
  // A frame docked with Q held draws only images that have textures.
  engine.keysDown = {kQ};
  g.docked = true;
  EXPECT_TRUE(sw::RunFrame(g, entry));
  for (const auto& image : engine.images) EXPECT_NE(image.texture, nullptr);
}

TEST_F(FrameLoop, EscapeBeforeTheFirstFrameStillShutsDown) {
  MakeScene();
  ASSERT_TRUE(Start());
  engine.Hit(kEscape);
  // The queued Escape ends the loop before the first render.
  sw::RunLoop(g, entry);
  EXPECT_FALSE(engine.Called("RenderFramework"));
  EXPECT_EQ(sw::ShutDown(), 0);
  // ShutDown answers 0 and ends rendering once.
  EXPECT_EQ(engine.Count("EndRender"), 1);
}

TEST_F(FrameLoop, CloseRequestEndsTheLoopAtTheNextFrameStart) {
  MakeScene();
  ASSERT_TRUE(Start());
  // The fake's AppTerminate answers 1 for one call, so the loop stops at the first check of its
  // first frame, before render and flip.
  engine.terminateRequests = 1;
  sw::RunLoop(g, entry);
  EXPECT_FALSE(engine.Called("RenderFramework"));
  EXPECT_EQ(engine.flips, 0);
}

TEST_F(FrameLoop, SuspendedFramesDoNothingAndEscapeStillEnds) {
  MakeScene();
  ASSERT_TRUE(Start());
  // The P press stays queued while suspended, and the physics debug flag must not change.
  engine.suspended = true;
  engine.Hit(kP);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(sw::RunFrame(g, entry));
  EXPECT_FALSE(engine.Called("UpdateFramework"));
  EXPECT_FALSE(engine.Called("RenderFramework"));
  EXPECT_EQ(engine.flips, 0);
  EXPECT_FALSE(entry.physicsDebug);
  engine.Hit(kEscape);
  // Escape while suspended still ends the loop, without flipping.
  sw::RunLoop(g, entry);
  EXPECT_EQ(engine.flips, 0);
  engine.suspended = false;
  EXPECT_TRUE(sw::RunFrame(g, entry));
  // After resuming, a single frame flips once.
  EXPECT_EQ(engine.flips, 1);
}

TEST_F(FrameLoop, FrameOrder) {
  MakeScene();
  ASSERT_TRUE(Start());
  // The start-up calls are cleared so first positions count only from this frame.
  engine.calls.clear();
  engine.blends.clear();
  ASSERT_TRUE(sw::RunFrame(g, entry));
  const char* order[] = {"AppTerminate", "AppSuspended", "CameraZoom", "DebugPhysics", "UpdateController",
                         "UpdateFramework", "RenderFramework", "Flip", "UpdateAppTime"};
  // FirstCall answers -1 for a call never made, and last starts at -1, so a missing name fails its
  // EXPECT_GT just as a call out of order does.
  int last = -1;
  for (const char* name : order) {
    const int at = engine.FirstCall(name);
    EXPECT_GT(at, last) << name;
    last = at;
  }
  // The camera follows the controller after the engine update.
  const auto& c = engine.calls;
  const int update = engine.FirstCall("UpdateFramework");
  // A PositionEntity call has to appear at or after the framework update.
  EXPECT_NE(std::find(c.begin() + update, c.end(), "PositionEntity"), c.end());
  ASSERT_FALSE(engine.blends.empty());
  // Blending is switched to alpha first and back to none last within the frame.
  EXPECT_EQ(engine.blends.front(), ENGINE_BLEND_ALPHA);
  EXPECT_EQ(engine.blends.back(), ENGINE_BLEND_NONE);
}

TEST_F(FrameLoop, KeysToggleDebugFlightAndZoom) {
  MakeScene();
  ASSERT_TRUE(Start());
  FakeObject* camera = engine.mainCamera;

  engine.Hit(kP);
  sw::RunFrame(g, entry);
  EXPECT_EQ(engine.debugPhysics, 1);
  // A frame with no new P press leaves the debug flag as it was, so P toggles it.
  sw::RunFrame(g, entry);
  EXPECT_EQ(engine.debugPhysics, 1);
  engine.Hit(kP);
  sw::RunFrame(g, entry);
  EXPECT_EQ(engine.debugPhysics, 0);

  engine.Press(kQ);
  engine.images.clear();
  sw::RunFrame(g, entry);
  // Holding Q zooms the camera to 6 and draws the scope overlay last, full screen at 1024 by 768.
  EXPECT_FLOAT_EQ(camera->zoom, 6);
  ASSERT_FALSE(engine.images.empty());
  EXPECT_EQ(engine.images.back().texture, entry.scopeOverlay);
  EXPECT_EQ(engine.images.back().width, 1024);
  EXPECT_EQ(engine.images.back().height, 768);
  engine.Release(kQ);
  engine.images.clear();
  sw::RunFrame(g, entry);
  EXPECT_FLOAT_EQ(camera->zoom, 1);
  EXPECT_TRUE(engine.images.empty());

  // L: the same frame runs flight instead of walking. (The NPCs' own
  // controllers go on in both modes.)
  auto walks = [&] {
    // Counts only updates of the player's controller, because the NPCs' controller updates go on
    // in both modes.
    return std::count_if(engine.controllerUpdates.begin(), engine.controllerUpdates.end(),
                         [&](const swtest::ControllerUpdate& u) { return u.controller == g.player.controller; });
  };
  engine.keysDown = {kW};
  engine.Hit(kL);
  engine.controllerUpdates.clear();
  // L switches to flight within the same frame, so W held there sends no walking update.
  sw::RunFrame(g, entry);
  EXPECT_TRUE(g.flight);
  EXPECT_EQ(walks(), 0);
  engine.Hit(kL);
  sw::RunFrame(g, entry);
  EXPECT_FALSE(g.flight);
  EXPECT_EQ(walks(), 1);
}

TEST_F(FrameLoop, DockedFramesDrawTheStationBackground) {
  MakeScene();
  ASSERT_TRUE(Start());
  g.docked = true;
  sw::RunFrame(g, entry);
  ASSERT_FALSE(engine.images.empty());
  // While docked, the station background is the first image drawn, at x 0 and 1024 wide.
  EXPECT_EQ(engine.images.front().texture, entry.stationBackground);
  EXPECT_EQ(engine.images.front().x, 0);
  EXPECT_EQ(engine.images.front().width, 1024);
}

}  // namespace
