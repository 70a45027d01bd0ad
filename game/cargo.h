// Cargo, stations and missions: the ship's hold and its operations, what a
// station buys, docking and launching, the dialogues that fall due, and the
// missions whose steps deliver or pick up goods or take payment at stations,
// pay a reward when all steps are done and spawn fighters when they start.
//
// Amounts of 0 or below change nothing, and money is reckoned in 64 bits and
// held at the int32 bounds: no content can wrap a sum round.
#pragma once

#include <string>

#include "game/game_state.h"

namespace sw {

// The model of a mission fighter.
inline constexpr const char* kFighterModel = "abstract::sw_3drt_spacefighter_sf-06.gmf";
// Where the communication dialog opens on docking and on launch.
inline constexpr int kDialogYDocked = 60;
inline constexpr int kDialogYLaunch = 10;

// ---- cargo lists

// The sum of the amounts (held at the int32 bounds).
int32_t CargoTotal(const std::list<CargoItem>& list);
// The index of the first entry with the goods key, or -1.
int32_t FindCargo(const std::list<CargoItem>& list, const std::string& key);
// With an entry for the key its amount grows (name and price stay); else a
// new entry is appended. An amount of 0 or below changes nothing.
void AddCargo(std::list<CargoItem>& list, const std::string& name, const std::string& key, int32_t amount,
              int32_t price);
// Removes `amount` units of the key: the entry goes when the amount covers
// it. No entry, or an amount of 0 or below, changes nothing.
void RemoveCargo(std::list<CargoItem>& list, const std::string& key, int32_t amount);
// Whether the station's purchase list has the key; the price of its first
// such entry (0 when none). No station buys nothing.
bool StationBuys(const SpaceObjectRecord* station, const std::string& key);
int32_t StationBuyPrice(const SpaceObjectRecord* station, const std::string& key);

// ---- numbers from texts and money

// Leading decimal digits after optional white space and an optional sign; 0
// without digits; held at the int32 bounds.
int32_t ReadDecimal(const std::string& text);
// money + delta, held at the int32 bounds.
int32_t AddCredits(int32_t money, int64_t delta);

// ---- stations, dialogues and missions

// Docking at the selected station: docked, the current station, the station
// menu, a due dialogue, the mission steps and rewards.
void DockAtTarget(GameState& g);
// Leaving the station: not docked; a due dialogue opens (y 10).
void Launch(GameState& g);
// The first dialogue that falls due now, marked taken; none when none does.
DialogueRecord* FindDueDialogue(GameState& g);
// Carries out the open steps of the open missions at the selected station.
void RunMissionSteps(GameState& g);
// Pays every open mission whose steps are all done and shows its pop-up.
void PayMissionRewards(GameState& g);
// Shows the mission's pop-up, opens it and spawns its fighters at their
// markers in the current sector.
void StartMission(GameState& g, MissionRecord& mission);
// The end of a dialogue: starts the mission the dialog's dialogue names.
void StartDialogueMission(GameState& g);

}  // namespace sw
