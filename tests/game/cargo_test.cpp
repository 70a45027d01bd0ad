// Cargo, stations and missions: the hold's operations, decimal texts and
// money, docking and launching, due dialogues, mission steps, rewards and
// fighters.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "game/cargo.h"
#include "game/universe.h"
#include "tests/game/flight_support.h"

namespace swtest {
namespace {

// Builds a hold from a braced list so table rows can write holds inline. Items are written as
// name, goods key, amount, price, the order the rows rely on.
std::list<sw::CargoItem> Hold(std::initializer_list<sw::CargoItem> items) { return items; }

// ---- cargo lists

struct CargoCase {
  // Shown by SCOPED_TRACE, so a failing row names itself.
  const char* name;
  std::list<sw::CargoItem> before;
  bool add;  // AddCargo, else RemoveCargo
  std::string key;
  int amount;
  // The hold expected after the call, compared with Same.
  std::list<sw::CargoItem> after;
};

// Compares item by item in order, so the same items in another order count as different. The size
// check comes first so the parallel walk never steps j past b's end.
bool Same(const std::list<sw::CargoItem>& a, const std::list<sw::CargoItem>& b) {
  if (a.size() != b.size()) return false;
  for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j)
    if (i->name != j->name || i->goodsKey != j->goodsKey || i->amount != j->amount || i->price != j->price)
      return false;
  return true;
}

// The rows fix these rules. A new key is appended last with the given name and price. A held key
// only gains amount, keeping its old name and price. Zero or negative amounts change nothing, and
// adding saturates at INT_MAX. Removing drops the item once its amount reaches zero or less. A
// missing key is left alone, and only the first item with the key is touched.
TEST(Cargo, AddAndRemoveTable) {
  const CargoCase cases[] = {
      {"AddNew", Hold({{"Ore", "ore", 5, 10}}), true, "ice", 3, Hold({{"Ore", "ore", 5, 10}, {"New", "ice", 3, 99}})},
      {"AddHeldKeepsNameAndPrice", Hold({{"Ore", "ore", 5, 10}}), true, "ore", 3, Hold({{"Ore", "ore", 8, 10}})},
      {"AddZero", Hold({{"Ore", "ore", 5, 10}}), true, "ore", 0, Hold({{"Ore", "ore", 5, 10}})},
      {"AddNegative", Hold({{"Ore", "ore", 5, 10}}), true, "ore", -5, Hold({{"Ore", "ore", 5, 10}})},
      {"AddNegativeNew", Hold({}), true, "ice", -5, Hold({})},
      {"AddSaturates", Hold({{"Ore", "ore", INT_MAX - 1, 10}}), true, "ore", 5, Hold({{"Ore", "ore", INT_MAX, 10}})},
      {"RemoveSome", Hold({{"Ore", "ore", 5, 10}}), false, "ore", 4, Hold({{"Ore", "ore", 1, 10}})},
      {"RemoveExactly", Hold({{"Ore", "ore", 5, 10}, {"Ice", "ice", 1, 2}}), false, "ore", 5,
       Hold({{"Ice", "ice", 1, 2}})},
      {"RemoveMore", Hold({{"Ore", "ore", 5, 10}}), false, "ore", 50, Hold({})},
      {"RemoveMissing", Hold({{"Ore", "ore", 5, 10}}), false, "ice", 1, Hold({{"Ore", "ore", 5, 10}})},
      {"RemoveNegative", Hold({{"Ore", "ore", 5, 10}}), false, "ore", -5, Hold({{"Ore", "ore", 5, 10}})},
      {"RemoveZero", Hold({{"Ore", "ore", 5, 10}}), false, "ore", 0, Hold({{"Ore", "ore", 5, 10}})},
      {"RemoveFirstOfTwo", Hold({{"A", "ore", 5, 1}, {"B", "ore", 5, 2}}), false, "ore", 5, Hold({{"B", "ore", 5, 2}})},
  };
  // The hold is copied from the row, so no row sees another row's changes.
  for (const CargoCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::list<sw::CargoItem> hold = c.before;
    // Every add passes the name "New" and the price 99, so the rows show that these land only on a
    // newly appended item.
    if (c.add)
      sw::AddCargo(hold, "New", c.key, c.amount, 99);
    else
      sw::RemoveCargo(hold, c.key, c.amount);
    EXPECT_TRUE(Same(hold, c.after));
  }
}

// CargoTotal sums amounts across items: 5 + 7 + 1 = 13. It saturates, so INT_MAX + 5 stays
// INT_MAX. FindCargo returns the index of the first item with the key, so "ore" is at 0 and not 2.
TEST(Cargo, TotalsLookupsAndStationPrices) {
  const auto hold = Hold({{"Ore", "ore", 5, 10}, {"Ice", "ice", 7, 2}, {"Ore2", "ore", 1, 1}});
  EXPECT_EQ(sw::CargoTotal(hold), 13);
  EXPECT_EQ(sw::CargoTotal(Hold({{"A", "a", INT_MAX, 0}, {"B", "b", 5, 0}})), INT_MAX);
  EXPECT_EQ(sw::FindCargo(hold, "ice"), 1);
  EXPECT_EQ(sw::FindCargo(hold, "ore"), 0);
  EXPECT_EQ(sw::FindCargo(hold, "Ore"), -1) << "keys are case-sensitive";
  sw::SpaceObjectRecord station;
  // The purchase list holds "ice" twice; the first entry's price, 12, is the one used. A null
  // station buys nothing and prices everything at 0.
  station.purchaseList = Hold({{"Ice", "ice", 0, 12}, {"Ice", "ice", 0, 99}});
  EXPECT_TRUE(sw::StationBuys(&station, "ice"));
  EXPECT_EQ(sw::StationBuyPrice(&station, "ice"), 12);
  EXPECT_FALSE(sw::StationBuys(&station, "ore"));
  EXPECT_EQ(sw::StationBuyPrice(&station, "ore"), 0);
  EXPECT_FALSE(sw::StationBuys(nullptr, "ice"));
  EXPECT_EQ(sw::StationBuyPrice(nullptr, "ice"), 0);
}

// ReadDecimal skips leading blanks and tabs and takes one optional sign right before the digits.
// It stops at the first non-digit and clamps to the int range. No digits, or a blank between the
// sign and the digits, gives 0. "-2147483648" is exactly INT_MIN, while "2147483648" clamps to
// INT_MAX.
TEST(Cargo, DecimalTextsAndMoney) {
  const std::pair<const char*, int> decimals[] = {
      {"12", 12},   {"  -5x", -5}, {"+7", 7},          {"abc", 0},          {"", 0},
      {"- 5", 0},   {"\t42 ", 42}, {"99999999999", INT_MAX}, {"-99999999999", INT_MIN},
      {"2147483648", INT_MAX},    {"-2147483648", INT_MIN},
  };
  for (const auto& [text, value] : decimals) EXPECT_EQ(sw::ReadDecimal(text), value) << '"' << text << '"';
  // AddCredits takes a 64-bit amount (INT64_MAX is passed) and clamps the sum to the int range in
  // both directions.
  EXPECT_EQ(sw::AddCredits(30000, 500), 30500);
  EXPECT_EQ(sw::AddCredits(30000, -500), 29500);
  EXPECT_EQ(sw::AddCredits(INT_MAX - 5, 10), INT_MAX);
  EXPECT_EQ(sw::AddCredits(INT_MIN + 5, -10), INT_MIN);
  EXPECT_EQ(sw::AddCredits(0, INT64_MAX), INT_MAX);
  EXPECT_EQ(sw::AddCredits(0, INT64_MIN), INT_MIN);
}

// ---- stations, dialogues and missions

class MissionTest : public FlightTest {
 protected:
  // Members are built in declaration order after the FlightTest base, so g exists for u and sector
  // exists before the two stations that reference it. st1 sits at z=5 and st2 at z=500.
  Universe u{g};
  sw::SectorRecord& sector = u.Sector("S1", "Alpha", "Rand");
  sw::SpaceObjectRecord& station = u.Object(sector, "st1", "STATION", {0, 0, 5});
  sw::SpaceObjectRecord& other = u.Object(sector, "st2", "STATION", {0, 0, 500});
  // The goods key is "ore" and its name is "Erz"; the step notices print the name.
  sw::GoodsRecord& ore = u.Goods("Erz", "ore");

