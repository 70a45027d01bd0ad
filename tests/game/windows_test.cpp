// The interface windows, the mission pop-up and the station menu against the
// fake engine.
#include "game/windows.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "game/equipment_dock.h"
#include "game/keys.h"
#include "game/pilot_trade_board.h"
#include "tests/game/game_fixture.h"

namespace {

using swtest::FakeObject;
using swtest::Labels;

// Drives the windows code through the fake engine, one frame at a time. Each frame optionally hits
// one key and then runs HandleWindowKeys, and the tests check the visibility flags, the list
// labels and whatever images, texts and lines the fake engine recorded. The fixture owns every
// mission, object, dialogue and page it creates in unique_ptr vectors and hands raw pointers to
// g.universe and to its own sector, so those pointers stay valid for the whole test. The click
// tests always draw a list window before holding the mouse over it.
class WindowsTest : public swtest::InterfaceTest {
 protected:
  // One frame of the window keys with the given key hit (0 for none).
  void Frame(int key) {
    if (key) engine.Hit(key);
    sw::HandleWindowKeys(g);
  }

  // The order is pilot status, missions, stations, matching the comment on Case::visible.
  std::tuple<bool, bool, bool> Visible() const {
    return {g.ui.pilotStatus.visible, g.ui.missionsWindow.visible, g.ui.stationsWindow.visible};
  }

  // State 0 is what the missions window lists as open; state 1 makes the pop-up show doneLines
  // instead. Both line sets have four entries, which is why the pop-up tests expect a count of 4.
  sw::MissionRecord* AddMission(const std::string& title, int state) {
    missions.push_back(std::make_unique<sw::MissionRecord>());
    sw::MissionRecord* m = missions.back().get();
    m->title = title;
    m->state = state;
    m->offerLines = {"Bringe 10 Erz", "nach Hafen Nord.", "", "Lohn 500 Cr"};
    m->doneLines = {"Danke, Pilot.", "", "", ""};
    g.universe.missions.push_back(m);
    return m;
  }

  // The object goes only into the fixture's sector, which stays unseen until a test points
  // g.currentSector at it. Its fake entity is what a held station entry selects.
  sw::SpaceObjectRecord* AddObject(const std::string& name, const std::string& type) {
    objects.push_back(std::make_unique<sw::SpaceObjectRecord>());
    sw::SpaceObjectRecord* o = objects.back().get();
    o->name = name;
    o->type = type;
    o->entity = engine.Make("model", name);
    sector.objects.push_back(o);
    return o;
  }

  // A dialogue with no conditions and one page: due whenever it is asked for.
  sw::DialogueRecord* AddDueDialogue() {
    // The page is kept in its own vector because the dialogue holds only a raw pointer to it.
    pages.push_back(std::make_unique<sw::DialoguePage>());
    pages.back()->line1 = "Hallo";
    dialogues.push_back(std::make_unique<sw::DialogueRecord>());
    dialogues.back()->pages.push_back(pages.back().get());
    g.universe.dialogues.push_back(dialogues.back().get());
    return dialogues.back().get();
  }

  // Nothing releases the button, so every later frame sees the same press at the same place.
  void HoldMouse(int x, int y) {
    engine.mouseDown.insert(ENGINE_MOUSE_LEFT);
    engine.mouseX = x;
    engine.mouseY = y;
  }

