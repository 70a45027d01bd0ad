// The 2D interface kit on the fake engine: image buttons and their cooldown,
// grids, the slider, labels, the notice, the typewriter, the scrolling line
// and the communication dialog.
#include <string>

#include "game/ui_kit.h"
#include "tests/game/game_fixture.h"

namespace swtest {
namespace {

using sw::ButtonGrid;
using sw::GameButton;

// Fixture for the kit tests: they read what the fake engine recorded in engine.texts,
// engine.images, engine.lines and engine.loads to see what was drawn or loaded.
class UiKit : public GameTest {
 protected:
  // The texts drawn since the last call.
  std::vector<TextDraw> TakeTexts() {
    // Swapping hands over every recorded text draw and leaves engine.texts empty, so the next
    // TakeTexts sees only draws made after this one.
    std::vector<TextDraw> t;
    t.swap(engine.texts);
    return t;
  }
  // True when any recorded draw has exactly this text at exactly this position; the font and other
  // fields are not compared.
  static bool Drew(const std::vector<TextDraw>& texts, const std::string& text, int x, int y) {
    for (const TextDraw& t : texts)
      if (t.text == text && t.x == x && t.y == y) return true;
    return false;
  }
};

// ---------------------------------------------------------------- image button

TEST_F(UiKit, ImageButtonClicksOnceThenEvery750MsWhileHeld) {
  sw::ImageButton b;
  sw::SetupImageButton(b, "button.dds", 100, 50, 128, 32);
  // The kit puts the prefix abstract:: before the given file name when it loads the image.
  ASSERT_EQ(engine.loads.back(), "abstract::button.dds");
  EXPECT_NE(b.texture, nullptr);
  // lastClick starts at 0, yet the first poll at appTime 1000 already clicks, because 1000 ms have
  // passed since that 0.
  EXPECT_EQ(b.lastClick, 0);

  // Held over the button for three seconds, one poll a frame of 10 ms.
  std::vector<float> clicks;
  // The pointer stays at (150, 60), inside the 128 x 32 rectangle at (100, 50), and is polled
  // every 10 ms. The expected clicks at 1000, 1750, 2500, 3250 and 4000 show one click on the
  // first poll and then another each time 750 ms have passed since the last one.
  for (engine.appTime = 1000; engine.appTime <= 4000; engine.appTime += 10)
    if (sw::ImageButtonClicked(b, 150, 60)) clicks.push_back(engine.appTime);
  EXPECT_EQ(clicks, (std::vector<float>{1000, 1750, 2500, 3250, 4000}));
}

TEST_F(UiKit, ImageButtonRectangleIncludesItsRightAndBottomEdges) {
  struct Case {
    int x, y;
    bool inside;
  };
  // The rectangle runs from x 100 to 228 and from y 50 to 82, both ends included. So 228 and 82
  // hit, while 229, 83, 99 and 49 miss.
  const Case cases[] = {
      {100, 50, true},  {228, 82, true},   {228, 50, true},  {100, 82, true},
      {229, 60, false}, {150, 83, false},  {99, 60, false},  {150, 49, false},
  };
  for (const Case& c : cases) {
    sw::ImageButton b;
    sw::SetupImageButton(b, "button.dds", 100, 50, 128, 32);
    // 5000 ms is far past any 750 ms wait counted from a lastClick of 0, so only the position
    // decides each case.
    engine.appTime = 5000;
    EXPECT_EQ(sw::ImageButtonClicked(b, c.x, c.y), c.inside) << c.x << ", " << c.y;
    // A hit stores the current appTime; a miss leaves lastClick at its initial 0.
    EXPECT_EQ(b.lastClick, c.inside ? 5000 : 0) << "a miss leaves the last click";
  }
}

TEST_F(UiKit, ImageButtonWithoutImageStillClicksButIsNotDrawn) {
  // Listing the path as missing makes the fake engine's load fail, so the button is left without a
  // texture.
  engine.missing.insert("abstract::gone.dds");
  sw::ImageButton b;
  sw::SetupImageButton(b, "gone.dds", 0, 0, 10, 10);
  EXPECT_EQ(b.texture, nullptr);
  // With a null texture nothing is drawn, but clicking still works because it tests only the
  // rectangle.
  sw::DrawImageButton(b);
  EXPECT_TRUE(engine.images.empty());
  // 800 ms after the initial lastClick of 0 is already past the 750 ms wait.
  engine.appTime = 800;
  EXPECT_TRUE(sw::ImageButtonClicked(b, 5, 5));
}

// ---------------------------------------------------------------- button grid

TEST_F(UiKit, GridPlacesEntryFiveAtTheTopOfTheSecondColumn) {
  ButtonGrid grid;
  grid.x = 20;
  grid.y = 100;
  grid.columns = 2;
  grid.rows = 5;
  // Seven entries in 2 columns of 5 rows fill column 0 with entries 0 to 4 and column 1 with
  // entries 5 and 6, so the grid fills down each column first.
  for (int i = 0; i < 7; ++i) sw::AddGridButton(grid, "entry " + std::to_string(i), "", "", {});
  sw::DrawButtonGrid(g.ui, grid);
  const auto texts = TakeTexts();
  // The expected positions imply a column step of 150, a row step of 34 and labels 36 right of the
  // cell's left edge. Entry 4 is therefore at (56, 236) and entry 5 at (206, 100).
  EXPECT_TRUE(Drew(texts, "entry 5", 20 + 150 + 36, 100));
  EXPECT_TRUE(Drew(texts, "entry 4", 20 + 36, 100 + 4 * 34));
  EXPECT_TRUE(Drew(texts, "entry 6", 20 + 150 + 36, 100 + 34));
  // Every cell is framed, empty ones too.
  EXPECT_EQ(engine.lines.size(), 10u * 4);

  // The point (175, 105) lies 5 pixels into the top cell of column 1, which holds entry 5.
  // Selecting it also stores that index in grid.selected.
  GameButton* hit = sw::SelectGridButton(grid, 20 + 150 + 5, 100 + 5);
  ASSERT_NE(hit, nullptr);
  EXPECT_EQ(hit->label, "entry 5");
  EXPECT_EQ(grid.selected, 5);
}

TEST_F(UiKit, GridCellsAndSelectionByPosition) {
  ButtonGrid grid;  // 1 column of 10 rows, 3 entries
  grid.x = 10;
  grid.y = 40;
  grid.rows = 10;
  for (int i = 0; i < 3; ++i) sw::AddGridButton(grid, "e" + std::to_string(i), "", "", {});
  struct Case {
    int x, y, cell;
  };
  // The cases give cell = column * rows + row, with the far edges counted in. At x 160 the column
  // is 1, giving cell 1 * 10 + 0 = 10; at y 380 the row is 10, giving cell 10. The result is -1
  // only outside the inclusive rectangle.
  const Case cases[] = {
      {10, 40, 0},              // top-left corner
      {159, 40 + 33, 0},        // inside the first cell
      {160, 40, 10},            // the grid's right edge gives column 1: past the cells
      {11, 40 + 34, 1},         // the next row starts on the boundary
      {10, 40 + 340, 10},       // the bottom edge belongs to the grid: row 10
      {161, 40, -1},            // right of the grid
      {9, 50, -1},              // left of it
      {10, 39, -1},             // above it
      {10, 40 + 341, -1},       // below it
  };
  for (const Case& c : cases) EXPECT_EQ(sw::GridCellAt(grid, c.x, c.y), c.cell) << c.x << ", " << c.y;

  // y 109 lies in row 2 (two steps of 34 from 40), which is cell 2 and holds "e2".
  ASSERT_NE(sw::SelectGridButton(grid, 15, 40 + 34 * 2 + 1), nullptr);
  EXPECT_EQ(grid.selected, 2);
  // The fourth cell is empty: nothing is returned and the selection stays.
  EXPECT_EQ(sw::SelectGridButton(grid, 15, 40 + 34 * 3 + 1), nullptr);
  EXPECT_EQ(grid.selected, 2);
  // On the right edge the column is `columns`: no entry of the one column.
  grid.rows = 2;
  grid.columns = 1;
  // With 2 rows, the right edge gives column 1, row 0, so the cell is 1 * 2 + 0 = 2.
  EXPECT_EQ(sw::GridCellAt(grid, 160, 40), 2);
  // The selection indexes the entry list by cell number, so cell 2 returns the third entry, e2,
  // even though the grid has only two cells.
  EXPECT_EQ(sw::SelectGridButton(grid, 160, 40)->label, "e2") << "the list holds more entries than cells";
}

TEST_F(UiKit, GridWithoutCellSizeSelectsNothing) {
  ButtonGrid grid;
  sw::AddGridButton(grid, "a", "", "", {});
  // A zero cell width or height yields no cell at all. The failed selection leaves selected at its
  // initial -1.
  grid.cellWidth = 0;
  EXPECT_EQ(sw::GridCellAt(grid, 0, 0), -1);
  grid.cellWidth = 150;
  grid.cellHeight = 0;
  EXPECT_EQ(sw::SelectGridButton(grid, 0, 0), nullptr);
  EXPECT_EQ(grid.selected, -1);
}

TEST_F(UiKit, GridDrawsTitleLinesIconAndSelectionStar) {
  // Two distinct font objects let the test check which font is current after drawing.
  g.ui.smallFont = engine.Make("font", "small");
  g.ui.normalFont = engine.Make("font", "normal");
  ButtonGrid grid;
  grid.x = 100;
  grid.y = 200;
  grid.title = "Laderaum";
  grid.rows = 2;
  sw::CargoItem cargo;
  // The icon name gets the abstract:: prefix, and the tag keeps the pointer to the cargo item it
  // was given.
  GameButton& b = sw::AddGridButton(grid, "Wasser", "10 x 5 Cr", "wastecanister.dds", {.cargo = &cargo});
  EXPECT_EQ(b.iconPath, "abstract::wastecanister.dds");
  EXPECT_EQ(b.tag.cargo, &cargo);
  grid.selected = 0;
  sw::DrawButtonGrid(g.ui, grid);
  const auto texts = TakeTexts();
  EXPECT_TRUE(Drew(texts, "Laderaum", 100, 185));
  EXPECT_TRUE(Drew(texts, "Wasser", 136, 200));
  EXPECT_TRUE(Drew(texts, "10 x 5 Cr", 136, 215));
  EXPECT_TRUE(Drew(texts, "*", 90, 200));
  EXPECT_EQ(texts.size(), 4u) << "the empty extra line and the empty cell draw no text";
  // The only image is the icon, drawn at the cell's left edge and 32 wide.
  ASSERT_EQ(engine.images.size(), 1u);
  EXPECT_EQ(engine.images[0].x, 100);
  EXPECT_EQ(engine.images[0].width, 32);
  EXPECT_EQ(engine.currentFont->path, "normal") << "the normal font is current after the grid";
}

TEST_F(UiKit, GridEntriesWithoutIconNameLoadNothing) {
  ButtonGrid grid;
  GameButton& b = sw::AddGridButton(grid, "Station", "", "", {});
  // An empty icon name still gets the prefix, leaving just "abstract::", but no texture is loaded
  // and icon stays null.
  EXPECT_EQ(b.iconPath, "abstract::");
  EXPECT_EQ(b.icon, nullptr);
  EXPECT_FALSE(engine.Called("LoadTexture")) << "no warning for a button meant to have no icon";
}

TEST_F(UiKit, GridEntriesAreRemovedCopiedAndCleared) {
  ButtonGrid grid;
  GameButton& a = sw::AddGridButton(grid, "a", "1", "a.dds", {});
  GameButton& b = sw::AddGridButton(grid, "b", "2", "b.dds", {});
  GameButton& c = sw::AddGridButton(grid, "c", "3", "c.dds", {});
  // The copy takes c's label and icon into a but keeps a's own iconPath.
  sw::CopyGameButton(a, c);
  EXPECT_EQ(a.label, "c");
  EXPECT_EQ(a.icon, c.icon);
  EXPECT_EQ(a.iconPath, "abstract::a.dds") << "the icon path stays";
  // Removing b erases it from the list, so c moves from index 2 to index 1.
  sw::RemoveGridButton(grid, &b);
  ASSERT_EQ(grid.entries.size(), 2u);
  EXPECT_EQ(sw::GridEntry(grid, 1), &c) << "the other entries keep their place";
  // Removing a null button changes nothing.
  sw::RemoveGridButton(grid, nullptr);
  EXPECT_EQ(grid.entries.size(), 2u);
  grid.selected = 1;
  // ClearGrid empties the entries but leaves selected as it was.
  sw::ClearGrid(grid);
  EXPECT_TRUE(grid.entries.empty());
  EXPECT_EQ(grid.selected, 1);
}

// ---------------------------------------------------------------- slider

TEST_F(UiKit, SliderDraggedToItsEndGivesItsMaximum) {
  sw::Slider s;
  s.x = 400;
  s.y = 300;
  s.width = 150;
  // This sets the range 0 to 7 with value 0, so the knob starts at 0.
  sw::SetSliderRange(s, 7, 0);
  // Dragging to x 550, the end of the 150-wide track at 400, puts the knob at 150 and the value at
  // 150 * 7 / 150 = 7.
  sw::DragSlider(s, 400 + 150, 310);
  EXPECT_EQ(s.value, 7);
  EXPECT_EQ(s.knob, 150);
  // Drawing loads the knob image and draws it 8 x 24 at x 400 + 150. The value text goes at x 400,
  // 20 above the track.
  sw::DrawSlider(s);
  EXPECT_EQ(engine.loads.back(), "abstract::slider.dds");
  ASSERT_EQ(engine.images.size(), 1u);
  EXPECT_EQ(engine.images[0].x, 550);
  EXPECT_EQ(engine.images[0].width, 8);
  EXPECT_EQ(engine.images[0].height, 24);
  EXPECT_TRUE(Drew(engine.texts, "7", 400, 280));
}

TEST_F(UiKit, SliderDragTable) {
  struct Case {
    int knobBefore, mx, my, knob, value;
  };
  // Track at 400, 300, width 150, range 0 to 300.
  const Case cases[] = {
      {0, 475, 300, 75, 150},    // the middle
      {0, 575, 324, 150, 300},   // past the end, within reach: clamped
      {0, 576, 310, 0, 0},       // more than 25 beyond the end: ignored
      {100, 475, 310, 75, 150},  // 25 left of the knob still grabs
      {100, 474, 310, 100, 200},  // 26 left of the knob: ignored
      {0, 380, 310, 0, 0},       // left of the track: knob at 0
      {0, 475, 299, 0, 0},       // above the knob
      {0, 475, 325, 0, 0},       // below it
  };
  for (const Case& c : cases) {
    sw::Slider s;
    s.x = 400;
    s.y = 300;
    s.width = 150;
    // A range of 300 over 150 pixels is two units a pixel, so passing knobBefore * 2 as the value
    // puts the knob at knobBefore; for example, value 200 gives knob 100.
    sw::SetSliderRange(s, 300, c.knobBefore * 2);
    ASSERT_EQ(s.knob, c.knobBefore);
    // The cases accept a drag from 25 left of the knob to 25 past the track end, and from y 300 to
    // 324. The knob becomes x - 400, clamped to 0..150, and the value twice that: x 475 gives knob
    // 75, value 150.
    sw::DragSlider(s, c.mx, c.my);
    EXPECT_EQ(s.knob, c.knob) << c.mx << ", " << c.my;
    EXPECT_EQ(s.value, c.value) << c.mx << ", " << c.my;
  }
}

TEST_F(UiKit, SliderRangeTable) {
  struct Case {
    int width, maximum, value;
    int knob, clampedMaximum, clampedValue;
  };
  const Case cases[] = {
      {150, 200, 200, 150, 200, 200},
      {150, 100, 0, 0, 100, 0},
      {150, 50, 25, 75, 50, 25},
      {150, 0, 0, 0, 0, 0},      // an empty range does not divide
      {150, -5, -5, 0, 0, 0},    // a negative maximum is 0
      {150, -5, 3, 0, 0, 0},
      {0, 10, 10, 0, 10, 10},    // no track
  };
  for (const Case& c : cases) {
    sw::Slider s;
    s.width = c.width;
    // The knob is value * width / maximum, for example 25 * 150 / 50 = 75. A maximum of 0 or below
    // becomes 0 and gives value and knob 0 without a division. A width of 0 keeps the value but
    // leaves the knob at 0.
    sw::SetSliderRange(s, c.maximum, c.value);
    EXPECT_EQ(s.minimum, 0);
    EXPECT_EQ(s.maximum, c.clampedMaximum) << c.maximum;
    EXPECT_EQ(s.value, c.clampedValue) << c.maximum << " " << c.value;
    EXPECT_EQ(s.knob, c.knob) << c.maximum << " " << c.value;
  }
}

TEST_F(UiKit, SliderWithoutTrackDoesNotDivide) {
  sw::Slider s;
  s.x = 10;
  s.y = 10;
  s.width = 0;
  sw::SetSliderRange(s, 9, 9);
  // SetSliderRange kept value 9 on this zero-width track (see the range table), but a drag on it
  // sets both knob and value to 0.
  sw::DragSlider(s, 10, 12);
  EXPECT_EQ(s.knob, 0);
  EXPECT_EQ(s.value, 0);
}

TEST_F(UiKit, MissingKnobIsAskedForOnEveryDraw) {
  engine.missing.insert("abstract::slider.dds");
  sw::Slider s;
  sw::DrawSlider(s);
  sw::DrawSlider(s);
  // A failed knob load is not remembered: each draw calls LoadTexture again and draws no image,
  // but still draws the value text.
  EXPECT_EQ(engine.Count("LoadTexture"), 2);
  EXPECT_TRUE(engine.images.empty());
  EXPECT_EQ(engine.texts.size(), 2u) << "the value is still drawn";
}

// ---------------------------------------------------------------- label

TEST_F(UiKit, LabelHoldsTenLinesAndStartsOverAfterClear) {
  sw::TextLabel label;
  label.x = 5;
  label.y = 7;
  // Eleven lines into a label that holds ten: count stops at 10, and the eleventh is not kept.
  for (int i = 0; i < 11; ++i) sw::AppendLabelLine(label, "line " + std::to_string(i));
  EXPECT_EQ(label.count, 10);
  sw::DrawLabel(label);
  auto texts = TakeTexts();
  ASSERT_EQ(texts.size(), 10u);
  EXPECT_TRUE(Drew(texts, "line 9", 5, 7 + 180));
  sw::ClearLabel(label);
  // The text contains printf-style signs; the label must draw them unchanged.
  sw::AppendLabelLine(label, "again 100% %s");
  sw::DrawLabel(label);
  texts = TakeTexts();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].text, "again 100% %s") << "record texts are drawn as they are";
  EXPECT_EQ(texts[0].y, 7);
}

