/*
 * Draws the pilot status window, builds, draws and handles the station trade page, and sets up and
 * draws the message board. SetupTradeScreen fills two button grids whose entries carry tags
 * pointing at CargoItem entries in the station's sale list and in the ship's cargo.
 * ClickTradeScreen turns a list selection into the slider's range, and the trade button passes the
 * slider value to BuyGoods or SellGoods. Those two check through Holds that the tagged entry is
 * still in its list before using it, and every trade is followed by a rebuild. The busy flag held
 * during a click makes DrawTradeScreen skip the page.
 */
#include "game/pilot_trade_board.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "game/cargo.h"
#include "game/helpers.h"
#include "game/ui_kit.h"

namespace sw {

namespace {

// Both lists get one column of this many rows, set on each grid at the end of every rebuild.
constexpr int kTradeRows = 15;
constexpr int kTradeCellWidth = 200;
constexpr int kSliderWidth = 150;
// The slider's maximum after a rebuild, before any entry is chosen; a selection replaces it with
// the amount that can actually be traded.
constexpr int kSliderStartMaximum = 100;
// Every rebuild fills the station's stock again.
constexpr int kStationStock = 10000;
constexpr int kBoardLines = 5;
constexpr const char* kGoodsIcon = "wastecanister.dds";

// A missing image counts as width 0, without asking the engine about it.
int ImageWidth(Handle texture) { return texture ? TextureWidth(texture) : 0; }

// Selection is judged by whether GridEntry yields an entry at the index, so the draw and the trade
// button use the same test.
bool HasSelection(ButtonGrid& grid) { return GridEntry(grid, grid.selected) != nullptr; }

}  // namespace

void DrawPilotStatus(GameState& g) {
  const GameUi& ui = g.ui;
  const PilotStatusWindow& w = ui.pilotStatus;
  DrawWindowFrame(ui, w.x, w.y, kPilotName);
  DrawPlainText(w.x + 10, w.y + 40, kMoneyLabel);
  DrawFormattedText(w.x + 150, w.y + 40, "%1d Cr", g.player.money);
  DrawPlainText(w.x + 10, w.y + 60, kTradeRankLabel);
  DrawFormattedText(w.x + 150, w.y + 60, "%1d", g.player.tradeRank);
  DrawPlainText(w.x + 10, w.y + 80, kCombatRankLabel);
  DrawFormattedText(w.x + 150, w.y + 80, "%1d", g.player.combatRank);
}

// With capacity 50 and 20 units held, 30 are free.
int FreeCargoSpace(const ShipState& ship) { return ship.cargoCapacity - CargoTotal(ship.cargo); }

void SetupTradeScreen(GameState& g, ShipState& ship, SpaceObjectRecord* station) {
  if (!station) return;
  TradeScreen& t = g.ui.stationMenu.trade;
  ClearGrid(t.goodsList);
  ClearGrid(t.cargoList);
  t.goodsList.selected = -1;
  t.cargoList.selected = -1;
  // Every draw places the trade button again; the second button is never used.
  SetupImageButton(t.tradeButton, "button_dotrade.dds", t.x + 150, t.y, 128, 32);
  SetupImageButton(t.secondButton, "button.dds", t.x + 150, t.y + 40, 128, 32);
  t.amount.width = kSliderWidth;
  SetSliderRange(t.amount, kSliderStartMaximum, 0);
  // Each station good becomes one goods-list entry, tagged with a pointer into the station's sale
  // list and labelled with its price per unit.
  for (CargoItem& good : station->saleList) {
    good.amount = kStationStock;
    ButtonTag tag;
    tag.cargo = &good;
    AddGridButton(t.goodsList, good.name, FormatText("%d Cr", good.price), kGoodsIcon, tag);
  }
  // Only cargo the station buys is listed; its price is overwritten with the station's buying
  // price, which SellGoods then pays out.
  for (CargoItem& held : ship.cargo) {
    if (!StationBuys(station, held.goodsKey)) continue;
    held.price = StationBuyPrice(station, held.goodsKey);
    ButtonTag tag;
    tag.cargo = &held;
    AddGridButton(t.cargoList, held.name, FormatText("%d x %d Cr", held.amount, held.price), kGoodsIcon, tag);
  }
  for (ButtonGrid* list : {&t.goodsList, &t.cargoList}) {
    list->columns = 1;
    list->rows = kTradeRows;
  }
}

void DrawTradeScreen(GameState& g) {
  const GameUi& ui = g.ui;
  TradeScreen& t = g.ui.stationMenu.trade;
  // While ClickTradeScreen has the busy flag set, the draw leaves the page untouched.
  if (t.busy) return;
  t.x = kPageX;
  t.y = kPageY;
  const int x = t.x, y = t.y;
  DrawPageFrame(ui, x, y, kTradeTitle);
  // The lists, slider and button are placed whether or not the background
  // loaded: without it they would stay where the set-up left them, over the
  // tab buttons.
  t.goodsList.x = x + 120;
  t.goodsList.y = y + 130;
  t.goodsList.title = kGoodsListTitle;
  t.goodsList.cellWidth = kTradeCellWidth;
  t.cargoList.x = x + 520;
  t.cargoList.y = y + 130;
  t.cargoList.title = kCargoTitle;
  t.cargoList.cellWidth = kTradeCellWidth;
  t.amount.x = x + 350;
  t.amount.y = y + 120;
  // Centres the trade button under the 150-pixel slider: a 128-pixel texture gives (150 - 128) / 2
  // = 11 pixels right of the slider's left edge.
  t.tradeButton.x = x + 350 + (kSliderWidth - ImageWidth(t.tradeButton.texture)) / 2;
  t.tradeButton.y = y + 170;

  DrawPlainText(x + 120, 120, kMoneyLabel);
  DrawFormattedText(x + 220, 120, "%d Cr", g.player.money);
  DrawPlainText(x + 120, 140, kCargoLabel);
  // Free space, then capacity in brackets: 20 units held in a hold of 50 shows "30 (50)".
  DrawFormattedText(x + 220, 140, "%d (%d)", FreeCargoSpace(g.ship), g.ship.cargoCapacity);
  DrawButtonGrid(ui, t.goodsList);
  DrawButtonGrid(ui, t.cargoList);
  // The slider and the trade button appear only while one of the two lists has a selection.
  if (HasSelection(t.goodsList) || HasSelection(t.cargoList)) {
    DrawSlider(t.amount);
    DrawImageButton(t.tradeButton);
  }
}

void ClickTradeScreen(GameState& g, int mx, int my) {
  TradeScreen& t = g.ui.stationMenu.trade;
  t.busy = true;
  if (!g.currentStation) {
    t.busy = false;
    return;
  }
  // A goods click clears the cargo selection, so at most one list is selected; the slider's range
  // and value become the buyable amount.
  if (GameButton* e = SelectGridButton(t.goodsList, mx, my)) {
    t.cargoList.selected = -1;
    int a = 0;
    // A good without a price, or a hold already over full, gives nothing to
    // buy; otherwise as many as the stock, the money and the hold allow.
    if (const CargoItem* good = e->tag.cargo; good && good->price > 0) {
      a = good->amount;
      const int money = std::max(g.player.money, 0);
      // The product is taken in 64 bits so it cannot overflow. Example: price 30, stock 10000,
      // money 250 gives 250 / 30 = 8; with 5 free units it drops to 5.
      if (static_cast<int64_t>(good->price) * a > money) a = money / good->price;
      const int free = FreeCargoSpace(g.ship);
      if (a >= free) a = free;
      // A negative free space, from a hold over capacity, would make a negative; it is raised to
      // 0.
      a = std::max(a, 0);
    }
    SetSliderRange(t.amount, a, a);
  }
  // Selling offers the whole held amount, or 0 when the tagged entry is no longer in the ship's
  // cargo.
  if (GameButton* e = SelectGridButton(t.cargoList, mx, my)) {
    t.goodsList.selected = -1;
    const int held = e->tag.cargo && Holds(g.ship.cargo, e->tag.cargo) ? e->tag.cargo->amount : 0;
    SetSliderRange(t.amount, held, held);
  }
  // The knob is dragged on every call, including the one that just selected an entry.
  DragSlider(t.amount, mx, my);
  if (ImageButtonClicked(t.tradeButton, mx, my)) {
    if (HasSelection(t.goodsList)) BuyGoods(g);
    if (HasSelection(t.cargoList)) SellGoods(g);
    // The rebuild clears both selections, retags the entries against the changed lists and resets
    // the slider.
    SetupTradeScreen(g, g.ship, g.currentStation);
  }
  t.busy = false;
}

void BuyGoods(GameState& g) {
  TradeScreen& t = g.ui.stationMenu.trade;
  const GameButton* e = GridEntry(t.goodsList, t.goodsList.selected);
  // The tag is used only after Holds confirms it still lies in the current station's sale list.
  if (!e || !e->tag.cargo || !g.currentStation || !Holds(g.currentStation->saleList, e->tag.cargo)) return;
  const CargoItem& good = *e->tag.cargo;
  // A price of 0 or below, or no free space, trades nothing.
  if (good.price <= 0) return;
  // Example: slider 40, 25 free, money 300 at price 20 gives min(40, 25) = 25, then min(25, 300 /
  // 20 = 15) = 15 bought for 300.
  int a = std::min(t.amount.value, FreeCargoSpace(g.ship));
  // The money never goes below 0, whatever the slider says.
  a = std::min(a, std::max(g.player.money, 0) / good.price);
  if (a <= 0) return;
  g.player.money -= good.price * a;
  AddCargo(g.ship.cargo, good.name, good.goodsKey, a, good.price);
}

void SellGoods(GameState& g) {
  TradeScreen& t = g.ui.stationMenu.trade;
  const GameButton* e = GridEntry(t.cargoList, t.cargoList.selected);
  if (!e || !e->tag.cargo || !Holds(g.ship.cargo, e->tag.cargo)) return;
  const CargoItem& held = *e->tag.cargo;
  if (held.price <= 0) return;
  const int a = std::min(t.amount.value, held.amount);
  if (a <= 0) return;
  // The sum is formed in 64 bits and capped at the largest int32, so a large sale saturates the
  // money instead of wrapping.
  const int64_t money = static_cast<int64_t>(g.player.money) + static_cast<int64_t>(held.price) * a;
  g.player.money = static_cast<int32_t>(std::min<int64_t>(money, std::numeric_limits<int32_t>::max()));
  // The entry may go with the sale: the key is copied first.
  const std::string key = held.goodsKey;
  RemoveCargo(g.ship.cargo, key, a);
}

void SetupMessageBoard(GameState& g) {
  MessageBoard& b = g.ui.stationMenu.board;
  // The next button sits at x 212; the previous one is placed so its right edge lands at x 812
  // whatever its texture width.
  SetupImageButton(b.nextButton, "button_next.dds", 212, 130, 120, 34);
  b.nextButton.x = 212;
  b.nextButton.y = 130;
  SetupImageButton(b.previousButton, "button_prev.dds", 0, 130, 120, 34);
  b.previousButton.x = 812 - ImageWidth(b.previousButton.texture);
  b.previousButton.y = 130;
  b.text.x = 242;
  b.text.y = 250;
  ClearLabel(b.text);
  // The text is rebuilt from scratch: five copies of the same line.
  for (int i = 0; i < kBoardLines; ++i) AppendLabelLine(b.text, kBoardLine);
}

void DrawMessageBoard(GameState& g) {
  const GameUi& ui = g.ui;
  MessageBoard& b = g.ui.stationMenu.board;
  b.x = kPageX;
  b.y = kPageY;
  DrawPageFrame(ui, b.x, b.y, kBoardTitle);
  // Only the heading uses the large font; the normal font is restored for the buttons and text.
  UseFont(ui.largeFont);
  DrawPlainText(242, b.y + 140, kBoardHeading);
  UseFont(ui.normalFont);
  // The board's buttons are drawn only; it reacts to no clicks.
  DrawImageButton(b.nextButton);
  DrawImageButton(b.previousButton);
  DrawLabel(b.text);
}

}  // namespace sw
