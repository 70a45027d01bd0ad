// The flight update: stop, autopilot and dock request, docking, jumps, express
// lanes, target selection, lasers and recharge, and the second control pass.
#include <gtest/gtest.h>

#include <string>

#include "game/cargo.h"
#include "game/equipment.h"
#include "game/flight.h"
#include "game/flight_update.h"
#include "game/universe.h"
#include "tests/game/flight_support.h"

namespace swtest {
namespace {

using namespace keys;

// Every test starts in flight mode with a ship from MakeShip, and u builds sector, object,
// dialogue and mission records against the same game state g.
class FlightUpdateTest : public FlightTest {
 protected:
  // Declared before ship, so it is built first; the JumpTest and LaneTest members that call u rely
  // on this base member already existing.
  Universe u{g};
  FakeObject* ship = nullptr;

  void SetUp() override {
    g.flight = true;
    ship = MakeShip();
  }
  // One flight frame as the frame loop runs it.
  void Frame() {
    // Control runs first and then the update, so the update's own second control pass comes later
    // in the same frame, as the frame loop runs it.
    sw::FlightControl(g);
    sw::FlightUpdate(g);
  }
  // A picked mesh below a spawned model.
  FakeObject* MeshOf(sw::Handle model) { return engine.MakeChild(FakeEngine::Of(model), "mesh"); }
};

// ---- keys

TEST_F(FlightUpdateTest, XStopsAndCBoostsWhileHeld) {
  g.ship.speed = 0.2f;
  // Hit queues one press, which the fake's KeyHit reports once and then clears, while keysDown
  // stays held until the test clears it.
  engine.Hit(kX);
  engine.keysDown = {kC};
  sw::FlightUpdate(g);
  EXPECT_EQ(g.ship.speed, 0);
  EXPECT_TRUE(g.boost);
  // With C released, the next update turns boost off, so boost holds only while the key is down.
  engine.keysDown.clear();
  sw::FlightUpdate(g);
  EXPECT_FALSE(g.boost);
}

TEST_F(FlightUpdateTest, VWithoutTargetSetsAndClearsTheAutopilot) {
  // A pending dock request is set first so the test can show that V clears it too.
  g.ship.dockRequest = true;
  // Nothing is selected, yet V must still read its press, and both the autopilot and the dock
  // request end up off.
  engine.Hit(kV);
  sw::FlightUpdate(g);
  EXPECT_FALSE(g.ship.autopilot);
  EXPECT_FALSE(g.ship.dockRequest);
  EXPECT_TRUE(engine.Called("KeyHit"));
}

TEST_F(FlightUpdateTest, DWithoutTargetDoesNothingAndIsNotKeptForLater) {
  engine.Hit(kD);
  sw::FlightUpdate(g);
  EXPECT_FALSE(g.ship.dockRequest);
  EXPECT_FALSE(g.ship.autopilot);
  // The queued count is back to 0, so the press was read and dropped; it will not act once a
  // target appears.
  EXPECT_EQ(engine.keyHits[kD], 0) << "the press was taken";
}

// ---- docking

TEST_F(FlightUpdateTest, DockRequestAtFiftyDocksWithinTenThenTheAutopilotStops) {
  // The station lies 50 units ahead on z, beyond the 10-unit reach in which D acts at once, so D
  // has to start an approach.
  sw::SectorRecord& sector = u.Sector("S1");
  sw::SpaceObjectRecord& station = u.Object(sector, "st1", "STATION", {0, 0, 50});
  sw::DialogueRecord& hello = u.Dialogue("hello");
  hello.stationA = "st1";
  sw::MissionRecord& m = u.Mission("m", 250);
  // The expected money later is 30000 - 100 + 250: the step's 100 is taken and the mission's 250
  // is added when the ship docks at st1.
  u.Step(m, "5", "st1", "100", "");
  sw::SpawnSectorObjects(sector);
  g.currentSector = &sector;
  g.selectedEntity = station.entity;

  // D on a far station sets both the dock request and the autopilot, with a single waypoint at the
  // station's z of 50.
  engine.Hit(kD);
  sw::FlightUpdate(g);
  EXPECT_TRUE(g.ship.dockRequest);
  EXPECT_TRUE(g.ship.autopilot);
  ASSERT_EQ(g.ship.waypointCount, 1);
  EXPECT_EQ(g.ship.waypointIndex, 0);
  EXPECT_FLOAT_EQ(g.ship.waypoints[0].z, 50);
  EXPECT_FALSE(g.docked);

  // The ship moves at a fixed speed; the bounds below allow half a unit either side of 40, the
  // first frame inside 10 units of the station at 50.
  g.ship.speed = 0.25f;
  int frames = 0;
  // The 1000-frame cap ends a failing approach instead of hanging the test.
  while (!g.docked && frames < 1000) {
    Frame();
    ++frames;
  }
  ASSERT_TRUE(g.docked);
  EXPECT_FALSE(g.ship.dockRequest);
  EXPECT_LE(engine.GlobalPosition(ship).z, 40.5f) << "docked in the first frame within 10 units";
  EXPECT_GE(engine.GlobalPosition(ship).z, 39.5f);
  EXPECT_EQ(g.currentStation, &station);
  // Docking opens the comm window on the dialogue whose stationA names this station.
  EXPECT_EQ(g.comm.dialogue, &hello);
  EXPECT_TRUE(g.comm.open);
  EXPECT_EQ(g.player.money, 30000 - 100 + 250);
  EXPECT_EQ(m.state, 1);

  // Docked: the update skips the second control pass; the frame loop's pass
  // flies the autopilot on until it stops within 7.5 units.
  const float z = engine.GlobalPosition(ship).z;
  sw::FlightUpdate(g);
  EXPECT_FLOAT_EQ(engine.GlobalPosition(ship).z, z);
  // The frame counter runs on under a 2000 cap, so this loop gets what the first loop left of it.
  while (g.ship.autopilot && frames < 2000) {
    Frame();
    ++frames;
  }
  EXPECT_FALSE(g.ship.autopilot);
  EXPECT_EQ(g.ship.speed, 0);
  // Stopping within 7.5 units of the station at 50 leaves the ship at z 42.5 or beyond.
  EXPECT_GE(engine.GlobalPosition(ship).z, 42.5f);

  sw::Launch(g);
  EXPECT_FALSE(g.docked);
}

TEST_F(FlightUpdateTest, NearTargetActsAtOnceOnD) {
  sw::SectorRecord& sector = u.Sector("S1");
  // At z 9 the station is inside the 10-unit reach, so D docks in this same update without the
  // autopilot; the planet at y 5 is just as near.
  sw::SpaceObjectRecord& station = u.Object(sector, "st1", "STATION", {0, 0, 9});
  sw::SpaceObjectRecord& planet = u.Object(sector, "p1", "PLANET", {0, 5, 0});
  sw::SpawnSectorObjects(sector);
  g.selectedEntity = planet.entity;
  engine.Hit(kD);
  // D on a planet in reach neither docks nor starts the autopilot.
  sw::FlightUpdate(g);
  EXPECT_FALSE(g.docked) << "a planet is not docked at";
  EXPECT_FALSE(g.ship.autopilot);
  g.selectedEntity = station.entity;
  engine.Hit(kD);
  sw::FlightUpdate(g);
  EXPECT_TRUE(g.docked);
}

// ---- jumps

class JumpTest : public FlightUpdateTest {
 protected:
  // The two extra names of B come back on arrival as the typewriter text "Beta, Kern".
  sw::SectorRecord& a = u.Sector("A", "Alpha", "Rand");
  sw::SectorRecord& b = u.Sector("B", "Beta", "Kern");
  // The gate sits 5 units ahead, inside reach, so one D jumps at once; gateB at x 100 sets where
  // the camera arrives.
  sw::SpaceObjectRecord& gateA = u.Object(a, "gA", "JUMPGATE", {0, 0, 5});
  sw::SpaceObjectRecord& stationA = u.Object(a, "stA", "STATION", {0, 0, 300});
  // A marker in sector A; the jump test checks that its model is not freed with the sector.
  sw::MarkerRecord& markerA = u.Marker(a, "mkA", {1, 1, 1});
  sw::SpaceObjectRecord& gateB = u.Object(b, "gB", "JUMPGATE", {100, 0, 0});
  sw::SpaceObjectRecord& stationB = u.Object(b, "stB", "STATION", {0, 0, 200});