// ---------------------------------------------------------------- notice

TEST_F(UiKit, NoticeSinksFromTheCentreAndGoesAfterFiveSeconds) {
  engine.appTime = 10000;
  sw::ShowNotice(g, "Hallo");
  int frames = 0;
  int lastY = 0;
  // Each 20 ms frame redraws the notice until it draws no text. The loop ends at 15000, 5000 ms
  // after the notice was shown, after 5000 / 20 = 250 frames.
  for (; engine.appTime < 16000; engine.appTime += 20) {
    engine.texts.clear();
    sw::DrawNotice(g);
    if (engine.texts.empty()) break;
    ASSERT_EQ(engine.texts[0].text, "Hallo");
    EXPECT_EQ(engine.texts[0].x, 512 - 15);
    lastY = engine.texts[0].y;
    if (frames == 0) {
      EXPECT_EQ(lastY, 384);
    }
    ++frames;
  }
  EXPECT_EQ(engine.appTime, 15000);
  // The notice starts at y 384 and ends at 484 after 250 frames, so its sinking stops after 100
  // pixels.
  EXPECT_EQ(lastY, 384 + 100) << "sinks one pixel a frame for 100 frames";
  EXPECT_EQ(frames, 250);
}

TEST_F(UiKit, NoticeShownAgainRestartsAtTheCentre) {
  engine.appTime = 1000;
  sw::ShowNotice(g, "erste");
  // Thirty draws move the first notice down before it is replaced.
  for (int i = 0; i < 30; ++i) sw::DrawNotice(g);
  engine.appTime = 3000;
  // Showing again replaces the text, puts it back at y 384 and counts five seconds from 3000.
  sw::ShowNotice(g, "zweite");
  engine.texts.clear();
  sw::DrawNotice(g);
  ASSERT_EQ(engine.texts.size(), 1u);
  EXPECT_EQ(engine.texts[0].text, "zweite");
  EXPECT_EQ(engine.texts[0].y, 384);
  // 7999 is past five seconds after the first showing at 1000, but still inside five seconds after
  // the second showing at 3000.
  engine.appTime = 7999;
  engine.texts.clear();
  sw::DrawNotice(g);
  EXPECT_EQ(engine.texts.size(), 1u) << "five seconds from the second showing";
}

