// Loading textures: sharing by resolved path and release, the messages of
// the loading procedure, DDS files of every format written and read back,
// the texture quality, cut-off chains and files, and raw height files.
#include <GL/glew.h>

#include <cmath>
#include <cstring>

#include "engine/core/abstract_path.h"
#include "engine/core/shared_asset_loading.h"
#include "engine/texture/image_writers.h"
#include "engine/texture/texture_commands.h"
#include "engine/texture/texture_loader.h"
#include "geometry_fixture.h"

using namespace engine;
using namespace geometry_test;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Adds nothing to GLTest; the name only groups the loading tests.
class TextureLoading : public GLTest {};

// Colours that every DXT format stores exactly: one per 4 x 4 block, pure
// channels, alphas that are multiples of 17.
std::uint32_t BlockColour(int x, int y) {
  static const std::uint32_t colours[6] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x000000, 0xFFFF00};
  const int bx = x / 4, by = y / 4;
  // The alpha steps through 16 values, 0 to 255 in steps of 17, as the block index runs along a
  // row and down the rows.
  const auto alpha = static_cast<std::uint32_t>(17 * ((bx + 2 * by) % 16));
  // Pixel (5, 9) lies in block (1, 2), so alpha = 17 * ((1 + 4) % 16) = 85 and the colour index is
  // (1 + 6) % 6 = 1, giving 0x5500FF00.
  return alpha << 24 | colours[(bx + 3 * by) % 6];
}

// Fills a w x h pixmap from BlockColour, saves it as DDS with the given format code and flags, and
// returns the fixture path. The save check is non-fatal, so the path is returned even when the
// write fails.
std::string WriteDDS(const std::string& name, int w, int h, int pixmapFormat, int format, int flags) {
  auto p = MakePixmap(w, h, pixmapFormat, BlockColour);
  const std::string path = FixturePath(name);
  EXPECT_EQ(SavePixmapDDS(*p, path, format, flags), 1);
  return path;
}

// Binds the texture's GL name to GL_TEXTURE_2D and leaves it bound. v starts at 0, so the result
// is 0 if GL rejects the query and writes nothing.
int LevelParameter(const TTexture& t, int level, GLenum what) {
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(t.reference->_index));
  GLint v = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, level, what, &v);
  return v;
}

// Gives the highest level GL may sample, which the loader sets from the number of levels it
// uploaded.
int MaxLevel(const TTexture& t) {
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(t.reference->_index));
  GLint v = 0;
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, &v);
  return v;
}

// Two loads of one path give two handle objects over one shared reference, and the file is read
// only once. The GL texture lives until the last handle is released and collected, and a later
// load reads the file again.
TEST_F(TextureLoading, OneFileIsSharedAndFreedWithItsLastHandle) {
  const std::string path = WriteDDS("shared.dds", 8, 8, kPixelRGBA8888, 5, 0);
  const std::string resolved = paths::AbstractPath(path);
  // The loading message names the resolved path, not the path as passed.
  const std::string loading = "Loading texture \"" + resolved + "\"...";
  auto a = engine::LoadTexture(path, 0);
  auto b = engine::LoadTexture(path, 0);
  ASSERT_TRUE(a && b);
  EXPECT_NE(a.get(), b.get());
  ASSERT_EQ(a->reference, b->reference);
  EXPECT_EQ(a->reference->refcount, 2);
  EXPECT_EQ(a->Name(), resolved);
  EXPECT_EQ(TTextureReference::Find(resolved), a->reference.get());
  EXPECT_EQ(LogCount(loading), 1);
  EXPECT_EQ(a->IsValid(), 1);

  const GLuint index = static_cast<GLuint>(a->Index());
  TTextureReference* ref = a->reference.get();
  // Releasing a handle takes effect only at the collection, which brings the count from 2 to 1
  // while the reference stays registered.
  a.reset();
  Collector::Collect();
  EXPECT_EQ(ref->refcount, 1);
  EXPECT_EQ(TTextureReference::Find(resolved), ref);
  EXPECT_EQ(glIsTexture(index), GL_TRUE);
  b.reset();
  Collector::Collect();  // the last handle goes: the texture is deleted
  EXPECT_EQ(TTextureReference::Find(resolved), nullptr);
  EXPECT_EQ(glIsTexture(index), GL_FALSE);
  EXPECT_EQ(LogCount("Deleting texture reference"), 0);  // freed through its handles

  // With the reference gone, the file is read anew: a second loading line and a fresh count of 1.
  auto again = engine::LoadTexture(path, 0);
  ASSERT_TRUE(again);
  EXPECT_EQ(LogCount(loading), 2);
  EXPECT_EQ(again->reference->refcount, 1);
}

