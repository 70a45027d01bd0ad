/*
 * Runs the overlay windows: the stations and missions lists and the pilot status toggled by F1 to
 * F3, the mission pop-up that can open a communication dialog, and the four-tab station menu.
 * HandleWindowKeys and the Click functions change visibility, selection and the current tab; the
 * Draw functions then render from that state. A list is refilled from the current sector or the
 * mission table each time its window opens. After any F-key press, at most one of the three F-key
 * windows is visible.
 */
#include "game/windows.h"

#include "game/cargo.h"
#include "game/equipment_dock.h"
#include "game/helpers.h"
#include "game/keys.h"
#include "game/pilot_trade_board.h"
#include "game/ui_kit.h"

namespace sw {

namespace {

// The list windows have their list 40 pixels below the top.
constexpr int kWindowCellWidth = 280;
constexpr int kWindowCellHeight = 34;
constexpr int kStationsRows = 10;
constexpr int kMissionsRows = 7;

// The mission pop-up: a 420 by 140 frame with its button inside.
constexpr int kPopupWidth = 420;
constexpr int kPopupHeight = 140;

// The station menu's four tabs, 120 by 34 along the top of the window.
constexpr int kTabWidth = 120;
constexpr int kTabHeight = 34;

bool MouseButtonDown(int button) { return MouseDown(button) != 0; }

void DrawListWindow(GameState& g, ListWindow& window, const char* title, int rows) {
  GameUi& ui = g.ui;
  DrawWindowFrame(ui, window.x, window.y, title);
  // The list follows the window on every draw.
  ButtonGrid& list = window.list;
  // Position and size are rewritten on every draw, so the list moves with its window and grid
  // settings made anywhere else are overwritten.
  list.x = window.x + 10;
  list.y = window.y + 40;
  list.cellWidth = kWindowCellWidth;
  list.cellHeight = kWindowCellHeight;
  list.columns = 1;
  list.rows = rows;
  DrawButtonGrid(ui, list);
}

}  // namespace

void HandleWindowKeys(GameState& g) {
  GameUi& ui = g.ui;
  // Clicks repeat every frame while the button is held, with the same result.
  if (ui.missionsWindow.visible && MouseButtonDown(ENGINE_MOUSE_LEFT)) {
    const int mx = MouseX(), my = MouseY();
    GameButton* e = SelectGridButton(ui.missionsWindow.list, mx, my);
    // A mission entry opens its pop-up. Since clicks repeat while the button is held, the pop-up
    // is filled again on every frame the button stays down.
    if (e && e->tag.mission) ShowMissionPopup(g, e->tag.mission);
  }
  if (ui.stationsWindow.visible && MouseButtonDown(ENGINE_MOUSE_LEFT)) {
    const int mx = MouseX(), my = MouseY();
    GameButton* e = SelectGridButton(ui.stationsWindow.list, mx, my);
    // A station entry becomes both the current station and the selected entity; that entity is
    // null if the station's model failed to load.
    if (e && e->tag.object) {
      g.currentStation = e->tag.object;
      g.selectedEntity = e->tag.object->entity;
    }
  }
  // Each key is asked once per frame; KeyHit counts a press once.
  if (KeyHit(kKeyF1)) {
    ui.missionsWindow.visible = false;
    ui.pilotStatus.visible = !ui.pilotStatus.visible;
    ui.stationsWindow.visible = false;
  }
  if (KeyHit(kKeyF2)) {
    ui.pilotStatus.visible = false;
    ui.missionsWindow.visible = !ui.missionsWindow.visible;
    ui.stationsWindow.visible = false;
    // The list is filled only when the window opens, so changes made while it stays open appear
    // only after it is reopened.
    if (ui.missionsWindow.visible) FillMissionsWindow(g);
  }
  if (KeyHit(kKeyF3)) {
    ui.pilotStatus.visible = false;
    ui.missionsWindow.visible = false;
    ui.stationsWindow.visible = !ui.stationsWindow.visible;
    if (ui.stationsWindow.visible) FillStationsWindow(g);
  }
}

void DrawStationsWindow(GameState& g) { DrawListWindow(g, g.ui.stationsWindow, kStationsTitle, kStationsRows); }

void DrawMissionsWindow(GameState& g) { DrawListWindow(g, g.ui.missionsWindow, kMissionsTitle, kMissionsRows); }

void FillStationsWindow(GameState& g) {
  ButtonGrid& list = g.ui.stationsWindow.list;
  ClearGrid(list);
  if (!g.currentSector) return;
  for (SpaceObjectRecord* object : g.currentSector->objects) {
    // Only objects of type STATION are listed, each with no detail and no icon.
    if (!object || object->type != "STATION") continue;
    ButtonTag tag;
    tag.object = object;
    AddGridButton(list, object->name, "", "", tag);
  }
}

void FillMissionsWindow(GameState& g) {
  ButtonGrid& list = g.ui.missionsWindow.list;
  ClearGrid(list);
  for (MissionRecord* mission : g.universe.missions) {
    // Only missions whose state is 0 are listed.
    if (!mission || mission->state != 0) continue;
    ButtonTag tag;
    tag.mission = mission;
    AddGridButton(list, mission->title, "", "", tag);
  }
}

void ShowMissionPopup(GameState& g, MissionRecord* mission) {
  if (!mission) return;
  MissionPopup& popup = g.ui.missionPopup;
  popup.mission = mission;
  ClearLabel(popup.text);
  // A mission with state 1 shows its done lines and any other state its offer lines; lines past
  // the label's ten are dropped.
  const auto& lines = mission->state == 1 ? mission->doneLines : mission->offerLines;
  for (const std::string& line : lines) AppendLabelLine(popup.text, line);
  // The button is placed from the pop-up's position when it is shown, while the label is
  // repositioned on every draw.
  SetupImageButton(popup.button, "button.dds", popup.x + 150, popup.y + 100, 128, 32);
  popup.visible = true;
}

void DrawMissionPopup(GameState& g) {
  MissionPopup& popup = g.ui.missionPopup;
  if (!popup.visible) return;
  popup.text.x = popup.x + 5;
  popup.text.y = popup.y + 5;
  DrawImageButton(popup.button);
  DrawLabel(popup.text);
  // The frame has no background.
  DrawOutline(popup.x, popup.y, kPopupWidth, kPopupHeight);
}

void ClickMissionPopup(GameState& g, int mx, int my) {
  MissionPopup& popup = g.ui.missionPopup;
  if (!popup.visible || !ImageButtonClicked(popup.button, mx, my)) return;
  // The dialog opens only when FindDueDialogue returns one, but the pop-up closes either way. The
  // button's cooldown keeps a held press from acting twice within 750 ms.
  if (DialogueRecord* d = FindDueDialogue(g)) OpenCommDialog(g, d, 60);
  popup.visible = false;
}

void SetupStationMenu(GameState& g) {
  StationMenu& menu = g.ui.stationMenu;
  // The three pages are set up before the tabs, with the trade screen bound to the ship and the
  // current station.
  SetupEquipmentDock(g);
  SetupTradeScreen(g, g.ship, g.currentStation);
  SetupMessageBoard(g);
  SetupImageButton(menu.startButton, "button_start.dds", 10, 10, kTabWidth, kTabHeight);
  SetupImageButton(menu.tradeButton, "button_trade.dds", 140, 10, kTabWidth, kTabHeight);
  SetupImageButton(menu.equipmentButton, "button_equipment.dds", 270, 10, kTabWidth, kTabHeight);
  SetupImageButton(menu.messageButton, "button_message.dds", 400, 10, kTabWidth, kTabHeight);
}

void DrawStationMenu(GameState& g) {
  StationMenu& menu = g.ui.stationMenu;
  DrawImageButton(menu.startButton);
  DrawImageButton(menu.tradeButton);
  DrawImageButton(menu.equipmentButton);
  DrawImageButton(menu.messageButton);
  // Any tab other than 1 to 3, such as the -1 set after launching, draws only the four tab
  // buttons.
  switch (menu.tab) {
    case 1: DrawTradeScreen(g); break;
    case 2: DrawEquipmentDock(g); break;
    case 3: DrawMessageBoard(g); break;
    default: break;
  }
}

void ClickStationMenu(GameState& g, int mx, int my) {
  StationMenu& menu = g.ui.stationMenu;
  if (ImageButtonClicked(menu.startButton, mx, my)) {
    Launch(g);
    // Setting the tab to -1 after launching means no page is drawn or sent clicks until another
    // tab is chosen.
    menu.tab = -1;
  }
  if (ImageButtonClicked(menu.tradeButton, mx, my)) menu.tab = 1;
  if (ImageButtonClicked(menu.equipmentButton, mx, my)) menu.tab = 2;
  if (ImageButtonClicked(menu.messageButton, mx, my)) menu.tab = 3;
  // The press that opens a page reaches that page in the same call.
  if (menu.tab == 1) ClickTradeScreen(g, mx, my);
  else if (menu.tab == 2) ClickEquipmentDock(g, mx, my);
}

}  // namespace sw
