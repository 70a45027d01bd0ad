// Flight control and steering. In flight the game moves the ship itself, not
// the physics: each pass reads the keys and the mouse, updates throttle and
// steering in ShipState, turns and moves the ship entity along its own axes,
// places the exhausts, turns the cockpit by the mouse offsets and puts the game
// camera where the ship is. The autopilot and express-lane travel use the same
// step.
//
// The ship is made at the first switch to flight (EnsureShip): a pivot at the
// camera with four exhaust emitters, five laser emitters and the laser sound
// from the content. The content has no cockpit model, so the cockpit stays 0.
// Every entity of the ship is optional and every use of one is guarded: no
// call hands the engine a 0 handle.
#pragma once

#include "game/game_state.h"

namespace sw {

// Throttle: the first step of a ramp, the step added per pass, the speed cap.
inline constexpr float kMinAcceleration = 0.0005f;
inline constexpr float kAccelerationStep = 0.0001f;
inline constexpr float kMaxSpeed = 0.25f;
// Express travel flies at this speed; the boost (C) multiplies the move.
inline constexpr float kExpressSpeed = 4.0f;
inline constexpr float kBoostFactor = 10.0f;
// Express last distance when no travel is under way.
inline constexpr float kFarDistance = 1000000.0f;
// Radians to degrees as the steering uses it.
inline constexpr float kRadianToDegree = 57.29578f;

// Makes the ship's entities once: a pivot placed and turned like the game
// camera, exhaust and laser emitters on it (the lasers paused) and the laser
// sound source. True when the ship entity exists afterwards. Idempotent; a
// ship entity that was freed is made again.
bool EnsureShip(GameState& g);

// One flight-control pass (throttle, steering, express travel, the move).
void FlightControl(GameState& g);

// By hand: FlightStep with the turn and the move. With the autopilot on:
// SteerToPoint toward the current waypoint, while a target is selected.
void AutopilotStep(GameState& g, const Vec3& move, const Vec3& turn);

// Turns the ship entity by `turn` (degrees), moves it by `move` along its own
// axes and places the exhausts.
void FlightStep(GameState& g, const Vec3& turn, const Vec3& move);

// Turns toward `point` (at most AppSpeed degrees per axis) and moves; true
// when the ship was within `radius` of the point before this step.
bool SteerToPoint(GameState& g, const Vec3& move, const Vec3& point, float radius);

// The cockpit entity turned by the mouse offsets, local.
void TurnCockpit(GameState& g, float offsetX, float offsetY);

// The camera takes the ship entity's local position and rotation; the other
// way round for CopyCameraToShip. Nothing happens unless both exist.
void CopyShipToCamera(Handle camera, const ShipState& ship);
void CopyCameraToShip(Handle camera, const ShipState& ship);

// The angle between two vectors in radians; 0 when either has zero length.
float VectorAngle(const Vec3& u, const Vec3& v);

// Whether an optional engine entity is there to be used: non-0 and not freed.
bool EntityUsable(Handle entity);

}  // namespace sw
