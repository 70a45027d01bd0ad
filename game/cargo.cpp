#include "game/cargo.h"

#include <algorithm>
#include <cctype>
#include <limits>

#include "game/flight.h"
#include "game/helpers.h"
#include "game/ui_kit.h"
#include "game/universe.h"
#include "game/windows.h"

namespace sw {

namespace {

constexpr int64_t kInt32Min = std::numeric_limits<int32_t>::min();
constexpr int64_t kInt32Max = std::numeric_limits<int32_t>::max();

int32_t Saturate(int64_t value) { return static_cast<int32_t>(std::clamp(value, kInt32Min, kInt32Max)); }

// The space object named by the selected entity's "modelguid" key: the
// station that station-bound dialogues and mission steps compare with.
SpaceObjectRecord* SelectedObject(GameState& g) {
  return EntityUsable(g.selectedEntity) ? ObjectRecordOfEntity(g, g.selectedEntity) : nullptr;
}

// A station-bound condition: met when it names no station, or names the
// station docked at. With no station record behind the target no
// station-bound condition is met.
bool AtStation(const std::string& guid, const SpaceObjectRecord* station, bool docked) {
  return guid.empty() || (station && docked && guid == station->guid);
}

// A step that names a station is met only at a station with that guid.
bool StepAtStation(const std::string& guid, const SpaceObjectRecord* station) {
  return station && guid == station->guid;
}

// The notice of a delivery or pick-up: the amount text and the goods name,
// both literal.
void NoticeGoods(GameState& g, const char* format, const std::string& amount, const std::string& goods) {
  ShowNotice(g, FormatText(format, amount.c_str(), goods.c_str()));
}

bool DialogueFallsDue(GameState& g, const DialogueRecord& d, const SpaceObjectRecord* station) {
  if (!AtStation(d.stationA, station, g.docked) || !AtStation(d.stationB, station, g.docked)) return false;
  // Identifiers that name nothing impose nothing.
  for (const std::string* p : {&d.prerequisite1, &d.prerequisite2, &d.prerequisite3}) {
    const DialogueRecord* before = FindDialogue(g, *p);
    if (before && !before->taken) return false;
  }
  for (const std::string* c : {&d.missionCondition1, &d.missionCondition2}) {
    if (c->empty()) continue;
    const MissionRecord* m = FindMission(g, *c);
    if (m && !m->done) return false;
  }
  return d.minimumMoney <= 0 || g.player.money >= d.minimumMoney;
}

// Carries out one open step at the station; true when it is done.
bool RunStep(GameState& g, const MissionStep& step, const SpaceObjectRecord* station) {
  ShipState& ship = g.ship;
  if (step.type == "1") {
    if (!StepAtStation(step.stationGuid, station)) return false;
    const GoodsRecord* goods = FindGoods(g, step.goodsKey);
    const int32_t amount = ReadDecimal(step.amount);
    if (goods && amount > 0) {
      RemoveCargo(ship.cargo, step.goodsKey, amount);
      NoticeGoods(g, "%sx %s entfernt", step.amount, goods->displayName);
    }
    return true;
  }
  if (step.type == "2") {
    if (!StepAtStation(step.stationGuid, station)) return false;
    const GoodsRecord* goods = FindGoods(g, step.goodsKey);
    const int32_t amount = ReadDecimal(step.amount);
    if (goods && amount > 0) {
      AddCargo(ship.cargo, goods->displayName, goods->goodsKey, amount, 0);
      NoticeGoods(g, "%sx %s erhalten", step.amount, goods->displayName);
    }
    return true;
  }
  if (step.type == "3") {
    if (!StepAtStation(step.stationGuid, station)) return false;
    RemoveCargo(ship.cargo, "", 1);
    return true;
  }
  if (step.type == "5") {
    // A payment step names its station in the goods-key text.
    if (!StepAtStation(step.goodsKey, station)) return false;
    const int32_t amount = ReadDecimal(step.amount);
    if (amount <= 0) return true;
    if (g.player.money < amount) return false;  // stays open for a later docking
    g.player.money = AddCredits(g.player.money, -static_cast<int64_t>(amount));
    return true;
  }
  return false;
}

bool AllStepsDone(const MissionRecord& m) {
  return std::all_of(m.steps.begin(), m.steps.end(), [](const MissionStep* s) { return !s || s->done; });
}

}  // namespace

// ---- cargo lists

int32_t CargoTotal(const std::list<CargoItem>& list) {
  int64_t total = 0;
  for (const CargoItem& c : list) total += c.amount;
  return Saturate(total);
}

int32_t FindCargo(const std::list<CargoItem>& list, const std::string& key) {
  int32_t i = 0;
  for (const CargoItem& c : list) {
    if (c.goodsKey == key) return i;
    ++i;
  }
  return -1;
}

void AddCargo(std::list<CargoItem>& list, const std::string& name, const std::string& key, int32_t amount,
              int32_t price) {
  if (amount <= 0) return;
  for (CargoItem& c : list) {
    if (c.goodsKey != key) continue;
    c.amount = Saturate(static_cast<int64_t>(c.amount) + amount);
    return;
  }
  list.push_back(CargoItem{name, key, amount, price});
}

void RemoveCargo(std::list<CargoItem>& list, const std::string& key, int32_t amount) {
  if (amount <= 0) return;
  auto it = std::find_if(list.begin(), list.end(), [&](const CargoItem& c) { return c.goodsKey == key; });
  if (it == list.end()) return;
  if (amount >= it->amount)
    list.erase(it);
  else
    it->amount -= amount;
}

bool StationBuys(const SpaceObjectRecord* station, const std::string& key) {
  return station && FindCargo(station->purchaseList, key) >= 0;
}

int32_t StationBuyPrice(const SpaceObjectRecord* station, const std::string& key) {
  if (!station) return 0;
  for (const CargoItem& c : station->purchaseList)
    if (c.goodsKey == key) return c.price;
  return 0;
}

// ---- numbers from texts and money

int32_t ReadDecimal(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    // Past the bounds the digits that follow change nothing.
    if (value > kInt32Max + 1) value = kInt32Max + 1;
  }
  return Saturate(negative ? -value : value);
}

