// The game's four fonts: the German letters of Windows-1252 its texts use
// have glyphs with ink in the glyph texture, and text widths are the sums
// the glyph tables give.
#include <map>
#include <sstream>

#include "content_fixture.h"
#include "engine/core/stream.h"
#include "engine/render/draw2d.h"
#include "engine/render/font.h"

namespace content_test {
namespace {

using namespace engine;

const char* const kFonts[] = {"font_normal", "font_arial_7px", "font_default_18px", "font_arial_11px"};
const int kGerman[] = {0xC4, 0xD6, 0xDC, 0xDF, 0xE4, 0xF6, 0xFC};  // Ä Ö Ü ß ä ö ü

std::vector<std::uint8_t> ReadEntry(const std::string& name) {
  Ref<Stream> s = streams::OpenRead("abstract::" + name);
  if (!s) return {};
  auto bytes = s->ReadAll();
  s->Close();
  return bytes;
}

// A glyph table read here on its own: character code to A + C, and the
// space's width.
struct Table {
  std::map<int, int> advance;
  std::map<int, std::array<float, 4>> corners;  // x1, y1, x2, y2
  int space = 0;
};

Table ReadTable(const std::string& text) {
  std::map<std::string, std::string> keys;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    const auto eq = line.find('=');
    if (line.empty() || line[0] == ';' || eq == std::string::npos) continue;
    keys[line.substr(0, eq)] = line.substr(eq + 1);
  }
  Table t;
  t.space = std::stoi(keys.at("SpaceWidth"));
  const int count = std::stoi(keys.at("NumFont"));
  for (int i = 0; i < count; ++i) {
    const std::string n = std::to_string(i);
    const int code = std::stoi(keys.at(n + "Char"));
    t.advance[code] = std::stoi(keys.at(n + "A")) + std::stoi(keys.at(n + "C"));
    t.corners[code] = {std::stof(keys.at(n + "X1")), std::stof(keys.at(n + "Y1")), std::stof(keys.at(n + "X2")),
                       std::stof(keys.at(n + "Y2"))};
  }
  return t;
}

class GameFonts : public ContentTest {};

TEST_F(GameFonts, GermanLettersHaveGlyphsWithInk) {
  for (const char* name : kFonts) {
    Ref<TGLFont> font = draw2d::LoadFont(std::string("abstract::") + name);
    ASSERT_TRUE(font) << name;
    const auto dds = ReadEntry(std::string(name) + ".dds");
    ASSERT_GT(dds.size(), 128u) << name;
    const auto u32 = [&](std::size_t at) {
      return static_cast<int>(dds[at] | dds[at + 1] << 8 | dds[at + 2] << 16 | dds[at + 3] << 24);
    };
    const int height = u32(12), width = u32(16);
    ASSERT_EQ(dds.size(), 128u + static_cast<std::size_t>(width) * height * 4)
        << name << ": one level, 4 bytes a pixel";
    for (int code : kGerman) {
      const int index = font->CharLookup[code];
      ASSERT_GT(index, 0) << name << " has no glyph for " << code;
      const TGLFontInfo& g = *font->F[index];
      EXPECT_EQ(g.charCode, std::to_string(code));
      EXPECT_GT(g.Wid, 0) << name << " " << code;
      // Some coverage inside the glyph's rectangle of the texture.
      int ink = 0;
      const int x0 = static_cast<int>(g.x1 * width + 0.5f), x1 = static_cast<int>(g.x2 * width + 0.5f);
      const int y0 = static_cast<int>(g.y1 * height + 0.5f), y1 = static_cast<int>(g.y2 * height + 0.5f);
      for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) ink += dds[128 + (static_cast<std::size_t>(y) * width + x) * 4 + 3] > 128;
      EXPECT_GT(ink, 3) << name << " " << code;
    }
  }
}

TEST_F(GameFonts, TextWidthIsTheSumOfTheTable) {
  // Windows-1252 bytes, as the game's texts are.
  const std::string texts[] = {"Auftr\xE4ge", "Stationsg\xFCter", "Verm\xF6gen:", "Ausr\xFCstungsdock",
                               "Hallo Pilot bla"};
  for (const char* name : kFonts) {
    Ref<TGLFont> font = draw2d::LoadFont(std::string("abstract::") + name);
    ASSERT_TRUE(font) << name;
    const auto ini = ReadEntry(std::string(name) + ".ini");
    const Table table = ReadTable(std::string(ini.begin(), ini.end()));
    draw2d::SetFont(font.get());
    for (const std::string& text : texts) {
      int sum = 0;
      for (unsigned char c : text) sum += c == ' ' ? table.space : table.advance.at(c);
      EXPECT_EQ(draw2d::TextWidth(text), sum) << name << " \"" << text << "\"";
      EXPECT_GT(sum, 0);
    }
    draw2d::SetFont(nullptr);
  }
}

}  // namespace
}  // namespace content_test