TEST_F(TextureLoading, MessagesOfTheLoadingProcedure) {
  const std::string missing = FixturePath("none.dds");
  EXPECT_FALSE(engine::LoadTexture(missing, 0));
  EXPECT_EQ(LogCount("Warning: Failed to load texture \"" + missing + "\": Path not found."), 1);
  // An empty path gets the same not-found warning, with empty quotes.
  EXPECT_FALSE(engine::LoadTexture("", 0));
  EXPECT_EQ(LogCount("Warning: Failed to load texture \"\": Path not found."), 1);
  EXPECT_FALSE(engine::LoadTexture(missing, kLoadQuiet));
  // The quiet call adds no warning, so the count stays at the two from the calls above.
  EXPECT_EQ(LogCount("Path not found."), 2);

  // No loader: warned even when quiet.
  auto p = TPixmap::Create(4, 4, kPixelRGBA8888);
  const std::string png = FixturePath("image.png");
  ASSERT_EQ(SavePixmapPNG(*p, png, 5), 1);
  EXPECT_FALSE(engine::LoadTexture(png, kLoadQuiet));
  EXPECT_EQ(LogCount("Warning: Failed to load texture \"" + paths::AbstractPath(png) +
                     "\": No loader available for extension."),
            1);
  // The extension is checked before anything is logged, so no loading line appears.
  EXPECT_EQ(LogCount("Loading texture"), 0);

  // A loader that fails: the loading line, then the warning unless quiet.
  const std::string bad = WriteFixture("bad.dds", Bytes(200, 'x'));
  const std::string resolved = paths::AbstractPath(bad);
  EXPECT_FALSE(engine::LoadTexture(bad, 0));
  EXPECT_FALSE(engine::LoadTexture(bad, kLoadQuiet));
  // Both calls log the loading line, quiet or not.
  EXPECT_EQ(LogCount("Loading texture \"" + resolved + "\"..."), 2);
  EXPECT_EQ(LogCount("Warning: Failed to load texture \"" + resolved + "\"."), 1);
  // A failed load leaves no reference registered under the path.
  EXPECT_EQ(TTextureReference::Find(resolved), nullptr);

  // The extension is found in any case.
  const std::string caps = WriteDDS("caps.DDS", 4, 4, kPixelRGBA8888, 1, 0);
  EXPECT_TRUE(engine::LoadTexture(caps, 0));
}