  sw::SectorRecord sector;
  std::vector<std::unique_ptr<sw::MissionRecord>> missions;
  std::vector<std::unique_ptr<sw::SpaceObjectRecord>> objects;
  std::vector<std::unique_ptr<sw::DialogueRecord>> dialogues;
  std::vector<std::unique_ptr<sw::DialoguePage>> pages;
};

TEST_F(WindowsTest, FunctionKeysShowOneWindowAtATime) {
  using sw::kKeyF1, sw::kKeyF2, sw::kKeyF3;
  struct Case {
    std::vector<int> keys;
    std::tuple<bool, bool, bool> visible;  // pilot status, missions, stations
  };
  const std::vector<Case> cases = {
      {{}, {false, false, false}},
      {{kKeyF1}, {true, false, false}},
      {{kKeyF1, kKeyF1}, {false, false, false}},
      {{kKeyF2}, {false, true, false}},
      {{kKeyF2, kKeyF2}, {false, false, false}},
      {{kKeyF2, kKeyF1}, {true, false, false}},
      {{kKeyF3}, {false, false, true}},
      {{kKeyF1, kKeyF3}, {false, false, true}},
      {{kKeyF3, kKeyF2}, {false, true, false}},
      {{kKeyF3, kKeyF3, kKeyF1}, {true, false, false}},
  };
  for (const Case& c : cases) {
    // The fixture is shared by all cases, so each case starts with all three windows closed.
    g.ui.pilotStatus.visible = g.ui.missionsWindow.visible = g.ui.stationsWindow.visible = false;
    // Each key gets its own frame. Repeating a key toggles its window shut, and another key swaps
    // windows: {F3, F3, F1} opens stations, closes them, then opens pilot status.
    for (int key : c.keys) Frame(key);
    EXPECT_EQ(Visible(), c.visible) << "after " << c.keys.size() << " keys";
    // A frame without a key changes nothing.
    Frame(0);
    EXPECT_EQ(Visible(), c.visible);
  }
}

TEST_F(WindowsTest, OpeningTheMissionsWindowListsTheOpenMissions) {
  AddMission("Erz liefern", 0);
  AddMission("Erledigt", 1);
  AddMission("Geleitschutz", 0);
  Frame(sw::kKeyF2);
  // "Erledigt" has state 1 and is left out.
  EXPECT_EQ(Labels(g.ui.missionsWindow.list), (std::vector<std::string>{"Erz liefern", "Geleitschutz"}));
  for (const auto& b : g.ui.missionsWindow.list.entries) {
    EXPECT_TRUE(b.detail.empty());
    EXPECT_EQ(b.icon, nullptr);
  }
  // Closing keeps the entries; opening again rebuilds them.
  missions[0]->state = 1;
  Frame(sw::kKeyF2);
  EXPECT_EQ(g.ui.missionsWindow.list.entries.size(), 2u);
  Frame(sw::kKeyF2);
  EXPECT_EQ(Labels(g.ui.missionsWindow.list), (std::vector<std::string>{"Geleitschutz"}));
}

TEST_F(WindowsTest, OpeningTheStationsWindowListsTheStationsOfTheSector) {
  // Without a current sector the list stays empty.
  Frame(sw::kKeyF3);
  EXPECT_TRUE(g.ui.stationsWindow.list.entries.empty());
  Frame(sw::kKeyF3);

  AddObject("Hafen Nord", "STATION");
  AddObject("Terra", "PLANET");
  // The null entry and the PLANET and JUMPGATE objects are all skipped; only STATION objects are
  // listed.
  sector.objects.push_back(nullptr);
  AddObject("Werft", "STATION");
  AddObject("Tor", "JUMPGATE");
  g.currentSector = &sector;
  Frame(sw::kKeyF3);
  EXPECT_EQ(Labels(g.ui.stationsWindow.list), (std::vector<std::string>{"Hafen Nord", "Werft"}));
}

TEST_F(WindowsTest, HoldingAStationEntrySetsTheStationAndTheSelectionEveryFrame) {
  AddObject("Hafen Nord", "STATION");
  sw::SpaceObjectRecord* werft = AddObject("Werft", "STATION");
  g.currentSector = &sector;
  Frame(sw::kKeyF3);
  sw::DrawStationsWindow(g);
  // The list lies at (20, 90), cells of 280 by 34: the second entry.
  HoldMouse(40, 90 + 34 + 5);
  for (int frame = 0; frame < 3; ++frame) {
    // Cleared before each frame to show the held press sets them again on every frame, not just
    // once.
    g.currentStation = nullptr;
    g.selectedEntity = nullptr;
    Frame(0);
    EXPECT_EQ(g.currentStation, werft);
    EXPECT_EQ(g.selectedEntity, werft->entity);
    EXPECT_EQ(g.ui.stationsWindow.list.selected, 1);
  }
  // A hidden window takes no clicks.
  Frame(sw::kKeyF3);
  g.currentStation = nullptr;
  Frame(0);
  EXPECT_EQ(g.currentStation, nullptr);
}

TEST_F(WindowsTest, ListWindowsDrawTitleBackgroundAndPlacedList) {
  g.ui.missionsWindow.visible = true;
  AddMission("Erz liefern", 0);
  sw::FillMissionsWindow(g);
  sw::DrawMissionsWindow(g);
  ASSERT_FALSE(engine.images.empty());
  // The list sits inside this 300 by 300 background: 10 in from the left and 10 short of the right
  // edge (280 = 300 - 2 × 10), below the title at y 60.
  EXPECT_EQ(std::make_tuple(engine.images[0].x, engine.images[0].y, engine.images[0].width, engine.images[0].height),
            std::make_tuple(10, 50, 300, 300));
  // "Aufträge" in Windows-1252, at (20, 60).
  const std::string title = std::string("Auftr") + static_cast<char>(0xE4) + "ge";
  ASSERT_FALSE(engine.texts.empty());
  EXPECT_EQ(engine.texts[0].text, title);
  EXPECT_EQ(std::make_pair(engine.texts[0].x, engine.texts[0].y), std::make_pair(20, 60));
  const sw::ButtonGrid& list = g.ui.missionsWindow.list;
  EXPECT_EQ(std::make_tuple(list.x, list.y, list.cellWidth, list.cellHeight, list.columns, list.rows),
            std::make_tuple(20, 90, 280, 34, 1, 7));

  engine.texts.clear();
  sw::DrawStationsWindow(g);
  EXPECT_EQ(engine.texts[0].text, "Stationen");
  // The stations list gets 10 rows where the missions list got 7.
  EXPECT_EQ(g.ui.stationsWindow.list.rows, 10);
}

TEST_F(WindowsTest, AMissionsWindowClickShowsThePopUp) {
  sw::MissionRecord* m = AddMission("Erz liefern", 0);
  Frame(sw::kKeyF2);
  sw::DrawMissionsWindow(g);
  // y 95 lies in row 0 (90 to 123), which is the only mission.
  HoldMouse(40, 95);
  Frame(0);
  const sw::MissionPopup& popup = g.ui.missionPopup;
  EXPECT_TRUE(popup.visible);
  EXPECT_EQ(popup.mission, m);
  ASSERT_EQ(popup.text.count, 4);
  EXPECT_EQ(popup.text.lines[0], "Bringe 10 Erz");
  EXPECT_EQ(popup.text.lines[3], "Lohn 500 Cr");
}

TEST_F(WindowsTest, PopUpShowsDoneLinesOfACompletedMissionAndDrawsItsFrame) {
  sw::MissionRecord* m = AddMission("Erz liefern", 1);
  sw::ShowMissionPopup(g, m);
  // The count stays 4, not 8.
  sw::ShowMissionPopup(g, m);  // showing again replaces the text
  const sw::MissionPopup& popup = g.ui.missionPopup;
  ASSERT_EQ(popup.text.count, 4);
  EXPECT_EQ(popup.text.lines[0], "Danke, Pilot.");
  EXPECT_EQ(std::make_tuple(popup.button.x, popup.button.y, popup.button.width, popup.button.height),
            std::make_tuple(400, 150, 128, 32));
  sw::DrawMissionPopup(g);
  ASSERT_EQ(engine.lines.size(), 4u);
  const std::vector<std::tuple<int, int, int, int>> frame = {
      {250, 50, 670, 50}, {250, 50, 250, 190}, {250, 190, 670, 190}, {670, 50, 670, 190}};
  for (size_t i = 0; i < 4; ++i)
    EXPECT_EQ(std::make_tuple(engine.lines[i].x1, engine.lines[i].y1, engine.lines[i].x2, engine.lines[i].y2),
              frame[i]);
  ASSERT_FALSE(engine.texts.empty());
  EXPECT_EQ(std::make_pair(engine.texts[0].x, engine.texts[0].y), std::make_pair(255, 55));
  // No mission: nothing shown.
  g.ui.missionPopup.visible = false;
  // A null mission leaves the pop-up hidden.
  sw::ShowMissionPopup(g, nullptr);
  EXPECT_FALSE(g.ui.missionPopup.visible);
}

TEST_F(WindowsTest, PopUpButtonOpensTheDueDialogueOnceAndHides) {
  sw::MissionRecord* m = AddMission("Erz liefern", 0);
  sw::DialogueRecord* first = AddDueDialogue();
  sw::DialogueRecord* second = AddDueDialogue();
  sw::ShowMissionPopup(g, m);
  // Inside the button, which spans x 400 to 528 and y 150 to 182. The first of the two due
  // dialogues, the earlier one in g.universe.dialogues, is the one opened.
  sw::ClickMissionPopup(g, 410, 160);
  EXPECT_FALSE(g.ui.missionPopup.visible);
  EXPECT_TRUE(g.comm.open);
  EXPECT_EQ(g.comm.dialogue, first);
  EXPECT_EQ(g.comm.y, 60);
  // A second press within 750 ms, on a pop-up shown again, does nothing.
  engine.appTime += 100;
  sw::ShowMissionPopup(g, m);
  sw::ClickMissionPopup(g, 410, 160);
  EXPECT_TRUE(g.ui.missionPopup.visible);
  EXPECT_FALSE(second->taken);
  // Once hidden, pressing where the button was does nothing.
  engine.appTime += 1000;
  g.ui.missionPopup.visible = false;
  sw::ClickMissionPopup(g, 410, 160);
  EXPECT_FALSE(second->taken);
}

TEST_F(WindowsTest, PopUpButtonWithoutADueDialogueOnlyHides) {
  sw::ShowMissionPopup(g, AddMission("Erz liefern", 0));
  sw::ClickMissionPopup(g, 100, 100);  // outside the button
  EXPECT_TRUE(g.ui.missionPopup.visible);
  // 528 = 400 + 128 and 182 = 150 + 32, so the far edges still count as inside the button.
  sw::ClickMissionPopup(g, 528, 182);  // its bottom right corner
  EXPECT_FALSE(g.ui.missionPopup.visible);
  EXPECT_FALSE(g.comm.open);
}

TEST_F(WindowsTest, StationMenuSetsUpItsTabsOnEveryDockingAndKeepsTheTab) {
  // The tabs are 120 wide and 130 apart, at x 10, 140, 270 and 400, all at y 10 and 34 high.
  sw::SetupStationMenu(g);
  const sw::StationMenu& menu = g.ui.stationMenu;
  const std::vector<std::tuple<const sw::ImageButton*, std::string, int>> tabs = {
      {&menu.startButton, "abstract::button_start.dds", 10},
      {&menu.tradeButton, "abstract::button_trade.dds", 140},
      {&menu.equipmentButton, "abstract::button_equipment.dds", 270},
      {&menu.messageButton, "abstract::button_message.dds", 400},
  };
  for (const auto& [button, path, x] : tabs) {
    ASSERT_NE(button->texture, nullptr) << path;
    EXPECT_EQ(swtest::FakeEngine::Of(button->texture)->path, path);
    EXPECT_EQ(std::make_tuple(button->x, button->y, button->width, button->height), std::make_tuple(x, 10, 120, 34));
  }
  EXPECT_EQ(menu.tab, -1);
  // Setting up again keeps a tab that was chosen.
  g.ui.stationMenu.tab = 3;
  sw::SetupStationMenu(g);
  EXPECT_EQ(menu.tab, 3);
}

TEST_F(WindowsTest, StartTabLaunchesAndClearsTheTab) {
  g.docked = true;
  sw::SetupStationMenu(g);
  g.ui.stationMenu.tab = 2;
  // Inside the start tab (x 10 to 130, y 10 to 44).
  sw::ClickStationMenu(g, 20, 20);
  EXPECT_FALSE(g.docked);
  EXPECT_EQ(g.ui.stationMenu.tab, -1);
  // Docking again: the tab is the one from before the launch.
  g.docked = true;
  sw::SetupStationMenu(g);
  EXPECT_EQ(g.ui.stationMenu.tab, -1);
}

TEST_F(WindowsTest, ThePressThatOpensAPageReachesItInTheSameCall) {
  sw::SetupStationMenu(g);
  // x 300 falls in the equipment tab (270 to 390), and the same press also reaches the dock.
  sw::ClickStationMenu(g, 300, 20);
  EXPECT_EQ(g.ui.stationMenu.tab, 2);
  // The equipment dock took the press: its cooldown started now.
  EXPECT_EQ(g.ui.stationMenu.dockClickTime, engine.appTime);
  engine.appTime += 1000;
  // Trade tab: x 140 to 260, with y 40 still inside 10 to 44.
  sw::ClickStationMenu(g, 150, 40);
  EXPECT_EQ(g.ui.stationMenu.tab, 1);
  // A press on the message tab opens the board, which takes no clicks.
  engine.appTime += 1000;
  // Message tab: x 400 to 520.
  sw::ClickStationMenu(g, 450, 40);
  EXPECT_EQ(g.ui.stationMenu.tab, 3);
}

TEST_F(WindowsTest, StationMenuDrawsTheTabsAndThePageOfTheTab) {
  sw::SetupStationMenu(g);
  const std::vector<std::pair<int, std::string>> pages = {
      {1, "Handel"}, {2, std::string("Ausr") + static_cast<char>(0xFC) + "stungsdock"}, {3, "Nachrichtenbrett"}};
  for (const auto& [tab, title] : pages) {
    engine.texts.clear();
    engine.images.clear();
    g.ui.stationMenu.tab = tab;
    sw::DrawStationMenu(g);
    EXPECT_TRUE(Text(title)) << tab;
    // At least the four tab images, plus whatever the page draws.
    EXPECT_GE(engine.images.size(), 4u);
  }
  engine.texts.clear();
  engine.images.clear();
  // With no tab chosen, only the four tab images are drawn and no text appears.
  g.ui.stationMenu.tab = -1;
  sw::DrawStationMenu(g);
  EXPECT_TRUE(engine.texts.empty());
  EXPECT_EQ(engine.images.size(), 4u);
}

}  // namespace
