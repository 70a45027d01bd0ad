/*
 * Checks the start values of a freshly made sw::GameState: flight and dock flags, empty pointers
 * and an empty universe, the player's and ship's numbers, the animator and clip table of sampled
 * NPC slots, and the dialog and interface windows. Each test builds its own state on the heap with
 * make_unique and only reads it.
 */
#include <gtest/gtest.h>

#include <memory>

#include "game/game_state.h"

namespace {

TEST(GameState, StartsInFlightUndockedWithEmptyUniverse) {
  auto g = std::make_unique<sw::GameState>();
  // The start-up switches to walking before the first frame.
  EXPECT_TRUE(g->flight);
  EXPECT_FALSE(g->docked);
  EXPECT_FALSE(g->boost);
  EXPECT_EQ(g->camera, nullptr);
  EXPECT_EQ(g->npcCount, 0);
  EXPECT_EQ(g->currentStation, nullptr);
  EXPECT_EQ(g->currentSector, nullptr);
  EXPECT_EQ(g->selectedEntity, nullptr);
  EXPECT_TRUE(g->universe.dialogues.empty());
  EXPECT_TRUE(g->universe.sectors.empty());
  EXPECT_TRUE(g->universe.missions.empty());
  EXPECT_TRUE(g->universe.goods.empty());
  EXPECT_TRUE(g->universe.registry.empty());
  EXPECT_EQ(g->ui.windowBackground, nullptr);
  EXPECT_EQ(g->ui.pageBackground, nullptr);
}

TEST(GameState, PlayerAndShipStartValues) {
  auto g = std::make_unique<sw::GameState>();
  const sw::PlayerState& p = g->player;
  EXPECT_EQ(p.money, 30000);
  EXPECT_EQ(p.rifleFirstFrame, 23);
  EXPECT_EQ(p.rifleLastFrame, 49);
  EXPECT_EQ(p.rifleFrameTime, 50);
  // The extra frame time always falls in 0 to 9.
  EXPECT_GE(p.rifleFrameTimeExtra, 0);
  EXPECT_LE(p.rifleFrameTimeExtra, 9);
  EXPECT_EQ(p.rifleMode, 0);
  EXPECT_EQ(p.startMarker, nullptr);
  EXPECT_FALSE(p.startFound);
  // The extra comes from the unseeded generator's first draw: the same for
  // every player of the run.
  auto other = std::make_unique<sw::GameState>();
  // A second state built in the same run gets the same extra.
  EXPECT_EQ(other->player.rifleFrameTimeExtra, p.rifleFrameTimeExtra);

  const sw::ShipState& s = g->ship;
  EXPECT_EQ(s.energy, 100);
  EXPECT_EQ(s.energyMaximum, 100);
  EXPECT_EQ(s.rechargeAmount, 100);
  EXPECT_FLOAT_EQ(s.rechargeInterval, 1.0f);
  EXPECT_EQ(s.baseCargoCapacity, 50);
  // The cargo capacity starts at 25, half the base capacity of 50.
  EXPECT_EQ(s.cargoCapacity, 25);
  EXPECT_FLOAT_EQ(s.expressLastDistance, 1000000);
  // -1 means no waypoint is chosen.
  EXPECT_EQ(s.waypointIndex, -1);
  EXPECT_EQ(s.weaponMountCount, 0);
  EXPECT_EQ(s.energyItem, nullptr);
}

TEST(GameState, EveryNpcSlotStartsStandingWithTheClipTable) {
  auto g = std::make_unique<sw::GameState>();
  ASSERT_EQ(g->npcs.size(), static_cast<size_t>(sw::kNpcCapacity));
  struct Clip {
    int index, first, last, frameTime;
  };
  // Each row is a clip index, its first and last frame, and its frame time. Clip 1 is also the
  // clip each slot starts in, hence 2609 to 2658 at 50.
  const Clip table[] = {{1, 2609, 2658, 50}, {2, 235, 259, 100}, {3, 2501, 2519, 85},
                        {4, 2916, 2969, 50}, {5, 3124, 3146, 25}, {6, 3380, 3440, 50}};
  // Samples the first two slots, slot 1249 and the last slot rather than every one.
  for (size_t i : {size_t{0}, size_t{1}, size_t{1249}, size_t{sw::kNpcCapacity - 1}}) {
    const sw::NpcSlot& n = g->npcs[i];
    EXPECT_EQ(n.entity, nullptr);
    EXPECT_EQ(n.health, 100);
    EXPECT_TRUE(n.spotted);
    const sw::NpcAnimator& a = n.animator;
    EXPECT_EQ(a.clipIndex, 1);
    EXPECT_EQ(a.nextClip, 1);
    EXPECT_TRUE(a.looping);
    EXPECT_EQ(a.firstFrame, 2609);
    EXPECT_EQ(a.lastFrame, 2658);
    EXPECT_FLOAT_EQ(a.frameTime, 50);
    EXPECT_FLOAT_EQ(a.blend, 1);
    // -1 means no frame is being held.
    EXPECT_EQ(a.holdFrame, -1);
    for (const Clip& c : table) {
      EXPECT_EQ(a.clips[c.index].firstFrame, c.first) << c.index;
      EXPECT_EQ(a.clips[c.index].lastFrame, c.last) << c.index;
      EXPECT_EQ(a.clips[c.index].frameTime, c.frameTime) << c.index;
    }
    // Clips outside the table are marked unset by a first frame of -1.
    for (int unset : {0, 7, 50, sw::kNpcClipCount - 1}) EXPECT_EQ(a.clips[unset].firstFrame, -1) << unset;
  }
}

TEST(GameState, InterfaceAndDialogStartValues) {
  auto g = std::make_unique<sw::GameState>();
  // -1 means no dialog page is shown.
  EXPECT_EQ(g->comm.page, -1);
  EXPECT_FALSE(g->comm.open);
  EXPECT_EQ(g->comm.dialogue, nullptr);
  EXPECT_EQ(g->comm.x, 300);
  EXPECT_EQ(g->comm.y, 10);
  EXPECT_TRUE(g->comm.line1.empty());
  const sw::GameUi& ui = g->ui;
  EXPECT_EQ(ui.scrollingText.y, 700);
  EXPECT_EQ(ui.scrollingText.speed, 1);
  EXPECT_EQ(ui.spareScrollingText.y, 700);
  EXPECT_FALSE(ui.typewriter.active);
  EXPECT_FLOAT_EQ(ui.typewriter.hold, -1);
  EXPECT_FLOAT_EQ(ui.typewriter.delay, -1);
  EXPECT_EQ(ui.missionPopup.x, 250);
  EXPECT_EQ(ui.missionPopup.y, 50);
  EXPECT_FALSE(ui.missionPopup.visible);
  EXPECT_EQ(ui.stationMenu.tab, -1);
  EXPECT_EQ(ui.stationMenu.dockPage, 1);
  // Both list windows share the same start position and cell size, and -1 means no row is
  // selected.
  for (const sw::ListWindow* w : {&ui.missionsWindow, &ui.stationsWindow}) {
    EXPECT_FALSE(w->visible);
    EXPECT_EQ(w->x, 10);
    EXPECT_EQ(w->y, 50);
    EXPECT_EQ(w->list.cellWidth, 150);
    EXPECT_EQ(w->list.cellHeight, 34);
    EXPECT_EQ(w->list.selected, -1);
  }
  EXPECT_FALSE(ui.pilotStatus.visible);
}

}  // namespace
