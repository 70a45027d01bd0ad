#include "game/flight_update.h"

#include <string>

#include "game/cargo.h"
#include "game/equipment.h"
#include "game/flight.h"
#include "game/helpers.h"
#include "game/keys.h"
#include "game/on_foot.h"
#include "game/universe.h"
#include "game/windows.h"

namespace sw {

namespace {

// Approach points of an express ring, in the ring's own space: from the side
// the ship is on, then straight in line, then the ring itself.
constexpr float kApproachSide = 20.0f;
constexpr float kApproachFar = 60.0f;
constexpr float kApproachNear = 30.0f;

// The entity's "modeltype" key, empty when it has none.
std::string ModelType(Handle entity) {
  const char* type = GetEntityKey(entity, "modeltype", "");
  return type ? type : "";
}

bool IsRing(const std::string& type) { return type == "EXPRESSSTART" || type == "EXPRESSEND"; }

// The parent of a picked mesh: the spawned model that carries the keys.
Handle PickedModel(const EnginePickResult& hit) { return hit.entity ? GetParent(hit.entity) : nullptr; }

Vec3 ToFloats(const double (&p)[3]) {
  return Vec3{static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])};
}

// D, or a dock request waiting: near enough, act on the target; far away,
// fly there and keep the request.
void ServeDockRequest(GameState& g, bool dockHit) {
  ShipState& ship = g.ship;
  if (!(dockHit || ship.dockRequest) || !EntityUsable(g.selectedEntity) || !EntityUsable(g.camera)) return;
  const float d = EntityDistance(g.camera, g.selectedEntity);
  if (d / kDockDistance <= 1) {
    ship.dockRequest = false;
    const std::string type = ModelType(g.selectedEntity);
    if (IsRing(type))
      EnterExpressLane(g);
    else if (type == "JUMPGATE")
      JumpThroughGate(g);
    else if (type == "STATION")
      DockAtTarget(g);
  } else if (!ship.dockRequest) {
    ship.autopilot = false;
    ToggleAutopilot(g);
    ship.dockRequest = true;
  }
}

void PickWithMouse(GameState& g) {
  if (!EntityUsable(g.camera)) return;
  EnginePickResult hit{};
  const Vec3 through{static_cast<float>(MouseX()), static_cast<float>(MouseY()), kPickRange};
  if (!CameraPick(&hit, g.camera, through.data(), 0, 0, nullptr)) return;
  g.ship.forwardSearch = false;
  Handle model = PickedModel(hit);
  if (!model) return;
  const std::string type = ModelType(model);
  if (type == "STATION" || type == "JUMPGATE" || KeyDown(kKeyLeftShift)) g.selectedEntity = model;
}

}  // namespace

void FlightUpdate(GameState& g) {
  ShipState& ship = g.ship;
  if (KeyHit(kKeyX)) ship.speed = 0;
  if (KeyHit(kKeyV)) {
    ToggleAutopilot(g);
    ship.dockRequest = false;
  }
  g.boost = KeyDown(kKeyC) != 0;
  // Each key press is taken in the frame it comes, also without a target.
  const bool dockHit = KeyHit(kKeyD) != 0;
  ServeDockRequest(g, dockHit);
  if (MouseHit(ENGINE_MOUSE_LEFT)) PickWithMouse(g);
  const bool searchHit = KeyHit(kKeyT) != 0;
  if (searchHit || ship.forwardSearch) {
    if (KeyDown(kKeyLeftShift))
      SelectNearestRingAhead(g);
    else
      SearchStraightAhead(g);
  }
  if (!g.docked) {
    if (g.flight)
      FlightControl(g);
    else
      UpdateFootControl(g);
    HandleWindowKeys(g);
  }
  if (MouseDown(ENGINE_MOUSE_RIGHT))
    FireLasers(g);
  else
    StopLasers(g);
  RechargeEnergy(g);
}

void ToggleAutopilot(GameState& g) {
  g.ship.autopilot = !g.ship.autopilot;
  if (g.ship.autopilot && !PlanApproach(g)) g.ship.autopilot = false;
}

