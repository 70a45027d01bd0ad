// The station level on the fake engine: the scene scan, what an NPC does at
// each distance, the clip player, hits and deaths, the rifle's view model and
// its shot with the burst it leaves.
#include <cmath>
#include <string>

#include "game/station_level.h"
#include "tests/game/game_fixture.h"

namespace swtest {
namespace {

using namespace keys;

class StationLevel : public GameTest {
 protected:
  // Makes a "model" child of `root` whose "Type" key is `type`; an empty `type` gives a child with
  // no key at all, so the scan also meets untyped children.
  FakeObject* Child(FakeObject* root, const std::string& type) {
    return engine.MakeChild(root, "model", type.empty() ? std::map<std::string, std::string>{}
                                                        : std::map<std::string, std::string>{{"Type", type}});
  }
};

// ---------------------------------------------------------------- scan

TEST_F(StationLevel, ScanEntersNpcsFreesDecalsAndFindsTheStart) {
  FakeObject* root = engine.Make("entity");
  FakeObject* start1 = Child(root, "PLAYERPOS");
  FakeObject* decal1 = Child(root, "DECAL");
  FakeObject* npc1 = Child(root, "NPC");
  FakeObject* decal2 = Child(root, "DECAL");
  FakeObject* npc2 = Child(root, "NPC");
  Child(root, "");
  // Lower-case "npc" is not entered, so only the three upper-case NPC children are expected in the
  // slots below.
  Child(root, "npc");  // case matters
  FakeObject* start2 = Child(root, "PLAYERPOS");
  FakeObject* npc3 = Child(root, "NPC");

  sw::ScanStationScene(g, root);
  // All nine children count, including the untyped one and the lower-case one, so the scan reads
  // the key of every child before deciding what it is.
  EXPECT_EQ(engine.Count("GetEntityKey"), 9) << "every child is examined once";
  EXPECT_TRUE(decal1->freed);
  EXPECT_TRUE(decal2->freed);
  // ASSERT rather than EXPECT so the slot checks below never read past the entered NPCs.
  ASSERT_EQ(g.npcCount, 3);
  EXPECT_EQ(g.npcs[0].entity, npc1);
  EXPECT_EQ(g.npcs[1].entity, npc2);
  EXPECT_EQ(g.npcs[2].entity, npc3);
  EXPECT_EQ(g.player.startMarker, start2) << "the last start marker wins";
  EXPECT_NE(start1, start2);
  // The other fields keep their constructed values.
  EXPECT_EQ(g.npcs[0].health, 100);
  // The spotted flag starts set; ReachedWithoutBeingSeenWalksAtOnce depends on this.
  EXPECT_TRUE(g.npcs[0].spotted);
  EXPECT_EQ(g.npcs[0].animator.clipIndex, 1);
}

TEST_F(StationLevel, SceneWithoutNpcsEntersNone) {
  FakeObject* root = engine.Make("entity");
  Child(root, "DECAL");
  Child(root, "");
  sw::ScanStationScene(g, root);
  EXPECT_EQ(g.npcCount, 0);
  EXPECT_EQ(g.player.startMarker, nullptr);
  // Cleared so that only the calls made by the null-root scan are checked.
  engine.calls.clear();
  sw::ScanStationScene(g, nullptr);
  EXPECT_TRUE(engine.calls.empty()) << "no scene, no engine call";
}

TEST_F(StationLevel, ScanEntersAtMost2500NpcsWithOneWarning) {
  FakeObject* root = engine.Make("entity");
  // Every child is an NPC, so child index i and slot index i stay the same until the capacity is
  // reached.
  for (int i = 0; i < sw::kNpcCapacity + 3; ++i) Child(root, "NPC");
  sw::ScanStationScene(g, root);
  EXPECT_EQ(g.npcCount, sw::kNpcCapacity);
  EXPECT_EQ(g.npcs.back().entity, root->children[sw::kNpcCapacity - 1]);
  // Three children are over the capacity, yet there is a single AppLog, so the overflow warns once
  // and not once for each child it drops.
  EXPECT_EQ(engine.Count("AppLog"), 1);
}

// ---------------------------------------------------------------- NPC update

class Npc : public StationLevel {
 protected:
  // One NPC slot and a player controller. An appTime of 100000 gives a noticing time of 100
  // seconds, which is not the slot's constructed spottedTime of 0.
  void SetUp() override {
    player = engine.Make("controller");
    g.player.controller = player;
    npc = engine.Make("model");
    g.npcs[0].entity = npc;
    g.npcCount = 1;
    engine.appTime = 100000;
  }
  sw::NpcSlot& slot() { return g.npcs[0]; }
  void PlayerAt(float z) { player->position = {0, 0, z}; }
  // One update; the controller input it gave, if any.
  const ControllerUpdate* Update() {
    // Updates are counted before and after the call, so an update left over from an earlier call
    // is never returned as this call's input.
    const size_t before = engine.controllerUpdates.size();
    sw::UpdateNpc(g, slot());
    return engine.controllerUpdates.size() > before ? &engine.controllerUpdates.back() : nullptr;
  }
  FakeObject* player = nullptr;
  FakeObject* npc = nullptr;
};

TEST_F(Npc, DistanceTable) {
  struct Case {
    float distance;
    bool thinks, spotted;
  };
  const Case cases[] = {
      {60, false, true},  // beyond 50: only animates; the flag is untouched
      {50.01f, false, true},
      {50, true, false},  // exactly 50 still thinks
      {20, true, false},
      {7, true, false},   // exactly 7 is not near: the flag is cleared
      {6.99f, true, true},
  };
  for (const Case& c : cases) {
    // Each case gets a fresh state, so a controller or spotted flag from an earlier distance
    // cannot carry into the next case.
    sw::GameState fresh;
    fresh.player.controller = player;
    fresh.npcs[0].entity = npc;
    fresh.npcCount = 1;
    // The NPC sits at the origin and the player on the z axis, so the distance is c.distance. The
    // position is reset each time because a thinking update moves the model.
    PlayerAt(c.distance);
    npc->position = {};
    // animateCount grows across cases on the shared model, so the check compares it with the count
    // from before this update.
    const int animations = npc->animateCount;
    sw::UpdateNpc(fresh, fresh.npcs[0]);
    EXPECT_GT(npc->animateCount, animations) << "animates at every distance";
    EXPECT_EQ(fresh.npcs[0].controller != nullptr, c.thinks) << c.distance;
    EXPECT_EQ(fresh.npcs[0].spotted, c.spotted) << c.distance;
  }
}

TEST_F(Npc, FirstThinkingUpdateMakesItsController) {
  npc->position = {2, 1, 3};
  PlayerAt(20);
  const ControllerUpdate* u = Update();
  FakeObject* controller = engine.Of(slot().controller);
  ASSERT_NE(controller, nullptr);
  // The model gets collision type 99, which RiflePickFilter passes through (see
  // MissOrFilteredHitDoesNothing). Its new controller gets type 1 and a mass of 50.
  EXPECT_EQ(npc->collisionType, 99);
  EXPECT_EQ(controller->collisionType, 1);
  EXPECT_FLOAT_EQ(controller->mass, 50);
  ASSERT_NE(u, nullptr);
  EXPECT_EQ(u->controller, controller);
  EXPECT_EQ(u->move, 0);
  // Standing still is sent as a move of 0 with an acceleration of 10000, which is the same input
  // given when it stops near the player.
  EXPECT_EQ(u->acceleration, 10000) << "standing still";
  EXPECT_EQ(u->iterations, 1);
  // The model stands where its controller stands: 0.5 above where it was.
  EXPECT_FLOAT_EQ(npc->position.y, 1.5f);
  Update();
  EXPECT_EQ(engine.Of(slot().controller), controller) << "made once and kept";
}

TEST_F(Npc, NoticesThePlayerWaitsThreeSecondsThenWalksAndStops) {
  PlayerAt(20);
  // At 20 units it thinks but is not near, so the flag that starts set is cleared, and the next
  // close approach counts as a fresh notice.
  Update();
  EXPECT_FALSE(slot().spotted);
  PlayerAt(5);
  // Noticed at appTime 100000, that is 100 seconds. Updates at 100, 100.5 … 102.5 seconds all
  // pause, and the noticing time stays 100.
  const float noticed = engine.appTime / 1000;
  for (float t = 0; t < 3; t += 0.5f) {
    engine.appTime = (noticed + t) * 1000;
    const ControllerUpdate* u = Update();
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(u->move, 0) << "still pausing at " << t;
    EXPECT_FLOAT_EQ(slot().spottedTime, noticed) << "noticed once";
  }
  // The target is the player's position at z = 5.
  EXPECT_FLOAT_EQ(slot().targetPosition.z, 5);
  // At exactly 3 seconds after noticing, the pause is over: it walks with move 2.5, acceleration
  // 2.5 and the looping walk clip.
  engine.appTime = (noticed + 3) * 1000;
  const ControllerUpdate* u = Update();
  ASSERT_NE(u, nullptr);
  EXPECT_FLOAT_EQ(u->move, 2.5f);
  EXPECT_FLOAT_EQ(u->acceleration, 2.5f);
  EXPECT_EQ(slot().animator.clipIndex, sw::kClipWalk);
  EXPECT_TRUE(slot().animator.looping);
  // Within 1.5 it stops, and stands.
  PlayerAt(1.0f);
  u = Update();
  EXPECT_EQ(u->move, 0);
  EXPECT_EQ(u->acceleration, 10000);
  EXPECT_EQ(slot().animator.clipIndex, sw::kClipStand);
}

TEST_F(Npc, ReachedWithoutBeingSeenWalksAtOnce) {
  // The flag starts set, so an NPC first met within 7 units has no pause
  // (its noticing time is 0).
  PlayerAt(4);
  const ControllerUpdate* u = Update();
  ASSERT_NE(u, nullptr);
  EXPECT_FLOAT_EQ(u->move, 2.5f);
}

TEST_F(Npc, HitReactionHoldsItStill) {
  PlayerAt(4);
  Update();
  // The player is at 4 units with a noticing time of 0, so the NPC would walk. The hit clip still
  // playing forces a move of 0 instead.
  sw::StartNpcClip(slot().animator, sw::kClipHit, false, sw::kClipStand);
  const ControllerUpdate* u = Update();
  EXPECT_EQ(u->move, 0);
  EXPECT_EQ(slot().animator.clipIndex, sw::kClipHit);
}

TEST_F(Npc, DeadNpcsControllerStopsCollidingAndNothingMoves) {
  PlayerAt(4);
  Update();
  FakeObject* controller = engine.Of(slot().controller);
  // A mesh hung under the controller shows that the collision change to 99 reaches children too.
  FakeObject* part = engine.MakeChild(controller, "mesh");
  slot().health = 0;
  // A health of 0 already counts as dead: no controller input is sent.
  EXPECT_EQ(Update(), nullptr);
  EXPECT_EQ(controller->collisionType, 99);
  EXPECT_EQ(part->collisionType, 99) << "recursively";

  // Killed before it had a controller: none is made.
  sw::GameState fresh;
  fresh.player.controller = player;
  fresh.npcs[0].entity = npc;
  fresh.npcs[0].health = -5;
  fresh.npcCount = 1;
  sw::UpdateNpc(fresh, fresh.npcs[0]);
  EXPECT_EQ(fresh.npcs[0].controller, nullptr);
  // The single CreateController is the one from the first part of this test, so the slot that was
  // dead from the start made none.
  EXPECT_EQ(engine.Count("CreateController"), 1);
}

TEST_F(Npc, WithoutPlayerControllerItOnlyAnimates) {
  g.player.controller = nullptr;
  engine.calls.clear();
  sw::UpdateNpc(g, slot());
  // With no player controller, no distance is measured at all, yet the model is still animated.
  EXPECT_FALSE(engine.Called("EntityDistance"));
  EXPECT_TRUE(engine.Called("Animate"));
}

// ---------------------------------------------------------------- clip player

class Clips : public StationLevel {
 protected:
  void SetUp() override {
    model = engine.Make("model");
    a.entity = model;
  }
  sw::NpcAnimator a;
  FakeObject* model = nullptr;
};

TEST_F(Clips, LoopingClipFollowsTheClockAndFadesIn) {
  engine.appTime = 1000;
  sw::AnimateNpc(a);
  // (1000 / 50) mod 49 + 2609
  EXPECT_FLOAT_EQ(model->lastAnimateFrame, 2629);
  // The blend rises by 0.01 a call. After 151 calls it reads 1, not 1.51, so it is capped at 1.
  EXPECT_NEAR(model->lastAnimateBlend, 0.01f, 1e-6);
  // Adds exactly 49 frames of 50 ms: 3450 / 50 = 69, 69 mod 49 = 20, and 20 + 2609 = 2629, the
  // same frame again.
  engine.appTime = 50 * 49 + 1000;
  for (int i = 0; i < 150; ++i) sw::AnimateNpc(a);
  EXPECT_FLOAT_EQ(model->lastAnimateFrame, 2629) << "wraps after last - first frames";
  EXPECT_FLOAT_EQ(model->lastAnimateBlend, 1);
}

TEST_F(Clips, OneShotDeathEndsHeldOnItsLastFrameButOne) {
  engine.appTime = 5000;
  sw::StartNpcClip(a, sw::kClipDie, false, -1);
  EXPECT_EQ(a.clipIndex, sw::kClipDie);
  // A started one-shot begins on its first frame at full weight, with no fade-in.
  EXPECT_FLOAT_EQ(a.frame, 3380);
  EXPECT_FLOAT_EQ(a.blend, 1);
  float previous = a.frame;
  int updates = 0;
  // The cap of 10000 updates at 60 per second ends the loop even if the hold frame is never set.
  while (a.holdFrame == -1 && updates < 10000) {
    engine.appTime += 1000.0f / 60;
    sw::AnimateNpc(a);
    if (a.holdFrame == -1) {
      EXPECT_GT(a.frame, previous);
      previous = a.frame;
    }
    ++updates;
  }
  // Held on 3439 with first and last reset to -1. From here only the hold frame is drawn, whatever
  // the clock says.
  EXPECT_EQ(a.holdFrame, 3439);
  EXPECT_EQ(a.firstFrame, -1);
  EXPECT_EQ(a.lastFrame, -1);
  EXPECT_FLOAT_EQ(model->lastAnimateFrame, 3439);
  EXPECT_FLOAT_EQ(model->lastAnimateBlend, 1);
  engine.appTime += 100000;
  sw::AnimateNpc(a);
  EXPECT_FLOAT_EQ(model->lastAnimateFrame, 3439) << "held for good";
  // Clip 0 is unset, so the start is ignored and the death hold remains.
  sw::StartNpcClip(a, 0, true, 1);
  EXPECT_EQ(a.holdFrame, 3439) << "an unset clip is not started";
}

TEST_F(Clips, HitReactionReturnsToStandingLoop) {
  engine.appTime = 5000;
  sw::StartNpcClip(a, sw::kClipHit, false, sw::kClipStand);
  // 600 updates at 60 a second give the hit clip up to 10 seconds to finish.
  for (int i = 0; i < 600 && a.clipIndex == sw::kClipHit; ++i) {
    engine.appTime += 1000.0f / 60;
    sw::AnimateNpc(a);
  }
  EXPECT_EQ(a.clipIndex, sw::kClipStand);
  EXPECT_TRUE(a.looping) << "the standing clip loops again";
  // After the hit clip, the next clip (standing, first frame 2609) is started again as a loop, and
  // the hold is cleared.
  EXPECT_EQ(a.firstFrame, 2609);
  EXPECT_EQ(a.holdFrame, -1);
}

TEST_F(Clips, DegenerateClipsPlayASingleFrame) {
  struct Case {
    sw::AnimClip clip;
    bool looping;
    float frame;
  };
  const Case cases[] = {
      {{10, 10, 50}, true, 10},   // one frame, looping
      {{10, 20, 0}, true, 10},    // no time per frame, looping
      {{0, 0, 0}, true, 0},       // the whole sequence without time per frame
      {{10, 20, 0}, false, 20},   // one-shot without time per frame: its end at once
      {{10, 10, 50}, false, 10},  // one frame, once
  };
  for (const Case& c : cases) {
    sw::NpcAnimator x;
    x.entity = model;
    // Clip 7 is filled in for each case, while the fixture's animator leaves it unset
    // (StartAndPlayNextRules relies on that).
    x.clips[7] = c.clip;
    engine.appTime = 12345;
    sw::StartNpcClip(x, 7, c.looping, -1);
    sw::AnimateNpc(x);
    // A zero frame time must not turn the frame into an infinite or NaN value.
    EXPECT_TRUE(std::isfinite(model->lastAnimateFrame)) << c.clip.firstFrame << " " << c.clip.frameTime;
    // A one-shot ends one below the listed frame: {10, 20, 0} is drawn at 19, and {10, 10, 50} at
    // 9.
    EXPECT_FLOAT_EQ(model->lastAnimateFrame, c.looping ? c.frame : c.frame - 1)
        << c.clip.firstFrame << " " << c.clip.lastFrame << " " << c.clip.frameTime;
  }
}

TEST_F(Clips, StartAndPlayNextRules) {
  sw::StartNpcClip(a, 100, true, 1);
  sw::StartNpcClip(a, -1, true, 1);
  sw::StartNpcClip(a, 7, true, 1);
  // Clip 1 is the animator's constructed clip; none of the three starts replaced it.
  EXPECT_EQ(a.clipIndex, 1) << "unset and out-of-range clips are not started";
  // A start sets the blend to 1, so 0.5 reveals whether PlayNextNpcClip restarted the clip.
  a.blend = 0.5f;
  sw::PlayNextNpcClip(a, 1);
  EXPECT_FLOAT_EQ(a.blend, 0.5f) << "the playing clip is not restarted";
  sw::PlayNextNpcClip(a, 3);
  EXPECT_EQ(a.clipIndex, 3);
  // Switching from clip 1 to clip 3 keeps 1 as the clip to return to.
  EXPECT_EQ(a.nextClip, 1);
  EXPECT_FLOAT_EQ(a.blend, 1);
  sw::NpcAnimator none;
  engine.calls.clear();
  sw::AnimateNpc(none);
  EXPECT_TRUE(engine.calls.empty()) << "no entity, nothing animated";
}

// ---------------------------------------------------------------- hits

class Hits : public StationLevel {
 protected:
  void SetUp() override {
    npc = engine.Make("model");
    // The model stands at y = 2, so each pick height is the amount above it plus 2.
    npc->position = {0, 2, 0};
    slot.entity = npc;
    slot.animator.entity = npc;
  }
  EnginePickResult At(float y) {
    EnginePickResult p{};
    p.y = y;
    return p;
  }
  sw::NpcSlot slot;
  FakeObject* npc = nullptr;
};

TEST_F(Hits, HeadShotKillsAtOnce) {
  // 1.26 above the model is the head: health drops straight to -10, and the one-shot death clip
  // has no clip after it.
  sw::HitNpc(slot, At(2 + 1.26f));
  EXPECT_EQ(slot.health, -10);
  EXPECT_EQ(slot.animator.clipIndex, sw::kClipDie);
  EXPECT_FALSE(slot.animator.looping);
  EXPECT_EQ(slot.animator.nextClip, -1);
  FakeObject* source = engine.Of(slot.deathSource);
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(source->path, "abstract::zombiecrawlerdie.wav");
  // The death sound is loaded with flags 0, played at volume 0.3, and kept in the slot.
  EXPECT_EQ(source->flags, 0);
  EXPECT_FLOAT_EQ(source->volume, 0.3f);
  EXPECT_EQ(source->playCount, 1);
}

TEST_F(Hits, TenBodyShotsKill) {
  for (int i = 1; i <= 10; ++i) {
    sw::HitNpc(slot, At(2 + 1.25f));  // exactly 1.25 above is the body
    EXPECT_EQ(slot.health, 100 - 10 * i);
    EXPECT_EQ(slot.animator.clipIndex, i < 10 ? sw::kClipHit : sw::kClipDie) << i;
  }
  // Ten hits load the sound once; the kept source is played on every hit.
  EXPECT_EQ(engine.Count("LoadSound"), 1) << "one source, made at the first hit";
  EXPECT_EQ(engine.Of(slot.deathSource)->playCount, 10);
  // A dead NPC takes no more: health, sound and clip stay.
  sw::HitNpc(slot, At(4));
  EXPECT_EQ(slot.health, 0);
  EXPECT_EQ(engine.Of(slot.deathSource)->playCount, 10);
  EXPECT_EQ(slot.animator.clipIndex, sw::kClipDie);
}

TEST_F(Hits, MissingDeathSoundMakesNoSource) {
  engine.missing.insert("abstract::zombiecrawlerdie.wav");
  sw::HitNpc(slot, At(2));
  // Two body hits still take 10 each (100 to 80) even though the sound is missing.
  sw::HitNpc(slot, At(2));
  EXPECT_EQ(slot.deathSource, nullptr);
  EXPECT_FALSE(engine.Called("CreateSource"));
  EXPECT_FALSE(engine.Called("PlaySource"));
  EXPECT_EQ(slot.health, 80);
}

// ---------------------------------------------------------------- rifle view

class Rifle : public StationLevel {
 protected:
  void SetUp() override {
    g.camera = engine.Make("camera");
    rifle = engine.Make("model");
    g.player.rifle = rifle;
    engine.appTime = 10000;
  }
  FakeObject* rifle = nullptr;
};

TEST_F(Rifle, PitchFollowsTheViewWithinItsLimits) {
  struct Case {
    float camera, rifle;
  };
  // A camera pitch of 80 gives 65 and -40 gives -20, while 30 and -10 pass as they are. The
  // rifle's yaw stays 0 although the camera's is 90.
  const Case cases[] = {{80, 65}, {30, 30}, {-40, -20}, {-10, -10}, {0, -10}};
  for (const Case& c : cases) {
    engine.Of(g.camera)->rotation = {c.camera, 90, 0};
    sw::UpdateRifleView(g);
    EXPECT_FLOAT_EQ(rifle->rotation.x, c.rifle) << c.camera;
    EXPECT_FLOAT_EQ(rifle->rotation.y, 0);
  }
}

TEST_F(Rifle, GaitTable) {
  struct Case {
    std::set<int> keys;
    int mode, first, last, frameTime;
  };
  const Case cases[] = {
      {{}, 0, 23, 49, 50},
      {{kA}, 0, 23, 49, 50},                  // strafing alone stands
      {{kW}, 1, 50, 73, 50},
      {{kS, kShift}, 2, 50, 73, 30},       // running keeps the walking range
      {{kShift}, 0, 23, 49, 50},
      {{kW, kShift}, 2, 23, 49, 30},       // ... or the standing range before it
  };
  // The cases share one game state and run in order, so a run takes the frame range of the gait
  // before it.
  for (const Case& c : cases) {
    engine.keysDown = c.keys;
    sw::UpdateRifleView(g);
    EXPECT_EQ(g.player.rifleMode, c.mode);
    EXPECT_EQ(g.player.rifleFirstFrame, c.first) << c.mode;
    EXPECT_EQ(g.player.rifleLastFrame, c.last) << c.mode;
    EXPECT_EQ(g.player.rifleFrameTime, c.frameTime);
    // The frame follows the clock: fmod(appTime / (frameTime + extra), last - first) + first. With
    // an extra of 0 at 10000 ms standing, that is fmod(200, 26) + 23 = 41.
    const float expected =
        std::fmod(engine.appTime / static_cast<float>(c.frameTime + g.player.rifleFrameTimeExtra),
                  static_cast<float>(c.last - c.first)) + static_cast<float>(c.first);
    EXPECT_FLOAT_EQ(rifle->lastAnimateFrame, expected);
    EXPECT_FLOAT_EQ(g.player.rifleFrame, expected);
  }
}

TEST_F(Rifle, NewGaitFadesInOverOneHundredFrames) {
  sw::UpdateRifleView(g);
  EXPECT_FLOAT_EQ(rifle->lastAnimateBlend, 1) << "no change of gait: full weight";
  engine.keysDown = {kW};
  sw::UpdateRifleView(g);
  // A change of gait restarts the blend at 0. It then rises by 0.01 an update: 0.99 after 99 more
  // and 1 after 100.
  EXPECT_FLOAT_EQ(rifle->lastAnimateBlend, 0);
  for (int i = 1; i < 100; ++i) sw::UpdateRifleView(g);
  EXPECT_NEAR(rifle->lastAnimateBlend, 0.99f, 1e-3);
  sw::UpdateRifleView(g);
  EXPECT_NEAR(rifle->lastAnimateBlend, 1, 1e-4);
  for (int i = 0; i < 300; ++i) sw::UpdateRifleView(g);
  EXPECT_FLOAT_EQ(g.player.rifleBlend, -1) << "the counter stops at -1";
}

TEST_F(Rifle, WithoutRifleNothingIsAnimated) {
  g.player.rifle = nullptr;
  engine.keysDown = {kW};
  sw::UpdateRifleView(g);
  EXPECT_FALSE(engine.Called("Animate"));
  EXPECT_FALSE(engine.Called("RotateEntity"));
  // Without a rifle nothing is drawn, yet the gait is still worked out (W gives mode 1).
  EXPECT_EQ(g.player.rifleMode, 1);
}

// ---------------------------------------------------------------- shots

class Shots : public Rifle {
 protected:
  void SetUp() override {
    Rifle::SetUp();
    g.player.fireSource = engine.Make("source", "abstract::fire_weap1.wav");
    wall = engine.Make("mesh");
    wall->collisionType = 2;
    npc = engine.Make("model");
    // The pick lands on the NPC's child mesh, not the model itself. NpcHitHurtsAndBleeds shows
    // such a hit still reaches the slot.
    npcPart = engine.MakeChild(npc, "mesh");
    npcPart->collisionType = 2;
    g.npcs[0].entity = npc;
    g.npcCount = 1;
  }
  void Aim(FakeObject* at, sw::Vec3 position = {1, 2, 3}) {
    // A null target is a miss.
    engine.pick.hit = at != nullptr;
    engine.pick.entity = at;
    engine.pick.position = position;
    engine.pick.normal = {0, 1, 0};
  }
  std::vector<FakeObject*> Bursts() {
    std::vector<FakeObject*> b;
    for (FakeObject& o : engine.objects)
      if (o.kind == "emitter") b.push_back(&o);
    return b;
  }
  int Fired() const { return engine.Of(g.player.fireSource)->playCount; }
  FakeObject* wall = nullptr;
  FakeObject* npc = nullptr;
  FakeObject* npcPart = nullptr;
};

TEST_F(Shots, HoldingFireShootsOnlyMoreThan150MsApart) {
  Aim(wall);
  std::vector<float> shots;
  // 120 frames of 16 ms. lastShotTime starts at 0, so the first call fires. After that a shot
  // needs 10 frames (160 ms > 150), giving 12 shots in 1920 ms.
  for (int frame = 0; frame < 120; ++frame, engine.appTime += 16) {
    const int before = Fired();
    sw::FireRifle(g);
    if (Fired() > before) shots.push_back(engine.appTime);
  }
  ASSERT_GE(shots.size(), 10u);
  for (size_t i = 1; i < shots.size(); ++i) {
    EXPECT_GT(shots[i] - shots[i - 1], 150);
    EXPECT_LE(shots[i] - shots[i - 1], 150 + 16);
  }
  EXPECT_EQ(Bursts().size(), shots.size()) << "one burst a shot";
  EXPECT_FLOAT_EQ(g.player.lastShotTime, shots.back());
}

TEST_F(Shots, SceneHitLeavesADustBurst) {
  Aim(wall, {4, 5, 6});
  sw::FireRifle(g);
  ASSERT_EQ(Bursts().size(), 1u);
  FakeObject* burst = Bursts()[0];
  EXPECT_FLOAT_EQ(burst->position.x, 4);
  EXPECT_FLOAT_EQ(burst->position.z, 6);
  EXPECT_FLOAT_EQ(burst->color.x, 0.7f);
  EXPECT_FLOAT_EQ(burst->color.w, 0.1f);
  EXPECT_TRUE(engine.Called("PaintEntity"));
  // Each burst sets its velocity, radius and rotation speed once.
  EXPECT_EQ(engine.Count("SetEmitterVelocity"), 1);
  EXPECT_EQ(engine.Count("SetEmitterRadius"), 1);
  EXPECT_EQ(engine.Count("SetEmitterRotationSpeed"), 1);
  EXPECT_EQ(engine.Of(g.player.dustMaterial)->path, "abstract::swdust.mat");
  EXPECT_EQ(engine.Of(g.player.bloodMaterial)->path, "abstract::swblood.mat");
  // A wall hit leaves the NPC's health alone.
  EXPECT_EQ(g.npcs[0].health, 100);
}

TEST_F(Shots, NpcHitHurtsAndBleeds) {
  Aim(npcPart, {0, 1.0f, 0});
  sw::FireRifle(g);
  EXPECT_EQ(g.npcs[0].health, 90);
  ASSERT_EQ(Bursts().size(), 1u);
  EXPECT_FLOAT_EQ(Bursts()[0]->color.x, 1);
  EXPECT_FLOAT_EQ(Bursts()[0]->color.y, 0.4f);
  // A dead NPC: the shot sounds and bleeds, nothing else changes.
  g.npcs[0].health = 0;
  // 200 ms passes the 150 ms gap between shots.
  engine.appTime += 200;
  sw::FireRifle(g);
  EXPECT_EQ(g.npcs[0].health, 0);
  EXPECT_EQ(Fired(), 2);
  ASSERT_EQ(Bursts().size(), 2u);
  EXPECT_FLOAT_EQ(Bursts()[1]->color.x, 1);
}

TEST_F(Shots, MissOrFilteredHitDoesNothing) {
  Aim(nullptr);
  sw::FireRifle(g);
  // With the part at 99, the filter lets the pick pass it, as with the NPC models given type 99
  // above, so nothing is hit.
  npcPart->collisionType = 99;  // not the scene: the filter lets the pick pass through
  Aim(npcPart);
  sw::FireRifle(g);
  EXPECT_EQ(Fired(), 0);
  EXPECT_TRUE(Bursts().empty());
  // Neither miss counts as a shot: the shot time stays 0.
  EXPECT_EQ(g.player.lastShotTime, 0);
  EXPECT_EQ(sw::RiflePickFilter(wall), 1);
  EXPECT_EQ(sw::RiflePickFilter(npcPart), 0);
  EXPECT_EQ(sw::RiflePickFilter(nullptr), 0);
}

TEST_F(Shots, MissingMaterialsAndSoundLeaveAnUnpaintedSilentBurst) {
  engine.missing = {"abstract::swdust.mat", "abstract::swblood.mat"};
  g.player.fireSource = nullptr;
  Aim(wall);
  sw::FireRifle(g);
  EXPECT_FALSE(engine.Called("PaintEntity"));
  EXPECT_FALSE(engine.Called("PlaySource"));
  ASSERT_EQ(Bursts().size(), 1u);
  EXPECT_FLOAT_EQ(Bursts()[0]->color.x, 0.7f);
  engine.appTime += 200;
  sw::FireRifle(g);
  // Two materials for each of two shots: a missing material is asked for again on every shot.
  EXPECT_EQ(engine.Count("LoadMaterial"), 4) << "asked for again while missing";
}

}  // namespace
}  // namespace swtest