  // The selection is read from station.entity only after the sector's objects are spawned. With
  // the current sector set, st1 is the target that steps and docking look at.
  void SetUp() override {
    sw::SpawnSectorObjects(sector);
    g.currentSector = &sector;
    g.selectedEntity = station.entity;
  }
  // Returns the amount of the first cargo item with the key, or 0 when no item has it.
  int Held(const std::string& key) {
    for (const sw::CargoItem& c : g.ship.cargo)
      if (c.goodsKey == key) return c.amount;
    return 0;
  }
};

// For type "5" rows, the goodsKey column carries the station guid and stationGuid stays empty, as
// the rows show.
struct StepCase {
  const char* name;
  std::string type, goodsKey, amount, stationGuid;
  int money;
  int heldAfter;  // of "ore"; 20 held before
  int moneyAfter;
  bool done;
  std::string notice;
};

// Some traces from the rows. Delivering 12 of 20 leaves 8. Asking for 25 takes all 20 but the
// notice still says 25x. Negative or non-numeric amounts, and unknown goods, finish the step
// without any change. A step at st2 stays open because the target is st1. Paying 500 from 500
// leaves 0, but 499 is short, so nothing is taken and the step stays open. Type "4" never
// finishes.
TEST_F(MissionTest, StepTable) {
  const StepCase cases[] = {
      {"Deliver", "1", "ore", "12", "st1", 30000, 8, 30000, true, "12x Erz entfernt"},
      {"DeliverAll", "1", "ore", "25", "st1", 30000, 0, 30000, true, "25x Erz entfernt"},
      {"DeliverNegative", "1", "ore", "-5", "st1", 30000, 20, 30000, true, ""},
      {"DeliverElsewhere", "1", "ore", "12", "st2", 30000, 20, 30000, false, ""},
      {"DeliverUnknownGoods", "1", "gold", "12", "st1", 30000, 20, 30000, true, ""},
      {"PickUp", "2", "ore", "12", "st1", 30000, 32, 30000, true, "12x Erz erhalten"},
      {"PickUpNegative", "2", "ore", "-5", "st1", 30000, 20, 30000, true, ""},
      {"PickUpZero", "2", "ore", "zero", "st1", 30000, 20, 30000, true, ""},
      {"TypeThree", "3", "", "", "st1", 30000, 20, 30000, true, ""},
      {"Pay", "5", "st1", "500", "", 500, 20, 0, true, ""},
      {"PayShort", "5", "st1", "500", "", 499, 20, 499, false, ""},
      {"PayNegative", "5", "st1", "-500", "", 100, 20, 100, true, ""},
      {"PayElsewhere", "5", "st2", "500", "", 1000, 20, 1000, false, ""},
      {"OtherType", "4", "ore", "12", "st1", 30000, 20, 30000, false, ""},
  };
  for (const StepCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Cargo, money and notice are reset for each row; the missions created by earlier rows remain.
    g.ship.cargo = Hold({{"Erz", "ore", 20, 7}});
    g.player.money = c.money;
    g.ui.notice.text.clear();
    // Each row gets a mission under its own name, so the records do not collide.
    sw::MissionRecord& m = u.Mission(std::string("m") + c.name);
    sw::MissionStep& step = u.Step(m, c.type, c.goodsKey, c.amount, c.stationGuid);
    sw::RunMissionSteps(g);
    EXPECT_EQ(Held("ore"), c.heldAfter);
    EXPECT_EQ(g.player.money, c.moneyAfter);
    // done is compared as an int, 1 or 0.
    EXPECT_EQ(step.done, c.done ? 1 : 0);
    EXPECT_EQ(g.ui.notice.text, c.notice);
    m.state = 1;  // out of the way of the next rows
  }
}

// With the target's modelguid naming no station, every station-bound step stays open. That
// includes the step with an empty guid. No dialogue falls due, docking sets no station, and the
// cargo stays at 20.
TEST_F(MissionTest, NoStationBehindTheTargetMeetsNoStationBoundStepOrDialogue) {
  FakeEngine::Of(g.selectedEntity)->keys["modelguid"] = "unknown";
  g.ship.cargo = Hold({{"Erz", "ore", 20, 7}});
  sw::MissionRecord& m = u.Mission("m");
  u.Step(m, "1", "ore", "5", "st1");
  u.Step(m, "5", "st1", "5", "");
  u.Step(m, "2", "ore", "5", "");  // an empty guid names no station either
  sw::DialogueRecord& d = u.Dialogue("d");
  d.stationA = "st1";
  g.docked = true;
  sw::RunMissionSteps(g);
  for (const sw::MissionStep* s : m.steps) EXPECT_EQ(s->done, 0);
  EXPECT_EQ(sw::FindDueDialogue(g), nullptr);
  sw::DockAtTarget(g);
  EXPECT_EQ(g.currentStation, nullptr);
  EXPECT_EQ(Held("ore"), 20);
}

// Trace: 499 is short of the 500 step, so "open" stays at state 0. "empty" has no steps and pays
// 300, giving 799. "huge" adds INT_MAX, which saturates. "negative" completes but pays nothing.
// The popup shows "negative", the last mission to complete.
TEST_F(MissionTest, RewardsPayOnceWhenEveryStepIsDone) {
  sw::MissionRecord& open = u.Mission("open", 700);
  u.Step(open, "5", "st1", "500", "");
  sw::MissionRecord& empty = u.Mission("empty", 300);
  sw::MissionRecord& huge = u.Mission("huge", INT_MAX);
  sw::MissionRecord& negative = u.Mission("negative", -50);
  g.player.money = 499;
  sw::RunMissionSteps(g);
  sw::PayMissionRewards(g);
  EXPECT_EQ(open.state, 0);
  EXPECT_FALSE(open.done);
  EXPECT_EQ(empty.state, 1);
  EXPECT_TRUE(empty.done);
  EXPECT_EQ(huge.state, 1);
  EXPECT_EQ(negative.state, 1);
  EXPECT_EQ(g.player.money, INT_MAX) << "499 + 300 + INT_MAX saturates; a negative reward pays nothing";
  EXPECT_EQ(g.ui.missionPopup.mission, &negative);
  EXPECT_TRUE(g.ui.missionPopup.visible);
  // A later docking with the money completes the payment and pays.
  g.player.money = 600;
  // With 600, the pay step takes 500, leaving 100, and the reward adds 700, giving 800. A second
  // payout finds nothing new to pay.
  sw::RunMissionSteps(g);
  sw::PayMissionRewards(g);
  EXPECT_EQ(open.state, 1);
  EXPECT_EQ(g.player.money, 600 - 500 + 700);
  sw::PayMissionRewards(g);
  EXPECT_EQ(g.player.money, 800) << "paid once";
}

// Each call returns one due dialogue and marks it taken, so the next call moves on, in creation
// order here. stationA and stationB both bind a dialogue to a station. An unknown prerequisite or
// mission condition does not block, while a known one must be met. A minimumMoney of 50000 is met
// at exactly 50000.
TEST_F(MissionTest, DialoguesFallDueOneAtATimeUnderTheirConditions) {
  sw::DialogueRecord& first = u.Dialogue("d1");
  first.stationA = "st1";
  sw::DialogueRecord& second = u.Dialogue("d2");
  second.stationB = "st1";
  sw::DialogueRecord& later = u.Dialogue("d3");
  later.prerequisite1 = "d2";
  later.prerequisite2 = "no such dialogue";
  sw::DialogueRecord& rich = u.Dialogue("d4");
  rich.minimumMoney = 50000;
  sw::DialogueRecord& afterMission = u.Dialogue("d5");
  sw::MissionRecord& m = u.Mission("m1");
  afterMission.missionCondition2 = "m1";
  afterMission.missionCondition1 = "unknown mission";

  g.docked = false;
  EXPECT_EQ(sw::FindDueDialogue(g), nullptr) << "station-bound dialogues need docking";
  g.docked = true;
  EXPECT_EQ(sw::FindDueDialogue(g), &first);
  EXPECT_TRUE(first.taken);
  EXPECT_EQ(sw::FindDueDialogue(g), &second);
  EXPECT_EQ(sw::FindDueDialogue(g), &later);
  EXPECT_EQ(sw::FindDueDialogue(g), nullptr);
  g.player.money = 50000;
  EXPECT_EQ(sw::FindDueDialogue(g), &rich);
  m.done = true;
  EXPECT_EQ(sw::FindDueDialogue(g), &afterMission);
  EXPECT_EQ(sw::FindDueDialogue(g), nullptr);
}

// Docking sets the station and opens the dialogue bound to it. It also runs the steps: picking up
// 12 ore fills an empty hold to 12. The mission then completes and pays its reward of 1000, giving
// 31000. Launching opens the dialogue whose prerequisite is the docking one.
TEST_F(MissionTest, DockingAndLaunching) {
  sw::DialogueRecord& onDock = u.Dialogue("dock", 2);
  onDock.stationA = "st1";
  sw::DialogueRecord& onLaunch = u.Dialogue("launch", 1);
  onLaunch.prerequisite1 = "dock";
  sw::MissionRecord& m = u.Mission("m", 1000);
  u.Step(m, "2", "ore", "12", "st1");
  sw::DockAtTarget(g);
  EXPECT_TRUE(g.docked);
  EXPECT_EQ(g.currentStation, &station);
  EXPECT_EQ(g.comm.dialogue, &onDock);
  EXPECT_TRUE(g.comm.open);
  EXPECT_EQ(g.comm.y, 60);
  EXPECT_EQ(Held("ore"), 12);
  EXPECT_EQ(g.player.money, 31000);
  EXPECT_EQ(m.state, 1);
  sw::Launch(g);
  EXPECT_FALSE(g.docked);
  EXPECT_EQ(g.comm.dialogue, &onLaunch);
  EXPECT_EQ(g.comm.y, 10);
  EXPECT_EQ(g.currentStation, &station) << "the station stays set after launching";
}

// Only type "2" rows whose marker exists in the sector spawn a fighter, at the marker's position.
// A count that is not a number, "x", gives 0. The type "1" row and the unknown marker spawn
// nothing.
TEST_F(MissionTest, StartMissionSpawnsFightersAtTheirMarkers) {
  u.Marker(sector, "mk1", {10, 20, 30});
  sw::MissionRecord& m = u.Mission("m");
  m.state = 1;
  u.Fighter(m, "2", "mk1", "f1", "3");
  u.Fighter(m, "1", "mk1", "not a fighter", "1");
  u.Fighter(m, "2", "no marker", "f2", "1");
  u.Fighter(m, "2", "mk1", "f3", "x");
  sw::StartMission(g, m);
  EXPECT_EQ(m.state, 0);
  EXPECT_EQ(g.ui.missionPopup.mission, &m);
  ASSERT_EQ(sector.fighters.size(), 2u);
  const sw::NpcFighter& f = *sector.fighters[0];
  EXPECT_EQ(f.texts[5], "f1");
  EXPECT_EQ(f.texts[1], "S1 text");
  EXPECT_EQ(f.number, 3);
  EXPECT_FLOAT_EQ(f.spawnPosition.y, 20);
  FakeObject* model = FakeEngine::Of(f.entity);
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(model->path, "abstract::sw_3drt_spacefighter_sf-06.gmf");
  EXPECT_FLOAT_EQ(model->position.z, 30);
  EXPECT_EQ(sector.fighters[1]->texts[5], "f3");
  EXPECT_EQ(sector.fighters[1]->number, 0);
}

// A fighter whose model fails to load is skipped. With no current sector, rows are skipped before
// any LoadModel call. Nothing is then recorded in spawnedFighters, and no null handle reaches the
// engine.
TEST_F(MissionTest, FightersWithoutModelOrSectorAreSkipped) {
  u.Marker(sector, "mk1", {10, 20, 30});
  sw::MissionRecord& m = u.Mission("m");
  u.Fighter(m, "2", "mk1", "f1", "1");
  engine.missing.insert("abstract::sw_3drt_spacefighter_sf-06.gmf");
  sw::StartMission(g, m);
  EXPECT_TRUE(sector.fighters.empty());
  engine.missing.clear();
  g.currentSector = nullptr;
  const int loads = engine.Count("LoadModel");
  sw::StartMission(g, m);
  EXPECT_TRUE(sector.fighters.empty());
  EXPECT_EQ(engine.Count("LoadModel"), loads) << "no model is made for no sector";
  EXPECT_TRUE(g.universe.spawnedFighters.empty());
  EXPECT_TRUE(fakes.nullHandles.empty());
}

// Only a name matching a mission starts it (state 1 to 0); an unknown name or a space object's
// guid leaves it alone. The last call runs with no dialogue open and has no check after it, so
// only a crash would fail it.
TEST_F(MissionTest, TheEndOfADialogueStartsItsMission) {
  sw::MissionRecord& m = u.Mission("m");
  m.state = 1;
  sw::DialogueRecord& d = u.Dialogue("d");
  g.comm.dialogue = &d;
  d.missionToStart = "unknown";
  sw::StartDialogueMission(g);
  EXPECT_EQ(m.state, 1);
  d.missionToStart = "st1";  // names a space object, not a mission
  sw::StartDialogueMission(g);
  EXPECT_EQ(m.state, 1);
  d.missionToStart = "m";
  sw::StartDialogueMission(g);
  EXPECT_EQ(m.state, 0);
  g.comm.dialogue = nullptr;
  sw::StartDialogueMission(g);
}

}  // namespace
}  // namespace swtest
