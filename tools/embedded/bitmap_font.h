// Bitmap fonts as the engine reads them: a glyph texture (DDS, B, G, R, A,
// white with the coverage in alpha) and an INI glyph table, rendered from a
// TrueType face through FreeType. The engine's default font and the game's
// fonts are made with it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace embedgen {

// One glyph of a font: the character code the table gives it (the byte the
// engine looks up, e.g. Windows-1252 for the game's German texts) and the
// character of the face it is drawn from.
struct GlyphCode {
  int code = 0;
  std::uint32_t unicode = 0;
};

// The codes 32 to 126, where table code and character agree.
std::vector<GlyphCode> PrintableAscii();

struct FontDesign {
  // The comment line at the top of the table (without ";").
  std::string description;
  // The glyphs in table order; the space (32), when present, gets no ink.
  std::vector<GlyphCode> glyphs;
  // The face's size: points in 1/64 at `dpi`.
  int charSize64 = 9 * 64;
  int dpi = 96;
  // The height of every glyph quad; 0 takes the face's ascender plus
  // descender at this size.
  int glyphHeight = 0;
  // The advance of the space; -1 takes the face's own.
  int spaceWidth = -1;
  // The texture's size; 0 takes the smallest of 128 x 128, 256 x 128,
  // 256 x 256, 512 x 256 and 512 x 512 that holds every glyph.
  int atlasWidth = 0;
  int atlasHeight = 0;
  // When not 0, comment lines fill the table up to exactly this many bytes.
  std::size_t tableBytes = 0;
};

struct FontFiles {
  std::string ini;
  std::vector<std::uint8_t> dds;
};

// Renders the font from a TrueType file. Throws std::runtime_error when the
// face cannot be read, a character cannot be rendered, or the glyphs or the
// table do not fit the sizes asked for.
FontFiles RenderBitmapFont(const std::string& trueTypePath, const FontDesign& design);

}  // namespace embedgen
