/*
 * Draws and hit-tests the widgets declared in the header. Each function takes the record it works
 * on, reads or updates its fields and issues engine draw calls, so the caller draws every record
 * each frame and passes the current mouse position to the click and drag functions. Timed widgets
 * (button cooldown, notice, typewriter) read AppTime on each call and keep their timestamps in
 * their own records, so how they behave depends on how often they are called. Every function here
 * that switches fonts ends by selecting the normal font. Hit-testing, indexing and drawing of
 * grids all number cells down a column first, then across.
 */
#include "game/ui_kit.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "game/cargo.h"
#include "game/helpers.h"

namespace sw {

namespace {

// The interface windows are 300 by 300.
constexpr int kWindowFrameSize = 300;

// Edges count on both sides: with x = 10 and width = 20, every px from 10 through 30 is inside,
// which is 21 pixels, one more than the width.
bool Inside(int px, int py, int x, int y, int width, int height) {
  return x <= px && px <= x + width && y <= py && py <= y + height;
}

// Every texture and model name in this file is loaded through this "abstract::" prefix; an empty
// name yields the bare prefix.
std::string AbstractName(const std::string& name) { return "abstract::" + name; }

}  // namespace

// ---------------------------------------------------------------- image button

void SetupImageButton(ImageButton& button, const char* name, int x, int y, int width, int height) {
  // A null name becomes an empty one, so the concatenation always has a valid string to work with.
  button.texture = LoadTexture(AbstractName(name ? name : "").c_str());
  button.x = x;
  button.y = y;
  button.width = width;
  button.height = height;
}

bool ImageButtonClicked(ImageButton& button, int mx, int my) {
  if (!Inside(mx, my, button.x, button.y, button.width, button.height)) return false;
  const float now = AppTime();
  // The cooldown counts from the last accepted click only. With lastClick at 1000 and a 750 ms
  // cooldown, a press at 1600 is refused and lastClick stays 1000, so a press at 1750 is accepted.
  // Held presses therefore yield one click every 750 ms.
  if (now < button.lastClick + kButtonCooldownMs) return false;
  button.lastClick = now;
  return true;
}

void DrawImageButton(const ImageButton& button) {
  if (button.texture) DrawImage(button.texture, button.x, button.y, button.width, button.height);
}

// ---------------------------------------------------------------- slider

namespace {
constexpr int kKnobWidth = 8;
constexpr int kKnobHeight = 24;
constexpr int kKnobReach = 25;  // pixels beside the knob and the track that still grab it
}  // namespace

void DrawSlider(Slider& slider) {
  // A knob image that is missing is asked for again on every draw.
  if (!slider.knobTexture) slider.knobTexture = LoadTexture("abstract::slider.dds");
  // The knob is placed by its stored pixel offset, not by the value, so it stays where DragSlider
  // or SetSliderRange last put it.
  if (slider.knobTexture) DrawImage(slider.knobTexture, slider.x + slider.knob, slider.y, kKnobWidth, kKnobHeight);
  DrawFormattedText(slider.x, slider.y - 20, "%d", slider.value);
}

void DragSlider(Slider& slider, int mx, int my) {
  const int width = std::max(slider.width, 0);
  // The grab zone runs from 25 pixels left of the knob to 25 pixels past the track's right end.
  // The knob can be pulled right from anywhere ahead of it, but pulled left only from near the
  // knob itself.
  if (mx < slider.x + slider.knob - kKnobReach || mx > slider.x + width + kKnobReach) return;
  if (my < slider.y || my > slider.y + kKnobHeight) return;
  // A mouse inside the reach but off the track is clamped, so the knob rests at 0 or at the track
  // width.
  slider.knob = std::clamp(mx - slider.x, 0, width);
  // A track without length has nothing to divide by: the value is the lower end.
  if (width == 0) {
    slider.value = slider.minimum;
    return;
  }
  const int64_t range = static_cast<int64_t>(slider.maximum) - slider.minimum;
  // The product is formed in 64 bits so a large range times a wide track cannot overflow int. With
  // range 50 and width 200, a knob at 100 gives 50 * 100 / 200 = 25, and any fraction rounds
  // toward zero.
  slider.value = static_cast<int>(range * slider.knob / width);
}

void SetSliderRange(Slider& slider, int maximum, int value) {
  // A negative maximum (more wanted than there is) is an empty range, and the
  // value stays inside the range, so the knob never leaves the track.
  slider.minimum = 0;
  slider.maximum = std::max(maximum, 0);
  slider.value = std::clamp(value, 0, slider.maximum);
  const int64_t range = static_cast<int64_t>(slider.maximum) - slider.minimum;
  const int64_t width = std::max(slider.width, 0);
  // The reverse of DragSlider's mapping: maximum 50, value 25 and width 200 put the knob at 200 *
  // 25 / 50 = 100 pixels. An empty range puts the knob at the left end.
  slider.knob = range != 0 ? static_cast<int>(width * slider.value / range) : 0;
}

// ---------------------------------------------------------------- text label

void AppendLabelLine(TextLabel& label, const std::string& text) {
  // A negative count is taken as an empty label so the index below stays in bounds.
  if (label.count < 0) label.count = 0;
  if (label.count >= kLabelLines) return;
  label.lines[static_cast<size_t>(label.count)] = text;
  ++label.count;
}

void ClearLabel(TextLabel& label) { label.count = 0; }

void DrawLabel(const TextLabel& label) {
  // Clamping keeps the array reads within 0 to kLabelLines whatever count holds.
  const int count = std::clamp(label.count, 0, kLabelLines);
  for (int i = 0; i < count; ++i) DrawPlainText(label.x, label.y + 20 * i, label.lines[static_cast<size_t>(i)]);
}

// ---------------------------------------------------------------- button list

GameButton& AddGridButton(ButtonGrid& grid, const std::string& label, const std::string& detail,
                          const std::string& iconName, const ButtonTag& tag) {
  // emplace_back hands back the new element itself, so the returned reference is the stored entry
  // and can be adjusted in place.
  GameButton& b = grid.entries.emplace_back();
  b.label = label;
  b.detail = detail;
  // The extra line starts empty; DrawButtonGrid draws it only once something sets it.
  b.extra.clear();
  b.iconPath = AbstractName(iconName);
  // An entry without an icon name has no icon: asking the engine for the bare
  // "abstract::" would only put a warning in the log.
  b.icon = iconName.empty() ? nullptr : LoadTexture(b.iconPath.c_str());
  b.tag = tag;
  return b;
}

void CopyGameButton(GameButton& target, const GameButton& source) {
  // Copying an entry onto itself is skipped, so no field is assigned from itself.
  if (&target == &source) return;
  target.label = source.label;
  target.detail = source.detail;
  target.extra = source.extra;
  target.icon = source.icon;
  target.tag = source.tag;
}

void RemoveGridButton(ButtonGrid& grid, const GameButton* entry) {
  // Matching is by address, not by content, so two entries with equal fields are told apart, and a
  // pointer the grid does not hold matches nothing.
  grid.entries.remove_if([entry](const GameButton& b) { return &b == entry; });
}

void ClearGrid(ButtonGrid& grid) { grid.entries.clear(); }

GameButton* GridEntry(ButtonGrid& grid, int index) {
  if (index < 0 || index >= static_cast<int>(grid.entries.size())) return nullptr;
  // std::next walks from the front, so the cost of a lookup grows with the index.
  return &*std::next(grid.entries.begin(), index);
}

int GridCellAt(const ButtonGrid& grid, int mx, int my) {
  // A grid without cells, or with cells of no size, has nothing under the mouse.
  if (grid.cellWidth <= 0 || grid.cellHeight <= 0 || grid.columns <= 0 || grid.rows <= 0) return -1;
  if (!Inside(mx, my, grid.x, grid.y, grid.columns * grid.cellWidth, grid.rows * grid.cellHeight)) return -1;
  const int column = (mx - grid.x) / grid.cellWidth;
  const int row = (my - grid.y) / grid.cellHeight;
  // Cells are numbered down each column. With 7 rows and 34-pixel cells, a click 80 pixels below
  // the top of the second column gives column 1 and row 2, so the index is 1 * 7 + 2 = 9.
  return column * grid.rows + row;
}

GameButton* SelectGridButton(ButtonGrid& grid, int mx, int my) {
  const int index = GridCellAt(grid, mx, my);
  GameButton* entry = GridEntry(grid, index);
  // The selection moves only when an entry is under the mouse, so a click on an empty cell keeps
  // the old highlight.
  if (entry) grid.selected = index;
  return entry;
}

void DrawButtonGrid(const GameUi& ui, const ButtonGrid& grid) {
  if (!grid.title.empty()) {
    UseFont(ui.smallFont);
    DrawPlainText(grid.x, grid.y - 15, grid.title);
    UseFont(ui.normalFont);
  }
  // Entries are taken in list order in the same column-major order GridCellAt uses, so a cell
  // index and a list position agree. Entries past columns * rows are not drawn, and a cell without
  // an entry still gets its outline.
  auto entry = grid.entries.begin();
  int index = 0;
  for (int c = 0; c < grid.columns; ++c) {
    for (int r = 0; r < grid.rows; ++r, ++index) {
      const int cx = grid.x + c * grid.cellWidth;
      const int cy = grid.y + r * grid.cellHeight;
      if (entry != grid.entries.end()) {
        const GameButton& b = *entry++;
        if (b.icon) DrawImage(b.icon, cx, cy, 32, 32);
        UseFont(ui.normalFont);
        if (!b.label.empty()) DrawPlainText(cx + 36, cy, b.label);
        UseFont(ui.smallFont);
        if (!b.detail.empty()) DrawPlainText(cx + 36, cy + 15, b.detail);
        if (!b.extra.empty()) DrawPlainText(cx + 36, cy + 30, b.extra);
        UseFont(ui.normalFont);
        // The star follows the stored index, not an entry. Because ClearGrid keeps that index, a
        // refilled list shows the star on whatever entry now sits in that cell.
        if (index == grid.selected) DrawPlainText(cx - 10, cy, "*");
      }
      DrawOutline(cx, cy, grid.cellWidth, grid.cellHeight);
    }
  }
}

// ---------------------------------------------------------------- frames

void DrawOutline(int x, int y, int width, int height) {
  DrawLine(x, y, x + width, y);
  DrawLine(x, y, x, y + height);
  DrawLine(x, y + height, x + width, y + height);
  DrawLine(x + width, y, x + width, y + height);
}

void DrawWindowFrame(const GameUi& ui, int x, int y, const char* title) {
  if (ui.windowBackground) DrawImage(ui.windowBackground, x, y, kWindowFrameSize, kWindowFrameSize);
  UseFont(ui.largeFont);
  DrawPlainText(x + 10, y + 10, title);
  UseFont(ui.normalFont);
}

void DrawPageFrame(const GameUi& ui, int x, int y, const char* title) {
  if (ui.pageBackground) {
    const int bw = TextureWidth(ui.pageBackground);
    // The title is centred on the texture's own width and the rule under it is sized the same way.
    // With a 600-pixel background and a 200-pixel title, the title starts at x + 200 and the rule
    // runs from x + 10 to x + 580.
    DrawImage(ui.pageBackground, x, y, -1, -1);
    UseFont(ui.largeFont);
    const int tw = TextWidth(title);
    DrawPlainText(x + bw / 2 - tw / 2, y + 10, title);
    DrawLine(x + 10, y + 50, x + bw - 20, y + 50);
  }
  UseFont(ui.normalFont);
}

// ---------------------------------------------------------------- notice

void ShowNotice(GameState& g, const std::string& text) {
  CenterNotice& n = g.ui.notice;
  n.text = text;
  // Times here are AppTime divided by 100, the unit kNoticeTenths is counted in; the notice ends
  // 50 of them after now.
  n.endTime = AppTime() / 100 + kNoticeTenths;
  n.drift = 0;
}

void DrawNotice(GameState& g) {
  CenterNotice& n = g.ui.notice;
  const float t = AppTime() / 100;
  // The comparison is negated so an end time that is NaN also hides the notice.
  if (!(n.endTime > t)) return;
  // Measured as drawn: at most 255 characters reach the engine.
  const std::string shown = n.text.substr(0, 255);
  const int x = GraphicsWidth() / 2 - static_cast<int>(static_cast<float>(TextWidth(shown.c_str())) * 0.5f);
  const int y = GraphicsHeight() / 2 + n.drift;
  DrawPlainText(x, y, shown);
  // The notice sinks one pixel per drawn frame until it stops 100 pixels below the centre;
  // ShowNotice sets the drift back to 0.
  n.drift = std::min(n.drift + 1, kNoticeMaxDrift);
}

// ---------------------------------------------------------------- typewriter

void StartTypewriter(GameState& g, const std::string& text) {
  TypewriterText& t = g.ui.typewriter;
  t.text = text;
  t.shown.clear();
  t.last = 0;
  t.delay = kTypewriterDelay;
  t.hold = kTypewriterHold;
  t.x = 10;
  t.y = 10;
  t.active = true;
  // The typing sound starts here; UpdateTypewriter pauses it once the full text is shown.
  if (g.typingSource) PlaySource(g.typingSource);
}

void UpdateTypewriter(GameState& g) {
  TypewriterText& t = g.ui.typewriter;
  if (!t.active) return;
  // Seconds, the unit of the delay and hold constants.
  const float now = AppTime() / 1000;
  // At most one character a frame. The shown part is a string of its own, so
  // a text of any length types to its end.
  if (t.shown.size() < t.text.size() && now > t.last + t.delay) {
    // shown is always a prefix of text that grows by one character per step. StartTypewriter
    // empties it, so a new, shorter text still starts from a valid prefix.
    t.shown.assign(t.text, 0, t.shown.size() + 1);
    t.last = now;
  }
  // Once the line is complete, the pause is asked for on every frame. After hold seconds have
  // passed since the last character, the line is no longer drawn from the next call on.
  if (t.shown.size() >= t.text.size()) {
    if (g.typingSource) PauseSource(g.typingSource);
    if (now > t.last + t.hold) t.active = false;
  }
  UseFont(g.ui.largeFont);
  DrawPlainText(t.x, t.y, t.shown);
  UseFont(g.ui.normalFont);
}

// ---------------------------------------------------------------- scrolling line

void DrawScrollingText(GameState& g) {
  ScrollingText& s = g.ui.scrollingText;
  UseFont(g.ui.largeFont);
  // The buffers are texts of their own; they end within their size.
  const std::string first(s.firstText, strnlen(s.firstText, sizeof s.firstText));
  const std::string second(s.secondText, strnlen(s.secondText, sizeof s.secondText));
  const int w = TextWidth(first.c_str());
  // The second text starts where the first one ends, and both move left by the offset. With a
  // 400-pixel first text and an offset of 100, they sit at -100 and 300.
  DrawPlainText(static_cast<int>(-s.offset), s.y, first);
  DrawPlainText(static_cast<int>(static_cast<float>(w) - s.offset), s.y, second);
  s.offset += static_cast<float>(s.speed) * AppSpeed();
  // When the offset passes the first text's width, it jumps back to 0 and the pair repeats.
  if (static_cast<float>(w) < s.offset) s.offset = 0;
  UseFont(g.ui.normalFont);
}

// ---------------------------------------------------------------- communication dialog

namespace {

// One page on; past the last page the conversation ends.
void StepCommDialog(GameState& g) {
  CommDialog& d = g.comm;
  ++d.page;
  // A null dialogue counts as zero pages, so the first step ends the conversation.
  const size_t pages = d.dialogue ? d.dialogue->pages.size() : 0;
  if (d.page >= 0 && static_cast<size_t>(d.page) < pages) {
    const DialoguePage* page = d.dialogue->pages[static_cast<size_t>(d.page)];
    d.line1 = page ? page->line1 : std::string();
    d.line2 = page ? page->line2 : std::string();
    d.line3 = page ? page->line3 : std::string();
    // A page without a portrait keeps the one before.
    if (page && !page->portrait.empty()) d.portrait = LoadTexture(AbstractName(page->portrait).c_str());
    return;
  }
  // Reached on the step past the last page: the dialogue's mission starts first, then the dialog
  // closes with its page back at -1.
  StartDialogueMission(g);
  d.page = -1;
  d.open = false;
}

}  // namespace

void OpenCommDialog(GameState& g, DialogueRecord* dialogue, int y) {
  CommDialog& d = g.comm;
  d.dialogue = dialogue;
  // Page -1 means no page is shown; the first step moves it to 0 and loads that page's lines and
  // portrait.
  d.page = -1;
  d.open = false;
  d.y = y;
  if (dialogue && !dialogue->pages.empty()) {
    StepCommDialog(g);
    // open is set only after the step. With at least one page, that step lands on page 0 and
    // returns, so it never reaches the closing branch from here.
    d.open = true;
  }
}

void AdvanceCommDialog(GameState& g) {
  if (!g.comm.open) return;
  StepCommDialog(g);
}

void DrawCommDialog(GameState& g) {
  const CommDialog& d = g.comm;
  if (d.page == -1 || !d.open) return;
  if (g.ui.windowBackground) DrawImage(g.ui.windowBackground, d.x - 74, d.y - 10, 750, 100);
  if (d.portrait) {
    // With no lines, the portrait is drawn at its own size in place of the text; with lines, it is
    // scaled to 64 by 64 beside them.
    if (d.line1.empty() && d.line2.empty() && d.line3.empty())
      DrawImage(d.portrait, d.x - 64, d.y, -1, -1);
    else
      DrawImage(d.portrait, d.x - 66, d.y, 64, 64);
  }
  if (!d.line1.empty()) DrawPlainText(d.x, d.y, d.line1);
  if (!d.line2.empty()) DrawPlainText(d.x, d.y + 20, d.line2);
  if (!d.line3.empty()) DrawPlainText(d.x, d.y + 40, d.line3);
}

}  // namespace sw