  void SetUp() override {
    // The base SetUp runs first for the flight flag and the ship; only sector A is spawned here,
    // so gateB.entity stays null until a jump spawns B.
    FlightUpdateTest::SetUp();
    gateA.destinationGuid = "B";
    gateB.destinationGuid = "A";
    sw::SpawnSectorObjects(a);
    g.currentSector = &a;
    g.selectedEntity = gateA.entity;
  }
  // Returns the first model whose keys mark it as a POSITION model with this guid, freed or not,
  // so a test can read its freed flag.
  FakeObject* MarkerModel(const std::string& id) {
    for (FakeObject& o : engine.objects)
      if (o.kind == "model" && o.keys["modeltype"] == "POSITION" && o.keys["modelguid"] == id) return &o;
    return nullptr;
  }
};

TEST_F(JumpTest, AJumpFreesTheSectorKeepsTheMarkersAndArrivesAtThePairedGate) {
  FakeObject* oldGate = FakeEngine::Of(gateA.entity);
  FakeObject* oldStation = FakeEngine::Of(stationA.entity);
  engine.Hit(kD);
  sw::FlightUpdate(g);
  EXPECT_TRUE(oldGate->freed);
  EXPECT_TRUE(oldStation->freed);
  ASSERT_NE(MarkerModel("mkA"), nullptr);
  EXPECT_FALSE(MarkerModel("mkA")->freed);
  EXPECT_FALSE(FakeEngine::Of(g.ship.shipEntity)->freed) << "the ship is not part of the sector";
  EXPECT_EQ(g.currentSector, &b);
  ASSERT_NE(gateB.entity, nullptr);
  EXPECT_EQ(g.selectedEntity, gateB.entity);
  EXPECT_FLOAT_EQ(camera->position.x, 100);
  EXPECT_FLOAT_EQ(ship->position.x, 100) << "the ship arrives with the camera";
  EXPECT_EQ(g.ui.typewriter.text, "Beta, Kern");
  // The jump renders one frame and updates the framework at least twice.
  EXPECT_EQ(engine.Count("RenderFramework"), 1);
  EXPECT_GE(engine.Count("UpdateFramework"), 2);
  EXPECT_TRUE(fakes.nullHandles.empty()) << fakes.nullHandles.front();
}

TEST_F(JumpTest, AMissingDestinationFreesNothing) {
  // With an unknown destination the jump is refused before anything is freed or spawned: no
  // ForEachEntityDo and no render.
  gateA.destinationGuid = "nowhere";
  engine.Hit(kD);
  sw::FlightUpdate(g);
  EXPECT_FALSE(FakeEngine::Of(gateA.entity)->freed);
  EXPECT_FALSE(FakeEngine::Of(stationA.entity)->freed);
  EXPECT_EQ(g.currentSector, &a);
  EXPECT_EQ(g.selectedEntity, gateA.entity);
  EXPECT_EQ(gateB.entity, nullptr) << "nothing was spawned";
  EXPECT_FALSE(engine.Called("ForEachEntityDo"));
  EXPECT_FALSE(engine.Called("RenderFramework"));
}

TEST_F(JumpTest, NoGateLeadingBackLeavesNoTargetAndTheCameraWhereItWas) {
  gateB.destinationGuid = "elsewhere";
  // Camera and ship start at z 1, so any camera move on arrival would show.
  camera->position = ship->position = {0, 0, 1};
  engine.Hit(kD);
  sw::FlightUpdate(g);
  EXPECT_EQ(g.currentSector, &b);
  EXPECT_EQ(g.selectedEntity, nullptr);
  EXPECT_FLOAT_EQ(camera->position.z, 1);
}

TEST_F(JumpTest, AnArrivalGateWhoseModelFailedLeavesNoTarget) {
  // The gate model of B fails to load, so gateB.entity stays null; the camera still arrives at the
  // record's x of 100.
  engine.missing.insert("abstract::gB.gmf");
  engine.Hit(kD);
  sw::FlightUpdate(g);
  EXPECT_EQ(g.currentSector, &b);
  EXPECT_EQ(g.selectedEntity, nullptr) << "not the freed gate flown through";
  EXPECT_FLOAT_EQ(camera->position.x, 100);
}

// ---- express lanes

class LaneTest : public FlightUpdateTest {
 protected:
  sw::SectorRecord& s = u.Sector("S");
  // Entry ring at z 5, inside reach for D; the exit ring at z 500 shares lane L1 with it once
  // SetUp assigns the ids.
  sw::SpaceObjectRecord& entry = u.Object(s, "r1", "EXPRESSSTART", {0, 0, 5});
  sw::SpaceObjectRecord& exit = u.Object(s, "r2", "EXPRESSEND", {0, 0, 500});

