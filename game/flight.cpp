#include "game/flight.h"

#include <algorithm>
#include <cmath>

#include "game/helpers.h"
#include "game/keys.h"

namespace sw {

namespace {

// The ship's parts: exhaust puffs that stay where they were born (FlightStep
// sets their velocity to zero) and laser beams shot forward, paused until a
// weapon fires.
constexpr int kExhaustParticles = 24;
constexpr int kExhaustLifetime = 400;  // ms
constexpr int kLaserParticles = 40;
constexpr int kLaserLifetime = 300;  // ms
constexpr float kLaserSpeed = 150.0f;  // units per second along the ship's +z
// Where the five mounts' beams start, in the ship's own space.
constexpr float kLaserPlaces[kWeaponMountCapacity][3] = {
    {1.5f, -0.5f, 1.0f}, {-1.5f, -0.5f, 1.0f}, {0.0f, -0.8f, 1.0f}, {1.5f, 0.5f, 1.0f}, {-1.5f, 0.5f, 1.0f}};
// The laser sound: the content's only shot sound.
constexpr const char* kLaserSound = "abstract::fire_weap1.wav";

// CurveValue that never hands back a value that is not finite: the offsets
// reach the engine as rotations.
float Ease(float target, float current, float divisions) {
  const float v = CurveValue(target, current, divisions);
  return std::isfinite(v) ? v : target;
}

void EndExpressTravel(ShipState& ship) {
  ship.expressTravel = false;
  ship.speed = 0;
  ship.expressLastDistance = kFarDistance;
}

// Express travel: full speed toward the destination ring until the distance
// grows again (the ring has been passed) or the ring is gone.
void ExpressStep(ShipState& ship) {
  ship.speed = kExpressSpeed;
  ship.steeringOffsetX = 0;
  ship.steeringOffsetY = 0;
  if (!EntityUsable(ship.shipEntity) || !EntityUsable(ship.expressDestination)) {
    EndExpressTravel(ship);
    return;
  }
  const float d = EntityDistance(ship.shipEntity, ship.expressDestination);
  if (ship.expressLastDistance < d)
    EndExpressTravel(ship);
  else
    ship.expressLastDistance = d;
}

// W and S per pass: each held key grows the ramp and moves the speed by it.
void Throttle(ShipState& ship) {
  const bool forward = KeyDown(kKeyW) != 0;
  const bool back = KeyDown(kKeyS) != 0;
  if (forward) {
    ship.acceleration = std::max(ship.acceleration + kAccelerationStep, kMinAcceleration);
    ship.speed += ship.acceleration;
  }
  if (back) {
    ship.acceleration = std::max(ship.acceleration + kAccelerationStep, kMinAcceleration);
    ship.speed -= ship.acceleration;
  }
  if (!forward && !back) ship.acceleration = 0;
  ship.speed = std::min(std::max(ship.speed, 0.0f), kMaxSpeed);
}

// The mouse offsets and the turn they give (degrees for this pass).
Vec3 Steering(ShipState& ship) {
  if (KeyHit(kKeyOne)) ship.steeringSmoothing += KeyDown(kKeyLeftShift) ? -1.0f : 1.0f;
  if (KeyHit(kKeySpace)) ship.mouseSteeringLatched = !ship.mouseSteeringLatched;
  if (!MouseDown(ENGINE_MOUSE_LEFT) && !ship.mouseSteeringLatched) {
    ship.steeringOffsetX = Ease(0, ship.steeringOffsetX, ship.steeringSmoothing * 0.5f);
    ship.steeringOffsetY = Ease(0, ship.steeringOffsetY, ship.steeringSmoothing * 0.5f);
    return Vec3{};
  }
  const float targetX = static_cast<float>(MouseX()) - static_cast<float>(GraphicsWidth()) * 0.5f;
  ship.steeringOffsetX = Ease(targetX, ship.steeringOffsetX, ship.steeringSmoothing);
  const float targetY = static_cast<float>(MouseY()) - static_cast<float>(GraphicsHeight()) * 0.5f;
  ship.steeringOffsetY = Ease(targetY, ship.steeringOffsetY, ship.steeringSmoothing);
  return Vec3{ship.steeringOffsetY / 150.0f, -ship.steeringOffsetX / 150.0f, 0};
}

// Exhaust placement by speed: further back and closer together when fast.
void PlaceExhausts(const ShipState& ship) {
  float z = 2, h = 0.75f;
  if (ship.speed > 180) {
    z = 7;
    h = 0.5f;
  } else if (ship.speed > 100) {
    z = 6;
    h = 0.5f;
  } else if (ship.speed > 50) {
    z = 4;
    h = 0.5f;
  }
  const Vec3 places[4] = {{0.75f, -h, z}, {-0.75f, -h, z}, {0.75f, h, z}, {-0.75f, h, z}};
  const Vec3 still;
  for (size_t i = 0; i < ship.exhaustEmitters.size(); ++i) {
    Handle e = ship.exhaustEmitters[i];
    if (!EntityUsable(e)) continue;
    SetEmitterVelocity(e, still.data(), still.data());
    PositionEntity(e, places[i].data(), 0);
  }
}

// Reads the ship entity's local position and rotation into its block.
void ReadShipTransform(ShipState& ship) {
  EntityPosition(ship.shipEntity, ship.transform.position.data(), 0);
  EntityRotation(ship.shipEntity, ship.transform.rotation.data(), 0);
}

}  // namespace

bool EntityUsable(Handle entity) { return entity && EntityExists(entity); }

bool EnsureShip(GameState& g) {
  ShipState& ship = g.ship;
  if (EntityUsable(ship.shipEntity)) return true;
  Handle pivot = CreatePivot(nullptr);
  ship.shipEntity = pivot;
  if (!pivot) return false;
  CopyCameraToShip(g.camera, ship);
  // The parts hang on the pivot, so they go with it when it is freed and are
  // made again with it.
  const Vec3 still;
  const Vec4 exhaustColor{1.0f, 0.6f, 0.25f, 0.8f};
  for (Handle& e : ship.exhaustEmitters) {
    e = CreateEmitter(kExhaustParticles, kExhaustLifetime, still.data(), ENGINE_EMITTER_CONTINUOUS, pivot);
    if (e) EntityColor(e, exhaustColor.data(), 0);
  }
  const Vec3 beam{0, 0, kLaserSpeed};
  const Vec4 laserColor{1.0f, 0.2f, 0.15f, 1.0f};
  for (int i = 0; i < kWeaponMountCapacity; ++i) {
    Handle e = CreateEmitter(kLaserParticles, kLaserLifetime, beam.data(), ENGINE_EMITTER_CONTINUOUS, pivot);
    ship.weaponMounts[static_cast<size_t>(i)].emitter = e;
    if (!e) continue;
    PositionEntity(e, kLaserPlaces[i], 0);
    EntityColor(e, laserColor.data(), 0);
    PauseEmitter(e);
  }
  if (!ship.laserSource) {
    Handle sound = LoadSound(kLaserSound);
    if (sound) ship.laserSource = CreateSource(sound, 0);
  }
  return true;
}

void FlightControl(GameState& g) {
  ShipState& ship = g.ship;
  EnsureShip(g);
  Vec3 turn;
  if (ship.expressTravel) {
    ExpressStep(ship);
  } else {
    Throttle(ship);
    turn = Steering(ship);
  }
  const Vec3 move{0, 0, g.boost ? ship.speed * kBoostFactor : ship.speed};
  AutopilotStep(g, move, turn);
  TurnCockpit(g, ship.steeringOffsetX, ship.steeringOffsetY);
  CopyShipToCamera(g.camera, ship);
}

void AutopilotStep(GameState& g, const Vec3& move, const Vec3& turn) {
  ShipState& ship = g.ship;
  if (!ship.autopilot) {
    FlightStep(g, turn, move);
    return;
  }
  // Without a target or a waypoint to fly to the ship holds still.
  if (!EntityUsable(g.selectedEntity)) return;
  const int count = std::min(ship.waypointCount, kWaypointCapacity);
  if (ship.waypointIndex < 0 || ship.waypointIndex >= count) return;
  const bool reached = SteerToPoint(g, move, ship.waypoints[static_cast<size_t>(ship.waypointIndex)], 7.5f);
  if (!reached) return;
  ++ship.waypointIndex;
  if (ship.waypointIndex >= ship.waypointCount) {
    ship.autopilot = false;
    ship.speed = 0;
  }
}

void FlightStep(GameState& g, const Vec3& turn, const Vec3& move) {
  ShipState& ship = g.ship;
  if (!EntityUsable(ship.shipEntity)) return;
  TransformBlock& block = ship.transform;
  ReadShipTransform(ship);
  block.rotation.x += turn.x;
  block.rotation.y += turn.y;
  block.rotation.z += turn.z;
  BuildTransformMatrix(block);
  block.position = TransformPoint(block.world, move);
  ApplyTransformToEntity(block, ship.shipEntity);
  PlaceExhausts(ship);
}

bool SteerToPoint(GameState& g, const Vec3& move, const Vec3& point, float radius) {
  ShipState& ship = g.ship;
  if (!EntityUsable(ship.shipEntity)) return false;
  TransformBlock& block = ship.transform;
  ReadShipTransform(ship);
  BuildTransformMatrix(block);
  InvertMatrix(block.inverseWorld.data(), block.world.data());
  const Vec3 local = TransformPoint(block.inverseWorld, point);

  const float rate = AppSpeed();
  const Vec3 ahead{0, 0, 100};
  const float pitchStep = std::min(VectorAngle(Vec3{0, local.y, local.z}, ahead) * kRadianToDegree, rate);
  const float yawStep = std::min(VectorAngle(Vec3{local.x, 0, local.z}, ahead) * kRadianToDegree, rate);
  float yaw = 0, pitch = 0;
  if (local.x < 0) yaw = yawStep;
  if (local.x > 0) yaw = -yawStep;
  if (local.y < 0) pitch = pitchStep;
  if (local.y > 0) pitch = -pitchStep;
  // A point behind: level the ship out first instead of pitching over.
  if (local.z < 0) {
    const float v = std::min(std::fabs(block.rotation.x), rate);
    pitch = block.rotation.x > 0 ? -v : v;
  }
  const bool reached = std::sqrt(local.x * local.x + local.y * local.y + local.z * local.z) < radius;
  FlightStep(g, Vec3{pitch, yaw, 0}, move);
  return reached;
}

void TurnCockpit(GameState& g, float offsetX, float offsetY) {
  const ShipState& ship = g.ship;
  if (!EntityUsable(ship.cockpitEntity)) return;
  const Vec3& base = ship.cockpitBaseRotation;
  const Vec3 r{base.x + offsetX / 10.0f, base.y - offsetY / 10.0f, base.z};
  RotateEntity(ship.cockpitEntity, r.data(), 0);
}

void CopyShipToCamera(Handle camera, const ShipState& ship) {
  if (!EntityUsable(camera) || !EntityUsable(ship.shipEntity)) return;
  Vec3 p, r;
  EntityPosition(ship.shipEntity, p.data(), 0);
  EntityRotation(ship.shipEntity, r.data(), 0);
  PositionEntity(camera, p.data(), 0);
  RotateEntity(camera, r.data(), 0);
}

void CopyCameraToShip(Handle camera, const ShipState& ship) {
  if (!EntityUsable(camera) || !EntityUsable(ship.shipEntity)) return;
  Vec3 p, r;
  EntityPosition(camera, p.data(), 0);
  EntityRotation(camera, r.data(), 0);
  PositionEntity(ship.shipEntity, p.data(), 0);
  RotateEntity(ship.shipEntity, r.data(), 0);
}

float VectorAngle(const Vec3& u, const Vec3& v) {
  const double uu = double(u.x) * u.x + double(u.y) * u.y + double(u.z) * u.z;
  const double vv = double(v.x) * v.x + double(v.y) * v.y + double(v.z) * v.z;
  // No direction to measure from (or not a number): no angle.
  if (!(uu > 0) || !(vv > 0)) return 0;
  const double dot = double(u.x) * v.x + double(u.y) * v.y + double(u.z) * v.z;
  const double cosine = dot / std::sqrt(uu * vv);
  if (!std::isfinite(cosine)) return 0;
  // Rounding can take the cosine of parallel vectors just past 1.
  const double c = std::clamp(cosine, -1.0, 1.0);
  return static_cast<float>(std::acos(c));
}

}  // namespace sw
