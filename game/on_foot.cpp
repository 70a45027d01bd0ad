#include "game/on_foot.h"

#include <algorithm>

#include "game/keys.h"

namespace sw {

namespace {

constexpr float kLookDivisions = 6;
constexpr float kLookScale = 10;
constexpr float kWalkFactor = 2;
constexpr float kRunFactor = 8;
constexpr float kMaxAcceleration = 10000;
constexpr int kControllerIterations = 10;

float Held(int key) { return KeyDown(key) ? 1.0f : 0.0f; }

}  // namespace

void UpdateFootControl(GameState& g) {
  PlayerState& p = g.player;
  // Without a start marker the level has no place for the player: no look,
  // no movement, and the pointer stays free.
  if (!p.startFound) return;
  // Clears the buttons' hit counts; the answers are not needed here.
  MouseHit(ENGINE_MOUSE_LEFT);
  MouseHit(ENGINE_MOUSE_RIGHT);

  // The look reads the pointer's offset from the window centre, then puts the
  // pointer back there.
  const int halfWidth = GraphicsWidth() / 2;
  const int halfHeight = GraphicsHeight() / 2;
  p.lookX = CurveValue(static_cast<float>(MouseX() - halfWidth), p.lookX, kLookDivisions);
  p.lookY = CurveValue(static_cast<float>(MouseY() - halfHeight), p.lookY, kLookDivisions);
  MoveMouse(halfWidth, halfHeight);

  Vec3& r = g.cameraRotation;
  // The pitch stops short of straight up and down, where the view would turn
  // over; the yaw is free.
  r.x = std::clamp(r.x + p.lookY / kLookScale, -kMaxLookPitch, kMaxLookPitch);
  r.y = r.y - p.lookX / kLookScale;
  r.z = 0;
  if (g.camera) RotateEntity(g.camera, r.data(), 0);
  if (p.flashlight) RotateEntity(p.flashlight, r.data(), 0);

  const float factor = KeyDown(kKeyLeftShift) ? kRunFactor : kWalkFactor;
  p.forward = (Held(kKeyW) - Held(kKeyS)) * factor;
  p.strafe = (Held(kKeyD) - Held(kKeyA)) * factor;
  if (p.controller)
    UpdateController(p.controller, r.y, p.forward, p.strafe, p.jump, kMaxAcceleration, kControllerIterations, 0);
}

void UpdateFootCamera(GameState& g) {
  PlayerState& p = g.player;
  if (!p.controller) return;
  Vec3 at;
  // The controller has no parent: its local position is its place in the world.
  EntityPosition(p.controller, at.data(), 0);
  if (g.camera) {
    const Vec3 eye{at.x, at.y + kEyeHeight, at.z};
    PositionEntity(g.camera, eye.data(), 0);
  }
  if (p.flashlight) {
    const Vec3 light{at.x, at.y + kFlashlightHeight, at.z};
    PositionEntity(p.flashlight, light.data(), 0);
  }
}

}  // namespace sw