  void SetUp() override {
    FlightUpdateTest::SetUp();
    entry.laneId = exit.laneId = "L1";
    sw::SpawnSectorObjects(s);
    g.currentSector = &s;
    g.selectedEntity = entry.entity;
  }
};

TEST_F(LaneTest, EnteringALanePointsTheShipAtItsFarEndInExpressTravel) {
  engine.Hit(kD);
  sw::FlightUpdate(g);
  EXPECT_TRUE(g.ship.expressTravel);
  EXPECT_EQ(g.ship.expressDestination, exit.entity);
  EXPECT_EQ(g.selectedEntity, exit.entity);
  // Three pointing calls, one for each axis 1 to 3 in order, each aimed at the exit ring.
  ASSERT_EQ(fakes.pointed.size(), 3u);
  for (int axis = 1; axis <= 3; ++axis) {
    EXPECT_EQ(std::get<1>(fakes.pointed[static_cast<size_t>(axis - 1)]), exit.entity);
    EXPECT_EQ(std::get<2>(fakes.pointed[static_cast<size_t>(axis - 1)]), axis);
  }
  // Then the ship flies at 4 until the far ring is passed.
  int frames = 0;
  // The 500-frame cap ends the loop if express travel never stops.
  while (g.ship.expressTravel && frames < 500) {
    Frame();
    ++frames;
  }
  EXPECT_FALSE(g.ship.expressTravel);
  EXPECT_EQ(g.ship.speed, 0);
  EXPECT_GT(ship->position.z, 500);
}

TEST_F(LaneTest, ARingWhoseSectorIsUnknownChangesNothing) {
  // The ring names a sector that does not exist, so D leaves travel off, the selection as it was
  // and the ship where it was.
  entry.sectorGuid = "gone";
  ship->position = {0, 0, -3};
  engine.Hit(kD);
  sw::FlightUpdate(g);
  EXPECT_FALSE(g.ship.expressTravel);
  EXPECT_EQ(g.selectedEntity, entry.entity);
  EXPECT_FLOAT_EQ(ship->position.z, -3) << "the ship was not moved to the ring";
}

TEST_F(LaneTest, ALaneWithoutFarEndPlacesTheShipAtTheRingOnly) {
  // With no ring sharing its lane id, D moves ship and camera to the entry ring at z 5 but starts
  // no travel.
  exit.laneId = "other";
  engine.Hit(kD);
  sw::FlightUpdate(g);
  EXPECT_FALSE(g.ship.expressTravel);
  EXPECT_FLOAT_EQ(ship->position.z, 5);
  EXPECT_FLOAT_EQ(camera->position.z, 5);
  EXPECT_EQ(g.selectedEntity, entry.entity);
}

TEST_F(LaneTest, ApproachPlanningComesFromBehindAnEntryAndInFrontOfAnExit) {
  // The ship starts 50 units to the side and 200 behind the entry ring at z 5.
  ship->position = {-50, 0, -200};
  engine.Hit(kV);
  sw::FlightUpdate(g);
  ASSERT_TRUE(g.ship.autopilot);
  ASSERT_EQ(g.ship.waypointCount, 3);
  // An entry is approached from behind: waypoints 60 and 30 units before z 5, then the ring
  // itself; only the size of the first one's x offset is fixed, not its side.
  EXPECT_FLOAT_EQ(g.ship.waypoints[0].z, 5 - 60);
  EXPECT_FLOAT_EQ(g.ship.waypoints[1].z, 5 - 30);
  EXPECT_FLOAT_EQ(g.ship.waypoints[2].z, 5);
  EXPECT_FLOAT_EQ(g.ship.waypoints[1].x, 0);
  EXPECT_FLOAT_EQ(std::abs(g.ship.waypoints[0].x), 20);

  // A second V while the autopilot flies switches it off.
  engine.Hit(kV);
  sw::FlightUpdate(g);
  EXPECT_FALSE(g.ship.autopilot);
  g.selectedEntity = exit.entity;
  engine.Hit(kV);
  sw::FlightUpdate(g);
  ASSERT_EQ(g.ship.waypointCount, 3);
  // An exit is approached from in front: 500 + 60 and 500 + 30 before the ring.
  EXPECT_FLOAT_EQ(g.ship.waypoints[0].z, 500 + 60);
  EXPECT_FLOAT_EQ(g.ship.waypoints[1].z, 500 + 30);
}

// ---- selection

TEST_F(FlightUpdateTest, MousePicksSelectStationsAndGatesAndOthersOnlyWithShift) {
  sw::SectorRecord& sector = u.Sector("S1");
  sw::SpaceObjectRecord& planet = u.Object(sector, "p1", "PLANET", {0, 0, 900});
  sw::SpaceObjectRecord& station = u.Object(sector, "st1", "STATION", {0, 0, 500});
  sw::SpawnSectorObjects(sector);
  g.ship.forwardSearch = true;
  // The pick hits a mesh below the planet's model, so selection has to climb from the mesh to its
  // model.
  engine.pick = {true, MeshOf(planet.entity), {}, {}};
  // MouseHit clears the count it reports, so each click is queued again before the next update.
  engine.mouseHits[1] = 1;
  sw::FlightUpdate(g);
  EXPECT_EQ(g.selectedEntity, nullptr);
  EXPECT_FALSE(g.ship.forwardSearch) << "any hit ends the search";
  engine.mouseHits[1] = 1;
  engine.keysDown = {kShift};
  sw::FlightUpdate(g);
  EXPECT_EQ(g.selectedEntity, planet.entity);
  engine.keysDown.clear();
  engine.pick = {true, MeshOf(station.entity), {}, {}};
  engine.mouseHits[1] = 1;
  sw::FlightUpdate(g);
  EXPECT_EQ(g.selectedEntity, station.entity);
  // A miss changes nothing; a hit on a root entity selects nothing.
  engine.pick = {};
  engine.mouseHits[1] = 1;
  sw::FlightUpdate(g);
  EXPECT_EQ(g.selectedEntity, station.entity);
  // A mesh with no parent model is a root entity, so even with shift held nothing is selected.
  engine.pick = {true, engine.Make("mesh"), {}, {}};
  engine.mouseHits[1] = 1;
  engine.keysDown = {kShift};
  sw::FlightUpdate(g);
  EXPECT_EQ(g.selectedEntity, station.entity);
  EXPECT_TRUE(fakes.nullHandles.empty()) << fakes.nullHandles.front();
}

TEST_F(FlightUpdateTest, StraightAheadSearchRepeatsUntilItFindsATarget) {
  sw::SectorRecord& sector = u.Sector("S1");
  sw::SpaceObjectRecord& planet = u.Object(sector, "p1", "PLANET", {0, 0, 900});
  sw::SpaceObjectRecord& gate = u.Object(sector, "g1", "JUMPGATE", {0, 0, 500});
  sw::SpawnSectorObjects(sector);
  // T starts a search straight ahead; with no forward pick set it misses and the search stays on.
  engine.Hit(kT);
  sw::FlightUpdate(g);
  EXPECT_TRUE(g.ship.forwardSearch) << "a miss";
  // The search ahead reads fakes.forwardPick, not engine.pick, and runs again on each update while
  // it is on.
  fakes.forwardPick = {true, MeshOf(planet.entity), {}, {}};
  sw::FlightUpdate(g);
  EXPECT_TRUE(g.ship.forwardSearch) << "a planet is no target ahead";
  EXPECT_EQ(g.selectedEntity, nullptr);
  fakes.forwardPick = {true, MeshOf(gate.entity), {}, {}};
  sw::FlightUpdate(g);
  EXPECT_FALSE(g.ship.forwardSearch);
  EXPECT_EQ(g.selectedEntity, gate.entity);
  // Once a gate is found, further updates make no more EntityPick calls.
  const int picks = engine.Count("EntityPick");
  sw::FlightUpdate(g);
  EXPECT_EQ(engine.Count("EntityPick"), picks) << "the search is over";
}

TEST_F(FlightUpdateTest, ShiftTSelectsTheNearestRingAhead) {
  sw::SectorRecord& sector = u.Sector("S1");
  // Rings at z 30, 20 and -5, and a station at z 10; the nearest ring ahead is the one at 20, and
  // a ring's start or end kind does not matter.
  u.Object(sector, "far", "EXPRESSSTART", {0, 0, 30});
  sw::SpaceObjectRecord& near = u.Object(sector, "near", "EXPRESSEND", {0, 0, 20});
  u.Object(sector, "behind", "EXPRESSSTART", {0, 0, -5});
  u.Object(sector, "station", "STATION", {0, 0, 10});
  // The nearest ring of all, at z 2, has no model and so no entity; it must be skipped without
  // passing a null handle to the engine.
  sw::SpaceObjectRecord& unloaded = u.Object(sector, "unloaded", "EXPRESSSTART", {0, 0, 2});
  engine.missing.insert("abstract::unloaded.gmf");
  sw::SpawnSectorObjects(sector);
  ASSERT_EQ(unloaded.entity, nullptr);
  g.currentSector = &sector;
  engine.Hit(kT);
  engine.keysDown = {kShift};
  sw::FlightUpdate(g);
  EXPECT_EQ(g.selectedEntity, near.entity);
  EXPECT_FALSE(g.ship.forwardSearch);
  EXPECT_TRUE(fakes.nullHandles.empty()) << fakes.nullHandles.front();
}

TEST_F(FlightUpdateTest, ShiftTWithoutRingAheadOrSectorKeepsTheSelection) {
  // A bare model stands for an earlier selection that shift+T must keep when it finds nothing.
  sw::Handle before = engine.Make("model");
  g.selectedEntity = before;
  engine.Hit(kT);
  engine.keysDown = {kShift};
  sw::FlightUpdate(g);
  EXPECT_EQ(g.selectedEntity, before) << "no current sector";
  sw::SectorRecord& sector = u.Sector("S1");
  // The only ring lies behind the ship, so the selection stays as it was.
  u.Object(sector, "behind", "EXPRESSSTART", {0, 0, -50});
  sw::SpawnSectorObjects(sector);
  g.currentSector = &sector;
  engine.Hit(kT);
  sw::FlightUpdate(g);
  EXPECT_EQ(g.selectedEntity, before);
}

// ---- lasers, recharge and the second control pass

TEST_F(FlightUpdateTest, MouseButtonTwoFiresAndReleasingStops) {
  sw::EquipmentItem laser("Laser", 0, 1, 0, 100);
  laser.stat3 = 10;
  laser.stat4 = 0.5f;
  // The laser copy is added, installed, and the ship's stats are recomputed before firing.
  sw::SetEquipmentInstalled(g.ship, sw::AddEquipmentCopy(g.ship, laser), true);
  sw::RecomputeShipStats(g.ship);
  g.ship.energy = 100;
  g.ship.lastRecharge = 1e9f;  // no recharge in this test
  engine.appTime = 5000;
  // Holding button 2 fires one shot in this update, and energy drops by stat3's 10, from 100 to
  // 90.
  engine.mouseDown = {2};
  sw::FlightUpdate(g);
  EXPECT_EQ(g.ship.energy, 90);
  EXPECT_FALSE(fakes.paused[g.ship.weaponMounts[0].emitter]);
  // Releasing the button pauses the mount's emitter and resets its lastShot to 0.
  engine.mouseDown.clear();
  sw::FlightUpdate(g);
  EXPECT_TRUE(fakes.paused[g.ship.weaponMounts[0].emitter]);
  EXPECT_EQ(g.ship.weaponMounts[0].lastShot, 0);
}

TEST_F(FlightUpdateTest, EnergyComesBackEveryInterval) {
  g.ship.energy = 10;
  g.ship.energyMaximum = 100;
  g.ship.rechargeAmount = 25;
  g.ship.rechargeInterval = 1;
  // The test treats the interval of 1 as 1000 app-time units: at 900 nothing comes back, at 1100
  // one step of 25 takes energy from 10 to 35.
  engine.appTime = 900;
  sw::FlightUpdate(g);
  EXPECT_EQ(g.ship.energy, 10);
  engine.appTime = 1100;
  sw::FlightUpdate(g);
  EXPECT_EQ(g.ship.energy, 35);
  sw::FlightUpdate(g);
  EXPECT_EQ(g.ship.energy, 35) << "once per interval";
  engine.appTime = 9000;
  // Times 10011, 11012 and 12013 each allow one step: 35 + 75 would be 110, but energy stops at
  // the maximum of 100.
  for (int i = 0; i < 3; ++i) {
    engine.appTime += 1001;
    sw::FlightUpdate(g);
  }
  EXPECT_EQ(g.ship.energy, 100);
}

TEST_F(FlightUpdateTest, TheSecondControlPassRunsOnlyWhileNotDocked) {
  g.ship.speed = 0.25f;
  sw::FlightUpdate(g);
  // One update at speed 0.25 moves the ship 0.25 along z through the second control pass alone.
  EXPECT_FLOAT_EQ(ship->position.z, 0.25f);
  g.docked = true;
  sw::FlightUpdate(g);
  EXPECT_FLOAT_EQ(ship->position.z, 0.25f);
  // On foot (the flight flag off) the on-foot control runs instead.
  g.docked = false;
  g.flight = false;
  sw::FlightUpdate(g);
  EXPECT_FLOAT_EQ(ship->position.z, 0.25f);
}

}  // namespace
}  // namespace swtest
