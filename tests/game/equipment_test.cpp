// Ship equipment and weapons: derived values from the installed items, the
// mounts as the dock changes the list, laser fire and the energy it costs.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/equipment.h"
#include "game/flight.h"
#include "tests/game/flight_support.h"

namespace swtest {
namespace {

// Builds an item with the given slot, the four stats and the price. The constructor's second and
// fourth arguments are fixed at 7 and 8, which the copy test reads back as firstNumber and
// secondNumber.
sw::EquipmentItem Item(const std::string& name, int slot, float s1, float s2 = 0, float s3 = 0, float s4 = 0,
                       int price = 100) {
  sw::EquipmentItem item(name, 7, slot, 8, price);
  item.stat1 = s1;
  item.stat2 = s2;
  item.stat3 = s3;
  item.stat4 = s4;
  return item;
}

// Appends a copy of the offer and installs that copy rather than the offer. The returned reference
// is the entry in ship.equipment, so the caller can later uninstall or remove that very entry.
sw::EquipmentItem& Install(sw::ShipState& ship, const sw::EquipmentItem& item) {
  sw::EquipmentItem& copy = sw::AddEquipmentCopy(ship, item);
  sw::SetEquipmentInstalled(ship, copy, true);
  return copy;
}

// The weapons the mounts name, in mount order.
std::vector<const sw::EquipmentItem*> Mounted(const sw::ShipState& ship) {
  std::vector<const sw::EquipmentItem*> out;
  // Only the first weaponMountCount mounts are read. The check in the mounts test requires every
  // later mount to be null.
  for (int i = 0; i < ship.weaponMountCount; ++i) out.push_back(ship.weaponMounts[static_cast<size_t>(i)].weapon);
  return out;
}
// The installed weapons of the list, in list order (at most five).
std::vector<const sw::EquipmentItem*> InstalledWeapons(const sw::ShipState& ship) {
  std::vector<const sw::EquipmentItem*> out;
  for (const sw::EquipmentItem& item : ship.equipment)
    if (item.installed && item.slot == sw::kSlotWeapon && out.size() < 5) out.push_back(&item);
  return out;
}

// ---- items and derived values

TEST(Equipment, AddEquipmentCopyCopiesAllButTheInstalledFlagAndIndex) {
  sw::ShipState ship;
  // The offer is marked installed with index 5 so the test can show that neither value carries
  // over: the copy starts uninstalled with index -1 and is the list's last entry.
  sw::EquipmentItem offer = Item("Laser", 1, 1, 2, 3, 4, 900);
  offer.installed = true;
  offer.listIndex = 5;
  sw::EquipmentItem& copy = sw::AddEquipmentCopy(ship, offer);
  EXPECT_EQ(copy.name, "Laser");
  EXPECT_EQ(copy.firstNumber, 7);
  EXPECT_EQ(copy.secondNumber, 8);
  EXPECT_EQ(copy.slot, 1);
  EXPECT_EQ(copy.price, 900);
  EXPECT_FLOAT_EQ(copy.stat4, 4);
  EXPECT_FALSE(copy.installed);
  EXPECT_EQ(copy.listIndex, -1);
  EXPECT_EQ(&ship.equipment.back(), &copy);
}

TEST(Equipment, ConstructionValuesHoldUntilTheFirstRecompute) {
  sw::ShipState ship;
  // The constructor gives cargoCapacity 25 while baseCargoCapacity is 50, and only a recompute
  // brings the capacity up to the base.
  EXPECT_EQ(ship.energy, 100);
  EXPECT_EQ(ship.energyMaximum, 100);
  EXPECT_EQ(ship.rechargeAmount, 100);
  EXPECT_FLOAT_EQ(ship.rechargeInterval, 1.0f);
  EXPECT_EQ(ship.cargoCapacity, 25);
  EXPECT_EQ(ship.baseCargoCapacity, 50);
  sw::RecomputeShipStats(ship);
  EXPECT_EQ(ship.cargoCapacity, 50);
  EXPECT_EQ(ship.energy, 100) << "no battery leaves the energy values";
}

// Each row lists items with their installed flag, then the energyMaximum, rechargeAmount and
// rechargeInterval expected after a recompute.
struct BatteryCase {
  const char* name;
  std::vector<std::pair<sw::EquipmentItem, bool>> items;  // item, installed
  int energy, rechargeAmount;
  float interval;
};

TEST(Equipment, BatteryTable) {
  // An installed slot-3 item's stat1, stat2 and stat3 become the maximum, the recharge amount and
  // the interval. For example, 250.9 and 5.5 end as 250 and 5. The later of two batteries wins,
  // 1e20 and -1e20 end at the int limits, and slots 2 and 5 are not batteries.
  const BatteryCase cases[] = {
      {"Battery", {{Item("B", 3, 250.9f, 5.5f, 0.5f), true}}, 250, 5, 0.5f},
      {"NotInstalled", {{Item("B", 3, 250.9f, 5.5f, 0.5f), false}}, 100, 100, 1.0f},
      {"LastWins", {{Item("B1", 3, 300, 1, 2), true}, {Item("B2", 3, 80, 4, 0.25f), true}}, 80, 4, 0.25f},
      {"Huge", {{Item("B", 3, 1e20f, -1e20f, 1), true}}, 2147483647, -2147483647 - 1, 1},
      {"NotANumber", {{Item("B", 3, std::nanf(""), 3, 1), true}}, 0, 3, 1},
      {"OtherSlots", {{Item("R", 2, 500, 5, 5), true}, {Item("S", 5, 500, 5, 5), true}}, 100, 100, 1.0f},
  };
  for (const BatteryCase& c : cases) {
    SCOPED_TRACE(c.name);
    sw::ShipState ship;
    ship.energy = 7;  // a recompute with a battery refills
    // A nonzero lastRecharge shows that a battery resets it to 0 and that no battery leaves it
    // alone.
    ship.lastRecharge = 33;
    const sw::EquipmentItem* battery = nullptr;
    for (const auto& [item, installed] : c.items) {
      sw::EquipmentItem& copy = sw::AddEquipmentCopy(ship, item);
      // The flag is set directly here, so RecomputeShipStats alone must find the battery.
      copy.installed = installed;
      // The last installed slot-3 copy is kept, which makes the expectation agree with the
      // LastWins row.
      if (installed && item.slot == 3) battery = &copy;
    }
    sw::RecomputeShipStats(ship);
    EXPECT_EQ(ship.energyItem, battery);
    EXPECT_EQ(ship.energyMaximum, c.energy);
    // A battery refills the energy to its new maximum; without one the 7 set above stays.
    EXPECT_EQ(ship.energy, battery ? c.energy : 7);
    EXPECT_EQ(ship.rechargeAmount, c.rechargeAmount);
    EXPECT_FLOAT_EQ(ship.rechargeInterval, c.interval);
    EXPECT_FLOAT_EQ(ship.lastRecharge, battery ? 0 : 33);
  }
}

struct CapacityCase {
  const char* name;
  std::vector<std::pair<sw::EquipmentItem, bool>> items;
  int capacity;
};

TEST(Equipment, CargoExtensionTable) {
  // Only installed slot-6 items whose stat1 is exactly 1 count. Traced from base 50: one stat2 of
  // 10.6 gives 60, a second gives 70, and -20.5 gives 29.
  const CapacityCase cases[] = {
      {"None", {}, 50},
      {"One", {{Item("X", 6, 1.0f, 10.6f), true}}, 60},
      {"Two", {{Item("X", 6, 1.0f, 10.6f), true}, {Item("Y", 6, 1.0f, 10.6f), true}}, 70},
      {"NotExactlyOne", {{Item("X", 6, 0.99f, 10.6f), true}}, 50},
      {"NotInstalled", {{Item("X", 6, 1.0f, 10.6f), false}}, 50},
      {"OtherSlot", {{Item("X", 4, 1.0f, 10.6f), true}}, 50},
      {"Shrinks", {{Item("X", 6, 1.0f, -20.5f), true}}, 29},
      {"NotANumber", {{Item("X", 6, 1.0f, std::nanf("")), true}}, 0},
  };
  for (const CapacityCase& c : cases) {
    SCOPED_TRACE(c.name);
    sw::ShipState ship;
    // The installed flag is set directly on the new entry, as in the battery table.
    for (const auto& [item, installed] : c.items) sw::AddEquipmentCopy(ship, item).installed = installed;
    sw::RecomputeShipStats(ship);
    EXPECT_EQ(ship.cargoCapacity, c.capacity);
  }
}

// ---- mounts as the dock changes the list

TEST(Equipment, MountsNameExactlyTheInstalledWeaponsThroughBuyingInstallingSellingAndSwapping) {
  FakeEngine engine;
  auto g = std::make_unique<sw::GameState>();
  sw::ShipState& ship = g->ship;
  // The energy is large enough that every firing pass in check can pay for every mount.
  g->ship.energy = 1000000;
  // Mouse button 2 is held throughout, so each FireLasers call in check goes through the mounts.
  engine.mouseDown.insert(2);
  float now = 0;
  // After every change: the mounts name the installed weapons in list order,
  // and a firing pass reads each of them (the sanitizer build catches a
  // mount that names a removed entry).
  auto check = [&](const char* step) {
    SCOPED_TRACE(step);
    EXPECT_EQ(Mounted(ship), InstalledWeapons(ship));
    for (size_t i = static_cast<size_t>(ship.weaponMountCount); i < ship.weaponMounts.size(); ++i)
      EXPECT_EQ(ship.weaponMounts[i].weapon, nullptr);
    // Each check moves the clock 10 s on, past any weapon's interval, so every mounted weapon is
    // read again by the firing pass.
    engine.appTime = (now += 10000);
    sw::FireLasers(*g);
  };
  // As in LaserTest::Arm, stat3 is the energy a shot costs and stat4 the seconds between shots.
  const sw::EquipmentItem laser = Item("Laser", 1, 0, 0, 1, 0.1f);
  const sw::EquipmentItem cannon = Item("Cannon", 1, 0, 0, 2, 0.1f);
  // The battery has a maximum of 500, recharges 10 at a time and has an interval of 1.
  const sw::EquipmentItem battery = Item("Battery", 3, 500, 10, 1);

  // Bought only: nothing is installed, so the mounts must stay empty.
  sw::EquipmentItem* a = &sw::AddEquipmentCopy(ship, laser);  // buy
  check("bought");
  // No recompute follows, so this check shows that SetEquipmentInstalled updates the mounts by
  // itself.
  sw::SetEquipmentInstalled(ship, *a, true);  // install into an empty cell
  check("installed a");
  sw::EquipmentItem* b = &sw::AddEquipmentCopy(ship, cannon);
  sw::EquipmentItem* c = &sw::AddEquipmentCopy(ship, laser);
  sw::SetEquipmentInstalled(ship, *c, true);
  sw::RecomputeShipStats(ship);
  check("installed c");
  sw::EquipmentItem* d = &sw::AddEquipmentCopy(ship, battery);
  sw::SetEquipmentInstalled(ship, *d, true);
  // Installing a battery sets energyItem at once, again without a recompute.
  EXPECT_EQ(ship.energyItem, d);
  check("battery");
  // Swap: c out, b in; no recompute, as the dock's swap.
  sw::SetEquipmentInstalled(ship, *c, false);
  sw::SetEquipmentInstalled(ship, *b, true);
  check("swapped");
  // Sell the spare c (by its index), then the installed a goes out and is sold.
  ASSERT_TRUE(sw::RemoveEquipment(ship, 2));
  check("sold c");
  sw::SetEquipmentInstalled(ship, *a, false);
  check("removed a");
  // This overload removes an entry by pointer. a was uninstalled first, so its mount is already
  // gone.
  ASSERT_TRUE(sw::RemoveEquipment(ship, a));
  check("sold a");
  // After these sales only b is installed, so it is the single mount.
  EXPECT_EQ(Mounted(ship), (std::vector<const sw::EquipmentItem*>{b}));
  // Selling the installed battery lets go of the energy item.
  ASSERT_TRUE(sw::RemoveEquipment(ship, d));
  EXPECT_EQ(ship.energyItem, nullptr);
  check("sold battery");
  // Only b remains, so index 5 and -1 are out of range. The laser offer is not an entry of the
  // list, so removing it fails as well.
  EXPECT_FALSE(sw::RemoveEquipment(ship, 5));
  EXPECT_FALSE(sw::RemoveEquipment(ship, -1));
  EXPECT_FALSE(sw::RemoveEquipment(ship, &laser));
  // EquipmentAt gives the entry at an index and null past the end.
  EXPECT_EQ(sw::EquipmentAt(ship, 0), b);
  EXPECT_EQ(sw::EquipmentAt(ship, 1), nullptr);
}

TEST(Equipment, AtMostFiveMounts) {
  sw::ShipState ship;
  // Seven weapons are installed, but only five mounts exist. They take the first five in list
  // order, so the fifth mount holds L4 and L5 and L6 stay unmounted.
  for (int i = 0; i < 7; ++i) Install(ship, Item("L" + std::to_string(i), 1, 0));
  sw::RecomputeShipStats(ship);
  EXPECT_EQ(ship.weaponMountCount, 5);
  EXPECT_EQ(ship.weaponMounts[4].weapon->name, "L4");
}

// ---- laser fire

class LaserTest : public FlightTest {
 protected:
  // Every laser test starts with the ship, its beam emitters and its laser source already made.
  void SetUp() override { MakeShip(); }
  sw::WeaponMount& Mount(int i) { return g.ship.weaponMounts[static_cast<size_t>(i)]; }
  // The paused state comes from the FlightFakes map, which is keyed by the mount's emitter handle.
  bool Paused(int i) { return fakes.paused[Mount(i).emitter]; }
  // Weapons costing `cost` energy every `interval` seconds, installed.
  void Arm(int count, float cost, float interval) {
    // Each weapon has slot 1, cost as stat3 and interval as stat4. The recompute that follows
    // binds the mounts.
    for (int i = 0; i < count; ++i) Install(g.ship, Item("Laser", 1, 0, 0, cost, interval));
    sw::RecomputeShipStats(g.ship);
  }
  void At(float ms) { engine.appTime = ms; }
  // Counts the starts of the laser sound. The tests reset or compare this count around each firing
  // pass.
  int Plays() { return FakeEngine::Of(g.ship.laserSource)->playCount; }
};

// One firing pass at 10 s: the energy and weapon count going in, then the energy, the sound starts
// and whether the first beam is paused afterwards.
struct FireCase {
  const char* name;
  int mounts;
  int energy;
  float cost;
  int energyAfter;
  int shots;         // sound starts
  bool firstPaused;  // after the pass
};

TEST_F(LaserTest, OneFiringPassTable) {
  // FractionalCost shows the energy truncates: 10 - 2.5 ends at 7. With two mounts and energy 5,
  // only the first mount pays, so there is a single sound start.
  const FireCase cases[] = {
      {"Affordable", 1, 100, 5, 95, 1, false},
      {"ExactlyTheCost", 1, 5, 5, 0, 1, false},
      {"TooLittle", 1, 3, 5, 3, 0, true},
      {"FractionalCost", 1, 10, 2.5f, 7, 1, false},
      {"TwoMountsOneShot", 2, 5, 5, 0, 1, false},
  };
  for (const FireCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Emptying the list and rebinding before arming gives each row only its own mounts.
    g.ship.equipment.clear();
    sw::RebindEquipment(g.ship);
    Arm(c.mounts, c.cost, 0.5f);
    g.ship.energy = c.energy;
    for (int i = 0; i < 5; ++i) {
      // A lastShot of 0 makes a shot due at 10 s. An outOfEnergySince of -1 is the value the
      // expectation below treats as not running out.
      Mount(i).lastShot = 0;
      Mount(i).outOfEnergySince = -1;
    }
    // A state of 0 lets the sound start again, as the interval test shows when it resets the
    // state.
    FakeEngine::Of(g.ship.laserSource)->playCount = 0;
    FakeEngine::Of(g.ship.laserSource)->state = 0;
    At(10000);
    sw::FireLasers(g);
    EXPECT_EQ(g.ship.energy, c.energyAfter);
    EXPECT_EQ(Plays(), c.shots);
    // RecomputeShipStats paused every beam; a mount that pays resumes its
    // beam, one that cannot only starts its run-out.
    EXPECT_EQ(Paused(0), c.firstPaused);
    // The run-out time is kept in seconds, so 10000 ms is recorded as 10.
    EXPECT_EQ(Mount(0).outOfEnergySince, c.firstPaused ? 10.0f : -1.0f);
    // The second pass comes 1 ms later, well inside the 0.5 s interval, so no shot is due and the
    // play count must not change.
    if (g.ship.energy >= c.cost) {
      fakes.paused[Mount(0).emitter] = true;
      At(10001);
      sw::FireLasers(g);
      EXPECT_FALSE(Paused(0)) << "a mount that can pay resumes its beam also without a shot due";
      EXPECT_EQ(Plays(), c.shots);
    }
  }
}

TEST_F(LaserTest, TooLittleEnergyRunsOutAfterAQuarterSecondAndEndsThePass) {
  // Two mounts costing 5 share energy 5. At 1 s the first mount pays it all, and the second
  // records a run-out start of 1.0.
  Arm(2, 5, 0.5f);
  g.ship.energy = 5;
  At(1000);
  sw::FireLasers(g);
  EXPECT_EQ(g.ship.energy, 0);
  EXPECT_FALSE(Paused(0));
  EXPECT_FLOAT_EQ(Mount(1).outOfEnergySince, 1.0f) << "the second mount cannot pay";
  // At 1.2 s no shot is due, but energy 0 is below the cost, so mount 0 starts its own run-out.
  At(1200);
  sw::FireLasers(g);
  // The first mount now cannot pay either and ends the pass before the second.
  EXPECT_FLOAT_EQ(Mount(0).outOfEnergySince, 1.2f);
  EXPECT_FALSE(Paused(0));
  // At 1.5 s, 0.3 s have passed since 1.2, more than a quarter second, so mount 0's beam is
  // paused.
  At(1500);
  sw::FireLasers(g);
  EXPECT_TRUE(Paused(0));
  EXPECT_FLOAT_EQ(Mount(1).outOfEnergySince, 1.0f) << "not reached while mount 0 ends the pass";
}

TEST_F(LaserTest, ShotsWaitTheirIntervalAndTheSoundIsNotRestartedWhilePlaying) {
  // Cost 1 every 0.5 s. The shot at 2.0 s takes the energy to 99, and the next shot is due after
  // 2.5 s.
  Arm(1, 1, 0.5f);
  g.ship.energy = 100;
  At(2000);
  sw::FireLasers(g);
  At(2300);
  sw::FireLasers(g);
  EXPECT_EQ(g.ship.energy, 99) << "0.3 s is within the interval";
  At(2600);
  sw::FireLasers(g);
  EXPECT_EQ(g.ship.energy, 98);
  EXPECT_EQ(Plays(), 1) << "the sound was still playing";
  // Setting the state to 0 marks the sound as stopped, so the shot at 3.2 s starts it again.
  FakeEngine::Of(g.ship.laserSource)->state = 0;
  At(3200);
  sw::FireLasers(g);
  EXPECT_EQ(Plays(), 2);
}

TEST_F(LaserTest, ReleasingTheButtonStopsEveryMount) {
  Arm(2, 1, 0.5f);
  At(5000);
  sw::FireLasers(g);
  ASSERT_FALSE(Paused(1));
  // StopLasers pauses every beam and resets each lastShot to 0.
  sw::StopLasers(g);
  EXPECT_TRUE(Paused(0));
  EXPECT_TRUE(Paused(1));
  EXPECT_EQ(Mount(0).lastShot, 0);
  EXPECT_EQ(Mount(1).lastShot, 0);
}

// The recharge inputs in game units and milliseconds, with the energy and lastRecharge (in
// seconds) expected afterwards.
struct RechargeCase {
  const char* name;
  int energy, maximum, amount;
  float interval, last, nowMs;
  int energyAfter;
  float lastAfter;
};

TEST_F(LaserTest, RechargeTable) {
  // NotYet shows that exactly one interval (1.0 - 0) is not enough, while Due at 1.001 adds 10.
  // lastRecharge becomes the current time, not last plus interval (UpToTheMaximum ends at 5). In
  // Battery, 2.6 - 2 = 0.6 exceeds 0.5, so 5 is added. NoOverflow stops at the int maximum.
  const RechargeCase cases[] = {
      {"NotYet", 50, 100, 10, 1, 0, 1000, 50, 0},
      {"Due", 50, 100, 10, 1, 0, 1001, 60, 1.001f},
      {"UpToTheMaximum", 95, 100, 10, 1, 0, 5000, 100, 5},
      {"Battery", 0, 250, 5, 0.5f, 2, 2600, 5, 2.6f},
      {"NoOverflow", 2147483600, 2147483647, 2147483647, 1, 0, 2000, 2147483647, 2},
  };
  for (const RechargeCase& c : cases) {
    SCOPED_TRACE(c.name);
    g.ship.energy = c.energy;
    g.ship.energyMaximum = c.maximum;
    g.ship.rechargeAmount = c.amount;
    g.ship.rechargeInterval = c.interval;
    g.ship.lastRecharge = c.last;
    At(c.nowMs);
    sw::RechargeEnergy(g);
    EXPECT_EQ(g.ship.energy, c.energyAfter);
    EXPECT_FLOAT_EQ(g.ship.lastRecharge, c.lastAfter);
  }
}

}  // namespace
}  // namespace swtest
