// The equipment dock, page 2 of the station menu: buys equipment from the
// station, sells the ship's spare equipment for half its price, and installs
// or removes equipment in the ship's six slots (installing costs the dock fee).
// Its records are the dock members of StationMenu; the ship's equipment list
// is the only lasting state, the lists are views rebuilt after every change.
#pragma once

#include "game/game_state.h"

namespace sw {

inline constexpr int kDockFee = 100;              // Cr per installation
inline constexpr float kDockCooldownMs = 500;     // between accepted presses of one button
inline constexpr int kDockInventoryLimit = 10;    // spare items before buying stops

// Texts, Windows-1252 as the fonts expect.
inline constexpr const char* kDockTitle = "Ausr\xFC" "stungsdock";
inline constexpr const char* kDockFeeLabel = "Dockkosten:";
inline constexpr const char* kWeaponsTitle = "Waffen";
inline constexpr const char* kReactorTitle = "Reaktor";
inline constexpr const char* kBatteryTitle = "Batterie";
inline constexpr const char* kDriveTitle = "Antrieb";
inline constexpr const char* kShieldTitle = "Schild";
inline constexpr const char* kEquipmentTitle = "Ausr\xFC" "stung";
inline constexpr const char* kInventoryTitle = "Verf\xFC" "gbar";

// Whether the dock page (1 to 3) shows the slot: page 1 slot 1, page 2 slots
// 2 to 5, page 3 slot 6.
bool DockPageShowsSlot(int page, int slot);
// The slot list of a slot (1 to 6), or none.
ButtonGrid* DockSlotList(StationMenu& menu, int slot);

// On docking: origin (62, 60), page 1, the lists and the buttons.
void SetupEquipmentDock(GameState& g);
// Rebuilds every list from the ship's equipment and the station's offer.
void FillEquipmentDock(GameState& g);
void DrawEquipmentDock(GameState& g);
// Every frame while mouse button 1 is down on tab 2 (500 ms cooldown): page
// buttons, buying and selling, selecting, installing into a slot.
void ClickEquipmentDock(GameState& g, int mx, int my);
// Every frame while mouse button 2 is down on tab 2 (500 ms cooldown): removes
// the installed item under the mouse from its slot on the page shown.
void RightClickEquipmentDock(GameState& g, int mx, int my);
// Installs the selected spare item into the slot list under the mouse, for
// the dock fee; true when an installed entry was hit (a swap, or a refusal).
bool InstallIntoSlot(GameState& g, int mx, int my, int slot, ButtonGrid& list);
// No selected item and no selection in the eight lists.
void ClearDockSelection(GameState& g);

}  // namespace sw
