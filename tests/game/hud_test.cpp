// The flight HUD against the fake engine: distance and speed texts, the bars'
// lengths and places, the markers, and a registry that drawing only reads.
#include "game/hud.h"

#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "tests/game/game_fixture.h"

namespace {

using swtest::FakeEngine;
using swtest::FakeObject;

// A camera at the origin looking down +z: screen x = 512 + 10 x, screen y =
// 384 - 10 y, depth = z.
int FakeUnproject(void*, float* p) {
  // Recording the call lets tests count projections. Trace: the point (2, 1, 8) becomes screen
  // (532, 374) at depth 8, written back in place.
  FakeEngine::current->Record("CameraUnproject");
  const float x = p[0], y = p[1], z = p[2];
  p[0] = 512 + 10 * x;
  p[1] = 384 - 10 * y;
  p[2] = z;
  return 1;
}

// Each font and texture is its own fake object, so drawn images and fonts can be told apart by
// handle.
class HudTest : public swtest::GameTest {
 protected:
  void SetUp() override {
    // Swaps in the simple projection before any drawing, so expected screen places follow from the
    // formula above.
    sw::CameraUnproject = &FakeUnproject;
    g.camera = engine.Make("camera");
    sw::GameUi& ui = g.ui;
    ui.smallFont = engine.Make("font", "small");
    ui.normalFont = engine.Make("font", "normal");
    ui.largeFont = engine.Make("font", "large");
    ui.secondSmallFont = engine.Make("font", "second small");
    ui.mediumFont = engine.Make("font", "medium");
    ui.selectionMarker = engine.Make("texture", "selector");
    ui.shipMarker = engine.Make("texture", "selector white");
    ui.batteryTexture = engine.Make("texture", "battery");
    ui.shieldTexture = engine.Make("texture", "shield");
    ui.hullTexture = engine.Make("texture", "hull");
    ui.cursorTexture = engine.Make("texture", "cursor");
  }

  // A root entity without a parent, so its global position is exactly (x, y, z).
  FakeObject* Entity(float x, float y, float z, std::map<std::string, std::string> keys = {}) {
    FakeObject* e = engine.MakeChild(nullptr, "model", keys);
    e->position = {x, y, z};
    return e;
  }

  // texts[5] holds the identifier that the HUD matches against registry entries. The fixture owns
  // each fighter, so its address stays valid for the raw pointer kept in the sector.
  sw::NpcFighter* AddFighter(float x, float y, float z, const std::string& identifier) {
    fighters.push_back(std::make_unique<sw::NpcFighter>());
    sw::NpcFighter* f = fighters.back().get();
    f->texts[5] = identifier;
    f->entity = Entity(x, y, z);
    sector.fighters.push_back(f);
    return f;
  }

  // The first image drawn with that texture, or null when none was drawn.
  const swtest::ImageDraw* Image(sw::Handle texture) const {
    for (const auto& i : engine.images)
      if (i.texture == texture) return &i;
    return nullptr;
  }

