// Bitmap fonts: the embedded default font and its fixed file sizes, text
// measure and ink, 8-bit characters without glyphs, glyph tables that are
// short or damaged, and how table keys are found.
#include <GL/glew.h>

#include <string>
#include <vector>

#include "draw2d_fixture.h"
#include "engine/core/embedded.h"
#include "engine/core/error.h"
#include "engine/core/pinned.h"
#include "engine/render/draw2d.h"
#include "engine/render/font.h"
#include "include/engine.h"

namespace draw2d_test {
namespace {

// ---- the embedded files ----------------------------------------------------------

struct EmbeddedCase {
  const char* name;
  std::size_t bytes;
};

TEST(EmbeddedFiles, HaveTheirFixedSizes) {
  for (const EmbeddedCase& c : {EmbeddedCase{"Arial9.ini", 9872}, EmbeddedCase{"Arial9.dds", 65664},
                                EmbeddedCase{"noise.dds", 49280}}) {
    bool found = false;
    const auto bytes = embedded::Find(c.name, &found);
    EXPECT_TRUE(found) << c.name;
    EXPECT_EQ(bytes.size(), c.bytes) << c.name;
  }
}

// The default font's table: 95 glyphs for the codes 32 to 126 in order, 17
// pixels high, space width 3, every glyph's ink inside its advance and its
// corners inside the texture.
TEST(EmbeddedFiles, DefaultFontTableCoversPrintableAscii) {
  Ref<TGLFont> font = New<TGLFont>();
  ASSERT_EQ(font->LoadFontIni(std::string(draw2d::kDefaultFont) + ".ini"), 1);
  ASSERT_EQ(font->NUMFONTS, 95);
  EXPECT_EQ(font->SpaceWidth, 3);
  EXPECT_EQ(font->GetHeight(), 17);
  for (int i = 0; i < font->NUMFONTS; ++i) {
    const TGLFontInfo& g = *font->F[i];
    EXPECT_EQ(g.charCode, std::to_string(32 + i));
    EXPECT_EQ(font->CharLookup[32 + i], i);
    EXPECT_EQ(g.Hgt, 17) << "glyph " << i;
    EXPECT_GE(g.A, 0) << "glyph " << i;
    EXPECT_LE(g.Wid, g.C) << "glyph " << i;
    for (const float t : {g.x1, g.y1, g.x2, g.y2}) {
      EXPECT_GE(t, 0.0f) << "glyph " << i;
      EXPECT_LE(t, 1.0f) << "glyph " << i;
    }
  }
  EXPECT_EQ(font->F[0]->A + font->F[0]->C, 3) << "glyph 0 is the space";
}

TEST(EmbeddedFiles, NoiseTextureIsOneLevelOf128Squared) {
  bool found = false;
  const auto bytes = embedded::Find("noise.dds", &found);
  ASSERT_TRUE(found);
  const auto u32 = [&](std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | std::to_integer<std::uint32_t>(bytes[at + i]);
    return v;
  };
  EXPECT_EQ(u32(0), 0x20534444u) << "DDS magic";
  EXPECT_EQ(u32(12), 128u) << "height";
  EXPECT_EQ(u32(16), 128u) << "width";
  EXPECT_EQ(u32(28), 1u) << "one level";
  EXPECT_EQ(u32(80) & 0x5u, 0u) << "plain B, G, R pixels";
}

// ---- glyph-table keys --------------------------------------------------------------

Ref<TGLFont> TableOnly(const std::string& name, const std::string& ini) {
  Ref<TGLFont> font = New<TGLFont>();
  EXPECT_EQ(font->LoadFontIni(WriteFixture(name, ini)), 1);
  return font;
}

// "1A=" is the key of glyph 1; the lines of glyphs 11 and 21 contain it too,
// and come first here.
TEST(GlyphTable, KeysMatchAtTheStartOfALine) {
  std::string ini = "NumFont=22\n";
  ini += "11A=7\n21A=8\n; 1A=9\n [1A=6]\n 1A=5\n1A=2\n";
  ini += "1C=4=9\n";
  Ref<TGLFont> font = TableOnly("keys.ini", ini);
  ASSERT_EQ(font->NUMFONTS, 22);
  EXPECT_EQ(font->F[1]->A, 2);
  EXPECT_EQ(font->F[11]->A, 7);
  EXPECT_EQ(font->F[21]->A, 8);
  EXPECT_EQ(font->F[1]->C, 4) << "the value ends at a second '='";
  EXPECT_EQ(font->GetIniLineByKey("NoSuchKey"), "");
}

// The first line that opens with the key answers, whether or not the key
// ends in "=": keys are line openings, not names.
TEST(GlyphTable, TheFirstLineOpeningWithTheKeyAnswers) {
  Ref<TGLFont> font = TableOnly("first.ini", "NumFonts=3\n2A=1\n2A=9\n2A==4\nSpace=x=y\n=5\n");
  const struct {
    const char* key;
    const char* value;
  } cases[] = {{"NumFont", "3"}, {"NumFonts=", "3"}, {"2A=", "1"}, {"2A", "1"}, {"2A==", ""},
               {"Space=", "x"}, {"Space=x=", "x"}, {"=", "5"}, {"A=", ""}, {"", "3"}};
  for (const auto& c : cases) EXPECT_EQ(font->GetIniLineByKey(c.key), c.value) << c.key;
}

TEST(GlyphTable, DecimalCommaReadsAsAPoint) {
  Ref<TGLFont> font = TableOnly("comma.ini", "NumFont=13\n12X1=0,5\n12Y2=1,25\n12X2=0.75\n");
  ASSERT_EQ(font->NUMFONTS, 13);
  EXPECT_FLOAT_EQ(font->F[12]->x1, 0.5f);
  EXPECT_FLOAT_EQ(font->F[12]->y2, 1.25f);
  EXPECT_FLOAT_EQ(font->F[12]->x2, 0.75f);
  EXPECT_FLOAT_EQ(font->F[12]->y1, 0.0f) << "a missing key reads as 0";
}

TEST(GlyphTable, MissingTableDoesNotLoad) {
  Ref<TGLFont> font = New<TGLFont>();
  EXPECT_EQ(font->LoadFontIni(WriteFixture("x", "") + "-missing.ini"), 0);
}

// ---- drawing text ---------------------------------------------------------------

class FontTest : public Draw2DTest {
 protected:
  void SetUp() override {
    Draw2DTest::SetUp();
    UseTarget(160, 32);
  }
};

TEST_F(FontTest, DefaultFontMeasuresTheSpaceAndHeight) {
  ASSERT_EQ(draw2d::GetFont(), nullptr);
  EXPECT_EQ(draw2d::TextWidth(" "), 3);
  EXPECT_EQ(draw2d::FontHeight(), 17);
  ASSERT_NE(draw2d::GetFont(), nullptr) << "measuring made the default font current";
  EXPECT_EQ(draw2d::GetFont()->NUMFONTS, 95);
  EXPECT_EQ(draw2d::TextWidth(""), 0);
  EXPECT_EQ(draw2d::TextWidth("  "), 6);
}

class TextInkTest : public FontTest, public testing::WithParamInterface<const char*> {};

// All of a text's ink lies in the box of its measured width and the font's
// height, whatever the letters.
TEST_P(TextInkTest, LiesInsideItsBox) {
  const std::string text = GetParam();
  draw2d::SetBlend(draw2d::kBlendAlpha);
  draw2d::DrawText(text, 3, 5);
  const Pixels p = Read();
  const PixelSet ink = p.Changed(Background());
  EXPECT_FALSE(ink.empty()) << p.Map(Background());
  const int width = draw2d::TextWidth(text), height = draw2d::FontHeight();
  ASSERT_GT(width, 0);
  for (const auto& [x, y] : ink) {
    EXPECT_TRUE(x >= 3 && x < 3 + width && y >= 5 && y < 5 + height)
        << "ink at " << x << ", " << y << " outside " << width << " x " << height << "\n"
        << p.Map(Background());
  }
}

INSTANTIATE_TEST_SUITE_P(Texts, TextInkTest,
                         testing::Values("Hello, World!", "jgpq_", "W", "@#%&", "{|}~", "Ab 9 .", "'\"`"));

TEST_F(FontTest, TextTakesTheDrawingColour) {
  draw2d::SetColor({1, 0, 0, 1});
  draw2d::SetBlend(draw2d::kBlendAlphaTest);
  draw2d::DrawText("H", 2, 2);
  const Pixels p = Read();
  const PixelSet ink = p.Changed(Background());
  ASSERT_FALSE(ink.empty());
  for (const auto& [x, y] : ink) {
    const Rgba c = p.At(x, y);
    EXPECT_EQ((Rgba{c.r, c.g, c.b, 0}), (Rgba{255, 0, 0, 0})) << x << ", " << y;
  }
}

// Windows-1252 bytes above 126 have no glyph in the default font: they
// measure and draw as glyph 0, the space, and nothing reads outside the
// table (0xFF has no lookup slot at all).
TEST_F(FontTest, BytesWithoutGlyphsDrawAsGlyphZero) {
  for (const char* text : {"\xE4", "\xFF", "\x80", "\x01"})
    EXPECT_EQ(draw2d::TextWidth(text), 3) << (text[0] & 0xff);
  draw2d::SetBlend(draw2d::kBlendAlpha);
  draw2d::DrawText("a", 2, 2);
  const PixelSet alone = Read().Changed(Background());
  Fill(kBackgroundColor);
  draw2d::DrawText("a\xE4\xFF", 2, 2);
  EXPECT_EQ(Read().Changed(Background()), alone);
  EXPECT_EQ(draw2d::TextWidth("a\xE4\xFF"), draw2d::TextWidth("a") + 6);
}

// Without a loadable default font, measuring gives 0 and drawing is the
// engine error the host sees.
TEST_F(FontTest, UnloadableDefaultFont) {
  const auto original = embedded::Find("Arial9.dds");
  const char damaged[] = "DDS damaged";
  embedded::Register("Arial9.dds", damaged, sizeof damaged);
  EXPECT_EQ(draw2d::TextWidth("abc"), 0);
  EXPECT_EQ(draw2d::FontHeight(), 0);
  EXPECT_EQ(draw2d::GetFont(), nullptr);
  try {
    draw2d::DrawText("abc", 0, 0);
    ADD_FAILURE() << "DrawText without a font returned";
  } catch (const EngineError& e) {
    EXPECT_STREQ(e.what(), "Failed to load default font.");
  }
  embedded::Register("Arial9.dds", original.data(), original.size());
  EXPECT_EQ(draw2d::TextWidth(" "), 3) << "the next text loads it again";
}

TEST_F(FontTest, LoadedFontBecomesCurrent) {
  Ref<TGLFont> font = draw2d::LoadFont(draw2d::kDefaultFont);
  ASSERT_TRUE(font);
  draw2d::SetFont(font.get());
  EXPECT_EQ(draw2d::GetFont(), font.get());
  const TGLFontInfo& a = *font->F[font->CharLookup['A']];
  EXPECT_EQ(draw2d::TextWidth("A"), a.A + a.C);
  draw2d::SetFont(nullptr);
  EXPECT_EQ(draw2d::GetFont(), nullptr);
}

TEST_F(FontTest, MissingFilesGiveNoFont) {
  EXPECT_FALSE(draw2d::LoadFont("abstract::no_such_font"));
  // A texture without its table.
  const auto dds = embedded::Find("Arial9.dds");
  const std::string path = WriteFixture("tableless.dds", dds.data(), dds.size());
  EXPECT_FALSE(draw2d::LoadFont(path.substr(0, path.size() - 4)));
}

TEST_F(FontTest, LoadFontExportPinsUntilFreeFont) {
  void* font = ::LoadFont("incbin::Arial9");
  ASSERT_NE(font, nullptr);
  EXPECT_TRUE(pinned::IsPinned(font));
  EXPECT_EQ(::SetFont(font), 0);
  EXPECT_EQ(::TextWidth(" "), 3);
  EXPECT_EQ(::FontHeight(), 17);
  ::FreeFont(font);
  EXPECT_FALSE(pinned::IsPinned(font));
  EXPECT_EQ(::LoadFont("abstract::no_such_font"), nullptr);
}

// ---- damaged glyph tables --------------------------------------------------------

struct TableCase {
  const char* name;
  std::string ini;
  int glyphs;       // NUMFONTS after loading
  const char* text;
  int width;        // TextWidth of the text
};

void PrintTo(const TableCase& c, std::ostream* os) { *os << c.name; }

class DamagedTableTest : public FontTest, public testing::WithParamInterface<TableCase> {};

// A short or damaged table still loads: counts stay inside the table, codes
// outside it make no entry, unreadable numbers read as 0, and drawing any
// byte is safe.
TEST_P(DamagedTableTest, LoadsAndDrawsSafely) {
  const TableCase& c = GetParam();
  const auto dds = embedded::Find("Arial9.dds");
  WriteFixture(std::string(c.name) + ".dds", dds.data(), dds.size());
  const std::string ini = WriteFixture(std::string(c.name) + ".ini", c.ini);
  Ref<TGLFont> font = draw2d::LoadFont(ini.substr(0, ini.size() - 4));
  ASSERT_TRUE(font);
  EXPECT_EQ(font->NUMFONTS, c.glyphs);
  draw2d::SetFont(font.get());
  EXPECT_EQ(draw2d::TextWidth(c.text), c.width);
  std::string every;
  for (int code = 1; code < 256; ++code) every += static_cast<char>(code);
  draw2d::SetBlend(draw2d::kBlendAlpha);
  draw2d::DrawText(every, 0, 0);
  draw2d::DrawText(c.text, 4, 4);
  (void)draw2d::TextWidth(every);
  (void)draw2d::FontHeight();
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

INSTANTIATE_TEST_SUITE_P(
    Tables, DamagedTableTest,
    testing::Values(
        TableCase{"empty", "", 0, "AB C", 0},
        TableCase{"count_beyond_table", "NumFont=1000\nSpaceWidth=4\n0Char=65\n0A=1\n0C=5\n", 255, "A B", 16},
        TableCase{"negative_count", "NumFont=-3\n0Char=65\n0A=1\n0C=5\n", 0, "A", 0},
        TableCase{"codes_outside_table",
                  "NumFont=4\n0Char=0\n0A=1\n0C=1\n1Char=255\n1C=10\n2Char=-7\n2C=20\n3Char=300\n3C=30\n", 4,
                  "\xFF\x01", 4},
        TableCase{"unreadable_numbers", "NumFont=2\n0Char=abc\n0A=x\n0C=\n1Char=66\n1A= 2\n1C=+3\n1Wid=4junk\n", 2,
                  "BB", 10},
        TableCase{"no_values", "NumFont\nSpaceWidth 5\n[Header]\n", 0, " ", 0},
        TableCase{"windows_lines", "[Header]\r\nNumFont=1\r\nSpaceWidth=2\r\n0Char=65\r\n0A=1\r\n0C=3\r\n", 1, "A A",
                  10},
        TableCase{"binary", std::string("\x00\xff\xfe=\x01NumFont=\x80\x00\x00", 13), 0, "Z", 0},
        // Widths beyond int's range are clamped to it, and drawing such
        // glyphs overflows nothing.
        TableCase{"huge_metrics",
                  "NumFont=1\nSpaceWidth=2000000000\n0Char=65\n0A=2000000000\n0C=2000000000\n"
                  "0Wid=2000000000\n0Hgt=2000000000\n",
                  1, "A A", 2147483647},
        TableCase{"huge_negative_metrics",
                  "NumFont=1\nSpaceWidth=-2000000000\n0Char=65\n0A=-2000000000\n0C=-2000000000\n"
                  "0Wid=-2000000000\n",
                  1, "AA ", -2147483647 - 1}),
    [](const testing::TestParamInfo<TableCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace draw2d_test