// ---------------------------------------------------------------- typewriter

class Typewriter : public UiKit {
 protected:
  void SetUp() override {
    // The typing sound and the two fonts let the tests check play and pause calls and which font
    // is current after drawing.
    g.typingSource = engine.Make("source", "abstract::snd_typing_characters.wav");
    g.ui.largeFont = engine.Make("font", "large");
    g.ui.normalFont = engine.Make("font", "normal");
  }
  // Runs frames of 1/60 s until the line is inactive; the times in seconds
  // at which each character appeared.
  std::vector<float> Run(float startMs) {
    std::vector<float> typed;
    size_t shown = 0;
    // Frames step by 1000/60 ms. Each time the shown text grows, the frame time in seconds is
    // recorded. The 600000 ms cap ends the loop if the line never becomes inactive.
    for (engine.appTime = startMs; g.ui.typewriter.active; engine.appTime += 1000.0f / 60) {
      sw::UpdateTypewriter(g);
      if (g.ui.typewriter.shown.size() != shown) {
        shown = g.ui.typewriter.shown.size();
        typed.push_back(engine.appTime / 1000);
      }
      if (engine.appTime > startMs + 600000) break;
    }
    return typed;
  }
};

TEST_F(Typewriter, TypesOneCharacterPerEighthSecondThenHoldsThreeSeconds) {
  engine.appTime = 2000;
  // Starting the typewriter plays the typing sound once.
  sw::StartTypewriter(g, "Sol, Erde");
  EXPECT_EQ(engine.Of(g.typingSource)->playCount, 1);
  const std::vector<float> typed = Run(2000);
  ASSERT_EQ(typed.size(), 9u);
  EXPECT_FLOAT_EQ(typed[0], 2.0f) << "the first character on the first frame";
  // "Sol, Erde" has 9 characters. Each gap is at least 0.125 s and less than one frame more,
  // because a character appears on the first frame at or after its time.
  for (size_t i = 1; i < typed.size(); ++i) {
    EXPECT_GT(typed[i] - typed[i - 1], 0.125f - 1e-4f);
    EXPECT_LT(typed[i] - typed[i - 1], 0.125f + 1.0f / 60 + 1e-4f);
  }
  // Inactive on the first frame more than three seconds after the last character.
  const float end = engine.appTime / 1000;
  // The line becomes inactive within two frames after the 3 s hold that follows the last
  // character.
  EXPECT_GT(end - typed.back(), 3.0f);
  EXPECT_LT(end - typed.back(), 3.0f + 2.0f / 60);
  EXPECT_EQ(g.ui.typewriter.shown, "Sol, Erde");
  // StartTypewriter places the line at (10, 10) without being given a position.
  EXPECT_EQ(g.ui.typewriter.x, 10);
  EXPECT_EQ(g.ui.typewriter.y, 10);
}

