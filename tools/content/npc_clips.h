// The NPC's animation: one sequence whose frame ranges are the clips the
// game plays by number. Frames outside every clip hold the standing rest
// pose. Looping clips end in the pose they start with; the dying clip ends
// lying on the back, and the frames after it stay lying.
#pragma once

namespace content::npc {

struct Clip {
  int first, last;
};
inline constexpr Clip kStand{2609, 2658};     // breathing, looping
inline constexpr Clip kLookAround{235, 259};  // turning the head, looping
inline constexpr Clip kWalk{2501, 2519};      // shuffling forward, looping
inline constexpr Clip kLying{2916, 2969};     // lying on the back, breathing, looping
inline constexpr Clip kHit{3124, 3146};       // flinching back, from and to the rest pose
inline constexpr Clip kDying{3380, 3440};     // falling backwards, lying from frame 3428 on
// Frames in the sequence: a clip played to its last frame never wraps round
// (the engine counts frames modulo the sequence length less one).
inline constexpr int kFrames = 3450;

// The NPC's height.
inline constexpr float kHeight = 1.8f;

}  // namespace content::npc
