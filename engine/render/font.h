// TGLFont: a bitmap font made of a pair of files with one base path: a DDS
// glyph texture (P.dds) and an INI glyph table (P.ini) that places each glyph
// in the texture and says how far it moves the pen. One font is current for
// 2D text (draw2d.h); the default one is embedded in the library.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/class_registry.h"
#include "engine/texture/texture.h"

namespace engine {

// One glyph of a font's table.
class TGLFontInfo : public Object {
  ENGINE_CLASS(TGLFontInfo)
 public:
  int A = 0;    // from the pen position to the glyph's left edge
  int C = 0;    // from the glyph's left edge to the next pen position
  int Wid = 0;  // quad size in pixels
  int Hgt = 0;
  std::string charCode;  // the character code as decimal text
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // texture coordinates of the corners
};

class TGLFont : public Object {
  ENGINE_CLASS(TGLFont)
 public:
  static constexpr int kTableSize = 255;  // glyphs and character codes 0 to 254

  TGLFont();

  // The glyphs; slots at and above NUMFONTS stay empty.
  std::vector<Ref<TGLFontInfo>> F;
  // Character code to glyph index; 0 for codes without an entry.
  std::vector<int> CharLookup;
  int NUMFONTS = 0;  // glyph count, 0 to kTableSize
  Ref<TTexture> TexInd;
  int SpaceWidth = 0;  // advance of the space character
  int MaxHeight = 0;   // cached GetHeight, 0 until computed
  std::vector<std::string> ini_lines;  // the table's non-empty lines, in order

  // The tallest glyph's height (cached).
  int GetHeight();
  // Loads P.dds and then P.ini; 1 when both loaded, else 0.
  int Create(std::string_view path);
  // One textured quad from (left, top) to (right, bottom) at depth -z.
  void DrawQuadRT(float left, float top, float right, float bottom, float u1, float v1, float u2, float v2,
                  float z);
  // The glyph texture (loaded with flags 0); 1 when it loaded.
  int LoadFontTexture(std::string_view path);
  // The value of the first table line that starts with `key`: the text after
  // its first "=" up to the next "=" or the end, with "," read as ".". A
  // missing key gives "".
  std::string GetIniLineByKey(std::string_view key) const;
  // Reads the glyph table; 0 when the file does not open. Counts and codes
  // are kept inside the table, so a short or damaged file still loads.
  int LoadFontIni(std::string_view path);
  // The width of a text in pixels.
  int TextLen(std::string_view text);
  // Draws a text with its top left at (x, y), at depth -z.
  void DrawText(int x, int y, std::string_view text, float z);

  // The glyph a character draws: its table entry, glyph 0 for a code
  // without one; null when the font has no such glyph.
  TGLFontInfo* Glyph(unsigned char code) const;

 private:
  // For each line's text up to and including its first "=", the first line
  // with that text: a key ending in its only "=" is found without reading
  // every line (a table of 255 glyphs asks for 2,295 of them). Made by
  // LoadFontIni; a key it cannot answer is looked for line by line.
  std::unordered_map<std::string, std::size_t> ini_names;
  std::size_t ini_names_for = 0;  // ini_lines.size() when ini_names was made
};

// Integer and float values of glyph-table text: leading blanks skipped, then
// as much of a number as is there; no number reads as 0.
int IniInt(std::string_view value);
float IniFloat(std::string_view value);

}  // namespace engine
