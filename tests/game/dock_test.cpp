// The equipment dock against the fake engine: buying, selling for half,
// installing, swapping and removing, the cooldowns, and the pages' lists.
#include "game/equipment_dock.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <tuple>
#include <vector>

#include "game/equipment.h"
#include "tests/game/game_fixture.h"

namespace {

// Windows-1252 bytes of the dock's German titles.
const std::string kAvailableBytes = std::string("Verf") + static_cast<char>(0xFC) + "gbar";
const std::string kDockTitleBytes = std::string("Ausr") + static_cast<char>(0xFC) + "stungsdock";
const std::string kEquipmentBytes = std::string("Ausr") + static_cast<char>(0xFC) + "stung";

sw::EquipmentItem PricedItem(const std::string& name, int slot, int price, bool installed = false) {
  sw::EquipmentItem item(name, 0, slot, 0, price);
  item.installed = installed;
  if (slot == 1) item.stat3 = 5, item.stat4 = 0.5f;   // energy per shot, seconds between shots
  if (slot == 3) item.stat1 = 250, item.stat2 = 5, item.stat3 = 0.5f;
  return item;
}

using swtest::Labels;

class DockTest : public swtest::InterfaceTest {
 protected:
  void SetUp() override {
    InterfaceTest::SetUp();
    station.name = "Werft";
    station.type = "STATION";
  }

  // Docks: the dock set up on page 1 and drawn once, which places its lists.
  void Dock() {
    g.docked = true;
    g.currentStation = &station;
    sw::SetupEquipmentDock(g);
    sw::DrawEquipmentDock(g);
  }

  // A left or right press a second after the last one, then a frame's draw.
  void Press(std::pair<int, int> at) {
    engine.appTime += 1000;
    sw::ClickEquipmentDock(g, at.first, at.second);
    sw::DrawEquipmentDock(g);
  }
  void RightPress(std::pair<int, int> at) {
    engine.appTime += 1000;
    sw::RightClickEquipmentDock(g, at.first, at.second);
    sw::DrawEquipmentDock(g);
  }

  // Places on the page at (62, 60): cells of 150 by 34.
  static std::pair<int, int> Inventory(int i) { return {182 + 150 * (i / 5) + 10, 530 + 34 * (i % 5) + 5}; }
  static std::pair<int, int> Offer(int i) { return {592, 195 + 34 * i}; }
  static std::pair<int, int> Weapons(int i) { return {192, 195 + 34 * i}; }
  static std::pair<int, int> Shield() { return {192, 195}; }
  static std::pair<int, int> Reactor() { return {192, 295}; }
  static std::pair<int, int> PageButton(int page) { return {72 + 40 * (page - 1) + 5, 75}; }
  static std::pair<int, int> BuySell() { return {420, 240}; }

  sw::StationMenu& Menu() { return g.ui.stationMenu; }

  sw::EquipmentItem& ShipItem(int i) { return *std::next(g.ship.equipment.begin(), i); }