TEST_F(TextureLoading, EveryWrittenFormatReadsBackWithItsFullChain) {
  struct Size {
    int w, h, levels;
  };
  struct Format {
    int pixmapFormat, format;
    GLenum internal;
  };
  // Format code 0 writes uncompressed data, so its GL format follows the pixmap's channels; codes
  // 1, 3 and 5 give the three DXT formats.
  const Format formats[] = {{kPixelRGBA8888, 0, GL_RGBA8},
                            {kPixelRGB888, 0, GL_RGB8},
                            {kPixelRGBA8888, 1, GL_COMPRESSED_RGB_S3TC_DXT1_EXT},
                            {kPixelRGBA8888, 3, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT},
                            {kPixelRGBA8888, 5, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT}};
  // The level count is floor(log2(largest side)) + 1: 300 gives 8 + 1 = 9, and 1024 gives 10 + 1 =
  // 11, the last level being 1 x 1.
  for (Size s : {Size{300, 200, 9}, Size{1024, 768, 11}}) {
    for (const Format& f : formats) {
      SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h) + " format " + std::to_string(f.format) +
                   " pixmap " + std::to_string(f.pixmapFormat));
      // The name carries size, format and pixmap format, so each case writes and loads its own
      // file and shares no reference with an earlier case.
      const std::string name = "rt" + std::to_string(s.w) + "_" + std::to_string(f.format) + "_" +
                               std::to_string(f.pixmapFormat) + ".dds";
      auto t = engine::LoadTexture(WriteDDS(name, s.w, s.h, f.pixmapFormat, f.format, kDDSMipChain), 0);
      ASSERT_TRUE(t);
      EXPECT_EQ(t->Width(0), s.w);
      EXPECT_EQ(t->Height(0), s.h);
      EXPECT_EQ(t->Format(0), static_cast<int>(f.internal));
      EXPECT_EQ(MaxLevel(*t), s.levels - 1);
      EXPECT_EQ(LevelParameter(*t, s.levels - 1, GL_TEXTURE_WIDTH), 1);
      EXPECT_EQ(LevelParameter(*t, s.levels - 1, GL_TEXTURE_HEIGHT), 1);
      EXPECT_EQ(t->reference->filter, 0);  // a chain leaves GL's own filters

      auto pixels = t->GetPixels(0, 0);
      ASSERT_TRUE(pixels);
      ASSERT_EQ(pixels->width, s.w);
      const bool alpha = TPixmap::HasAlpha(pixels->format);
      int wrong = 0;
      for (int y = 0; y < s.h; ++y)
        for (int x = 0; x < s.w; ++x) {
          // Format 1 and pixmaps without alpha read back opaque. For example, pixel (5, 9) is
          // expected as 0xFF00FF00 there, instead of 0x5500FF00.
          const std::uint32_t want = alpha && f.format != 1 ? BlockColour(x, y) : BlockColour(x, y) | 0xFF000000u;
          // Every mismatch is counted, but only the first three are reported.
          if (pixels->GetARGB(x, y) != want && wrong++ < 3)
            ADD_FAILURE() << "pixel " << x << "," << y << std::hex << " " << pixels->GetARGB(x, y) << " != " << want;
        }
      EXPECT_EQ(wrong, 0);
    }
  }
}

// Quality 3 drops two levels here: 1024 becomes 256 at level 0, and the 11 levels of the file
// become 9, so the highest level is 8.
TEST_F(TextureLoading, QualityDropsTheLargestLevels) {
  const std::string path = WriteDDS("quality.dds", 1024, 1024, kPixelRGBA8888, 5, kDDSMipChain);
  SetTextureQuality(3);
  auto low = engine::LoadTexture(path, 0);
  ASSERT_TRUE(low);
  EXPECT_EQ(low->Width(0), 256);
  EXPECT_EQ(low->Height(0), 256);
  EXPECT_EQ(LevelParameter(*low, 0, GL_TEXTURE_WIDTH), 256);
  EXPECT_EQ(MaxLevel(*low), 8);
  // Level 0 of the texture is level 2 of the file.
  auto pixels = low->GetPixels(0, 0);
  ASSERT_TRUE(pixels);
  EXPECT_EQ(pixels->width, 256);

  // References are shared by path, so the reduced texture must be released and collected before
  // the full-quality load, or that load would return the shared 256 x 256 one.
  low.reset();
  Collector::Collect();
  SetTextureQuality(1);
  auto full = engine::LoadTexture(path, 0);
  ASSERT_TRUE(full);
  EXPECT_EQ(full->Width(0), 1024);
  EXPECT_EQ(MaxLevel(*full), 10);
}

