// The interface windows: the pilot status, missions and stations windows that
// F1, F2 and F3 show and hide, the mission pop-up with its one button, and the
// station menu shown while docked (four tabs over the trade page, the
// equipment dock and the message board; the first tab launches the ship).
// All of them are records of GameUi drawn and clicked every frame.
#pragma once

#include "game/game_state.h"

namespace sw {

// Window titles, Windows-1252 as the fonts expect.
inline constexpr const char* kStationsTitle = "Stationen";
inline constexpr const char* kMissionsTitle = "Auftr\xE4" "ge";

// Clicks on the missions and stations windows while mouse button 1 is down,
// then F1, F2 and F3: each key shows its window and hides the other two, or
// hides its window when it is shown. Opening the missions or stations window
// rebuilds its list.
void HandleWindowKeys(GameState& g);

// The stations and missions windows: background, title and list.
void DrawStationsWindow(GameState& g);
void DrawMissionsWindow(GameState& g);
// The stations of the current sector; the open missions.
void FillStationsWindow(GameState& g);
void FillMissionsWindow(GameState& g);

// Fills the pop-up with the mission's offer lines (its done lines once it is
// completed) and shows it; nothing for no mission.
void ShowMissionPopup(GameState& g, MissionRecord* mission);
// The pop-up's button, text and frame while it is shown.
void DrawMissionPopup(GameState& g);
// The pop-up's button (750 ms cooldown) opens the dialogue that is due, if
// any, and hides the pop-up.
void ClickMissionPopup(GameState& g, int mx, int my);

// On docking, after the current station is set: the equipment dock, the trade
// page, the message board and the four tab buttons. The tab stays as it was.
void SetupStationMenu(GameState& g);
// The tab buttons and the page of the chosen tab.
void DrawStationMenu(GameState& g);
// The tab buttons (the start button launches), then the press goes to the page
// of the tab as it is now: the trade page or the equipment dock.
void ClickStationMenu(GameState& g, int mx, int my);

}  // namespace sw