TEST_F(Typewriter, SoundPausesFromTheFrameTheLastCharacterShows) {
  sw::StartTypewriter(g, "ab");
  engine.appTime = 1000;
  sw::UpdateTypewriter(g);
  EXPECT_EQ(g.ui.typewriter.shown, "a");
  EXPECT_FALSE(engine.Called("PauseSource"));
  // 1100 is only 0.1 s after "a" appeared at 1000, short of the 0.125 s delay.
  engine.appTime = 1100;
  sw::UpdateTypewriter(g);
  EXPECT_EQ(g.ui.typewriter.shown, "a") << "0.1 s is not yet the next character";
  // 1200 is 0.2 s after "a", so "b" appears; it is the last character, and the sound pauses on
  // this same frame.
  engine.appTime = 1200;
  sw::UpdateTypewriter(g);
  EXPECT_EQ(g.ui.typewriter.shown, "ab");
  EXPECT_EQ(engine.Count("PauseSource"), 1);
  engine.appTime = 1300;
  sw::UpdateTypewriter(g);
  EXPECT_EQ(engine.Count("PauseSource"), 2) << "paused on every frame of the complete line";
  // Drawn with the large font at (10, 10), the normal font again after.
  EXPECT_TRUE(Drew(engine.texts, "ab", 10, 10));
  EXPECT_EQ(engine.currentFont->path, "normal");
}