  sw::SpaceObjectRecord station;
};

TEST_F(DockTest, SetupListsSpareAndInstalledItemsAndTheOfferOfThePage) {
  g.ship.equipment.push_back(PricedItem("Laser", 1, 1500));
  g.ship.equipment.push_back(PricedItem("Schild A", 5, 800));
  g.ship.equipment.push_back(PricedItem("Kanone", 1, 3000, true));
  g.ship.equipment.push_back(PricedItem("Batterie B", 3, 600, true));
  station.equipmentOffer.push_back(PricedItem("Laser II", 1, 2500));
  station.equipmentOffer.push_back(PricedItem("Reaktor R", 2, 4000));
  Dock();
  const sw::StationMenu& m = Menu();
  EXPECT_EQ(m.dockPage, 1);
  EXPECT_EQ(std::make_pair(m.dockX, m.dockY), std::make_pair(62, 60));
  EXPECT_EQ(Labels(m.inventoryList), std::vector<std::string>{"Laser"});
  EXPECT_EQ(m.inventoryList.entries.front().detail, "750 Cr");
  EXPECT_EQ(m.inventoryList.entries.front().iconPath, "abstract::wastecanister.dds");
  EXPECT_EQ(Labels(m.weaponsList), std::vector<std::string>{"Kanone"});
  EXPECT_EQ(m.weaponsList.entries.front().detail, "1500 Cr");
  // Installed items are in their slot list whatever the page.
  EXPECT_EQ(Labels(m.batteryList), std::vector<std::string>{"Batterie B"});
  EXPECT_EQ(Labels(m.offerList), std::vector<std::string>{"Laser II"});
  EXPECT_EQ(m.offerList.entries.front().detail, "2500 Cr");
  // The spare items carry their place in the ship's list.
  EXPECT_EQ(ShipItem(0).listIndex, 0);
  EXPECT_EQ(ShipItem(1).listIndex, 1);
  // Titles and the fee, in Windows-1252.
  EXPECT_TRUE(Text(kDockTitleBytes));
  ASSERT_TRUE(Text(kAvailableBytes));
  EXPECT_EQ(std::make_pair(Text(kAvailableBytes)->x, Text(kAvailableBytes)->y), std::make_pair(182, 515));
  ASSERT_TRUE(Text("Dockkosten:"));
  ASSERT_TRUE(Text("100 Cr"));
  EXPECT_EQ(std::make_pair(Text("100 Cr")->x, Text("100 Cr")->y), std::make_pair(282, 140));
  EXPECT_EQ(std::make_tuple(m.buySellButton.x, m.buySellButton.y), std::make_tuple(412, 230));
}

TEST_F(DockTest, WithoutAStationOnlyTheOriginIsSet) {
  g.ship.equipment.push_back(PricedItem("Laser", 1, 1500));
  sw::SetupEquipmentDock(g);
  EXPECT_EQ(std::make_pair(Menu().dockX, Menu().dockY), std::make_pair(62, 60));
  EXPECT_TRUE(Menu().inventoryList.entries.empty());
  EXPECT_TRUE(Menu().offerList.entries.empty());
}

TEST_F(DockTest, BuyingCostsThePriceAndSellingPaysHalf) {
  // price, money left after buying, money after selling again
  const std::vector<std::tuple<int, int, int>> cases = {
      {1500, 28500, 29250}, {999, 29001, 29500}, {1, 29999, 29999}, {0, 30000, 30000}, {30000, 0, 15000},
  };
  for (const auto& [price, afterBuy, afterSell] : cases) {
    g.player.money = 30000;
    g.ship.equipment.clear();
    station.equipmentOffer.clear();
    station.equipmentOffer.push_back(PricedItem("Laser", 1, price));
    Dock();
    Press(Offer(0));
    Press(BuySell());
    EXPECT_EQ(g.player.money, afterBuy) << price;
    ASSERT_EQ(g.ship.equipment.size(), 1u) << price;
    EXPECT_FALSE(ShipItem(0).installed);
    ASSERT_EQ(Labels(Menu().inventoryList), std::vector<std::string>{"Laser"});
    EXPECT_EQ(Menu().inventoryList.entries.front().detail, std::to_string(price / 2) + " Cr");
    // The press ended without consuming an entry: selections cleared.
    EXPECT_EQ(Menu().offerList.selected, -1);
    Press(Inventory(0));
    Press(BuySell());
    EXPECT_EQ(g.player.money, afterSell) << price;
    EXPECT_TRUE(g.ship.equipment.empty());
    EXPECT_TRUE(Menu().inventoryList.entries.empty());
  }
}

TEST_F(DockTest, BuyingNeedsTheMoneyAndRoomAmongTheSpareItems) {
  station.equipmentOffer.push_back(PricedItem("Laser", 1, 1500));
  g.player.money = 1499;
  Dock();
  Press(Offer(0));
  Press(BuySell());
  EXPECT_EQ(g.player.money, 1499);
  EXPECT_TRUE(g.ship.equipment.empty());
  // Equal is enough.
  g.player.money = 1500;
  Press(Offer(0));
  Press(BuySell());
  EXPECT_EQ(g.player.money, 0);
  EXPECT_EQ(g.ship.equipment.size(), 1u);
  // Ten spare items of the page's slots: no more.
  g.player.money = 100000;
  for (int i = 0; i < 9; ++i) g.ship.equipment.push_back(PricedItem("Laser", 1, 1500));
  sw::FillEquipmentDock(g);
  Press(Offer(0));
  Press(BuySell());
  EXPECT_EQ(g.player.money, 100000);
  EXPECT_EQ(g.ship.equipment.size(), 10u);
}

TEST_F(DockTest, InstallingIntoAnEmptyCellCostsTheFeeAndArmsTheShip) {
  g.ship.equipment.push_back(PricedItem("Laser", 1, 1500));
  Dock();
  Press(Inventory(0));
  EXPECT_EQ(Menu().dockSelection, &ShipItem(0));
  Press(Weapons(1));
  EXPECT_EQ(g.player.money, 29900);
  EXPECT_TRUE(ShipItem(0).installed);
  EXPECT_EQ(Labels(Menu().weaponsList), std::vector<std::string>{"Laser"});
  EXPECT_TRUE(Menu().inventoryList.entries.empty());
  EXPECT_EQ(Menu().dockSelection, nullptr);
  EXPECT_EQ(g.ship.weaponMountCount, 1);
  EXPECT_EQ(g.ship.weaponMounts[0].weapon, &ShipItem(0));
}

TEST_F(DockTest, PressingOnAnInstalledItemSwapsTheTwo) {
  g.ship.equipment.push_back(PricedItem("Kanone", 1, 3000, true));
  g.ship.equipment.push_back(PricedItem("Laser", 1, 1500));
  Dock();
  Press(Inventory(0));
  Press(Weapons(0));
  EXPECT_EQ(g.player.money, 29900);
  EXPECT_FALSE(ShipItem(0).installed);
  EXPECT_TRUE(ShipItem(1).installed);
  EXPECT_EQ(Labels(Menu().weaponsList), std::vector<std::string>{"Laser"});
  EXPECT_EQ(Labels(Menu().inventoryList), std::vector<std::string>{"Kanone"});
  // The ship fires the new weapon, not the one taken out.
  EXPECT_EQ(g.ship.weaponMountCount, 1);
  EXPECT_EQ(g.ship.weaponMounts[0].weapon, &ShipItem(1));
}

TEST_F(DockTest, InstallationsThatAreRefused) {
  struct Case {
    const char* what;
    int money;
    int selectedSlot;
    std::pair<int, int> target;
    int page;
  };
  const std::vector<Case> cases = {
      {"less than the fee", 99, 1, Weapons(0), 1},
      {"a shield into the reactor", 30000, 5, Reactor(), 2},
      {"a battery onto a shield page cell", 30000, 3, Shield(), 2},
  };
  for (const Case& c : cases) {
    g.player.money = c.money;
    g.ship.equipment.clear();
    g.ship.equipment.push_back(PricedItem("Teil", c.selectedSlot, 500));
    Dock();
    Press(PageButton(c.page));
    Press(Inventory(0));
    ASSERT_NE(Menu().dockSelection, nullptr) << c.what;
    Press(c.target);
    EXPECT_FALSE(ShipItem(0).installed) << c.what;
    EXPECT_EQ(g.player.money, c.money) << c.what;
    EXPECT_EQ(Menu().dockSelection, nullptr) << c.what;
    EXPECT_EQ(Menu().inventoryList.selected, -1) << c.what;
  }
}

TEST_F(DockTest, AShieldGoesIntoTheShieldSlotOfPageTwo) {
  g.ship.equipment.push_back(PricedItem("Schild A", 5, 800));
  Dock();
  Press(PageButton(2));
  EXPECT_EQ(Menu().dockPage, 2);
  Press(Inventory(0));
  Press(Shield());
  EXPECT_TRUE(ShipItem(0).installed);
  EXPECT_EQ(Labels(Menu().shieldList), std::vector<std::string>{"Schild A"});
}

TEST_F(DockTest, PageTwoShowsItsFourListsFiftyPixelsApart) {
  Dock();
  Press(PageButton(2));
  engine.texts.clear();
  sw::DrawEquipmentDock(g);
  const std::vector<std::pair<std::string, int>> titles = {
      {"Schild", 190}, {"Batterie", 240}, {"Reaktor", 290}, {"Antrieb", 340}};
  for (const auto& [title, y] : titles) {
    const auto* t = Text(title);
    ASSERT_TRUE(t) << title;
    EXPECT_EQ(std::make_pair(t->x, t->y), std::make_pair(182, y - 15)) << title;
  }
  EXPECT_EQ(Text("Waffen"), nullptr);
  Press(PageButton(3));
  engine.texts.clear();
  sw::DrawEquipmentDock(g);
  ASSERT_TRUE(Text(kEquipmentBytes));
  EXPECT_EQ(std::make_tuple(Menu().equipmentList.columns, Menu().equipmentList.rows), std::make_tuple(1, 8));
}

TEST_F(DockTest, ARightPressRemovesAnInstalledItemAndDisarmsTheShip) {
  g.ship.equipment.push_back(PricedItem("Laser", 1, 1500, true));
  g.ship.equipment.push_back(PricedItem("Kanone", 1, 3000, true));
  Dock();
  sw::RecomputeShipStats(g.ship);
  ASSERT_EQ(g.ship.weaponMountCount, 2);
  RightPress(Weapons(0));
  EXPECT_FALSE(ShipItem(0).installed);
  EXPECT_EQ(Labels(Menu().inventoryList), std::vector<std::string>{"Laser"});
  EXPECT_EQ(Labels(Menu().weaponsList), std::vector<std::string>{"Kanone"});
  // Removing is free, and the removed laser no longer fires.
  EXPECT_EQ(g.player.money, 30000);
  EXPECT_EQ(g.ship.weaponMountCount, 1);
  EXPECT_EQ(g.ship.weaponMounts[0].weapon, &ShipItem(1));
  // A second right press within 500 ms does nothing.
  engine.appTime += 100;
  sw::RightClickEquipmentDock(g, Weapons(0).first, Weapons(0).second);
  EXPECT_TRUE(ShipItem(1).installed);
}

TEST_F(DockTest, PressesWithinTheCooldownAreIgnored) {
  g.ship.equipment.push_back(PricedItem("Laser", 1, 1500));
  Dock();
  Press(Inventory(0));
  engine.appTime += 499;
  sw::ClickEquipmentDock(g, Weapons(0).first, Weapons(0).second);
  EXPECT_FALSE(ShipItem(0).installed);
  EXPECT_EQ(g.player.money, 30000);
  engine.appTime += 1;
  sw::ClickEquipmentDock(g, Weapons(0).first, Weapons(0).second);
  EXPECT_TRUE(ShipItem(0).installed);
}

TEST_F(DockTest, HoldingAPageButtonSwitchesOncePer750Milliseconds) {
  Dock();
  const auto [x, y] = PageButton(2);
  sw::ClickEquipmentDock(g, x, y);
  EXPECT_EQ(Menu().dockPage, 2);
  Menu().dockPage = 1;
  engine.appTime += 600;  // past the dock's 500 ms, within the button's 750
  sw::ClickEquipmentDock(g, x, y);
  EXPECT_EQ(Menu().dockPage, 1);
  engine.appTime += 600;
  sw::ClickEquipmentDock(g, x, y);
  EXPECT_EQ(Menu().dockPage, 2);
}

TEST_F(DockTest, ListsOfAHiddenPageAreNotHit) {
  // Page 1 drew the weapons list where page 2 draws the shield and battery.
  g.ship.equipment.push_back(PricedItem("Laser", 1, 1500, true));
  g.ship.equipment.push_back(PricedItem("Kanone", 1, 3000, true));
  g.ship.equipment.push_back(PricedItem("Schild A", 5, 800));
  Dock();
  Press(PageButton(2));
  // Installing the shield where the hidden weapons list has an entry.
  Press(Inventory(0));
  Press(Shield());
  EXPECT_TRUE(ShipItem(2).installed);
  EXPECT_EQ(g.player.money, 29900);
  // A right press over the hidden second weapon, between shield and battery.
  RightPress({192, 232});
  EXPECT_TRUE(ShipItem(1).installed);
  // On the shield: the shield comes out, not the weapon beneath it.
  RightPress(Shield());
  EXPECT_FALSE(ShipItem(2).installed);
  EXPECT_TRUE(ShipItem(0).installed);
}

TEST_F(DockTest, ASaleChecksThatTheIndexStillNamesTheItem) {
  g.ship.equipment.push_back(PricedItem("Laser", 1, 1500));
  Dock();
  Press(Inventory(0));
  // The ship's list changed behind the dock's back: the index is stale.
  g.ship.equipment.push_front(PricedItem("Kanone", 1, 3000));
  Press(BuySell());
  EXPECT_EQ(g.player.money, 30000);
  EXPECT_EQ(g.ship.equipment.size(), 2u);
}

TEST_F(DockTest, TheSelectionOutlivesNoEntryAndNoSoldItem) {
  g.ship.equipment.push_back(PricedItem("Laser", 1, 1500));
  station.equipmentOffer.push_back(PricedItem("Kanone", 1, 3000));
  Dock();
  // A spare item, then an offer entry: the offer entry is the selection and
  // both lists keep theirs.
  Press(Inventory(0));
  Press(Offer(0));
  EXPECT_EQ(Menu().dockSelection, &station.equipmentOffer.front());
  // One press buys the offer and sells the spare laser; the lists are rebuilt.
  Press(BuySell());
  EXPECT_EQ(g.player.money, 30000 - 3000 + 750);
  ASSERT_EQ(g.ship.equipment.size(), 1u);
  EXPECT_EQ(ShipItem(0).name, "Kanone");
  // An offer entry never goes into a slot unbought, even while the spare
  // items' list has a selection.
  Press(Inventory(0));
  Press(Offer(0));
  Press(Weapons(0));
  EXPECT_FALSE(ShipItem(0).installed);
  EXPECT_EQ(station.equipmentOffer.front().installed, false);
  EXPECT_EQ(g.player.money, 30000 - 3000 + 750);
  // A page change drops the selection: its list index names another item.
  Press(Inventory(0));
  Press(PageButton(3));
  Press(PageButton(1));
  EXPECT_EQ(Menu().dockSelection, nullptr);
  Press(Weapons(0));
  EXPECT_FALSE(ShipItem(0).installed);
  // Selling the selected item lets go of it.
  Press(Inventory(0));
  Press(BuySell());
  EXPECT_TRUE(g.ship.equipment.empty());
  EXPECT_EQ(Menu().dockSelection, nullptr);
}

TEST_F(DockTest, ClearDockSelectionClearsAllEightLists) {
  Dock();
  sw::StationMenu& m = Menu();
  sw::EquipmentItem item = PricedItem("Laser", 1, 1);
  m.dockSelection = &item;
  const std::vector<sw::ButtonGrid*> lists = {&m.inventoryList, &m.offerList, &m.weaponsList, &m.equipmentList,
                                              &m.reactorList,   &m.driveList, &m.shieldList,  &m.batteryList};
  for (sw::ButtonGrid* list : lists) list->selected = 2;
  sw::ClearDockSelection(g);
  EXPECT_EQ(m.dockSelection, nullptr);
  for (const sw::ButtonGrid* list : lists) EXPECT_EQ(list->selected, -1);
}

}  // namespace
