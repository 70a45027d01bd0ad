#include "game/equipment_dock.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "game/equipment.h"
#include "game/helpers.h"
#include "game/pilot_trade_board.h"
#include "game/ui_kit.h"

namespace sw {

namespace {

constexpr const char* kItemIcon = "wastecanister.dds";
constexpr int kPageButtonSize = 34;

bool ShipHolds(const GameState& g, const EquipmentItem* item) { return item && Holds(g.ship.equipment, item); }

bool OfferHolds(const GameState& g, const EquipmentItem* item) {
  return item && g.currentStation && Holds(g.currentStation->equipmentOffer, item);
}

// The item of a list entry, when it is still one of the ship's.
EquipmentItem* ShipItemOf(const GameState& g, const GameButton* entry) {
  return entry && ShipHolds(g, entry->tag.equipment) ? entry->tag.equipment : nullptr;
}

void AddItem(ButtonGrid& list, EquipmentItem& item, int shownPrice) {
  ButtonTag tag;
  tag.equipment = &item;
  AddGridButton(list, item.name, FormatText("%d Cr", shownPrice), kItemIcon, tag);
}

void Layout(ButtonGrid& list, const char* title, int columns, int rows) {
  list.title = title;
  list.columns = columns;
  list.rows = rows;
}

void Place(ButtonGrid& list, int x, int y) {
  list.x = x;
  list.y = y;
}

// A slot with its list.
struct PageList {
  int slot;
  ButtonGrid StationMenu::*list;
};

// The slots tried by a left press on an empty or installed cell, in order.
constexpr PageList kInstallOrder[] = {
    {1, &StationMenu::weaponsList}, {5, &StationMenu::shieldList},  {3, &StationMenu::batteryList},
    {2, &StationMenu::reactorList}, {4, &StationMenu::driveList},   {6, &StationMenu::equipmentList},
};
// The slots tried by a right press, in order.
constexpr PageList kRemoveOrder[] = {
    {1, &StationMenu::weaponsList}, {6, &StationMenu::equipmentList}, {2, &StationMenu::reactorList},
    {4, &StationMenu::driveList},   {5, &StationMenu::shieldList},    {3, &StationMenu::batteryList},
};

// The selection is dropped whenever the page changes: the list indices then
// name other items.
void ShowPage(GameState& g, int page) {
  StationMenu& menu = g.ui.stationMenu;
  menu.dockPage = page;
  ClearDockSelection(g);
  switch (page) {
    case 1:
      Layout(menu.weaponsList, kWeaponsTitle, 1, 3);
      break;
    case 2:
      Layout(menu.shieldList, kShieldTitle, 1, 1);
      Layout(menu.batteryList, kBatteryTitle, 1, 1);
      Layout(menu.reactorList, kReactorTitle, 1, 1);
      Layout(menu.driveList, kDriveTitle, 1, 1);
      break;
    default:
      Layout(menu.equipmentList, kEquipmentTitle, 1, 8);
      break;
  }
  Layout(menu.inventoryList, kInventoryTitle, 2, 5);
  FillEquipmentDock(g);
}

// Buys the selected offer entry into the ship's spare equipment.
void BuySelected(GameState& g) {
  StationMenu& menu = g.ui.stationMenu;
  const GameButton* e = GridEntry(menu.offerList, menu.offerList.selected);
  if (!e || !OfferHolds(g, e->tag.equipment)) return;
  if (static_cast<int>(menu.inventoryList.entries.size()) >= kDockInventoryLimit) return;
  const EquipmentItem& item = *e->tag.equipment;
  // Equal money is enough; an item with a negative price is not sold.
  if (item.price < 0 || item.price > g.player.money) return;
  g.player.money -= item.price;
  AddEquipmentCopy(g.ship, item);
  FillEquipmentDock(g);
  RecomputeShipStats(g.ship);
}

// Sells the selected spare item for half its price.
void SellSelected(GameState& g) {
  StationMenu& menu = g.ui.stationMenu;
  EquipmentItem* item = ShipItemOf(g, GridEntry(menu.inventoryList, menu.inventoryList.selected));
  // The entry at the item's list index must be the item itself, and spare.
  if (!item || item->installed || IndexIn(g.ship.equipment, item) != item->listIndex) return;
  // Half the price back; an item of negative price is taken for nothing.
  const int64_t money = static_cast<int64_t>(g.player.money) + std::max(item->price / 2, 0);
  g.player.money = static_cast<int32_t>(std::min<int64_t>(money, std::numeric_limits<int32_t>::max()));
  if (menu.dockSelection == item) menu.dockSelection = nullptr;
  RemoveEquipment(g.ship, item->listIndex);
  FillEquipmentDock(g);
  RecomputeShipStats(g.ship);
}

}  // namespace

bool DockPageShowsSlot(int page, int slot) {
  switch (page) {
    case 1: return slot == 1;
    case 2: return slot >= 2 && slot <= 5;
    case 3: return slot == 6;
    default: return false;
  }
}

ButtonGrid* DockSlotList(StationMenu& menu, int slot) {
  switch (slot) {
    case 1: return &menu.weaponsList;
    case 2: return &menu.reactorList;
    case 3: return &menu.batteryList;
    case 4: return &menu.driveList;
    case 5: return &menu.shieldList;
    case 6: return &menu.equipmentList;
    default: return nullptr;
  }
}

void SetupEquipmentDock(GameState& g) {
  StationMenu& menu = g.ui.stationMenu;
  menu.dockX = kPageX;
  menu.dockY = kPageY;
  ClearDockSelection(g);
  if (!g.currentStation) return;
  menu.dockPage = 1;
  for (int slot = 1; slot <= 6; ++slot) ClearGrid(*DockSlotList(menu, slot));
  Layout(menu.weaponsList, kWeaponsTitle, 1, 3);
  Layout(menu.inventoryList, kInventoryTitle, 2, 5);
  Place(menu.offerList, 0, 0);
  menu.offerList.cellWidth = 150;
  menu.offerList.cellHeight = 34;
  menu.offerList.columns = 1;
  menu.offerList.rows = 15;
  FillEquipmentDock(g);
  const int x = menu.dockX, y = menu.dockY;
  SetupImageButton(menu.page1Button, "button_sell.dds", x + 10, y + 10, kPageButtonSize, kPageButtonSize);
  SetupImageButton(menu.page2Button, "button_sell.dds", x + 50, y + 10, kPageButtonSize, kPageButtonSize);
  SetupImageButton(menu.page3Button, "button_sell.dds", x + 90, y + 10, kPageButtonSize, kPageButtonSize);
  // Every draw moves the buy-and-sell button to (x + 350, y + 170).
  SetupImageButton(menu.buySellButton, "button_dotrade.dds", x + 150, y, 128, 32);
}

void FillEquipmentDock(GameState& g) {
  StationMenu& menu = g.ui.stationMenu;
  for (int slot = 1; slot <= 6; ++slot) ClearGrid(*DockSlotList(menu, slot));
  ClearGrid(menu.inventoryList);
  int i = 0;
  for (EquipmentItem& item : g.ship.equipment) {
    // Spare items are offered back for half their price.
    if (!item.installed) {
      item.listIndex = i;
      if (DockPageShowsSlot(menu.dockPage, item.slot)) AddItem(menu.inventoryList, item, item.price / 2);
    } else if (ButtonGrid* list = DockSlotList(menu, item.slot)) {
      AddItem(*list, item, item.price / 2);
    }
    ++i;
  }
  ClearGrid(menu.offerList);
  if (!g.currentStation) return;
  for (EquipmentItem& item : g.currentStation->equipmentOffer)
    if (DockPageShowsSlot(menu.dockPage, item.slot)) AddItem(menu.offerList, item, item.price);
}

void DrawEquipmentDock(GameState& g) {
  const GameUi& ui = g.ui;
  StationMenu& menu = g.ui.stationMenu;
  const int x = menu.dockX, y = menu.dockY;
  DrawPageFrame(ui, x, y, kDockTitle);
  DrawPlainText(x + 120, 120, kMoneyLabel);
  DrawFormattedText(x + 220, 120, "%1d Cr", g.player.money);
  DrawPlainText(x + 120, 140, kDockFeeLabel);
  DrawFormattedText(x + 220, 140, "%d Cr", kDockFee);
  auto show = [&](ButtonGrid& list, int lx, int ly) {
    Place(list, lx, ly);
    DrawButtonGrid(ui, list);
  };
  switch (menu.dockPage) {
    case 1:
      show(menu.weaponsList, x + 120, y + 130);
      break;
    case 2:
      show(menu.shieldList, x + 120, y + 130);
      show(menu.batteryList, x + 120, y + 180);
      show(menu.reactorList, x + 120, y + 230);
      show(menu.driveList, x + 120, y + 280);
      break;
    case 3:
      show(menu.equipmentList, x + 120, y + 130);
      break;
    default:
      break;
  }
  show(menu.inventoryList, x + 120, y + 470);
  show(menu.offerList, x + 520, y + 130);
  DrawImageButton(menu.page1Button);
  DrawImageButton(menu.page2Button);
  DrawImageButton(menu.page3Button);
  menu.buySellButton.x = x + 350;
  menu.buySellButton.y = y + 170;
  DrawImageButton(menu.buySellButton);
}

void ClickEquipmentDock(GameState& g, int mx, int my) {
  StationMenu& menu = g.ui.stationMenu;
  const float now = AppTime();
  if (now < menu.dockClickTime + kDockCooldownMs) return;
  menu.dockClickTime = now;

  if (ImageButtonClicked(menu.page1Button, mx, my)) return ShowPage(g, 1);
  if (ImageButtonClicked(menu.page2Button, mx, my)) return ShowPage(g, 2);
  if (ImageButtonClicked(menu.page3Button, mx, my)) return ShowPage(g, 3);

  if (ImageButtonClicked(menu.buySellButton, mx, my)) {
    // Both happen in one press when both lists have a selection.
    BuySelected(g);
    SellSelected(g);
  }

  GameButton* e = SelectGridButton(menu.inventoryList, mx, my);
  if (!e) e = SelectGridButton(menu.offerList, mx, my);
  if (e) {
    EquipmentItem* item = e->tag.equipment;
    menu.dockSelection = ShipHolds(g, item) || OfferHolds(g, item) ? item : nullptr;
    return;
  }

  if (GridEntry(menu.inventoryList, menu.inventoryList.selected)) {
    // Only the lists of the page shown: the others keep the place of their
    // last draw, under the lists of this page.
    for (const PageList& p : kInstallOrder)
      if (DockPageShowsSlot(menu.dockPage, p.slot) && InstallIntoSlot(g, mx, my, p.slot, menu.*p.list)) return;
  }
  RecomputeShipStats(g.ship);
  ClearDockSelection(g);
}

bool InstallIntoSlot(GameState& g, int mx, int my, int slot, ButtonGrid& list) {
  StationMenu& menu = g.ui.stationMenu;
  // Only a spare item of the ship goes into a slot (an offer entry must be
  // bought first).
  EquipmentItem* s = menu.dockSelection;
  const bool installable = s && ShipHolds(g, s) && !s->installed && s->slot == slot && g.player.money >= kDockFee;
  if (GameButton* h = SelectGridButton(list, mx, my)) {
    // A swap: the installed item goes back to the spare items.
    EquipmentItem* old = ShipItemOf(g, h);
    if (installable && old) {
      g.player.money -= kDockFee;
      SetEquipmentInstalled(g.ship, *old, false);
      SetEquipmentInstalled(g.ship, *s, true);
      FillEquipmentDock(g);
      RecomputeShipStats(g.ship);
    }
    ClearDockSelection(g);
    return true;
  }
  if (GridCellAt(list, mx, my) >= 0 && installable) {
    g.player.money -= kDockFee;
    SetEquipmentInstalled(g.ship, *s, true);
    FillEquipmentDock(g);
    RecomputeShipStats(g.ship);
  }
  // An empty cell is no hit: the press goes on to the remaining slots.
  return false;
}

void RightClickEquipmentDock(GameState& g, int mx, int my) {
  StationMenu& menu = g.ui.stationMenu;
  const float now = AppTime();
  if (now < menu.dockRightClickTime + kDockCooldownMs) return;
  menu.dockRightClickTime = now;
  // Only the lists of the page shown can be hit.
  for (const PageList& p : kRemoveOrder) {
    if (!DockPageShowsSlot(menu.dockPage, p.slot)) continue;
    if (GameButton* e = SelectGridButton(menu.*p.list, mx, my)) {
      if (EquipmentItem* item = ShipItemOf(g, e)) {
        SetEquipmentInstalled(g.ship, *item, false);
        FillEquipmentDock(g);
        // The ship lets go of what was removed (a removed laser stops firing).
        RecomputeShipStats(g.ship);
      }
      break;
    }
  }
  ClearDockSelection(g);
}

void ClearDockSelection(GameState& g) {
  StationMenu& menu = g.ui.stationMenu;
  menu.dockSelection = nullptr;
  for (ButtonGrid* list : {&menu.inventoryList, &menu.offerList, &menu.weaponsList, &menu.equipmentList,
                           &menu.reactorList, &menu.driveList, &menu.shieldList, &menu.batteryList})
    list->selected = -1;
}

}  // namespace sw