TEST_F(Typewriter, LongTextTypesToItsEnd) {
  std::string text;
  // 150 letters cycling through a to z; every one must be typed, and the last draw must hold the
  // whole text.
  for (int i = 0; i < 150; ++i) text += static_cast<char>('a' + i % 26);
  sw::StartTypewriter(g, text);
  const std::vector<float> typed = Run(0);
  EXPECT_EQ(typed.size(), 150u);
  EXPECT_EQ(g.ui.typewriter.shown, text);
  ASSERT_FALSE(engine.texts.empty());
  EXPECT_EQ(engine.texts.back().text, text);
}

TEST_F(Typewriter, StartingAgainRestartsWithTheNewText) {
  sw::StartTypewriter(g, "erste Zeile");
  Run(0);
  engine.appTime = 100000;
  // A second start replaces the text, empties shown and makes the line active again; the next
  // update shows its first character at once.
  sw::StartTypewriter(g, "neu");
  EXPECT_TRUE(g.ui.typewriter.active);
  EXPECT_TRUE(g.ui.typewriter.shown.empty());
  sw::UpdateTypewriter(g);
  EXPECT_EQ(g.ui.typewriter.shown, "n");
}

TEST_F(Typewriter, WithoutTypingSourceTypesSilently) {
  // With a null typing source the line still types, and neither PlaySource nor PauseSource is
  // called.
  g.typingSource = nullptr;
  sw::StartTypewriter(g, "x");
  engine.appTime = 1000;
  sw::UpdateTypewriter(g);
  EXPECT_FALSE(engine.Called("PlaySource"));
  EXPECT_FALSE(engine.Called("PauseSource"));
  EXPECT_EQ(g.ui.typewriter.shown, "x");
}

