// Ship equipment and weapons. The ship carries a list of EquipmentItem; an
// item acts only while installed: weapons (slot 1) become weapon mounts, a
// battery (slot 3) sets the energy store and its recharge, cargo extensions
// (slot 6, stat 1 exactly 1.0) raise the cargo capacity. Mouse button 2 fires
// every mounted laser while the energy lasts.
//
// The mounts and the energy item point at entries of the ship's equipment
// list (a std::list, so entries keep their place while others come and go).
// Every change of the list or of an installed flag goes through the functions
// below, which re-point the mounts and the energy item at once, so a mount
// never names an entry that was removed or that is no longer installed. The
// energy values themselves change only with RecomputeShipStats.
#pragma once

#include "game/game_state.h"

namespace sw {

// Slots of equipment items.
inline constexpr int32_t kSlotWeapon = 1;
inline constexpr int32_t kSlotReactor = 2;
inline constexpr int32_t kSlotBattery = 3;
inline constexpr int32_t kSlotDrive = 4;
inline constexpr int32_t kSlotShield = 5;
inline constexpr int32_t kSlotEquipment = 6;

// A beam keeps running this long (seconds) after the energy ran out.
inline constexpr float kLaserRunOut = 0.25f;

// Appends a copy of the item (name, numbers, slot, price, stats), not
// installed, list index -1; the copy in the ship's list.
EquipmentItem& AddEquipmentCopy(ShipState& ship, const EquipmentItem& item);
// Removes the entry at `index` of the ship's list (the dock's list index);
// false when there is no such entry.
bool RemoveEquipment(ShipState& ship, int32_t index);
// Removes the entry that `item` is; false when it is not in the ship's list.
bool RemoveEquipment(ShipState& ship, const EquipmentItem* item);
// Marks an entry of the ship's list installed or not.
void SetEquipmentInstalled(ShipState& ship, EquipmentItem& item, bool installed);
// The entry at `index` of the ship's list, or none.
EquipmentItem* EquipmentAt(ShipState& ship, int32_t index);

// Points the mounts at the installed weapons in list order (at most five)
// and the energy item at the last installed battery; unused mounts name none.
void RebindEquipment(ShipState& ship);
// RebindEquipment, the energy values from the installed battery (energy
// refilled to its maximum), and every mount's beam paused.
void RebuildMountsAndEnergy(ShipState& ship);
// RebuildMountsAndEnergy, then the cargo capacity from the base and the
// installed cargo extensions.
void RecomputeShipStats(ShipState& ship);

// One firing pass over the mounts in order; a mount that cannot pay ends the
// pass and starts its run-out.
void FireLasers(GameState& g);
// Mouse button 2 up: every mount in use forgets its last shot, beam paused.
void StopLasers(GameState& g);
// Adds the recharge amount (up to the maximum) once per recharge interval.
void RechargeEnergy(GameState& g);

}  // namespace sw
