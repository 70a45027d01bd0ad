/*
 * Keeps the ship's equipment list and the pointers into it in step, and drives the weapons and the
 * battery from it. Adding, removing and installing items all end in RebindEquipment, which
 * re-points the weapon mounts and the energy item. RebuildMountsAndEnergy then loads the energy
 * values from that item, and RecomputeShipStats adds the cargo capacity on top. FireLasers,
 * StopLasers and RechargeEnergy work only through those mounts and energy values, with AppTime
 * milliseconds read as seconds.
 */
#include "game/equipment.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

#include "game/flight.h"

namespace sw {

namespace {

// A stat truncated to a whole number; out-of-range values stop at the int32
// bounds and a value that is not a number counts 0.
int32_t TruncateStat(double value) {
  // NaN is caught first: std::clamp hands NaN back unchanged, and casting it to an integer is
  // undefined.
  if (std::isnan(value)) return 0;
  constexpr double lo = std::numeric_limits<int32_t>::min();
  constexpr double hi = std::numeric_limits<int32_t>::max();
  // Clamping before the cast keeps it in range, e.g. 3e9 gives 2147483647 and -2.7 gives -2.
  return static_cast<int32_t>(std::trunc(std::clamp(value, lo, hi)));
}

}  // namespace

EquipmentItem& AddEquipmentCopy(ShipState& ship, const EquipmentItem& item) {
  EquipmentItem& copy =
      ship.equipment.emplace_back(item.name, item.firstNumber, item.slot, item.secondNumber, item.price);
  // The constructor takes no stats, so they are copied one by one afterwards.
  copy.stat1 = item.stat1;
  copy.stat2 = item.stat2;
  copy.stat3 = item.stat3;
  copy.stat4 = item.stat4;
  return copy;
}

EquipmentItem* EquipmentAt(ShipState& ship, int32_t index) {
  // With three items, indices 0 to 2 give an entry and 3 gives nullptr.
  if (index < 0 || index >= static_cast<int64_t>(ship.equipment.size())) return nullptr;
  return &*std::next(ship.equipment.begin(), index);
}

bool RemoveEquipment(ShipState& ship, int32_t index) {
  if (!EquipmentAt(ship, index)) return false;
  // Rebinding right after the erase keeps mounts from naming the erased entry.
  ship.equipment.erase(std::next(ship.equipment.begin(), index));
  RebindEquipment(ship);
  return true;
}

bool RemoveEquipment(ShipState& ship, const EquipmentItem* item) {
  for (auto it = ship.equipment.begin(); it != ship.equipment.end(); ++it) {
    // The match is by address, so two identical copies stay distinct.
    if (&*it != item) continue;
    ship.equipment.erase(it);
    RebindEquipment(ship);
    return true;
  }
  return false;
}

void SetEquipmentInstalled(ShipState& ship, EquipmentItem& item, bool installed) {
  item.installed = installed;
  RebindEquipment(ship);
}

void RebindEquipment(ShipState& ship) {
  // A later installed battery overwrites an earlier one, so the last in list order wins.
  ship.weaponMountCount = 0;
  ship.energyItem = nullptr;
  for (EquipmentItem& item : ship.equipment) {
    if (!item.installed) continue;
    // The dock offers three weapon cells; more installed weapons than mounts
    // stay without one.
    if (item.slot == kSlotWeapon && ship.weaponMountCount < kWeaponMountCapacity)
      ship.weaponMounts[static_cast<size_t>(ship.weaponMountCount++)].weapon = &item;
    if (item.slot == kSlotBattery) ship.energyItem = &item;
  }
  // Mounts past the count are cleared so no pointer from an earlier binding survives.
  for (size_t i = static_cast<size_t>(ship.weaponMountCount); i < ship.weaponMounts.size(); ++i)
    ship.weaponMounts[i].weapon = nullptr;
}

void RebuildMountsAndEnergy(ShipState& ship) {
  RebindEquipment(ship);
  if (const EquipmentItem* battery = ship.energyItem) {
    ship.energy = ship.energyMaximum = TruncateStat(battery->stat1);
    ship.rechargeAmount = TruncateStat(battery->stat2);
    ship.rechargeInterval = battery->stat3;
    // With lastRecharge at 0, the next RechargeEnergy refills as soon as the time passes the
    // interval.
    ship.lastRecharge = 0;
  }
  for (WeaponMount& mount : ship.weaponMounts)
    if (EntityUsable(mount.emitter)) PauseEmitter(mount.emitter);
}

void RecomputeShipStats(ShipState& ship) {
  RebuildMountsAndEnergy(ship);
  int32_t capacity = ship.baseCargoCapacity;
  for (const EquipmentItem& item : ship.equipment) {
    if (item.slot != kSlotEquipment || !item.installed || item.stat1 != 1.0f) continue;
    // The sum in 32-bit floats, as the extension's stat is one.
    capacity = TruncateStat(static_cast<float>(capacity) + item.stat2);
  }
  ship.cargoCapacity = capacity;
}

void FireLasers(GameState& g) {
  ShipState& ship = g.ship;
  const float now = AppTime() / 1000.0f;
  for (int i = 0; i < ship.weaponMountCount && i < kWeaponMountCapacity; ++i) {
    WeaponMount& mount = ship.weaponMounts[static_cast<size_t>(i)];
    if (!mount.weapon) continue;
    const EquipmentItem& weapon = *mount.weapon;
    // stat3 is the cost per shot and stat4 the seconds between shots, e.g. energy 10 and cost 4
    // fire once and leave 6.
    if (weapon.stat3 <= static_cast<float>(ship.energy)) {
      mount.outOfEnergySince = -1;
      if (now > mount.lastShot + weapon.stat4) {
        if (ship.laserSource && GetSourceState(ship.laserSource) != ENGINE_SOURCE_PLAYING)
          PlaySource(ship.laserSource);
        mount.lastShot = now;
        // Energy never drops below 0 here.
        ship.energy = std::max(0, TruncateStat(static_cast<double>(ship.energy) - weapon.stat3));
      }
      if (EntityUsable(mount.emitter)) ResumeEmitter(mount.emitter);
    } else {
      // Only the first failing pass records the time, so the beam runs on for kLaserRunOut before
      // it pauses.
      if (mount.outOfEnergySince < 0) mount.outOfEnergySince = now;
      if (now > mount.outOfEnergySince + kLaserRunOut && EntityUsable(mount.emitter)) PauseEmitter(mount.emitter);
      // A mount that cannot pay ends the pass: later mounts wait.
      return;
    }
  }
}

void StopLasers(GameState& g) {
  ShipState& ship = g.ship;
  for (int i = 0; i < ship.weaponMountCount && i < kWeaponMountCapacity; ++i) {
    WeaponMount& mount = ship.weaponMounts[static_cast<size_t>(i)];
    // lastShot at 0 lets the next press fire at once.
    mount.lastShot = 0;
    if (EntityUsable(mount.emitter)) PauseEmitter(mount.emitter);
  }
}

void RechargeEnergy(GameState& g) {
  ShipState& ship = g.ship;
  const float t = AppTime() / 1000.0f;
  if (!(t > ship.lastRecharge + ship.rechargeInterval)) return;
  // The sum is taken in 64 bits and capped at the maximum, e.g. 95 + 10 with a maximum of 100
  // gives 100.
  const int64_t refilled = static_cast<int64_t>(ship.energy) + ship.rechargeAmount;
  const int64_t lowest = std::numeric_limits<int32_t>::min();
  ship.energy = static_cast<int32_t>(std::min<int64_t>(std::max(refilled, lowest), ship.energyMaximum));
  ship.lastRecharge = t;
}

}  // namespace sw