// ---------------------------------------------------------------- scrolling line

TEST_F(UiKit, ScrollingLineRunsLeftAndRestarts) {
  sw::ScrollingText& s = g.ui.scrollingText;
  // Both copies hold the same text, so the second one follows the first.
  std::snprintf(s.firstText, sizeof s.firstText, "%s", "ABC");
  std::snprintf(s.secondText, sizeof s.secondText, "%s", "ABC");
  s.speed = 5;
  engine.appSpeed = 1;
  // With speed 5 and appSpeed 1, the first draw puts one copy at x 0 and the other at 18, both at
  // y 700, and then advances the offset to 5. The second draw uses offset 5.
  sw::DrawScrollingText(g);
  EXPECT_TRUE(Drew(engine.texts, "ABC", 0, 700));
  EXPECT_TRUE(Drew(engine.texts, "ABC", 18, 700));
  EXPECT_EQ(s.offset, 5);
  engine.texts.clear();
  sw::DrawScrollingText(g);
  EXPECT_TRUE(Drew(engine.texts, "ABC", -5, 700));
  EXPECT_TRUE(Drew(engine.texts, "ABC", 13, 700));
  sw::DrawScrollingText(g);
  sw::DrawScrollingText(g);
  // The offsets go 5, 10, 15 and then 20, which is beyond the 18 spacing, so the fourth draw
  // starts over at 0.
  EXPECT_EQ(s.offset, 0) << "restarts once the first copy has run past its width";
}

