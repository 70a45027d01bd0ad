#include "game/game_state.h"

#include <cstdlib>

namespace sw {

int32_t RifleFrameTimeExtra() {
  // The generator is never seeded, so the value is the same on every run.
  static const int32_t extra = static_cast<int32_t>(std::rand() % 10);
  return extra;
}

PlayerState::PlayerState() : rifleFrameTimeExtra(RifleFrameTimeExtra()) {}

namespace {

// The clips every NPC gets: first frame, last frame, ms per frame.
constexpr AnimClip kNpcClips[] = {
    {-1, -1, -1},      // 0 unset
    {2609, 2658, 50},  // 1 standing
    {235, 259, 100},   // 2 not played
    {2501, 2519, 85},  // 3 walking toward the player
    {2916, 2969, 50},  // 4 not played
    {3124, 3146, 25},  // 5 hit reaction, once
    {3380, 3440, 50},  // 6 dying, once
};

}  // namespace

NpcAnimator::NpcAnimator() {
  for (int i = 1; i < static_cast<int>(std::size(kNpcClips)); ++i) clips[i] = kNpcClips[i];
  // Clip 1 plays from construction, looping, with clip 1 next.
  firstFrame = clips[1].firstFrame;
  lastFrame = clips[1].lastFrame;
  frameTime = static_cast<float>(clips[1].frameTime);
  clipIndex = 1;
  nextClip = 1;
  looping = true;
  blend = 1;
}

// Members are built in layout order (ship, player, NPC slots, interface,
// universe lists, dialog) and destroyed in the reverse order.
GameState::GameState() : npcs(kNpcCapacity) {
  npcCount = 0;
  flight = true;
  docked = false;
  currentStation = nullptr;
  selectedEntity = nullptr;
  ui.windowBackground = nullptr;
  ui.pageBackground = nullptr;
  boost = false;
}

GameState::~GameState() = default;

}  // namespace sw
