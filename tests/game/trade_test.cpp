// The pilot status, the trade page and the message board against the fake
// engine.
#include "game/pilot_trade_board.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

#include "game/cargo.h"
#include "tests/game/game_fixture.h"

namespace {

// "Vermögen:" in Windows-1252.
const std::string kMoneyBytes = std::string("Verm") + static_cast<char>(0xF6) + "gen:";

class TradeTest : public swtest::InterfaceTest {
 protected:
  void SetUp() override {
    InterfaceTest::SetUp();
    station.name = "Hafen Nord";
    station.type = "STATION";
  }

  // Docks at the station: the page set up and drawn once (which places it).
  void Dock() {
    g.docked = true;
    g.currentStation = &station;
    sw::SetupTradeScreen(g, g.ship, &station);
    sw::DrawTradeScreen(g);
  }

  // Docks where the station sells one good, ore at `price`, with `money` and
  // `held` units of junk in a hold of `capacity`; then selects the ore.
  void SelectOnlyGood(int money, int price, int capacity, int held) {
    station.saleList.clear();
    station.saleList.push_back({"Erz", "ore", 0, price});
    g.ship.cargo.clear();
    if (held) g.ship.cargo.push_back({"Schrott", "junk", held, 1});
    g.ship.cargoCapacity = capacity;
    g.player.money = money;
    Dock();
    PressGood(0);
  }

  // A press on entry i of the goods list, at (182, 190) with cells of 200 by 34.
  void PressGood(int i) { Press(200, 195 + 34 * i); }
  // A press on entry i of the cargo list, at (582, 190).
  void PressCargo(int i) { Press(600, 195 + 34 * i); }
  // The trade button: 64 pixels wide, at (62 + 350 + 43, 230).
  void PressTrade() { Press(460, 240); }
  // Drags the knob (the track at (412, 180)) from where it stands to `knob`
  // pixels, a frame per 20 pixels.
  void DragKnobTo(int knob) {
    for (int at = Trade().amount.knob; at != knob;) {
      at += std::clamp(knob - at, -20, 20);
      Press(412 + at, 190);
    }
  }
  // A press a second after the last one, then the frame's draw.
  void Press(int x, int y) {
    engine.appTime += 1000;
    sw::ClickTradeScreen(g, x, y);
    sw::DrawTradeScreen(g);
  }

  sw::TradeScreen& Trade() { return g.ui.stationMenu.trade; }

