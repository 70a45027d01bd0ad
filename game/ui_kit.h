// The 2D interface kit: image buttons with a click cooldown, the slider, text
// labels, button lists in grids, the centred notice, the typewriter line with
// its typing sound, the scrolling line and the communication dialog. Nothing
// is retained: the owner draws each record every frame and polls its clicks
// while a mouse button is held. Texts that come from records are drawn as they
// are (never used as formats), cut to 255 characters.
#pragma once

#include <string>

#include "game/game_state.h"

namespace sw {

// An image button accepts a click at most this often.
inline constexpr float kButtonCooldownMs = 750;
// Typewriter: one character every delay, the whole line kept for hold.
inline constexpr float kTypewriterDelay = 0.125f;  // seconds
inline constexpr float kTypewriterHold = 3.0f;     // seconds
// A notice shows for this many tenths of a second and sinks at most this far.
inline constexpr float kNoticeTenths = 50;
inline constexpr int kNoticeMaxDrift = 100;

// ---- image button

// Loads "abstract::<name>" and sets the rectangle; the last click stays.
void SetupImageButton(ImageButton& button, const char* name, int x, int y, int width, int height);
// True when (mx, my) lies in the rectangle (edges included) and 750 ms have
// passed since the last accepted click, which is then now.
bool ImageButtonClicked(ImageButton& button, int mx, int my);
// The image at its rectangle, when it is loaded.
void DrawImageButton(const ImageButton& button);

// ---- slider

// The knob (loaded on the first draw) and the value 20 pixels above the track.
void DrawSlider(Slider& slider);
// Follows the mouse while it is within reach of the knob and the track.
void DragSlider(Slider& slider, int mx, int my);
// Range 0 to maximum (a negative maximum is 0) and the value in it.
void SetSliderRange(Slider& slider, int maximum, int value);

// ---- text label

inline constexpr int kLabelLines = 10;
// Appends a line while fewer than ten are in use; an eleventh is dropped.
void AppendLabelLine(TextLabel& label, const std::string& text);
void ClearLabel(TextLabel& label);
// Line i at (x, y + 20 i) in the current font.
void DrawLabel(const TextLabel& label);

// ---- button list

// Appends an entry with its icon "abstract::<iconName>" (none for an empty
// name) and the record it stands for. The entry keeps its address until it is
// removed.
GameButton& AddGridButton(ButtonGrid& grid, const std::string& label, const std::string& detail,
                          const std::string& iconName, const ButtonTag& tag);
// Label, detail, extra line, icon and tag; the target's icon path stays.
void CopyGameButton(GameButton& target, const GameButton& source);
// Removes that entry object; nothing when the grid does not hold it.
void RemoveGridButton(ButtonGrid& grid, const GameButton* entry);
// Removes every entry; the selection index stays.
void ClearGrid(ButtonGrid& grid);
// Entry i of the grid, or none.
GameButton* GridEntry(ButtonGrid& grid, int index);
// The cell index under (mx, my), edges included, whether or not an entry is
// there; -1 outside. Entries run down a column, then down the next.
int GridCellAt(const ButtonGrid& grid, int mx, int my);
// The entry under (mx, my), which becomes the selection; none (and the
// selection stays) outside or on an empty cell. No cooldown.
GameButton* SelectGridButton(ButtonGrid& grid, int mx, int my);
// The title, the entries of the visible cells, the selection star and every
// cell's frame.
void DrawButtonGrid(const GameUi& ui, const ButtonGrid& grid);

// ---- frames

// A rectangle's four edges: top, left, bottom, right.
void DrawOutline(int x, int y, int width, int height);
// The window background (300 by 300, when it loaded) with the title at its top
// left in the large font; the normal font is current afterwards.
void DrawWindowFrame(const GameUi& ui, int x, int y, const char* title);
// A station page: the page background (when it loaded) with the title centred
// on it in the large font and a line below the title. The normal font is
// current afterwards.
void DrawPageFrame(const GameUi& ui, int x, int y, const char* title);

// ---- notice, typewriter, scrolling line

// Shows the text centred for five seconds, sinking from the window centre.
void ShowNotice(GameState& g, const std::string& text);
void DrawNotice(GameState& g);
// Types the text at (10, 10), one character per 0.125 s, with the typing sound;
// the whole line stays three seconds. Starting again restarts it.
void StartTypewriter(GameState& g, const std::string& text);
// Types, pauses the sound once the line is complete, and draws; every frame.
void UpdateTypewriter(GameState& g);
// The two texts of the scrolling line, run one step to the left.
void DrawScrollingText(GameState& g);

// ---- communication dialog

// Opens the dialogue on its first page at the given y (60 on docking and from
// the mission pop-up, 10 on launch); a dialogue without pages stays closed.
void OpenCommDialog(GameState& g, DialogueRecord* dialogue, int y);
// The next page while the dialog is open; after the last page the dialogue's
// mission starts and the dialog closes. Nothing while closed.
void AdvanceCommDialog(GameState& g);
// The band, the portrait and the page's lines while a page is open.
void DrawCommDialog(GameState& g);

}  // namespace sw
