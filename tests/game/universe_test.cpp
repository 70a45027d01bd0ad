// The universe registry and its lookups, gate and lane pairing, the arrival
// text, and spawning and freeing a sector's models on the fake engine.
#include <string>

#include "game/universe.h"
#include "tests/game/game_fixture.h"
#include "tests/game/universe_builder.h"

namespace swtest {
namespace {

class Universe : public GameTest {
 protected:
  // The builder enters sectors, objects, markers and goods into g's lists and registry in the
  // order they are made.
  UniverseBuilder u{g};
};

TEST_F(Universe, ShippedEmptyTablesFindNothing) {
  FakeObject* model = engine.Make("model");
  model->keys["modelguid"] = "station-1";
  // Every lookup misses on empty tables, including the one with the empty identifier.
  for (const std::string id : {"", "station-1", "SOL"}) {
    EXPECT_EQ(sw::FindRegistryEntry(g, id), nullptr) << id;
    EXPECT_EQ(sw::FindGoods(g, id), nullptr) << id;
  }
  EXPECT_EQ(sw::ObjectRecordOfEntity(g, model), nullptr);
  // With no current sector the arrival starts no typing.
  sw::ShowSectorArrival(g);
  EXPECT_FALSE(g.ui.typewriter.active);
  // The only engine call is GetEntityKey, made by ObjectRecordOfEntity to read the model's guid.
  EXPECT_TRUE(engine.calls.size() == 1 && engine.calls[0] == "GetEntityKey");
}

TEST_F(Universe, RegistryLookupsCheckKindAndRecord) {
  sw::SectorRecord& sol = u.Sector("sol", "Sol", "Erde");
  sw::SpaceObjectRecord& station = u.Object(sol, "st", "STATION", "station.gmf");
  // After the builder's entries, "shadowed" is registered first as a sector and then as an object,
  // followed by a null record and an empty identifier.
  u.Register(sw::kGuidSector, "shadowed", &sol);
  u.Register(sw::kGuidSpaceObject, "shadowed", &station);
  u.Register(sw::kGuidSpaceObject, "empty", nullptr);
  u.Register(sw::kGuidSpaceObject, "", &station);

  EXPECT_EQ(sw::FindSector(g, "sol"), &sol);
  EXPECT_EQ(sw::FindSpaceObject(g, "st"), &station);
  EXPECT_EQ(sw::FindSector(g, "st"), nullptr) << "an entry of another kind is not found";
  // The first entry named "shadowed" is a sector, so the object lookup fails rather than going on
  // to the later object entry.
  EXPECT_EQ(sw::FindSpaceObject(g, "shadowed"), nullptr) << "the first entry with the identifier decides";
  EXPECT_EQ(sw::FindSector(g, "shadowed"), &sol);
  EXPECT_EQ(sw::FindRegistryEntry(g, "empty")->kind, sw::kGuidSpaceObject);
  // The entry is found with the right kind, but its null record makes the typed lookup return
  // null.
  EXPECT_EQ(sw::FindSpaceObject(g, "empty"), nullptr) << "a null record is not found";
  EXPECT_EQ(sw::FindSpaceObject(g, ""), &station) << "the empty text is an identifier like any other";
  EXPECT_EQ(sw::FindSpaceObject(g, "ST"), nullptr) << "identifiers are case-sensitive";
  EXPECT_EQ(sw::FindMission(g, "sol"), nullptr);
  EXPECT_EQ(sw::FindDialogue(g, "sol"), nullptr);
  EXPECT_EQ(sw::FindMarker(g, "sol"), nullptr);
}

TEST_F(Universe, DuplicateIdentifiersResolveAsTheRegistryOrderSays) {
  sw::SectorRecord& s = u.Sector("s");
  sw::SpaceObjectRecord& first = u.Object(s, "twin", "EXPRESSSTART", "ring.gmf");
  sw::SpaceObjectRecord& second = u.Object(s, "twin", "EXPRESSEND", "ring.gmf");
  sw::SpaceObjectRecord& start = u.Object(s, "other", "EXPRESSSTART", "ring.gmf");
  first.laneId = second.laneId = start.laneId = "lane";
  first.destinationGuid = second.destinationGuid = "home";

  // registry[0] is sector "s", and registry[1] is the first "twin".
  EXPECT_EQ(sw::FindRegistryEntry(g, "twin"), &g.universe.registry[1]);
  EXPECT_EQ(sw::FindSpaceObject(g, "twin"), &first);
  // The arrival gate is the first object in the list whose destinationGuid matches.
  EXPECT_EQ(sw::FindArrivalGate(s, "home"), &first);
  // The lane partner starts from the later "twin" (an end) and finds the
  // first start of its lane.
  EXPECT_EQ(sw::FindLanePartner(s, "twin"), &first);
}

TEST_F(Universe, LanePartnerTable) {
  sw::SectorRecord& s = u.Sector("s");
  sw::SpaceObjectRecord& a0 = u.Object(s, "a0", "EXPRESSSTART", "r.gmf");
  sw::SpaceObjectRecord& b0 = u.Object(s, "b0", "EXPRESSSTART", "r.gmf");
  sw::SpaceObjectRecord& ring = u.Object(s, "ring", "EXPRESSRING", "r.gmf");
  sw::SpaceObjectRecord& b1 = u.Object(s, "b1", "EXPRESSEND", "r.gmf");
  sw::SpaceObjectRecord& a1 = u.Object(s, "a1", "EXPRESSEND", "r.gmf");
  sw::SpaceObjectRecord& lone = u.Object(s, "lone", "EXPRESSEND", "r.gmf");
  a0.laneId = a1.laneId = "A";
  b0.laneId = b1.laneId = ring.laneId = "B";
  lone.laneId = "C";
  struct Case {
    const char* guid;
    sw::SpaceObjectRecord* partner;
  };
  // A start pairs with the first end on its lane, and an end with the first start. The ring on
  // lane B is passed over. "lone" has no start on lane C, and "none" names no object.
  const Case cases[] = {
      {"a0", &a1}, {"a1", &a0}, {"b0", &b1}, {"b1", &b0},
      {"ring", nullptr},  // a ring has no partner
      {"lone", nullptr},  // no start on its lane
      {"none", nullptr},
  };
  for (const Case& c : cases) EXPECT_EQ(sw::FindLanePartner(s, c.guid), c.partner) << c.guid;
  EXPECT_EQ(sw::FindArrivalGate(s, "nowhere"), nullptr);
}

TEST_F(Universe, GoodsByKey) {
  sw::GoodsRecord& water = u.Goods("Wasser", "water");
  // This second goods with the key "water" comes later and is never returned.
  u.Goods("Wasser, alt", "water");
  sw::GoodsRecord& empty = u.Goods("Nichts", "");
  EXPECT_EQ(sw::FindGoods(g, "water"), &water);
  EXPECT_EQ(sw::FindGoods(g, "Water"), nullptr);
  // The empty key matches nothing, even though "Nichts" was entered with an empty key.
  EXPECT_EQ(sw::FindGoods(g, ""), nullptr) << "an empty key finds nothing, not the goods with an empty key";
  (void)empty;
}

TEST_F(Universe, EntityLookupsOfEntityZeroMakeNoEngineCall) {
  EXPECT_EQ(sw::ObjectRecordOfEntity(g, nullptr), nullptr);
  g.npcCount = 1;  // an entered slot whose entity is somehow 0 is still not found
  EXPECT_EQ(sw::NpcSlotOfEntity(g, nullptr), nullptr);
  // Neither lookup calls the engine when the entity is null.
  EXPECT_TRUE(engine.calls.empty());
}

TEST_F(Universe, ObjectRecordOfEntityReadsItsGuid) {
  sw::SectorRecord& s = u.Sector("s");
  sw::SpaceObjectRecord& station = u.Object(s, "st", "STATION", "m.gmf");
  FakeObject* model = engine.Make("model");
  model->keys["modelguid"] = "st";
  EXPECT_EQ(sw::ObjectRecordOfEntity(g, model), &station);
  // "s" is registered as a sector, so the kind check rejects it.
  model->keys["modelguid"] = "s";
  EXPECT_EQ(sw::ObjectRecordOfEntity(g, model), nullptr) << "a sector is not a space object";
}

TEST_F(Universe, NpcSlotOfEntityScansOnlyEnteredSlots) {
  FakeObject* a = engine.Make("model");
  FakeObject* b = engine.Make("model");
  g.npcs[0].entity = a;
  g.npcs[1].entity = b;
  // Only the first npcCount slots are searched, so b in slot 1 is not found.
  g.npcCount = 1;
  EXPECT_EQ(sw::NpcSlotOfEntity(g, a), &g.npcs[0]);
  EXPECT_EQ(sw::NpcSlotOfEntity(g, b), nullptr);
}

TEST_F(Universe, ArrivalTypesNameAndSubtitle) {
  g.typingSource = engine.Make("source");
  g.currentSector = &u.Sector("sol", "Sol", "Innere Welten");
  sw::ShowSectorArrival(g);
  EXPECT_TRUE(g.ui.typewriter.active);
  // The text joins name and subtitle with ", ", and the line is typed at 0.125 s a character with
  // a 3 s hold.
  EXPECT_EQ(g.ui.typewriter.text, "Sol, Innere Welten");
  EXPECT_EQ(g.ui.typewriter.x, 10);
  EXPECT_EQ(g.ui.typewriter.y, 10);
  EXPECT_FLOAT_EQ(g.ui.typewriter.delay, 0.125f);
  EXPECT_FLOAT_EQ(g.ui.typewriter.hold, 3.0f);
  EXPECT_EQ(engine.Of(g.typingSource)->playCount, 1);
}

TEST_F(Universe, SpawnedObjectsCountTheirPlaceAlsoAfterAFailure) {
  sw::SectorRecord& s = u.Sector("s");
  sw::SpaceObjectRecord& lost = u.Object(s, "lost", "PLANET", "missing.gmf");
  sw::SpaceObjectRecord& planet = u.Object(s, "p", "PLANET", "planet.gmf");
  sw::SpaceObjectRecord& station = u.Object(s, "st", "STATION", "station.gmf");
  station.position[0] = 10;
  station.position[1] = -20;
  station.position[2] = 30.5;
  station.yaw = 45;
  station.scale = 2.5;
  u.Marker(s, "m0", {1, 2, 3});
  engine.missing.insert("abstract::missing.gmf");
  // This stale handle must end up null, because the model file fails to load.
  lost.entity = engine.Make("model");  // a stale handle from before is cleared

  // The failed object still takes index 0, so the planet gets modelpos 1 and the station 2.
  sw::SpawnSectorObjects(s);
  EXPECT_EQ(lost.entity, nullptr);
  ASSERT_NE(planet.entity, nullptr);
  EXPECT_EQ(engine.Of(planet.entity)->keys["modelpos"], "1");
  FakeObject* st = engine.Of(station.entity);
  ASSERT_NE(st, nullptr);
  EXPECT_EQ(st->path, "abstract::station.gmf");
  EXPECT_EQ(st->keys["modelname"], "station.gmf");
  EXPECT_EQ(st->keys["modeltype"], "STATION");
  EXPECT_EQ(st->keys["modelguid"], "st");
  EXPECT_EQ(st->keys["modelpos"], "2");
  EXPECT_FLOAT_EQ(st->position.z, 30.5f);
  EXPECT_FLOAT_EQ(st->rotation.y, 45);
  EXPECT_FLOAT_EQ(st->scale.y, 2.5f);
  // A STATION gets the colour (0.8, 0.8, 1).
  EXPECT_FLOAT_EQ(st->color.x, 0.8f);
  EXPECT_FLOAT_EQ(st->color.z, 1);
  EXPECT_FLOAT_EQ(station.transform.position.x, 10) << "the transform block follows the entity";
  EXPECT_FLOAT_EQ(station.transform.world[12], 10);
  EXPECT_FLOAT_EQ(station.transform.world[13], -20);

  // The marker: the last model loaded, hidden, with the marker keys.
  FakeObject* marker = &engine.objects.back();
  // The marker is loaded from the station model file whatever the sector holds.
  EXPECT_EQ(marker->path, "abstract::3drt_space_spacestation-01.gmf");
  EXPECT_TRUE(marker->hidden);
  EXPECT_EQ(marker->keys["modeltype"], "POSITION");
  EXPECT_EQ(marker->keys["modelguid"], "m0");
  EXPECT_EQ(marker->keys["modelpos"], "0");
  EXPECT_FLOAT_EQ(marker->position.y, 2);
}

TEST_F(Universe, FreeingTheSectorClearsEveryHolderOfItsModels) {
  sw::SectorRecord& s = u.Sector("s");
  sw::SpaceObjectRecord& station = u.Object(s, "st", "STATION", "station.gmf");
  sw::SpaceObjectRecord& ring = u.Object(s, "r", "EXPRESSEND", "ring.gmf");
  // "loose" is not registered but is in the sector's list, which is how freeing reaches it.
  sw::SpaceObjectRecord& loose = u.Object(s, "loose", "JUMPGATE", "gate.gmf", false);
  u.Marker(s, "m", {});
  sw::SpawnSectorObjects(s);
  FakeObject* other = engine.Make("model");  // a model of no sector
  g.currentSector = &s;
  g.currentStation = &station;
  g.selectedEntity = station.entity;
  g.ship.expressTravel = true;
  g.ship.expressDestination = ring.entity;
  FakeObject* stationModel = engine.Of(station.entity);

  // Freeing works from g.currentSector and clears the handles in the object records and in the
  // game state.
  sw::FreeSectorEntities(g);
  EXPECT_TRUE(stationModel->freed);
  EXPECT_EQ(station.entity, nullptr);
  EXPECT_EQ(ring.entity, nullptr);
  EXPECT_EQ(loose.entity, nullptr) << "reached through the sector list";
  EXPECT_EQ(g.selectedEntity, nullptr);
  EXPECT_EQ(g.ship.expressDestination, nullptr);
  EXPECT_FALSE(g.ship.expressTravel);
  EXPECT_EQ(g.currentStation, &station) << "the record itself stays current";
  EXPECT_FALSE(other->freed);
  // Spawning loaded the marker last, before "other" was made, so it sits second to last in the
  // object list.
  FakeObject* marker = &engine.objects[engine.objects.size() - 2];
  EXPECT_EQ(marker->keys["modeltype"], "POSITION");
  EXPECT_FALSE(marker->freed) << "markers stay";
}

TEST_F(Universe, VisitorWithoutGameStateOnlyFrees) {
  FakeObject* planet = engine.Make("model");
  planet->keys["modeltype"] = "PLANET";
  FakeObject* marker = engine.Make("model");
  marker->keys["modeltype"] = "POSITION";
  FakeObject* plain = engine.Make("model");
  // Without game state, each call returns 1. Only the model with a universe type other than
  // POSITION is freed; the marker and the model with no modeltype stay.
  for (FakeObject* o : {planet, marker, plain}) EXPECT_EQ(sw::FreeSectorEntity(o, nullptr), 1);
  EXPECT_TRUE(planet->freed);
  EXPECT_FALSE(marker->freed);
  EXPECT_FALSE(plain->freed);
}

}  // namespace
}  // namespace swtest