  sw::SpaceObjectRecord station;
};

TEST_F(TradeTest, PilotStatusShowsNameMoneyAndRanks) {
  sw::DrawPilotStatus(g);
  std::vector<std::tuple<std::string, int, int>> drawn;
  for (const auto& t : engine.texts) drawn.emplace_back(t.text, t.x, t.y);
  const std::vector<std::tuple<std::string, int, int>> expected = {
      {"Korvin", 20, 60},       {kMoneyBytes, 20, 90}, {"30000 Cr", 160, 90}, {"Handelsrang:", 20, 110},
      {"0", 160, 110},          {"Kampfrang:", 20, 130}, {"0", 160, 130},
  };
  EXPECT_EQ(drawn, expected);
  ASSERT_EQ(engine.images.size(), 1u);
  EXPECT_EQ(std::make_tuple(engine.images[0].x, engine.images[0].y, engine.images[0].width, engine.images[0].height),
            std::make_tuple(10, 50, 300, 300));
}

TEST_F(TradeTest, SetupListsTheStationsGoodsAndTheCargoItBuys) {
  station.saleList.push_back({"Erz", "ore", 3, 100});
  station.saleList.push_back({"Wasser", "water", 0, 12});
  station.purchaseList.push_back({"Gold", "gold", 0, 900});
  g.ship.cargo.push_back({"Gold", "gold", 4, 1});
  g.ship.cargo.push_back({"Schrott", "junk", 7, 5});
  Dock();
  const sw::TradeScreen& t = Trade();
  ASSERT_EQ(t.goodsList.entries.size(), 2u);
  EXPECT_EQ(t.goodsList.entries.front().label, "Erz");
  EXPECT_EQ(t.goodsList.entries.front().detail, "100 Cr");
  EXPECT_EQ(t.goodsList.entries.front().iconPath, "abstract::wastecanister.dds");
  // The station's stock is full again at every set-up.
  for (const auto& good : station.saleList) EXPECT_EQ(good.amount, 10000);
  ASSERT_EQ(t.cargoList.entries.size(), 1u);
  EXPECT_EQ(t.cargoList.entries.front().label, "Gold");
  EXPECT_EQ(t.cargoList.entries.front().detail, "4 x 900 Cr");
  EXPECT_EQ(g.ship.cargo.front().price, 900);
  EXPECT_EQ(std::make_tuple(t.goodsList.columns, t.goodsList.rows), std::make_tuple(1, 15));
  // Placed by the draw, with the titles in Windows-1252.
  EXPECT_EQ(std::make_tuple(t.goodsList.x, t.goodsList.y, t.goodsList.cellWidth), std::make_tuple(182, 190, 200));
  EXPECT_EQ(std::make_tuple(t.cargoList.x, t.cargoList.y), std::make_tuple(582, 190));
  EXPECT_EQ(t.goodsList.title, std::string("Stationsg") + static_cast<char>(0xFC) + "ter");
  EXPECT_EQ(std::make_tuple(t.amount.x, t.amount.y, t.amount.width, t.amount.maximum, t.amount.value),
            std::make_tuple(412, 180, 150, 100, 0));
  // Without a station nothing changes.
  sw::SetupTradeScreen(g, g.ship, nullptr);
  EXPECT_EQ(Trade().goodsList.entries.size(), 2u);
}

TEST_F(TradeTest, PageShowsTitleMoneyAndFreeSpace) {
  g.ship.cargoCapacity = 50;
  g.ship.cargo.push_back({"Erz", "ore", 50, 100});
  Dock();
  const auto* title = Text("Handel");
  ASSERT_TRUE(title);
  // The background is 64 wide: centred on it.
  EXPECT_EQ(std::make_pair(title->x, title->y), std::make_pair(62 + 32 - 18, 70));
  ASSERT_TRUE(Text(kMoneyBytes));
  EXPECT_EQ(std::make_pair(Text(kMoneyBytes)->x, Text(kMoneyBytes)->y), std::make_pair(182, 120));
  ASSERT_TRUE(Text("30000 Cr"));
  EXPECT_EQ(std::make_pair(Text("30000 Cr")->x, Text("30000 Cr")->y), std::make_pair(282, 120));
  ASSERT_TRUE(Text("0 (50)"));
  EXPECT_EQ(Text("0 (50)")->y, 140);
  // Nothing selected: no slider, no trade button.
  EXPECT_EQ(Text("0"), nullptr);
}

TEST_F(TradeTest, SelectingAGoodSetsTheSliderToWhatMoneyAndHoldAllow) {
  struct Case {
    const char* what;
    int money, price, capacity, held, maximum;
  };
  const std::vector<Case> cases = {
      {"hold limits", 30000, 100, 50, 0, 50},
      {"money limits", 30000, 1000, 50, 0, 30},
      {"stock limits", 30000000, 1, 20000, 0, 10000},
      {"full hold", 30000, 100, 50, 50, 0},
      {"over-full hold", 30000, 100, 50, 60, 0},
      {"no money", 0, 100, 50, 0, 0},
      {"debt", -500, 100, 50, 0, 0},
      {"free good", 30000, 0, 50, 0, 0},
      {"negative price", 30000, -5, 50, 0, 0},
      {"huge price", 30000, INT_MAX, 50, 0, 0},
  };
  for (const Case& c : cases) {
    SelectOnlyGood(c.money, c.price, c.capacity, c.held);
    EXPECT_EQ(Trade().goodsList.selected, 0) << c.what;
    EXPECT_EQ(Trade().amount.maximum, c.maximum) << c.what;
    EXPECT_EQ(Trade().amount.value, c.maximum) << c.what;
  }
}

TEST_F(TradeTest, DraggingTheKnobPicksTheAmount) {
  station.saleList.push_back({"Erz", "ore", 0, 100});
  g.ship.cargoCapacity = 50;
  Dock();
  PressGood(0);
  // 75 pixels of 150 with a maximum of 50.
  DragKnobTo(75);
  EXPECT_EQ(Trade().amount.value, 25);
  EXPECT_EQ(Trade().amount.knob, 75);
}

TEST_F(TradeTest, BuyingTakesMoneyAndFillsTheHold) {
  station.saleList.push_back({"Erz", "ore", 0, 100});
  station.purchaseList.push_back({"Erz", "ore", 0, 80});
  g.ship.cargoCapacity = 50;
  Dock();
  PressGood(0);
  DragKnobTo(75);  // 25 units
  PressTrade();
  EXPECT_EQ(g.player.money, 27500);
  ASSERT_EQ(g.ship.cargo.size(), 1u);
  EXPECT_EQ(g.ship.cargo.front().amount, 25);
  EXPECT_EQ(g.ship.cargo.front().goodsKey, "ore");
  // The page was rebuilt: the station buys ore, so the cargo list shows it.
  const sw::TradeScreen& t = Trade();
  EXPECT_EQ(t.goodsList.selected, -1);
  EXPECT_EQ(std::make_tuple(t.amount.maximum, t.amount.value), std::make_tuple(100, 0));
  ASSERT_EQ(t.cargoList.entries.size(), 1u);
  EXPECT_EQ(t.cargoList.entries.front().detail, "25 x 80 Cr");
}

TEST_F(TradeTest, BoughtGoodsTheStationDoesNotBuyAreNotOfferedForSale) {
  station.saleList.push_back({"Erz", "ore", 0, 100});
  g.ship.cargoCapacity = 50;
  Dock();
  PressGood(0);
  PressTrade();
  EXPECT_EQ(g.ship.cargo.front().amount, 50);
  EXPECT_TRUE(Trade().cargoList.entries.empty());
}

TEST_F(TradeTest, BuyingNeverGoesBelowZeroMoneyNorBeyondTheHold) {
  struct Case {
    const char* what;
    int money, price, capacity, held, slider;
    int moneyAfter, bought;
  };
  const std::vector<Case> cases = {
      {"plain", 30000, 100, 50, 0, 25, 27500, 25},
      {"slider beyond the money", 1000, 100, 500, 0, 400, 0, 10},
      {"slider beyond the hold", 30000, 100, 50, 40, 30, 29000, 10},
      {"full hold", 30000, 100, 50, 50, 10, 30000, 0},
      {"over-full hold", 30000, 100, 50, 70, 10, 30000, 0},
      {"free good", 30000, 0, 50, 0, 10, 30000, 0},
      {"negative price", 30000, -100, 50, 0, 10, 30000, 0},
      {"in debt", -10, 100, 50, 0, 10, -10, 0},
      {"exactly the money", 2500, 100, 50, 0, 25, 0, 25},
  };
  for (const Case& c : cases) {
    SelectOnlyGood(c.money, c.price, c.capacity, c.held);
    // The slider as it may stand when money or hold changed after selecting.
    Trade().amount.value = c.slider;
    sw::BuyGoods(g);
    EXPECT_EQ(g.player.money, c.moneyAfter) << c.what;
    const int32_t index = sw::FindCargo(g.ship.cargo, "ore");
    const int bought = index < 0 ? 0 : std::next(g.ship.cargo.begin(), index)->amount;
    EXPECT_EQ(bought, c.bought) << c.what;
  }
}

TEST_F(TradeTest, SellingPaysTheStationsPriceAndEmptiesTheEntry) {
  station.purchaseList.push_back({"Gold", "gold", 0, 900});
  g.ship.cargo.push_back({"Gold", "gold", 25, 1});
  Dock();
  PressCargo(0);
  EXPECT_EQ(std::make_tuple(Trade().amount.maximum, Trade().amount.value), std::make_tuple(25, 25));
  Trade().amount.value = 10;
  PressTrade();
  EXPECT_EQ(g.player.money, 30000 + 9000);
  ASSERT_EQ(g.ship.cargo.size(), 1u);
  EXPECT_EQ(g.ship.cargo.front().amount, 15);
  // Selling all of it removes the entry from the hold and the list.
  PressCargo(0);
  PressTrade();
  EXPECT_EQ(g.player.money, 30000 + 9000 + 15 * 900);
  EXPECT_TRUE(g.ship.cargo.empty());
  EXPECT_TRUE(Trade().cargoList.entries.empty());
}

TEST_F(TradeTest, SellingAtAPriceOfZeroOrBelowDoesNothing) {
  for (int price : {0, -50}) {
    station.purchaseList.clear();
    station.purchaseList.push_back({"Gold", "gold", 0, price});
    g.ship.cargo.clear();
    g.ship.cargo.push_back({"Gold", "gold", 5, 1});
    g.player.money = 100;
    Dock();
    PressCargo(0);
    PressTrade();
    EXPECT_EQ(g.player.money, 100) << price;
    ASSERT_EQ(g.ship.cargo.size(), 1u);
    EXPECT_EQ(g.ship.cargo.front().amount, 5);
  }
}

TEST_F(TradeTest, ACargoEntryRemovedAfterThePageWasBuiltIsNotSold) {
  // A mission step on docking removes cargo after the page was set up.
  station.purchaseList.push_back({"Gold", "gold", 0, 900});
  g.ship.cargo.push_back({"Gold", "gold", 5, 1});
  Dock();
  sw::RemoveCargo(g.ship.cargo, "gold", 5);
  PressCargo(0);
  EXPECT_EQ(Trade().amount.maximum, 0);
  Trade().amount.value = 5;
  sw::SellGoods(g);
  EXPECT_EQ(g.player.money, 30000);
  EXPECT_TRUE(g.ship.cargo.empty());
}

TEST_F(TradeTest, ClicksWithoutAStationDoNothingAndTheBusyFlagClears) {
  station.saleList.push_back({"Erz", "ore", 0, 100});
  Dock();
  g.currentStation = nullptr;
  PressGood(0);
  EXPECT_EQ(Trade().goodsList.selected, -1);
  EXPECT_FALSE(Trade().busy);
  // A trade with nothing selected changes nothing but rebuilds the page.
  g.currentStation = &station;
  PressTrade();
  EXPECT_EQ(g.player.money, 30000);
  EXPECT_FALSE(Trade().busy);
}

TEST_F(TradeTest, MessageBoardShowsFiveLinesAfterEveryDocking) {
  sw::SetupMessageBoard(g);
  sw::SetupMessageBoard(g);
  const sw::MessageBoard& b = g.ui.stationMenu.board;
  ASSERT_EQ(b.text.count, 5);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(b.text.lines[i], sw::kBoardLine);
  EXPECT_EQ(std::make_tuple(b.nextButton.x, b.nextButton.y, b.nextButton.width), std::make_tuple(212, 130, 120));
  // The previous button ends at 812: its image is 64 wide.
  EXPECT_EQ(std::make_tuple(b.previousButton.x, b.previousButton.y), std::make_tuple(812 - 64, 130));
  sw::DrawMessageBoard(g);
  ASSERT_TRUE(Text("Nachrichtenbrett"));
  ASSERT_TRUE(Text("Auftrag"));
  EXPECT_EQ(std::make_pair(Text("Auftrag")->x, Text("Auftrag")->y), std::make_pair(242, 200));
  int lines = 0;
  for (const auto& t : engine.texts)
    if (t.text == sw::kBoardLine) {
      EXPECT_EQ(t.x, 242);
      EXPECT_EQ(t.y, 250 + 20 * lines);
      ++lines;
    }
  EXPECT_EQ(lines, 5);
}

TEST_F(TradeTest, MissingPreviousImageCountsAsWidthZero) {
  engine.missing.insert("abstract::button_prev.dds");
  sw::SetupMessageBoard(g);
  EXPECT_EQ(g.ui.stationMenu.board.previousButton.x, 812);
}

}  // namespace
