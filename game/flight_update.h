// The flight update: once per flight frame, after the flight control. Full
// stop, the autopilot, the dock request that docks at a station, jumps through
// a gate or enters an express lane, target selection (mouse pick, straight-
// ahead search, nearest express ring), the lasers and the energy recharge.
// While not docked it runs the control dispatch a second time.
//
// Targets are the models spawned from the universe records, carrying the keys
// "modeltype" and "modelguid". A target whose records are missing (an object,
// its sector, the destination sector) changes nothing.
#pragma once

#include "game/game_state.h"

namespace sw {

// A dock request is served within this distance of the target.
inline constexpr float kDockDistance = 10.0f;
// Reach of the mouse pick and the straight-ahead search.
inline constexpr float kPickRange = 5000.0f;
// The nearest-ring search looks no further than this.
inline constexpr float kRingSearchRange = 100000.0f;

void FlightUpdate(GameState& g);

// Autopilot on or off; turned on, it plans the route and goes off again when
// there is none.
void ToggleAutopilot(GameState& g);
// The waypoints toward the selected target: behind an entry ring, in front
// of an exit ring, or straight at anything else. False without a target
// record.
bool PlanApproach(GameState& g);

// The selected ring's lane: the ship to the ring, then (with the lane's far
// end) pointed at it in express travel.
void EnterExpressLane(GameState& g);
// The selected gate: the sector left behind is freed, the destination spawned
// and the ship placed at the gate leading back.
void JumpThroughGate(GameState& g);
// Shift+T: the nearest express ring in front of the ship becomes the target.
void SelectNearestRingAhead(GameState& g);
// T: a station, gate or ring straight ahead becomes the target; otherwise the
// search goes on next frame.
void SearchStraightAhead(GameState& g);

}  // namespace sw
