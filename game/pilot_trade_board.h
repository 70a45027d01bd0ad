// Three screens of the interface: the pilot status window (F1), the trade page
// of the station menu (tab 1: the station's goods, the ship's cargo that the
// station buys, an amount slider and one button that buys or sells) and the
// message board (tab 3). Money is whole credits, shown with "Cr".
#pragma once

#include "game/game_state.h"

namespace sw {

// Texts, Windows-1252 as the fonts expect.
inline constexpr const char* kPilotName = "Korvin";
inline constexpr const char* kMoneyLabel = "Verm\xF6" "gen:";
inline constexpr const char* kTradeRankLabel = "Handelsrang:";
inline constexpr const char* kCombatRankLabel = "Kampfrang:";
inline constexpr const char* kTradeTitle = "Handel";
inline constexpr const char* kGoodsListTitle = "Stationsg\xFC" "ter";
inline constexpr const char* kCargoTitle = "Laderaum";
inline constexpr const char* kCargoLabel = "Laderaum:";
inline constexpr const char* kBoardTitle = "Nachrichtenbrett";
inline constexpr const char* kBoardHeading = "Auftrag";
inline constexpr const char* kBoardLine =
    "Hallo Pilot bla bla bla bla bla blabla bla blabla bla blabla bla blabla bla bla";

// The station pages' origin, set on their first draw.
inline constexpr int kPageX = 62;
inline constexpr int kPageY = 60;

// Name, money and ranks.
void DrawPilotStatus(GameState& g);

// Free cargo space: capacity less the cargo held (negative when the capacity
// was lowered below the load).
int FreeCargoSpace(const ShipState& ship);

// Rebuilds the trade page from the station's sale list and the ship's cargo
// that the station buys; selections cleared, slider 0 of 100. Nothing
// without a station.
void SetupTradeScreen(GameState& g, ShipState& ship, SpaceObjectRecord* station);
void DrawTradeScreen(GameState& g);
// Every frame while mouse button 1 is down on tab 1: list selections set the
// slider's range, the knob follows the mouse, the trade button buys or sells.
void ClickTradeScreen(GameState& g, int mx, int my);
// The slider's amount of the selected good, at most what the hold and the
// money allow; nothing for a price of 0 or below or a full hold.
void BuyGoods(GameState& g);
// The slider's amount of the selected cargo entry, at most what it holds, at
// the station's buying price; nothing for a price of 0 or below.
void SellGoods(GameState& g);

// The board's two buttons and its five lines; on every docking.
void SetupMessageBoard(GameState& g);
void DrawMessageBoard(GameState& g);

}  // namespace sw