// ---------------------------------------------------------------- communication dialog

class Dialog : public UiKit {
 protected:
  Dialog() {
    for (int i = 0; i < 3; ++i) {
      pages[i].line1 = "Seite " + std::to_string(i + 1);
      pages[i].line2 = "%s%n";
      dialogue.pages.push_back(&pages[i]);
    }
    pages[0].portrait = "face.dds";
  }
  // dialogue.pages holds pointers into pages, so both live in the fixture for the whole test.
  sw::DialoguePage pages[3];
  sw::DialogueRecord dialogue;
};

TEST_F(Dialog, ThreePagesNeedThreePresses) {
  sw::MissionRecord mission;
  mission.state = 1;
  dialogue.missionToStart = "m1";
  // Registering "m1" as a mission lets the dialogue's end start it; its state goes from 1 to 0.
  g.universe.registry.push_back({sw::kGuidMission, "m1", &mission});

  // Opening at y 60 shows page 0 and loads its portrait.
  sw::OpenCommDialog(g, &dialogue, 60);
  EXPECT_TRUE(g.comm.open);
  EXPECT_EQ(g.comm.page, 0);
  EXPECT_EQ(g.comm.y, 60);
  EXPECT_EQ(g.comm.line1, "Seite 1");
  EXPECT_EQ(engine.loads.back(), "abstract::face.dds");
  sw::Handle portrait = g.comm.portrait;
  EXPECT_NE(portrait, nullptr);

  sw::AdvanceCommDialog(g);
  EXPECT_EQ(g.comm.line1, "Seite 2");
  EXPECT_EQ(g.comm.portrait, portrait) << "a page without portrait keeps the one before";
  sw::AdvanceCommDialog(g);
  EXPECT_EQ(g.comm.line1, "Seite 3");
  EXPECT_TRUE(g.comm.open);
  EXPECT_EQ(mission.state, 1) << "the mission starts only when the dialogue ends";
  // Advancing past the last page closes the dialog, sets page to -1 and starts the mission.
  sw::AdvanceCommDialog(g);
  EXPECT_FALSE(g.comm.open);
  EXPECT_EQ(g.comm.page, -1);
  EXPECT_EQ(mission.state, 0) << "the end of the dialogue started its mission";
  mission.state = 1;
  sw::AdvanceCommDialog(g);
  EXPECT_EQ(mission.state, 1) << "a fourth press does nothing";
  EXPECT_EQ(g.comm.page, -1);
}

