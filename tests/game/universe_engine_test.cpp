// A sector spawned into and freed from a real world: the models carry the
// universe's keys and colours, duplicate identifiers resolve in registry
// order, and freeing the sector's models keeps the position markers and
// clears every handle that held a freed model.
#include <cmath>
#include <string>
#include <vector>

#include "game/universe.h"
#include "tests/game/station_level_engine.h"
#include "tests/game/universe_builder.h"

namespace swtest {
namespace {

// Two model files the real world can load. The station model also serves the planet and the
// markers; the fighter model serves the gate, the twin and lane ends.
constexpr const char* kStationModel = "3drt_space_spacestation-01.gmf";
constexpr const char* kFighterModel = "sw_3drt_spacefighter_sf-06.gmf";

// A null result from GetEntityKey becomes an empty string, so comparisons never touch a null
// pointer.
std::string Key(sw::Handle e, const char* key) {
  const char* v = sw::GetEntityKey(e, key, "");
  return v ? v : "";
}

// Every model of the current world with its "modeltype".
std::vector<std::pair<sw::Handle, std::string>> Models() {
  std::vector<std::pair<sw::Handle, std::string>> models;
  // ForEachEntityDo calls the function for each model entity, passing the vector as extra. The
  // unary + turns the captureless lambda into a plain function pointer.
  sw::ForEachEntityDo(
      +[](void* e, void* extra) {
        static_cast<std::vector<std::pair<sw::Handle, std::string>>*>(extra)->emplace_back(e, Key(e, "modeltype"));
        return 1;
      },
      &models, ENGINE_CLASS_MODEL);
  return models;
}

// Counts the current world's models whose modeltype equals type.
int CountOfType(const std::string& type) {
  int n = 0;
  for (const auto& m : Models()) n += m.second == type ? 1 : 0;
  return n;
}

class SectorOnEngine : public RealEngineTest {
 protected:
  void SetUp() override {
    RealEngineTest::SetUp();
    // After a fatal failure in the base set-up there is no world to build the sector in.
    if (HasFatalFailure()) return;
    sector = &u.Sector("sol", "Sol", "Innere Welten");
    station = &u.Object(*sector, "st", "STATION", kStationModel);
    station->position[0] = 100;
    station->position[1] = -5;
    station->position[2] = 250;
    station->yaw = 30;
    station->scale = 2;
    planet = &u.Object(*sector, "pl", "PLANET", kStationModel);
    // This model file does not load, so this object never gets an entity.
    lost = &u.Object(*sector, "lost", "JUMPGATE", "no_such_model.gmf");
    gate = &u.Object(*sector, "gate", "JUMPGATE", kFighterModel);
    gate->destinationGuid = "vega";
    // The twin shares the guid "gate" and is registered after the gate.
    twin = &u.Object(*sector, "gate", "EXPRESSSTART", kFighterModel);  // the same guid as the gate
    u.Marker(*sector, "m0", {1, 2, 3});
    u.Marker(*sector, "m1", {-4, 5, -6});
  }