TEST_F(TextureLoading, AChainThatStopsEarlySamplesItsLastLevel) {
  // A 64 x 64 red DXT1 file cut to three levels (64, 32, 16), drawn mipmapped
  // into 8 x 8 pixels, where GL would want the missing level 8 x 8.
  auto red = MakePixmap(64, 64, kPixelRGBA8888, [](int, int) { return 0xFFFF0000u; });
  const std::string full = FixturePath("chain.dds");
  ASSERT_EQ(SavePixmapDDS(*red, full, 1, kDDSMipChain), 1);
  Bytes file = ReadFile(full);
  // The 128-byte header plus the three largest DXT1 levels at 8 bytes per 4 x 4 block: 64 x 64 is
  // 256 blocks (2048 bytes), 32 x 32 is 512 bytes, and 16 x 16 is 128 bytes.
  file.resize(128 + 2048 + 512 + 128);
  // The header's level count at byte 28 is lowered from the full chain's 7 to the three levels
  // kept. Only the low byte changes, since both counts are below 256.
  file[28] = 3;
  auto t = engine::LoadTexture(WriteFixture("short.dds", file), 0);
  ASSERT_TRUE(t);
  // Level cap 2 marks the three uploaded levels as the whole chain, so the texture stays complete.
  ASSERT_EQ(MaxLevel(*t), 2);
  // Filter 1 gives a mipmapped minification filter once bound (see the Bind test), so sampling
  // depends on the chain being complete.
  t->SetFilter(1);

  // Clears an 8 x 8 viewport to black, draws the bound texture over all of it at one eighth of its
  // size, and reads back the pixel at (4, 4).
  auto drawCentre = [&] {
    glViewport(0, 0, 8, 8);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 1, 0, 1, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_LIGHTING);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glColor4f(1, 1, 1, 1);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0), glVertex2f(0, 0);
    glTexCoord2f(1, 0), glVertex2f(1, 0);
    glTexCoord2f(1, 1), glVertex2f(1, 1);
    glTexCoord2f(0, 1), glVertex2f(0, 1);
    glEnd();
    glDisable(GL_TEXTURE_2D);
    std::uint8_t px[4] = {};
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(4, 4, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
    // Packs the read pixel as 0xRRGGBB and drops alpha, so a red texel gives 0xFF0000.
    return std::uint32_t(px[0]) << 16 | std::uint32_t(px[1]) << 8 | px[2];
  };
  // With GL_MODULATE and a white colour, the drawn pixel is the texel colour itself.
  t->Bind(0);
  EXPECT_EQ(drawCentre(), 0xFF0000u);
  // Without the cap the texture is incomplete and shows no texel.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 1000);
  EXPECT_NE(drawCentre(), 0xFF0000u);
}

TEST_F(TextureLoading, CutOffAndForeignFilesFailCleanly) {
  for (int format : {0, 1, 5}) {
    const std::string whole = WriteDDS("cut" + std::to_string(format) + ".dds", 300, 200, kPixelRGBA8888, format,
                                       kDDSMipChain);
    const Bytes file = ReadFile(whole);
    // The file is cut one byte short, to half, to the header alone, to less than the header, and
    // to 3 bytes. Each cut must fail with exactly one warning.
    for (std::size_t size : {file.size() - 1, file.size() / 2, std::size_t{128}, std::size_t{100}, std::size_t{3}}) {
      const std::string path =
          WriteFixture("cut" + std::to_string(format) + "_" + std::to_string(size) + ".dds", Bytes(file.begin(), file.begin() + static_cast<long>(size)));
      EXPECT_FALSE(engine::LoadTexture(path, 0)) << format << " " << size;
      EXPECT_EQ(LogCount("Failed to load texture \"" + paths::AbstractPath(path) + "\"."), 1);
    }
  }
  // 300 zero bytes: long enough for a header, yet not a DDS file.
  EXPECT_FALSE(LoadTextureDDS(WriteFixture("magic.dds", Bytes(300, 0))));
  // Called directly, the loader also returns nothing for an absent file.
  EXPECT_FALSE(LoadTextureDDS(FixturePath("absent.dds")));
}