TEST_F(Dialog, DrawsBandPortraitAndLinesAsTheyAre) {
  g.ui.windowBackground = engine.Make("texture", "background3");
  sw::OpenCommDialog(g, &dialogue, 10);
  // The band is drawn at (226, 0) and is 750 x 100; the portrait is at x 234 and 64 wide. The
  // lines start at x 300 from the dialog's y of 10 and are 20 apart.
  sw::DrawCommDialog(g);
  ASSERT_EQ(engine.images.size(), 2u);
  EXPECT_EQ(engine.images[0].x, 300 - 74);
  EXPECT_EQ(engine.images[0].y, 0);
  EXPECT_EQ(engine.images[0].width, 750);
  EXPECT_EQ(engine.images[0].height, 100);
  EXPECT_EQ(engine.images[1].x, 300 - 66);
  EXPECT_EQ(engine.images[1].width, 64);
  EXPECT_TRUE(Drew(engine.texts, "Seite 1", 300, 10));
  EXPECT_TRUE(Drew(engine.texts, "%s%n", 300, 30));
  EXPECT_EQ(engine.texts.size(), 2u) << "the empty third line is not drawn";
}

TEST_F(Dialog, PageWithoutLinesShowsThePortraitAtItsOwnSize) {
  pages[0].line1.clear();
  pages[0].line2.clear();
  sw::OpenCommDialog(g, &dialogue, 60);
  sw::DrawCommDialog(g);
  ASSERT_EQ(engine.images.size(), 1u);
  // Without lines, the portrait goes to (236, 60), the dialog's y, with width and height -1, which
  // the test names its own size.
  EXPECT_EQ(engine.images[0].x, 300 - 64);
  EXPECT_EQ(engine.images[0].y, 60);
  EXPECT_EQ(engine.images[0].width, -1);
  EXPECT_EQ(engine.images[0].height, -1);
}

TEST_F(Dialog, ClosedDialogIgnoresEnterAndIsNotDrawn) {
  // Advancing a closed dialog keeps page at -1.
  sw::AdvanceCommDialog(g);
  EXPECT_EQ(g.comm.page, -1);
  EXPECT_FALSE(g.comm.open);
  sw::DialogueRecord empty;
  // Opening a dialogue with no pages leaves the dialog closed.
  sw::OpenCommDialog(g, &empty, 60);
  EXPECT_FALSE(g.comm.open) << "a dialogue without pages stays closed";
  sw::AdvanceCommDialog(g);
  EXPECT_EQ(g.comm.page, -1);
  sw::DrawCommDialog(g);
  EXPECT_TRUE(engine.texts.empty());
  EXPECT_TRUE(engine.images.empty());

  // Opening a dialogue without pages over an open one closes it.
  sw::OpenCommDialog(g, &dialogue, 60);
  ASSERT_TRUE(g.comm.open);
  // Opening a dialogue with no pages over an open one closes it.
  sw::OpenCommDialog(g, &empty, 60);
  EXPECT_FALSE(g.comm.open);
}

}  // namespace
}  // namespace swtest