  UniverseBuilder u{g};
  sw::SectorRecord* sector = nullptr;
  sw::SpaceObjectRecord *station = nullptr, *planet = nullptr, *lost = nullptr, *gate = nullptr, *twin = nullptr;
};

TEST_F(SectorOnEngine, SpawnedModelsCarryKeysPlacementAndColours) {
  sw::SpawnSectorObjects(*sector);
  ASSERT_NE(station->entity, nullptr);
  ASSERT_NE(planet->entity, nullptr);
  EXPECT_EQ(lost->entity, nullptr) << "a model that does not load leaves the object without entity";
  ASSERT_NE(gate->entity, nullptr);

  EXPECT_EQ(Key(station->entity, "modelname"), kStationModel);
  EXPECT_EQ(Key(station->entity, "modeltype"), "STATION");
  EXPECT_EQ(Key(station->entity, "modelguid"), "st");
  EXPECT_EQ(Key(station->entity, "modelpos"), "0");
  EXPECT_EQ(Key(planet->entity, "modelpos"), "1");
  // modelpos is the object's index in the sector list. The failed object keeps index 2, so the
  // gate is 3 and the twin 4.
  EXPECT_EQ(Key(gate->entity, "modelpos"), "3") << "the failed object still counts";
  EXPECT_EQ(Key(twin->entity, "modelpos"), "4");

  sw::Vec3 p, r, s;
  sw::EntityPosition(station->entity, p.data(), 0);
  sw::EntityRotation(station->entity, r.data(), 0);
  sw::EntityScale(station->entity, s.data());
  EXPECT_NEAR(p.x, 100, 1e-3);
  EXPECT_NEAR(p.y, -5, 1e-3);
  EXPECT_NEAR(p.z, 250, 1e-3);
  EXPECT_NEAR(r.y, 30, 1e-3);
  EXPECT_NEAR(s.x, 2, 1e-4);
  EXPECT_NEAR(station->transform.position.z, 250, 1e-3) << "the transform block is refreshed";
  // world[12] holds the x translation, as the station's x of 100 shows.
  EXPECT_NEAR(station->transform.world[12], 100, 1e-3);

  // The station is tinted, itself and every part below it; the planet not.
  sw::Vec4 c;
  sw::GetEntityColor(station->entity, c.data());
  EXPECT_FLOAT_EQ(c.x, 0.8f);
  EXPECT_FLOAT_EQ(c.y, 0.8f);
  EXPECT_FLOAT_EQ(c.z, 1);
  const int parts = sw::CountChildren(station->entity);
  // Children are indexed from 1 to CountChildren, and each must carry the station's 0.8 tint.
  for (int i = 1; i <= parts; ++i) {
    sw::Vec4 pc;
    sw::GetEntityColor(sw::GetChild(station->entity, i), pc.data());
    EXPECT_FLOAT_EQ(pc.x, 0.8f) << "part " << i;
  }
  sw::GetEntityColor(planet->entity, c.data());
  EXPECT_FLOAT_EQ(c.x, 1);

  // The markers: hidden, with their keys and positions.
  int markers = 0;
  for (const auto& [e, type] : Models()) {
    if (type != "POSITION") continue;
    ++markers;
    EXPECT_TRUE(sw::EntityHidden(e));
    EXPECT_EQ(Key(e, "modelname"), kStationModel);
    const std::string guid = Key(e, "modelguid");
    sw::Vec3 at;
    sw::EntityPosition(e, at.data(), 0);
    if (guid == "m0") {
      // For markers, modelpos is the index in the sector's marker list: m0 is 0 and m1 is 1.
      EXPECT_EQ(Key(e, "modelpos"), "0");
      EXPECT_NEAR(at.y, 2, 1e-4);
    } else {
      EXPECT_EQ(guid, "m1");
      EXPECT_EQ(Key(e, "modelpos"), "1");
      EXPECT_NEAR(at.z, -6, 1e-4);
    }
  }
  EXPECT_EQ(markers, 2);
}

TEST_F(SectorOnEngine, DuplicateIdentifiersResolveInRegistryOrder) {
  sw::SpawnSectorObjects(*sector);
  ASSERT_NE(twin->entity, nullptr);
  // Both models carry "gate"; the registry's first entry with it is the gate.
  EXPECT_EQ(sw::ObjectRecordOfEntity(g, twin->entity), gate);
  EXPECT_EQ(sw::ObjectRecordOfEntity(g, gate->entity), gate);
  EXPECT_EQ(sw::FindArrivalGate(*sector, "vega"), gate);
  // The lane search starts from the later object with the guid.
  EXPECT_EQ(sw::FindLanePartner(*sector, "gate"), nullptr) << "an express start without end has no partner";
  sw::SpaceObjectRecord& end = u.Object(*sector, "end", "EXPRESSEND", kFighterModel);
  // Once the twin and the new end share "lane", each finds the other.
  end.laneId = twin->laneId = "lane";
  EXPECT_EQ(sw::FindLanePartner(*sector, "gate"), &end);
  EXPECT_EQ(sw::FindLanePartner(*sector, "end"), twin);
}

TEST_F(SectorOnEngine, FreeingKeepsMarkersAndClearsFreedHandles) {
  sw::SpawnSectorObjects(*sector);
  sw::Handle stationModel = station->entity;
  sw::Handle gateModel = gate->entity;
  // A model loaded outside the sector carries none of the universe's keys and must survive
  // freeing.
  sw::Handle other = sw::LoadModel((std::string("abstract::") + kStationModel).c_str(), nullptr);
  ASSERT_NE(other, nullptr);
  g.currentSector = sector;
  g.selectedEntity = gateModel;
  g.ship.expressTravel = true;
  g.ship.expressDestination = twin->entity;

  // Freeing deletes the sector's models, nulls each object's entity, clears selectedEntity and
  // expressDestination where they held those models, and ends express travel.
  sw::FreeSectorEntities(g);
  EXPECT_FALSE(sw::EntityExists(stationModel));
  EXPECT_FALSE(sw::EntityExists(gateModel));
  for (sw::SpaceObjectRecord* o : sector->objects) EXPECT_EQ(o->entity, nullptr) << o->guid;
  EXPECT_EQ(g.selectedEntity, nullptr);
  EXPECT_EQ(g.ship.expressDestination, nullptr);
  EXPECT_FALSE(g.ship.expressTravel);
  EXPECT_TRUE(sw::EntityExists(other)) << "a model without the universe's keys stays";
  EXPECT_EQ(CountOfType("POSITION"), 2) << "the markers stay";
  EXPECT_EQ(CountOfType("STATION") + CountOfType("PLANET") + CountOfType("JUMPGATE") + CountOfType("EXPRESSSTART"), 0);

  // Coming back spawns the sector again; its markers join those still there.
  sw::SpawnSectorObjects(*sector);
  EXPECT_NE(station->entity, nullptr);
  EXPECT_EQ(CountOfType("POSITION"), 4);
  EXPECT_EQ(CountOfType("STATION"), 1);
}

}  // namespace
}  // namespace swtest