bool PlanApproach(GameState& g) {
  ShipState& ship = g.ship;
  if (!EntityUsable(g.selectedEntity)) return false;
  SpaceObjectRecord* target = ObjectRecordOfEntity(g, g.selectedEntity);
  if (!target) return false;
  ship.waypointCount = 0;
  ship.waypointIndex = 0;
  if (IsRing(target->type)) {
    const bool entry = target->type == "EXPRESSSTART";
    if (EntityUsable(target->entity)) TransformFromEntity(*target);
    const GameMatrix& world = target->transform.world;
    // Which side the ship is on, told by the ring's world matrix (not its
    // inverse) applied to the ship's position.
    const float c = TransformPoint(world, ship.transform.position).x;
    const float side = entry ? (c < 0 ? -kApproachSide : kApproachSide) : (c > 0 ? -kApproachSide : kApproachSide);
    const float along = entry ? -1.0f : 1.0f;
    ship.waypoints[0] = TransformPoint(world, Vec3{side, 0, along * kApproachFar});
    ship.waypoints[1] = TransformPoint(world, Vec3{0, 0, along * kApproachNear});
    ship.waypoints[2] = target->transform.position;
    ship.waypointCount = 3;
  } else {
    ship.waypoints[0] = target->transform.position;
    ship.waypointCount = 1;
  }
  return true;
}

void EnterExpressLane(GameState& g) {
  ShipState& ship = g.ship;
  if (!EntityUsable(g.selectedEntity)) return;
  const SpaceObjectRecord* ring = ObjectRecordOfEntity(g, g.selectedEntity);
  if (!ring) return;
  // A ring whose sector the registry does not hold leads nowhere.
  SectorRecord* sector = FindSector(g, ring->sectorGuid);
  if (!sector) return;
  const SpaceObjectRecord* partner = FindLanePartner(*sector, ring->guid);
  const bool shipThere = EntityUsable(ship.shipEntity);
  if (shipThere) {
    const Vec3 at = ToFloats(ring->position);
    PositionEntity(ship.shipEntity, at.data(), 0);
  }
  if (partner && EntityUsable(partner->entity)) {
    if (shipThere)
      for (int axis : {ENGINE_AXIS_X, ENGINE_AXIS_Y, ENGINE_AXIS_Z})
        PointEntity(ship.shipEntity, partner->entity, axis, 1.0f, 0);
    ship.expressTravel = true;
    ship.expressDestination = partner->entity;
    // A fresh run: travel that ended early (its ring was freed) may have left
    // a short last distance behind.
    ship.expressLastDistance = kFarDistance;
    g.selectedEntity = partner->entity;
  }
  CopyShipToCamera(g.camera, ship);
}

void JumpThroughGate(GameState& g) {
  if (!EntityUsable(g.selectedEntity)) return;
  const SpaceObjectRecord* gate = ObjectRecordOfEntity(g, g.selectedEntity);
  if (!gate) return;
  // A destination the registry does not hold: no jump, nothing is freed.
  SectorRecord* destination = FindSector(g, gate->destinationGuid);
  if (!destination) return;
  // The sector left behind goes, with every handle the game held on it (the
  // selection among them); the markers stay.
  FreeSectorEntities(g);
  UpdateFramework();
  RenderFramework();
  SpawnSectorObjects(*destination);
  g.currentSector = destination;
  const SpaceObjectRecord* arrival = FindArrivalGate(*destination, gate->sectorGuid);
  // The gate flown through is gone: the selection is the gate leading back,
  // or none.
  g.selectedEntity = nullptr;
  if (arrival) {
    if (EntityUsable(arrival->entity)) g.selectedEntity = arrival->entity;
    if (EntityUsable(g.camera)) {
      const Vec3 at = ToFloats(arrival->position);
      PositionEntity(g.camera, at.data(), 0);
      CopyCameraToShip(g.camera, g.ship);
    }
  }
  ShowSectorArrival(g);
  UpdateFramework();
}

void SelectNearestRingAhead(GameState& g) {
  ShipState& ship = g.ship;
  if (!g.currentSector || !EntityUsable(ship.shipEntity)) return;
  float best = kRingSearchRange;
  Handle chosen = nullptr;
  for (const SpaceObjectRecord* object : g.currentSector->objects) {
    if (!object || !EntityUsable(object->entity)) continue;
    const float e = EntityDistance(object->entity, ship.shipEntity);
    if (!(e < best)) continue;
    Vec3 p;
    EntityPosition(object->entity, p.data(), 0);
    TFormPoint(p.data(), nullptr, ship.shipEntity);
    if (p.z > 0 && IsRing(ModelType(object->entity))) {
      best = e;
      chosen = object->entity;
    }
  }
  if (chosen) g.selectedEntity = chosen;
}

void SearchStraightAhead(GameState& g) {
  ShipState& ship = g.ship;
  if (!EntityUsable(g.camera)) return;
  EnginePickResult hit{};
  if (EntityPick(&hit, g.camera, kPickRange, 0, 0, nullptr)) {
    Handle model = PickedModel(hit);
    if (model) {
      const std::string type = ModelType(model);
      if (type == "STATION" || type == "JUMPGATE" || IsRing(type)) {
        g.selectedEntity = model;
        ship.forwardSearch = false;
        return;
      }
    }
  }
  ship.forwardSearch = true;
}

}  // namespace sw