  // Read by the HUD only once a test points g.currentSector at it.
  sw::SectorRecord sector;
  std::vector<std::unique_ptr<sw::NpcFighter>> fighters;
};

TEST(HudText, DistancesShowInMetresUpToTenUnitsThenInKilometres) {
  const std::vector<std::pair<float, std::string>> cases = {
      {25, "2.5 km"}, {8, "800 m"}, {10, "1000 m"}, {0, "0 m"}, {15, "1.5 km"}, {299, "29.9 km"}, {0.5f, "50 m"},
  };
  // A unit is 100 m: 8 gives "800 m", 10 stays at "1000 m", 15 gives "1.5 km", and 299 keeps one
  // decimal as "29.9 km".
  for (const auto& [distance, text] : cases) EXPECT_EQ(sw::HudDistanceText(distance), text) << distance;
}

TEST(HudText, BatteryBarIsTheEnergyShareHeldToTheBar) {
  // energy, maximum, length
  const std::vector<std::tuple<int, int, int>> cases = {
      {100, 100, 400}, {150, 100, 400}, {50, 100, 200}, {0, 100, 0},        {-20, 100, 0},
      {7, 10, 280},    {1, 3, 133},     {50, 0, 0},     {INT_MAX, 1, 400}, {INT_MIN, 1, 0},
      {10, -5, 0},
  };
  // Length is 400 times energy over maximum, held to 0 through 400: 7 of 10 gives 280, 1 of 3
  // truncates to 133, INT_MAX of 1 gives 400 without overflow, and a maximum of 0 or below gives
  // 0.
  for (const auto& [energy, maximum, length] : cases)
    EXPECT_EQ(sw::BatteryBarLength(energy, maximum), length) << energy << " of " << maximum;
}

// x 312 is (1024 - 400) / 2; the 16-pixel bars start 18 pixels apart at 714, 732 and 750, and the
// hull bar ends at 766.
TEST_F(HudTest, BarsLieCentredAboveTheBottomOfA1024By768Window) {
  sw::DrawHudBars(g);
  const auto* battery = Image(g.ui.batteryTexture);
  const auto* shield = Image(g.ui.shieldTexture);
  const auto* hull = Image(g.ui.hullTexture);
  ASSERT_TRUE(battery && shield && hull);
  EXPECT_EQ(std::make_tuple(battery->x, battery->y, battery->width, battery->height),
            std::make_tuple(312, 714, 400, 16));
  EXPECT_EQ(std::make_tuple(shield->x, shield->y, shield->width, shield->height), std::make_tuple(312, 732, 400, 16));
  EXPECT_EQ(std::make_tuple(hull->x, hull->y, hull->width, hull->height), std::make_tuple(312, 750, 400, 16));
  // The cursor (64 pixels) centred at its natural size.
  const auto* cursor = Image(g.ui.cursorTexture);
  ASSERT_TRUE(cursor);
  // 480 and 352 are the window centre less half of the 64-pixel cursor; -1 as width and height
  // records a draw at natural size.
  EXPECT_EQ(std::make_tuple(cursor->x, cursor->y, cursor->width, cursor->height), std::make_tuple(480, 352, -1, -1));
}

TEST_F(HudTest, BatteryBarFollowsTheEnergyAndNeverRunsBackwards) {
  // energy, maximum, drawn length (0: not drawn)
  const std::vector<std::tuple<int, int, int>> cases = {
      {100, 100, 400}, {500, 100, 400}, {50, 100, 200}, {-40, 100, 0}, {30, 0, 0},
  };
  for (const auto& [energy, maximum, length] : cases) {
    // Cleared on each case, so Image finds only this pass's draw.
    engine.images.clear();
    g.ship.energy = energy;
    g.ship.energyMaximum = maximum;
    sw::DrawHudBars(g);
    const auto* battery = Image(g.ui.batteryTexture);
    if (length == 0) {
      EXPECT_EQ(battery, nullptr) << energy;
    } else {
      ASSERT_NE(battery, nullptr) << energy;
      EXPECT_EQ(battery->width, length) << energy;
    }
    // Shield and hull stay full whatever the energy.
    ASSERT_NE(Image(g.ui.shieldTexture), nullptr);
    EXPECT_EQ(Image(g.ui.shieldTexture)->width, 400);
    EXPECT_EQ(Image(g.ui.hullTexture)->width, 400);
  }
}

TEST_F(HudTest, SpeedReadoutIsCentredBelowTheCursorInGrey) {
  // The readout is speed times 1000 followed by " u".
  const std::vector<std::pair<float, std::string>> cases = {{0.25f, "250 u"}, {0, "0 u"}, {4, "4000 u"}};
  for (const auto& [speed, text] : cases) {
    engine.texts.clear();
    g.ship.speed = speed;
    sw::DrawHudBars(g);
    ASSERT_EQ(engine.texts.size(), 1u) << text;
    const auto& t = engine.texts[0];
    EXPECT_EQ(t.text, text);
    // Each character of the fake font is 6 pixels: centred on 512, below the cursor.
    EXPECT_EQ(t.x, 512 - static_cast<int>(6 * text.size()) / 2);
    // 416 is the centre plus half of the 64-pixel cursor.
    EXPECT_EQ(t.y, 384 + 32);
  }
  // Drawn in grey, white again afterwards, in the normal font.
  const int grey = engine.FirstCall("SetColor");
  ASSERT_GE(grey, 0);
  EXPECT_EQ(engine.drawColor.x, 1);
  EXPECT_EQ(engine.drawColor.w, 1);
  EXPECT_EQ(engine.currentFont, g.ui.normalFont);
}

TEST_F(HudTest, WithoutTheCursorTextureNeitherCursorNorSpeedIsDrawn) {
  g.ui.cursorTexture = nullptr;
  g.ui.batteryTexture = nullptr;
  sw::DrawHudBars(g);
  EXPECT_TRUE(engine.texts.empty());
  EXPECT_FALSE(engine.Called("SetColor"));
  // Missing bar textures are skipped; the others are drawn.
  ASSERT_EQ(engine.images.size(), 2u);
  EXPECT_EQ(engine.images[0].texture, g.ui.shieldTexture);
  EXPECT_EQ(engine.images[1].texture, g.ui.hullTexture);
}

TEST_F(HudTest, ShipMarkersShowDistanceWithin30KilometresInFrontOfTheCamera) {
  g.currentSector = &sector;
  AddFighter(0, 0, 25, "near");     // 2.5 km at the centre
  AddFighter(0, 0, 300, "far");     // 30 km: nothing
  AddFighter(2, 1, 8, "close");     // about 8.3 units
  AddFighter(0, 0, -8, "behind");   // behind the camera: nothing
  sw::DrawShipMarkers(g);
  std::vector<std::string> texts;
  for (const auto& t : engine.texts) texts.push_back(t.text);
  // Trace: "close" is sqrt(4 + 1 + 64), about 8.306 units, which shows as "831 m"; "far" at
  // exactly 300 units and "behind" at negative depth draw nothing.
  EXPECT_EQ(texts, (std::vector<std::string>{"2.5 km", "831 m"}));
  // Distance text centred 22 pixels below the point, marker centred on it.
  const auto* near = Text("2.5 km");
  ASSERT_TRUE(near);
  // "2.5 km" is 6 characters, or 36 pixels wide, so x is 494 and y is 406.
  EXPECT_EQ(near->x, 512 - 36 / 2);
  EXPECT_EQ(near->y, 384 + 22);
  ASSERT_EQ(engine.images.size(), 2u);
  EXPECT_EQ(engine.images[0].texture, g.ui.shipMarker);
  EXPECT_EQ(std::make_tuple(engine.images[0].x, engine.images[0].y, engine.images[0].width, engine.images[0].height),
            std::make_tuple(480, 352, -1, -1));
  // "close" projects to (532, 374), and its marker's corner is 32 pixels up and left of that.
  EXPECT_EQ(std::make_tuple(engine.images[1].x, engine.images[1].y), std::make_tuple(512 + 20 - 32, 384 - 10 - 32));
}

TEST_F(HudTest, NoSectorNoShipMarkers) {
  AddFighter(0, 0, 25, "near");
  // The sector holds a fighter, but g.currentSector was never set, so nothing is drawn.
  sw::DrawShipMarkers(g);
  EXPECT_TRUE(engine.texts.empty());
  EXPECT_TRUE(engine.images.empty());
}

TEST_F(HudTest, FighterNamesComeOnlyFromFighterEntriesAndDrawingLeavesTheRegistryAlone) {
  g.currentSector = &sector;
  AddFighter(0, 0, 25, "wolf-1");
  AddFighter(0, 0, 20, "station-guid");
  AddFighter(0, 0, 15, "unknown");
  // A fighter entry names the first; the second identifier is a station's.
  sw::NpcFighter named;
  named.texts[0] = "Grauwolf";
  sw::SpaceObjectRecord station;
  station.name = "Hafen";
  // Only the fighter entry links an identifier to a name record; "unknown" has no entry at all.
  g.universe.registry.push_back({sw::kGuidFighter, "wolf-1", &named});
  g.universe.registry.push_back({sw::kGuidSpaceObject, "station-guid", &station});
  // A copy taken before drawing, so kind, identifier and record pointer can be compared
  // afterwards.
  const std::vector<sw::GuidEntry> before = g.universe.registry;

  sw::DrawShipMarkers(g);
  const auto* name = Text("Grauwolf");
  ASSERT_TRUE(name);
  // "Grauwolf" is 8 characters, or 48 pixels, so x is 488; at 416 it sits below the distance line
  // at 406.
  EXPECT_EQ(name->x, 512 - 48 / 2);
  EXPECT_EQ(name->y, 384 + 32);
  // A station's record is not read as a fighter's name.
  EXPECT_EQ(Text("Hafen"), nullptr);
  // All three fighters, at depths 25, 20 and 15, are in front and within range.
  EXPECT_EQ(engine.texts.size(), 4u);  // three distances and one name
  // Every fighter still gets its marker.
  EXPECT_EQ(engine.images.size(), 3u);

  ASSERT_EQ(g.universe.registry.size(), before.size());
  for (size_t i = 0; i < before.size(); ++i) {
    EXPECT_EQ(g.universe.registry[i].kind, before[i].kind);
    EXPECT_EQ(g.universe.registry[i].identifier, before[i].identifier);
    EXPECT_EQ(g.universe.registry[i].record, before[i].record);
  }
  EXPECT_EQ(station.name, "Hafen");
}

TEST_F(HudTest, SelectionMarkerNamesAStationFromTheRegistry) {
  sw::SpaceObjectRecord station;
  station.name = "Hafen Nord";
  g.universe.registry.push_back({sw::kGuidSpaceObject, "st-1", &station});
  g.selectedEntity = Entity(0, 0, 50, {{"modelguid", "st-1"}});
  sw::DrawSelectionMarker(g);
  ASSERT_EQ(engine.texts.size(), 2u);
  // 50 units shows as "5.0 km", keeping the decimal for a whole kilometre.
  EXPECT_EQ(engine.texts[0].text, "5.0 km");
  EXPECT_EQ(engine.texts[0].y, 384 + 22);
  EXPECT_EQ(engine.texts[1].text, "Hafen Nord");
  // "Hafen Nord" is 10 characters, or 60 pixels, so x is 482.
  EXPECT_EQ(engine.texts[1].x, 512 - 60 / 2);
  EXPECT_EQ(engine.texts[1].y, 384 + 32);
  ASSERT_EQ(engine.images.size(), 1u);
  EXPECT_EQ(engine.images[0].texture, g.ui.selectionMarker);
  EXPECT_EQ(std::make_tuple(engine.images[0].x, engine.images[0].y), std::make_tuple(480, 352));
  // The last font set is the normal font.
  EXPECT_EQ(engine.currentFont, g.ui.normalFont);
}

TEST_F(HudTest, SelectionMarkerCases) {
  sw::SpaceObjectRecord station;
  station.name = "Hafen";
  sw::MarkerRecord marker;
  g.universe.registry.push_back({sw::kGuidSpaceObject, "st-1", &station});
  g.universe.registry.push_back({sw::kGuidMarker, "mk-1", &marker});
  // The expected counts of drawn texts and images for one selected entity.
  struct Case {
    const char* what;
    float z;
    const char* guid;
    bool express;
    size_t texts, images;
  };
  const std::vector<Case> cases = {
      {"in front, station", 50, "st-1", false, 2, 1},
      {"in front, a marker entry has no name", 50, "mk-1", false, 1, 1},
      {"in front, no key", 50, "", false, 1, 1},
      {"behind the camera", -50, "st-1", false, 0, 0},
      {"express travel hides it", 50, "st-1", true, 0, 0},
  };
  for (const Case& c : cases) {
    engine.texts.clear();
    engine.images.clear();
    std::map<std::string, std::string> keys;
    // An empty guid adds no modelguid key at all.
    if (*c.guid) keys["modelguid"] = c.guid;
    g.selectedEntity = Entity(0, 0, c.z, keys);
    g.ship.expressTravel = c.express;
    sw::DrawSelectionMarker(g);
    EXPECT_EQ(engine.texts.size(), c.texts) << c.what;
    EXPECT_EQ(engine.images.size(), c.images) << c.what;
  }
  // Nothing selected: nothing drawn, no engine query.
  engine.calls.clear();
  g.selectedEntity = nullptr;
  g.ship.expressTravel = false;
  sw::DrawSelectionMarker(g);
  // A null selection makes no engine call at all, not even a projection.
  EXPECT_TRUE(engine.calls.empty());
}

TEST_F(HudTest, ExpressTravelKeepsTheShipMarkers) {
  g.currentSector = &sector;
  AddFighter(0, 0, 25, "near");
  g.selectedEntity = Entity(0, 0, 40);
  g.ship.expressTravel = true;
  sw::DrawShipMarkers(g);
  sw::DrawSelectionMarker(g);
  // Express travel hides the selection, but the ship marker still appears as the only image.
  ASSERT_EQ(engine.images.size(), 1u);
  EXPECT_EQ(engine.images[0].texture, g.ui.shipMarker);
}

}  // namespace