TEST_F(TextureLoading, RawHeightsOfSixteenAndThirtyTwoBits) {
  const int side = 32;
  Bytes r16, r32;
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      // Little-endian 16-bit samples. (1, 2) gives 2006 = 0x07D6, stored as 0xD6, 0x07. The
      // largest, at (31, 31), is 62093, which fits.
      const auto v = static_cast<std::uint16_t>(x * 2000 + y * 3);
      r16.push_back(static_cast<std::uint8_t>(v & 0xFF));
      r16.push_back(static_cast<std::uint8_t>(v >> 8));
      // (2, 1) gives -5.5 + 0.5 + 1 = -4.0. The floats are stored in the machine's own byte order.
      const float f = -5.5f + 0.25f * static_cast<float>(x) + static_cast<float>(y);
      std::uint8_t b[4];
      std::memcpy(b, &f, 4);
      r32.insert(r32.end(), b, b + 4);
    }
  // Reads level 0 as one float per texel. Alignment 4 and row length 0 keep the 32-float rows
  // packed, and the -1 prefill shows any value GL does not write.
  auto readBack = [&](const TTexture& t) {
    std::vector<float> out(side * side, -1.0f);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(t.reference->_index));
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_LUMINANCE, GL_FLOAT, out.data());
    return out;
  };
  // The ".r16" and ".raw" names are read as the same 16-bit data.
  for (const char* ext : {"r16", "raw"}) {
    auto t = engine::LoadTexture(WriteFixture(std::string("heights.") + ext, r16), 0);
    ASSERT_TRUE(t) << ext;
    EXPECT_EQ(t->Width(0), side);
    EXPECT_EQ(t->Height(0), side);
    // Loaded heights get filter 2, the one created textures start with.
    EXPECT_EQ(t->reference->filter, 2);
    const auto values = readBack(*t);
    for (int i = 0; i < side * side; ++i) {
      // Samples come back normalised to 0..1. For example, 2006 / 65535 ≈ 0.0306.
      const float want = static_cast<float>(r16[2 * i] | r16[2 * i + 1] << 8) / 65535.0f;
      ASSERT_NEAR(values[i], want, 1e-5) << ext << " sample " << i;
    }
  }
  // The ".r32" name takes the bytes as floats, which come back bit for bit, hence the exact
  // comparison.
  auto t = engine::LoadTexture(WriteFixture("heights.r32", r32), 0);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->Width(0), side);
  const auto values = readBack(*t);
  for (int i = 0; i < side * side; ++i) {
    float want;
    std::memcpy(&want, &r32[4 * i], 4);
    ASSERT_EQ(values[i], want) << i;
  }

  // Sizes that are not a whole square of samples are refused.
  EXPECT_FALSE(LoadTextureRAW(WriteFixture("odd.raw", Bytes(1000, 1))));
  // 242 lies between 15 squared (225) and 16 squared (256).
  EXPECT_FALSE(LoadTextureRAW(WriteFixture("odd.r32", Bytes(968, 1))));  // 242 floats
  EXPECT_FALSE(LoadTextureRAW(WriteFixture("empty.r16", Bytes())));
  // 2097152 bytes are 1048576 16-bit samples, which is 1024 squared.
  auto big = LoadTextureRAW(WriteFixture("big.r16", Bytes(2097152, 0)));
  ASSERT_TRUE(big);
  EXPECT_EQ(big->_width, 1024);
}

TEST_F(TextureLoading, RegistryByExtension) {
  auto& r = TTextureLoader::Registry();
  ASSERT_NE(r.Find("dds"), nullptr);
  EXPECT_TRUE(r.Find("dds")->IsA(TDDSTextureLoader::StaticClass()));
  EXPECT_EQ(r.Find("dds")->extension, "dds");
  // Lookup ignores case.
  EXPECT_EQ(r.Find("DDS"), r.Find("dds"));
  ASSERT_NE(r.Find("raw"), nullptr);
  // The ".r16" and ".r32" names map to the single loader whose extension is "raw".
  EXPECT_EQ(r.Find("r16"), r.Find("raw"));
  EXPECT_EQ(r.Find("r32"), r.Find("raw"));
  EXPECT_EQ(r.Find("raw")->extension, "raw");
  for (const char* none : {"png", "jpg", "tga", "bmp", ""}) EXPECT_EQ(r.Find(none), nullptr) << none;
  // ForPath takes the extension of the last path component, whatever prefix the path carries.
  EXPECT_EQ(r.ForPath("zip::/a/b.pak//textures/rock.DDS"), r.Find("dds"));
  // A dot in a directory name is not an extension, with either separator.
  EXPECT_EQ(LowerExtension("/a.b/c"), "");
  EXPECT_EQ(LowerExtension("c:\\x.y\\z"), "");
  EXPECT_EQ(LowerExtension("/a/height.R16"), "r16");
  // The base loader reads nothing and throws.
  TTextureLoader base;
  EXPECT_THROW(base.Load("x.dds"), EngineError);
}

}  // namespace
