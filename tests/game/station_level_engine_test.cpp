// The station level on the real engine: the scan of the shipped scene, and
// the three NPCs as the player comes: the near one notices, waits three
// seconds, walks at its speed and stops within 1.5 units; the middle one gets
// a controller and stands; the far one never thinks.
#include <algorithm>
#include <cmath>
#include <vector>

#include "game/station_level.h"
#include "tests/game/station_level_engine.h"

namespace swtest {
namespace {

class NpcsOnEngine : public RealEngineTest {
 protected:
  void SetUp() override {
    RealEngineTest::SetUp();
    if (HasFatalFailure()) return;
    LoadStationLevel();
    if (HasFatalFailure()) return;
    ASSERT_EQ(g.npcCount, 3);
    // Scene order: the near NPC (4 m ahead of the start), the middle one
    // (about 20 m), the far one (beyond 50 m).
    start = Position(g.player.controller);
  }
  sw::NpcSlot& near() { return g.npcs[0]; }
  sw::NpcSlot& middle() { return g.npcs[1]; }
  sw::NpcSlot& far() { return g.npcs[2]; }
  void PlayerTo(sw::Vec3 at) {
    sw::PositionEntity(g.player.controller, at.data(), 1);
  }
  sw::Vec3 start;
};

TEST_F(NpcsOnEngine, ScanFindsTheStartAndTheNpcsAndTakesTheDecal) {
  EXPECT_NEAR(start.z, -5, 0.01);
  for (int i = 0; i < 3; ++i) EXPECT_NE(g.npcs[static_cast<size_t>(i)].entity, nullptr);
  EXPECT_NEAR(HorizontalDistance(Position(near().entity), start), 4, 0.01);
  EXPECT_NEAR(HorizontalDistance(Position(middle().entity), start), 20, 0.1);
  EXPECT_GT(HorizontalDistance(Position(far().entity), start), 50);
  const int children = sw::CountChildren(sceneRoot);
  for (int i = 1; i <= children; ++i) {
    const char* type = sw::GetEntityKey(sw::GetChild(sceneRoot, i), "Type", "");
    EXPECT_STRNE(type, "DECAL") << "the decal is gone";
    EXPECT_STRNE(type, "PLAYERPOS") << "the start marker was freed";
  }
}

TEST_F(NpcsOnEngine, NearOneWaitsThreeSecondsApproachesAndStops) {
  // First in a corner of the room, more than 7 units from the near NPC, so it
  // has seen the player away before the player comes close.
  PlayerTo({-7.2f, start.y, -7.2f});
  for (int i = 0; i < 5; ++i) Frame();
  EXPECT_FALSE(near().spotted);
  ASSERT_NE(near().controller, nullptr) << "within 50 units: it thinks";
  const sw::Vec3 nearFrom = Position(near().entity);
  const sw::Vec3 middleFrom = Position(middle().entity);

  PlayerTo(start);
  Frame();
  ASSERT_TRUE(near().spotted);
  const float noticed = near().spottedTime;
  EXPECT_NEAR(noticed, Seconds(), 0.02);

  // It waits three seconds, turning toward the player.
  float walkedAt = -1;
  std::vector<std::pair<float, sw::Vec3>> walk;  // time, position while walking
  float closest = 1e9f;
  for (int frame = 0; frame < 60 * 8; ++frame) {
    Frame();
    const float now = Seconds();
    const sw::Vec3 at = Position(near().entity);
    if (near().forwardSpeed > 0) {
      if (walkedAt < 0) walkedAt = now;
      walk.emplace_back(now, at);
    } else if (walkedAt < 0) {
      EXPECT_LT(HorizontalDistance(at, nearFrom), 0.05) << "stands while it waits, at " << now - noticed;
    }
    closest = std::min(closest, sw::EntityDistance(g.player.controller, near().entity));
  }
  ASSERT_GT(walkedAt, 0) << "it never walked";
  EXPECT_GE(walkedAt - noticed, 3.0f - 1e-3f);
  EXPECT_LT(walkedAt - noticed, 3.0f + 0.05f);
  EXPECT_EQ(near().animator.clipIndex, sw::kClipStand) << "stands again once it stopped";

  // At its speed: never faster than 2.5 units a second, and close to it once
  // it has picked up speed.
  ASSERT_GT(walk.size(), 10u);
  float fastest = 0;
  for (size_t i = 5; i < walk.size(); i += 5) {
    const float dt = walk[i].first - walk[i - 5].first;
    const float speed = HorizontalDistance(walk[i].second, walk[i - 5].second) / dt;
    fastest = std::max(fastest, speed);
    EXPECT_LT(speed, 2.5f * 1.1f) << "at " << walk[i].first - walkedAt;
  }
  EXPECT_GT(fastest, 2.5f * 0.6f);

  // It stopped within 1.5 units and stays there.
  const float stopped = sw::EntityDistance(g.player.controller, near().entity);
  EXPECT_LT(stopped, 1.5f);
  EXPECT_GT(closest, 0.8f) << "it does not walk into the player";
  const sw::Vec3 rest = Position(near().entity);
  for (int i = 0; i < 60; ++i) Frame();
  EXPECT_LT(HorizontalDistance(Position(near().entity), rest), 0.05);
  EXPECT_EQ(near().forwardSpeed, 0);

  // The middle one has a controller and has not moved; the far one has none.
  ASSERT_NE(middle().controller, nullptr);
  EXPECT_EQ(sw::GetEntityType(middle().controller), sw::kCollisionCharacter);
  EXPECT_EQ(sw::GetEntityType(middle().entity), sw::kCollisionNone);
  EXPECT_LT(HorizontalDistance(Position(middle().entity), middleFrom), 0.05);
  EXPECT_EQ(middle().forwardSpeed, 0);
  EXPECT_EQ(far().controller, nullptr);
  EXPECT_TRUE(far().spotted) << "beyond 50 units it does not think at all";
}

TEST_F(NpcsOnEngine, ShotThroughTheCentreKillsTheNearOneWithAHeadShot) {
  // It notices the player now and stands for three seconds; the NPC and the
  // player settle on the floor meanwhile.
  near().spotted = false;
  for (int i = 0; i < 30; ++i) Frame();
  ASSERT_EQ(near().forwardSpeed, 0);
  // The view from the start as the game holds it: the eye 1.5 above the
  // controller, looking down the room.
  g.camera = sw::CreateCamera(nullptr);
  ASSERT_NE(g.camera, nullptr);
  const sw::Vec3 controller = Position(g.player.controller);
  const sw::Vec3 eye{controller.x, controller.y + 1.5f, controller.z};
  sw::PositionEntity(g.camera, eye.data(), 0);
  if (sw::Handle shot = sw::LoadSound("abstract::fire_weap1.wav")) g.player.fireSource = sw::CreateSource(shot, 0);

  sw::FireRifle(g);
  EXPECT_LE(near().health, 0) << "one shot at the head";
  EXPECT_EQ(near().animator.clipIndex, sw::kClipDie);
  EXPECT_NE(near().deathSource, nullptr);
  EXPECT_NE(g.player.dustMaterial, nullptr);
  EXPECT_NE(g.player.bloodMaterial, nullptr);
  for (int i = 0; i < 120; ++i) Frame();
  EXPECT_EQ(near().animator.holdFrame, 3439) << "the death clip ran to its end";
  ASSERT_NE(near().controller, nullptr);
  EXPECT_EQ(sw::GetEntityType(near().controller), sw::kCollisionNone) << "the dead stop colliding";
}

}  // namespace
}  // namespace swtest
