#include "bitmap_font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "dds_image.h"

namespace embedgen {
namespace {

constexpr int kGap = 1;  // free texels between glyphs, so filtering never reaches a neighbour

struct Glyph {
  int code = 0;
  int a = 0, c = 0, wid = 0;
  int atlasX = 0, atlasY = 0;
  int top = 0;  // of the bitmap, from the quad's top
  std::vector<std::uint8_t> coverage;
  int rows = 0, pitch = 0;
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

std::string Coord(int texels, int size) {
  // Multiples of 1/128 are exact in seven decimals, of 1/512 in nine.
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.*f", size <= 128 ? 7 : 9, static_cast<double>(texels) / size);
  return buf;
}

std::string GlyphTable(const FontDesign& design, const std::vector<Glyph>& glyphs, int spaceWidth, int height, int atlasW,
                       int atlasH) {
  std::string t;
  t += "[Header]\n";
  t += "; " + design.description + "\n";
  t += "NumFont=" + std::to_string(glyphs.size()) + "\n";
  t += "SpaceWidth=" + std::to_string(spaceWidth) + "\n";
  t += "[Glyphs]\n";
  // The engine finds a key as the first line that contains it: glyph i's
  // lines come before those of every glyph whose number ends in i's digits.
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    const Glyph& g = glyphs[i];
    const std::string n = std::to_string(i);
    t += n + "Char=" + std::to_string(g.code) + "\n";
    t += n + "A=" + std::to_string(g.a) + "\n";
    t += n + "C=" + std::to_string(g.c) + "\n";
    t += n + "Wid=" + std::to_string(g.wid) + "\n";
    t += n + "Hgt=" + std::to_string(height) + "\n";
    t += n + "X1=" + Coord(g.atlasX, atlasW) + "\n";
    t += n + "Y1=" + Coord(g.atlasY, atlasH) + "\n";
    t += n + "X2=" + Coord(g.atlasX + g.wid, atlasW) + "\n";
    t += n + "Y2=" + Coord(g.atlasY + height, atlasH) + "\n";
  }
  if (design.tableBytes == 0) return t;
  // A table of a fixed size: comment lines fill it up.
  if (t.size() > design.tableBytes || design.tableBytes - t.size() == 1)
    throw std::runtime_error("the glyph table does not fit its fixed size");
  std::size_t room = design.tableBytes - t.size();
  while (room > 0) {
    std::size_t length = std::min<std::size_t>(room, 72);
    if (room - length == 1) --length;  // a line takes at least ";" and its newline
    t += ";" + std::string(length - 2, '-') + "\n";
    room -= length;
  }
  return t;
}

// Places the glyphs row by row in an atlas of that width; false when they
// do not fit its height.
bool Layout(std::vector<Glyph>& glyphs, int width, int height, int glyphHeight) {
  int penX = 0, penY = 0;
  for (Glyph& g : glyphs) {
    if (g.wid > width) return false;
    if (penX + g.wid > width) penX = 0, penY += glyphHeight + kGap;
    if (penY + glyphHeight > height) return false;
    g.atlasX = penX, g.atlasY = penY;
    penX += g.wid + kGap;
  }
  return true;
}

}  // namespace

std::vector<GlyphCode> PrintableAscii() {
  std::vector<GlyphCode> codes;
  for (int c = 32; c <= 126; ++c) codes.push_back({c, static_cast<std::uint32_t>(c)});
  return codes;
}

FontFiles RenderBitmapFont(const std::string& trueTypePath, const FontDesign& design) {
  if (design.glyphs.empty() || design.glyphs.size() > 255) throw std::runtime_error("a font holds 1 to 255 glyphs");
  Face face(trueTypePath);
  if (FT_Set_Char_Size(face.get(), 0, design.charSize64, static_cast<FT_UInt>(design.dpi), static_cast<FT_UInt>(design.dpi)))
    throw std::runtime_error("cannot size the font");
  const int ascender = static_cast<int>((face->size->metrics.ascender + 63) >> 6);
  const int descender = static_cast<int>((-face->size->metrics.descender + 63) >> 6);
  const int height = design.glyphHeight > 0 ? design.glyphHeight : ascender + descender;
  const int baseline = std::max(0, (height - ascender - descender) / 2) + ascender;

  int spaceWidth = design.spaceWidth;
  if (spaceWidth < 0) {
    if (FT_Load_Char(face.get(), ' ', FT_LOAD_DEFAULT)) throw std::runtime_error("cannot measure the space");
    spaceWidth = static_cast<int>((face->glyph->advance.x + 32) >> 6);
  }

  std::vector<Glyph> glyphs;
  for (const GlyphCode& code : design.glyphs) {
    if (code.code < 1 || code.code > 254) throw std::runtime_error("glyph codes lie between 1 and 254");
    Glyph g;
    g.code = code.code;
    if (code.code == ' ') {
      // The space glyph: no ink, the space's advance.
      g.c = spaceWidth;
    } else {
      if (FT_Load_Char(face.get(), code.unicode, FT_LOAD_RENDER) || FT_Get_Char_Index(face.get(), code.unicode) == 0)
        throw std::runtime_error("cannot render character " + std::to_string(code.unicode));
      const FT_GlyphSlot slot = face->glyph;
      const FT_Bitmap& bitmap = slot->bitmap;
      g.top = baseline - slot->bitmap_top;
      const int advance = static_cast<int>((slot->advance.x + 32) >> 6);
      // The ink stays inside the advance: a text's ink lies within its
      // measured width.
      g.a = std::max(0, slot->bitmap_left);
      g.wid = static_cast<int>(bitmap.width);
      g.c = std::max(advance - g.a, g.wid);
      g.rows = static_cast<int>(bitmap.rows);
      g.pitch = g.wid;
      g.coverage.resize(static_cast<std::size_t>(g.rows) * g.wid);
      for (int row = 0; row < g.rows; ++row) {
        const unsigned char* src = bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch;
        std::copy(src, src + g.wid, g.coverage.begin() + static_cast<std::ptrdiff_t>(row) * g.wid);
      }
    }
    glyphs.push_back(std::move(g));
  }

  int atlasW = design.atlasWidth, atlasH = design.atlasHeight;
  if (atlasW > 0 && atlasH > 0) {
    if (!Layout(glyphs, atlasW, atlasH, height)) throw std::runtime_error("the glyphs do not fit the texture");
  } else {
    static constexpr int kSizes[][2] = {{128, 128}, {256, 128}, {256, 256}, {512, 256}, {512, 512}};
    bool placed = false;
    for (const auto& size : kSizes) {
      if (Layout(glyphs, size[0], size[1], height)) {
        atlasW = size[0], atlasH = size[1], placed = true;
        break;
      }
    }
    if (!placed) throw std::runtime_error("the glyphs do not fit a 512 x 512 texture");
  }

  // White everywhere, coverage in alpha: tinted by the drawing colour and
  // blended by alpha, edges stay clean under filtering.
  Image atlas(atlasW, atlasH, 4);
  for (std::size_t i = 0; i < atlas.pixels.size(); i += 4)
    atlas.pixels[i] = atlas.pixels[i + 1] = atlas.pixels[i + 2] = 255;
  for (const Glyph& g : glyphs) {
    for (int row = 0; row < g.rows; ++row) {
      const int y = g.top + row;
      if (y < 0 || y >= height) continue;
      for (int x = 0; x < g.wid; ++x)
        atlas.At(g.atlasX + x, g.atlasY + y)[3] = g.coverage[static_cast<std::size_t>(row) * g.pitch + x];
    }
  }

  FontFiles files;
  files.ini = GlyphTable(design, glyphs, spaceWidth, height, atlasW, atlasH);
  files.dds = EncodeDDS(atlas);
  return files;
}

}  // namespace embedgen