int32_t AddCredits(int32_t money, int64_t delta) {
  // Deltas beyond the int32 range only ever saturate.
  delta = std::clamp<int64_t>(delta, 2 * kInt32Min, 2 * kInt32Max);
  return Saturate(static_cast<int64_t>(money) + delta);
}

// ---- stations, dialogues and missions

void DockAtTarget(GameState& g) {
  g.docked = true;
  g.currentStation = SelectedObject(g);
  SetupStationMenu(g);
  if (DialogueRecord* d = FindDueDialogue(g)) OpenCommDialog(g, d, kDialogYDocked);
  RunMissionSteps(g);
  PayMissionRewards(g);
}

void Launch(GameState& g) {
  g.docked = false;
  if (DialogueRecord* d = FindDueDialogue(g)) OpenCommDialog(g, d, kDialogYLaunch);
}

DialogueRecord* FindDueDialogue(GameState& g) {
  const SpaceObjectRecord* station = SelectedObject(g);
  for (DialogueRecord* d : g.universe.dialogues) {
    if (!d || d->taken || !DialogueFallsDue(g, *d, station)) continue;
    d->taken = true;
    return d;
  }
  return nullptr;
}

void RunMissionSteps(GameState& g) {
  const SpaceObjectRecord* station = SelectedObject(g);
  for (MissionRecord* m : g.universe.missions) {
    if (!m || m->state != 0) continue;
    for (MissionStep* step : m->steps)
      if (step && !step->done && RunStep(g, *step, station)) step->done = 1;
  }
}

void PayMissionRewards(GameState& g) {
  for (MissionRecord* m : g.universe.missions) {
    if (!m || m->state != 0 || !AllStepsDone(*m)) continue;
    // A reward of 0 or below pays nothing.
    if (m->reward > 0) g.player.money = AddCredits(g.player.money, m->reward);
    m->state = 1;
    m->done = true;
    ShowMissionPopup(g, m);
  }
}

void StartMission(GameState& g, MissionRecord& mission) {
  ShowMissionPopup(g, &mission);
  mission.state = 0;
  for (const FighterSpec* spec : mission.fighterSpecs) {
    if (!spec || spec->type != "2") continue;
    const MarkerRecord* marker = FindMarker(g, spec->markerIdentifier);
    if (!marker) continue;
    // A fighter needs a sector to live in and a model that loads.
    SectorRecord* sector = g.currentSector;
    if (!sector) continue;
    Handle model = LoadModel(kFighterModel, nullptr);
    if (!model) continue;
    PositionEntity(model, marker->position.data(), 0);
    NpcFighter& fighter = g.universe.spawnedFighters.emplace_back();
    fighter.texts[1] = sector->sectorText;
    fighter.texts[5] = spec->fighterIdentifier;
    fighter.number = ReadDecimal(spec->number);
    fighter.spawnPosition = marker->position;
    fighter.entity = model;
    sector->fighters.push_back(&fighter);
  }
}

void StartDialogueMission(GameState& g) {
  const DialogueRecord* d = g.comm.dialogue;
  if (!d || d->missionToStart.empty()) return;
  if (MissionRecord* m = FindMission(g, d->missionToStart)) StartMission(g, *m);
}

}  // namespace sw
