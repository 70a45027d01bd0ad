#include "default_font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "dds_image.h"

namespace embedgen {
namespace {

constexpr int kFirstCode = 32;
constexpr int kLastCode = 126;
constexpr int kGlyphHeight = 17;
constexpr int kSpaceWidth = 3;
constexpr int kAtlasSize = 128;
constexpr int kGap = 1;  // free texels between glyphs, so filtering never reaches a neighbour

struct Glyph {
  int code = 0;
  int a = 0, c = 0, wid = 0, hgt = kGlyphHeight;
  int atlasX = 0, atlasY = 0;
};

// Owns the FreeType library and face.
class Face {
 public:
  explicit Face(const std::string& path) {
    if (FT_Init_FreeType(&library_)) throw std::runtime_error("FreeType did not start");
    if (FT_New_Face(library_, path.c_str(), 0, &face_)) {
      FT_Done_FreeType(library_);
      throw std::runtime_error("cannot read the font " + path);
    }
  }
  ~Face() {
    FT_Done_Face(face_);
    FT_Done_FreeType(library_);
  }
  Face(const Face&) = delete;
  Face& operator=(const Face&) = delete;
  FT_Face operator->() const { return face_; }
  FT_Face get() const { return face_; }

 private:
  FT_Library library_ = nullptr;
  FT_Face face_ = nullptr;
};

std::string Coord(int texels) {
  // Multiples of 1/128 are exact in seven decimals.
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.7f", static_cast<double>(texels) / kAtlasSize);
  return buf;
}

std::string GlyphTable(const std::vector<Glyph>& glyphs) {
  std::string t;
  t += "[Header]\n";
  t += "; Arial9, the engine's default font: DejaVu Sans at 9 points, 96 dpi.\n";
  t += "NumFont=" + std::to_string(glyphs.size()) + "\n";
  t += "SpaceWidth=" + std::to_string(kSpaceWidth) + "\n";
  t += "[Glyphs]\n";
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    const Glyph& g = glyphs[i];
    const std::string n = std::to_string(i);
    t += n + "Char=" + std::to_string(g.code) + "\n";
    t += n + "A=" + std::to_string(g.a) + "\n";
    t += n + "C=" + std::to_string(g.c) + "\n";
    t += n + "Wid=" + std::to_string(g.wid) + "\n";
    t += n + "Hgt=" + std::to_string(g.hgt) + "\n";
    t += n + "X1=" + Coord(g.atlasX) + "\n";
    t += n + "Y1=" + Coord(g.atlasY) + "\n";
    t += n + "X2=" + Coord(g.atlasX + g.wid) + "\n";
    t += n + "Y2=" + Coord(g.atlasY + g.hgt) + "\n";
  }
  // The table has a fixed size; comment lines fill it up.
  if (t.size() > kFontIniBytes || kFontIniBytes - t.size() == 1)
    throw std::runtime_error("the glyph table does not fit its fixed size");
  std::size_t room = kFontIniBytes - t.size();
  while (room > 0) {
    std::size_t length = std::min<std::size_t>(room, 72);
    if (room - length == 1) --length;  // a line takes at least ";" and its newline
    t += ";" + std::string(length - 2, '-') + "\n";
    room -= length;
  }
  return t;
}

}  // namespace

FontFiles RenderDefaultFont(const std::string& trueTypePath) {
  Face face(trueTypePath);
  if (FT_Set_Char_Size(face.get(), 0, 9 * 64, 96, 96)) throw std::runtime_error("cannot size the font");
  const int ascender = static_cast<int>((face->size->metrics.ascender + 63) >> 6);
  const int descender = static_cast<int>((-face->size->metrics.descender + 63) >> 6);
  const int baseline = std::max(0, (kGlyphHeight - ascender - descender) / 2) + ascender;

  // White everywhere, coverage in alpha: tinted by the drawing colour and
  // blended by alpha, edges stay clean under filtering.
  Image atlas(kAtlasSize, kAtlasSize, 4);
  for (std::size_t i = 0; i < atlas.pixels.size(); i += 4)
    atlas.pixels[i] = atlas.pixels[i + 1] = atlas.pixels[i + 2] = 255;

  std::vector<Glyph> glyphs;
  int penX = 0, penY = 0;
  for (int code = kFirstCode; code <= kLastCode; ++code) {
    Glyph g;
    g.code = code;
    const FT_Bitmap* bitmap = nullptr;
    int top = 0;
    if (code == ' ') {
      // The space glyph: no ink, the space's advance.
      g.c = kSpaceWidth;
    } else {
      if (FT_Load_Char(face.get(), static_cast<FT_ULong>(code), FT_LOAD_RENDER))
        throw std::runtime_error("cannot render character " + std::to_string(code));
      const FT_GlyphSlot slot = face->glyph;
      bitmap = &slot->bitmap;
      top = baseline - slot->bitmap_top;
      const int advance = static_cast<int>((slot->advance.x + 32) >> 6);
      // The ink stays inside the advance: a text's ink lies within its
      // measured width.
      g.a = std::max(0, slot->bitmap_left);
      g.wid = static_cast<int>(bitmap->width);
      g.c = std::max(advance - g.a, g.wid);
    }
    if (penX + g.wid > kAtlasSize) penX = 0, penY += kGlyphHeight + kGap;
    if (penY + kGlyphHeight > kAtlasSize) throw std::runtime_error("the glyphs do not fit the texture");
    g.atlasX = penX, g.atlasY = penY;
    if (bitmap) {
      for (unsigned row = 0; row < bitmap->rows; ++row) {
        const int y = top + static_cast<int>(row);
        if (y < 0 || y >= kGlyphHeight) continue;
        const unsigned char* src = bitmap->buffer + static_cast<std::ptrdiff_t>(row) * bitmap->pitch;
        for (int x = 0; x < g.wid; ++x) atlas.At(penX + x, penY + y)[3] = src[x];
      }
    }
    penX += g.wid + kGap;
    glyphs.push_back(g);
  }

  FontFiles files;
  files.ini = GlyphTable(glyphs);
  files.dds = EncodeDDS(atlas);
  if (files.ini.size() != kFontIniBytes || files.dds.size() != kFontDDSBytes)
    throw std::runtime_error("the font files do not have their fixed sizes");
  return files;
}

}  // namespace embedgen
