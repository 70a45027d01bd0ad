/*
 * Runs the walkable station level. ScanStationScene reads the scene root's children once to find
 * the player's start, drop decals and fill the NPC table; UpdateNpc then moves each entered NPC
 * every frame through its own character controller, turning it with TurnNpcToward and choosing the
 * stand or walk clip. The clip player keeps per-NPC frame state in NpcAnimator: StartNpcClip sets
 * range and blend, and AnimateNpc advances it and, when a one-shot clip ends, starts the next clip
 * or freezes on a held frame. FireRifle picks through the screen centre, hands a hit NPC to
 * HitNpc, which lowers health and starts the hit or die clip, and spawns a particle burst;
 * UpdateRifleView animates the view model from the keys held.
 */
#include "game/station_level.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "game/helpers.h"
#include "game/keys.h"
#include "game/universe.h"

namespace sw {

namespace {

// The NPC's character controller, and where it stands above the NPC.
constexpr float kNpcControllerHeight = 1.8f;
constexpr float kNpcControllerRadius = 0.4f;
constexpr float kNpcControllerStep = 0.5f;
constexpr float kNpcControllerSlope = 45;
// The controller is created 0.5 units above the model; from then on the model is placed at the
// controller every frame.
constexpr float kNpcControllerLift = 0.5f;
constexpr float kNpcMass = 50;
// Passed as AlignToVector's rate, so one update turns the NPC only part of the way toward its
// target.
constexpr float kNpcTurnRate = 0.05f;
// Blend falls by this much per update; a clip started at blend 1 reaches full weight (1 - blend)
// after 100 updates. The rifle uses the same step.
constexpr float kClipBlendStep = 0.01f;

constexpr const char* kDeathSound = "abstract::zombiecrawlerdie.wav";
constexpr float kDeathVolume = 0.3f;
constexpr const char* kDustMaterial = "abstract::swdust.mat";
constexpr const char* kBloodMaterial = "abstract::swblood.mat";

// The rifle's pitch follows the view within these limits.
constexpr float kRifleMaxPitch = 65;
constexpr float kRifleMinPitch = -20;

Vec3 PositionOf(Handle entity) {
  Vec3 p;
  EntityPosition(entity, p.data(), 0);
  return p;
}

Vec3 RotationOf(Handle entity) {
  Vec3 r;
  EntityRotation(entity, r.data(), 0);
  return r;
}

// How far a yaw moved, the short way round.
float YawChange(float from, float to) {
  // Example: from 350 to 10 gives fmod(-340, 360) = -340, wrapped to 20, so the change is 20
  // degrees.
  float d = std::fmod(to - from, 360.0f);
  if (d > 180) d -= 360;
  if (d < -180) d += 360;
  return std::fabs(d);
}

// The frame of a looping range at this moment. A range of one frame, or no
// time per frame, is a single frame.
float LoopFrame(float now, float frameTime, int first, int last) {
  const int range = last - first;
  // The negated test also rejects NaN. Example: now 1000, frameTime 50, range 23 to 49: 1000 / 50
  // = 20, fmod(20, 26) = 20, frame 43. The result lies in [first, last), so the last frame itself
  // is never shown.
  if (range <= 0 || !(frameTime > 0)) return static_cast<float>(first);
  return std::fmod(now / frameTime, static_cast<float>(range)) + static_cast<float>(first);
}

}  // namespace

// ---------------------------------------------------------------- the scene

void ScanStationScene(GameState& g, Handle root) {
  if (!root) return;
  // The children present now, each examined once: freeing a decal changes the
  // root's child list but not this one.
  std::vector<Handle> children;
  // Child indices run from 1 to the count.
  const int count = CountChildren(root);
  for (int i = 1; i <= count; ++i)
    if (Handle child = GetChild(root, i)) children.push_back(child);
  // Entries are capped at kNpcCapacity or the table's size, whichever is smaller.
  const int capacity = std::min(kNpcCapacity, static_cast<int>(g.npcs.size()));
  bool warned = false;
  for (Handle child : children) {
    // A child without a Type key gets the empty default and matches nothing; a null answer is
    // treated the same.
    const char* value = GetEntityKey(child, "Type", "");
    const std::string type = value ? value : "";
    if (type == "PLAYERPOS") {
      // A later PLAYERPOS child replaces an earlier one, so the last marker in the list wins.
      g.player.startMarker = child;
    } else if (type == "DECAL") {
      FreeEntity(child);
    } else if (type == "NPC") {
      if (g.npcCount < capacity) {
        g.npcs[static_cast<size_t>(g.npcCount)].entity = child;
        ++g.npcCount;
      } else if (!warned) {
        // The table is full: the rest stay in the scene as scenery.
        AppLog("The station scene has more than 2500 NPCs; the others stand still", ENGINE_LOG_WARNING);
        warned = true;
      }
    }
  }
}

// ---------------------------------------------------------------- NPCs

bool TurnNpcToward(NpcSlot& slot, const Vec3& point) {
  const Vec3 position = PositionOf(slot.entity);
  const Vec3 before = RotationOf(slot.entity);
  // Level with the NPC's own height, so only the yaw matters.
  const Vec3 direction{point.x - position.x, position.y, point.z - position.z};
  AlignToVector(slot.entity, direction.data(), 0, kNpcTurnRate, 0);
  Vec3 after = RotationOf(slot.entity);
  // Only the new yaw is kept; pitch and roll are restored from before, so the NPC never tilts
  // toward the point.
  Vec3 kept{before.x, after.y, before.z};
  RotateEntity(slot.entity, kept.data(), 0);
  // A step of a degree or more means the turn is still under way; a smaller step snaps straight to
  // the point at rate 1 and reports the turn done.
  if (YawChange(before.y, after.y) >= 1) return true;
  // Close enough: face the point.
  AlignToVector(slot.entity, direction.data(), 0, 1, 0);
  after = RotationOf(slot.entity);
  kept = {before.x, after.y, before.z};
  RotateEntity(slot.entity, kept.data(), 0);
  return false;
}

void UpdateNpc(GameState& g, NpcSlot& slot) {
  if (!slot.entity) return;
  NpcAnimator& animator = slot.animator;
  // The animator takes the NPC's entity on the first update.
  if (!animator.entity) animator.entity = slot.entity;
  // Animation runs before the health check so a dead NPC's die clip still plays out.
  AnimateNpc(animator);

  if (slot.health <= 0) {
    // A dead NPC's controller is switched to the type that collides with nothing.
    if (slot.controller) EntityType(slot.controller, kCollisionNone, 1);
    return;
  }
  slot.chaseSpeed = kNpcChaseSpeed;
  // Without a player there is no one to notice.
  Handle player = g.player.controller;
  if (!player) return;
  const float d = EntityDistance(player, slot.entity);
  // Beyond 50 units the NPC does nothing more this frame: no turn, no controller update, and no
  // controller is created yet.
  if (d > kNpcThinkRange) return;

  bool near = false;
  if (d < kNpcNoticeRange) {
    // The time in seconds is taken only at the start of a sighting; leaving the 7-unit range
    // clears spotted, so the next sighting restarts the pause. Spotted at 12 s, it walks from 15 s
    // on.
    if (!slot.spotted) slot.spottedTime = AppTime() / 1000;
    slot.spotted = true;
    slot.targetPosition = PositionOf(player);
    near = true;
  } else {
    slot.spotted = false;
  }
  if (slot.spotted) TurnNpcToward(slot, slot.targetPosition);

  float forward = 0;
  if (near) {
    forward = slot.chaseSpeed;
    if (AppTime() / 1000 < slot.spottedTime + kNpcPauseSeconds) forward = 0;
    if (d < kNpcStopRange) forward = 0;
  }

  // The controller is created on the first frame the player is within think range.
  if (!slot.controller) {
    slot.controller = CreateController(kNpcControllerHeight, kNpcControllerRadius, kNpcControllerStep,
                                       kNpcControllerSlope, 0);
    if (!slot.controller) return;
    // The controller walks; the model only follows it.
    EntityType(slot.entity, kCollisionNone, 0);
    EntityType(slot.controller, kCollisionCharacter, 0);
    Vec3 p = PositionOf(slot.entity);
    p.y += kNpcControllerLift;
    PositionEntity(slot.controller, p.data(), 0);
    SetBodyMass(slot.controller, kNpcMass);
  }

  // The hit clip keeps the NPC still until it ends; other clips change only when the wanted one
  // differs, so a looping clip is not restarted every frame.
  if (animator.clipIndex == kClipHit) {
    forward = 0;
  } else if (forward > 0) {
    if (animator.clipIndex != kClipWalk) StartNpcClip(animator, kClipWalk, true, kClipStand);
  } else if (animator.clipIndex != kClipStand) {
    StartNpcClip(animator, kClipStand, true, kClipStand);
  }
  slot.forwardSpeed = forward;
  // Standing passes the large standing acceleration, walking the chase speed itself.
  const float acceleration = forward > 0 ? slot.chaseSpeed : kNpcStandingAcceleration;
  const float yaw = RotationOf(slot.entity).y;
  UpdateController(slot.controller, yaw, forward, slot.strafe, slot.jump, acceleration, 1, 0);
  const Vec3 at = PositionOf(slot.controller);
  // The model follows the controller after its update, so it stands where the controller walked.
  PositionEntity(slot.entity, at.data(), 0);
}

void HitNpc(NpcSlot& slot, const EnginePickResult& pick) {
  // Shots at a dead NPC do nothing, so the die clip is started only once.
  if (slot.health <= 0) return;
  // The source is made on the first hit and kept; it is played on every hit, not only the fatal
  // one.
  if (!slot.deathSource) {
    // A sound that does not load makes no source; the hit still counts.
    if (Handle sound = LoadSound(kDeathSound)) {
      slot.deathSource = CreateSource(sound, 0);
      if (slot.deathSource) SetSourceVolume(slot.deathSource, kDeathVolume);
    }
  }
  if (slot.deathSource) PlaySource(slot.deathSource);
  // Hit height above the NPC's origin picks the damage: a pick 1.4 units up deals 110, one 0.9
  // units up deals 10.
  const float height = pick.y - PositionOf(slot.entity).y;
  slot.health -= height > kNpcHeadHeight ? kNpcHeadDamage : kNpcBodyDamage;
  // A survivor flinches and returns to standing; the die clip has no next clip, so AnimateNpc
  // freezes it at its end.
  if (slot.health > 0)
    StartNpcClip(slot.animator, kClipHit, false, kClipStand);
  else
    StartNpcClip(slot.animator, kClipDie, false, -1);
}

// ---------------------------------------------------------------- the clip player

void StartNpcClip(NpcAnimator& animator, int clip, bool looping, int nextClip) {
  // Indices out of range and clips without frames are ignored, and the current clip goes on
  // playing.
  if (clip < 0 || clip >= kNpcClipCount) return;
  const AnimClip& c = animator.clips[static_cast<size_t>(clip)];
  if (c.firstFrame <= -1) return;
  animator.firstFrame = c.firstFrame;
  animator.lastFrame = c.lastFrame;
  animator.frameTime = static_cast<float>(c.frameTime);
  animator.clipIndex = clip;
  animator.looping = looping;
  animator.nextClip = nextClip;
  // Blend 1 starts the new clip at weight 0, rising as AnimateNpc lowers the blend.
  animator.blend = 1;
  // Clearing the held frame lets a frozen NPC animate again.
  animator.holdFrame = -1;
  // Only one-shot clips restart at their first frame and record a start time; looping clips derive
  // the frame from absolute time.
  if (!looping) {
    animator.frame = static_cast<float>(c.firstFrame);
    animator.startTime = AppTime();
  }
}

void PlayNextNpcClip(NpcAnimator& animator, int clip) {
  // The clip that follows a one-shot clip (standing) loops.
  if (clip != animator.clipIndex) StartNpcClip(animator, clip, true, kClipStand);
}

void AnimateNpc(NpcAnimator& animator) {
  if (!animator.entity) return;
  const float now = AppTime();
  // A held frame is shown at full weight on every update, and nothing else runs.
  if (animator.holdFrame != -1) {
    AnimateEntity(animator.entity, static_cast<float>(animator.holdFrame), 1);
    return;
  }
  animator.blend = std::max(animator.blend - kClipBlendStep, 0.0f);
  const float weight = 1 - animator.blend;
  // No clip started yet, or a finished one whose range was cleared: nothing to play.
  if (animator.firstFrame == -1 || animator.lastFrame == -1) return;

  if (animator.looping) {
    // A 0-to-0 range does not loop: the frame grows with time unwrapped and is shown at full
    // weight.
    if (animator.firstFrame == 0 && animator.lastFrame == 0) {
      animator.frame = animator.frameTime > 0 ? now / animator.frameTime : 0;
      AnimateEntity(animator.entity, animator.frame, 1);
    } else {
      animator.frame = LoopFrame(now, animator.frameTime, animator.firstFrame, animator.lastFrame);
      AnimateEntity(animator.entity, animator.frame, weight);
    }
    return;
  }

  // One-shot: each update adds the time since the clip's start, so the clip
  // speeds up as it plays. No time per frame shows the last frame at once.
  const float last = static_cast<float>(animator.lastFrame);
  // Example: at 50 ms per frame, 200 ms after the start each update adds 200 / 500 = 0.4 frames.
  if (animator.frameTime > 0)
    animator.frame += (now - animator.startTime) / (animator.frameTime * 10);
  else
    animator.frame = last;
  AnimateEntity(animator.entity, animator.frame, weight);
  // Until the last frame is reached, the clip carries on next update.
  if (animator.frame < last) return;
  animator.frame = last;
  if (animator.nextClip != -1) {
    PlayNextNpcClip(animator, animator.nextClip);
  } else {
    // Without a next clip the NPC freezes one frame before the last, and the range is cleared so
    // later updates only show that frame.
    animator.holdFrame = animator.lastFrame - 1;
    AnimateEntity(animator.entity, static_cast<float>(animator.holdFrame), 1);
    animator.firstFrame = -1;
    animator.lastFrame = -1;
  }
}

// ---------------------------------------------------------------- the rifle

void UpdateRifleView(GameState& g) {
  PlayerState& p = g.player;
  if (p.rifle && g.camera) {
    const float pitch = RotationOf(g.camera).x;
    if (pitch != 0) {
      // The rifle's pitch copies the camera's, held to -20 ... 65 degrees.
      const Vec3 r{pitch > 0 ? std::min(pitch, kRifleMaxPitch) : std::max(pitch, kRifleMinPitch), 0, 0};
      RotateEntity(p.rifle, r.data(), 0);
    }
  }
  const bool walking = KeyDown(kKeyW) || KeyDown(kKeyS);
  // Mode 0 is idle, 1 walking with W or S, 2 running with left Shift as well; the strafe keys
  // alone count as idle.
  const int mode = walking ? (KeyDown(kKeyLeftShift) ? 2 : 1) : 0;
  if (mode == 0) {
    // Since LoopFrame stops short of the last frame, idle loops frames 23 to 48 and walking 50 to
    // 72, both at 50 ms a frame.
    p.rifleFirstFrame = 23;
    p.rifleLastFrame = 49;
    p.rifleFrameTime = 50;
  } else if (mode == 1) {
    p.rifleFirstFrame = 50;
    p.rifleLastFrame = 73;
    p.rifleFrameTime = 50;
  } else {
    // Running keeps the range of the frame before.
    p.rifleFrameTime = 30;
  }
  p.rifleBlend -= kClipBlendStep;
  if (mode != p.rifleMode) {
    // A change of gait resets the blend so the new loop fades in.
    p.rifleBlend = 1;
    p.rifleMode = mode;
  }
  // Blend stops at -1; at or below 0 the weight is full.
  p.rifleBlend = std::max(p.rifleBlend, -1.0f);
  const float weight = p.rifleBlend > 0 ? 1 - p.rifleBlend : 1;
  // rifleFrameTimeExtra adds to the time per frame, slowing whichever loop is playing.
  const float frameTime = static_cast<float>(p.rifleFrameTime + p.rifleFrameTimeExtra);
  p.rifleFrame = LoopFrame(AppTime(), frameTime, p.rifleFirstFrame, p.rifleLastFrame);
  AnimateEntity(p.rifle, p.rifleFrame, weight);
}

int RiflePickFilter(void* entity) { return entity && GetEntityType(entity) == kCollisionScene ? 1 : 0; }

void FireRifle(GameState& g) {
  PlayerState& p = g.player;
  // Both materials load on the first shot attempt, even one that finds nothing, and are kept.
  if (!p.dustMaterial) p.dustMaterial = LoadMaterial(kDustMaterial);
  if (!p.bloodMaterial) p.bloodMaterial = LoadMaterial(kBloodMaterial);
  if (!g.camera) return;

  EnginePickResult pick{};
  const Vec3 centre{static_cast<float>(GraphicsWidth() / 2), static_cast<float>(GraphicsHeight() / 2), 1000};
  if (!CameraPick(&pick, g.camera, centre.data(), 0, 0, &RiflePickFilter)) return;
  const float now = AppTime();
  // Shots are more than 150 ms apart: after a shot at 1000 ms, one at 1100 ms does nothing. The
  // pick comes first, so a miss neither fires nor resets the timer.
  if (!(now > p.lastShotTime + kRifleShotIntervalMs)) return;

  if (p.fireSource) PlaySource(p.fireSource);
  // The picked entity is looked up through its parent in the NPC table; no slot means a scene hit
  // with a dust burst.
  NpcSlot* slot = pick.entity ? NpcSlotOfEntity(g, GetParent(pick.entity)) : nullptr;
  if (slot) HitNpc(*slot, pick);
  p.lastShotTime = now;

  // The burst: the engine keeps it; the game holds no reference.
  const Vec3 up{0, 0, 1};
  Handle burst = CreateEmitter(15, 350, up.data(), 1, nullptr);
  if (!burst) return;
  const Vec3 at{pick.x, pick.y, pick.z};
  PositionEntity(burst, at.data(), 1);
  const Vec3 normal{pick.nx, pick.ny, pick.nz};
  AlignToVector(burst, normal.data(), ENGINE_AXIS_Z, 1, 0);
  // A material that did not load leaves the burst unpainted.
  Handle material = slot ? p.bloodMaterial : p.dustMaterial;
  if (material) PaintEntity(burst, material, 1);
  // Reddish for an NPC hit, grey for the scene, both with alpha 0.1.
  const Vec4 colour = slot ? Vec4{1, 0.4f, 0.4f, 0.1f} : Vec4{0.7f, 0.7f, 0.7f, 0.1f};
  EntityColor(burst, colour.data(), 0);
  const Vec3 velocity{0, 0, 0.2f};
  const Vec3 spread{0.1f, 0.1f, 0};
  SetEmitterVelocity(burst, velocity.data(), spread.data());
  SetEmitterRadius(burst, 0.1f, 0.1f);
  SetEmitterRotationSpeed(burst, 0.1f);
}

}  // namespace sw
