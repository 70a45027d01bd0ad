// The walkable station level: the scan of the station scene (the player's
// start, decals taken away, NPCs entered), what each NPC does every frame
// (notices the player within 7 units, turns, walks after 3 seconds, stops
// within 1.5, flinches or dies when shot), the NPC clip player, and the rifle:
// its view model that pitches with the view and sways with the gait, and the
// shot through the screen centre with its dust or blood burst.
#pragma once

#include "game/game_state.h"

namespace sw {

// Collision types of the level: player and NPC controllers, the scene, and
// what collides with nothing.
inline constexpr int kCollisionCharacter = 1;
inline constexpr int kCollisionScene = 2;
inline constexpr int kCollisionNone = 99;

inline constexpr float kNpcThinkRange = 50;
inline constexpr float kNpcNoticeRange = 7;
inline constexpr float kNpcPauseSeconds = 3;
inline constexpr float kNpcStopRange = 1.5f;
inline constexpr float kNpcChaseSpeed = 2.5f;
inline constexpr float kNpcStandingAcceleration = 10000;
inline constexpr float kNpcHeadHeight = 1.25f;
inline constexpr int kNpcHeadDamage = 110;
inline constexpr int kNpcBodyDamage = 10;
inline constexpr float kRifleShotIntervalMs = 150;

// NPC clips by index.
inline constexpr int kClipStand = 1;
inline constexpr int kClipWalk = 3;
inline constexpr int kClipHit = 5;
inline constexpr int kClipDie = 6;

// Once at start-up on the scene root: the start marker, decals freed, NPCs
// entered (at most 2500, with one warning in the log beyond that).
void ScanStationScene(GameState& g, Handle root);

// Every frame for each entered NPC, after the framework update.
void UpdateNpc(GameState& g, NpcSlot& slot);
// A shot that hit a part of the NPC; pick is the hit.
void HitNpc(NpcSlot& slot, const EnginePickResult& pick);
// Turns the NPC's yaw a step toward the point; false once it faces it.
bool TurnNpcToward(NpcSlot& slot, const Vec3& point);

// The clip player. A clip whose first frame is -1 is not started.
void StartNpcClip(NpcAnimator& animator, int clip, bool looping, int nextClip);
// Starts the clip (looping, clip 1 next) unless it is the one playing.
void PlayNextNpcClip(NpcAnimator& animator, int clip);
// Sets the entity's frame for this moment; ends one-shot clips.
void AnimateNpc(NpcAnimator& animator);

// Every on-foot frame after the NPC updates: the rifle's pitch and gait.
void UpdateRifleView(GameState& g);
// The pick filter of the shot: only the scene (collision type 2) is hit.
int RiflePickFilter(void* entity);
// Every on-foot frame with mouse button 1 down, before the framework update.
void FireRifle(GameState& g);

}  // namespace sw
