// The image writers: exact bytes of small TGA, BMP and DDS files, the DDS
// mip chain (level counts, halving, fading), the agreement of the writer's
// level sizes with what the reader expects, and PNG and JPEG output.
#include <png.h>

#include <cstdio>
#include <vector>

#include <jpeglib.h>

#include "engine/texture/dds_layout.h"
#include "engine/texture/image_writers.h"
#include "geometry_fixture.h"

using namespace engine;
using namespace geometry_test;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Only the log and collector setup; these tests make no GL window.
class ImageWriters : public GeometryTest {};

// The header a reader sees in a written DDS file.
Ref<IDDSInfo> HeaderOf(const Bytes& file) {
  auto info = New<IDDSInfo>();
  // Read is handed the bytes after the 4-byte "DDS " magic, where the 124-byte header begins.
  info->Read(file.data() + 4);
  return info;
}

// Builds the 128 bytes an expected file begins with: the magic, then little-endian header fields
// at their DDS offsets, with height at 12 before width at 16, pitch or linear size at 20, level
// count at 28, and the 32-byte pixel format from 76 with its flags, FourCC, bit count and four
// channel masks. The masks and the caps word at 108 are the same for every call, compressed ones
// included, and every other byte stays zero.
Bytes DDSHeader(std::uint32_t flags, int w, int h, std::uint32_t pitch, int mips, std::uint32_t pfFlags,
                const char* fourcc, std::uint32_t bits) {
  Bytes b(128, 0);
  auto put = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  b[0] = 'D', b[1] = 'D', b[2] = 'S', b[3] = ' ';
  put(4, 124);
  put(8, flags);
  put(12, static_cast<std::uint32_t>(h));
  put(16, static_cast<std::uint32_t>(w));
  put(20, pitch);
  put(28, static_cast<std::uint32_t>(mips));
  put(76, 32);
  put(80, pfFlags);
  if (fourcc) b[84] = fourcc[0], b[85] = fourcc[1], b[86] = fourcc[2], b[87] = fourcc[3];
  put(88, bits);
  put(92, 0x00FF0000);
  put(96, 0x0000FF00);
  put(100, 0x000000FF);
  put(104, 0xFF000000);
  put(108, 0x1000);
  return b;
}

TEST_F(ImageWriters, TgaIsBottomUpBgraWithFullAlpha) {
  // Each pixel is written blue, green, red, alpha, so 0x80112233 comes out as 33 22 11 and the
  // second pixel's alpha of 0 comes out as FF.
  const std::uint32_t px[4] = {0x80112233, 0x00FFFFFF, 0xFF000000, 0xFF0000FF};
  auto p = MakePixmap(2, 2, kPixelRGBA8888, [&](int x, int y) { return px[y * 2 + x]; });
  const std::string path = FixturePath("small.tga");
  ASSERT_EQ(SavePixmapTGA(*p, path), 1);
  const Bytes expected = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0, 32, 8,
                          0x00, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0xFF,   // bottom row
                          0x33, 0x22, 0x11, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};  // top row, alpha forced
  EXPECT_EQ(ReadFile(path), expected);
}

TEST_F(ImageWriters, BmpRowsArePaddedToFourBytes) {
  auto p = MakePixmap(3, 2, kPixelRGB888, [](int x, int y) {
    // Pixel (x, y) gets the bytes base, base + 1 and base + 2 with base = 1 + 3 * (y * 3 + x), so
    // the bytes 1 to 18 run in reading order and any swap of rows or channels shows. Each 9-byte
    // row takes 3 zeros to reach 12, and 54 header bytes plus two rows give the file size of 78.
    const std::uint32_t base = static_cast<std::uint32_t>(1 + 3 * (y * 3 + x));
    return 0xFF000000u | base << 16 | (base + 1) << 8 | (base + 2);
  });
  const std::string path = FixturePath("small.bmp");
  ASSERT_EQ(SavePixmapBMP(*p, path), 1);
  const Bytes expected = {
      'B', 'M', 78, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,  // file header
      40, 0, 0, 0, 3, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0, 24, 0, 0, 0,
      0x12, 0x0B, 0, 0, 0x12, 0x0B, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
      12, 11, 10, 15, 14, 13, 18, 17, 16, 0, 0, 0,  // bottom row, blue first
      3, 2, 1, 6, 5, 4, 9, 8, 7, 0, 0, 0};
  EXPECT_EQ(ReadFile(path), expected);
}

TEST_F(ImageWriters, Dxt1BlockOfTwoColours) {
  // Left half white, right half black: DXT1 puts the dark end point first,
  // which selects three colours; white is index 1, black index 0.
  auto p = MakePixmap(4, 4, kPixelRGBA8888, [](int x, int) { return x < 2 ? 0xFFFFFFFFu : 0xFF000000u; });
  const std::string path = FixturePath("two.dds");
  // Format 1 with no flags writes a single DXT1 level, and the 8 in the pitch field is the byte
  // size of its one block.
  ASSERT_EQ(SavePixmapDDS(*p, path, 1, 0), 1);
  Bytes expected = DDSHeader(0x81007, 4, 4, 8, 1, 0x4, "DXT1", 0);
  // Each row byte holds four 2-bit indices with the first pixel in the low bits: 01, 01, 00, 00
  // gives 0x05.
  for (std::uint8_t b : {0x00, 0x00, 0xFF, 0xFF, 0x05, 0x05, 0x05, 0x05}) expected.push_back(b);
  EXPECT_EQ(ReadFile(path), expected);
}

TEST_F(ImageWriters, Dxt5OfSixBySixMarksTheOutsidePixels) {
  // One colour, half transparent. The header says 8 x 8: two blocks per row,
  // columns and rows 6 and 7 lie outside (alpha index 6 = 0, colour index 1).
  auto p = MakePixmap(6, 6, kPixelRGBA8888, [](int, int) { return 0x80FF0000u; });
  const std::string path = FixturePath("six.dds");
  // Format 5 writes DXT5; the four 16-byte blocks follow in row order, and their total of 64 is
  // the pitch field.
  ASSERT_EQ(SavePixmapDDS(*p, path, 5, 0), 1);
  Bytes expected = DDSHeader(0x81007, 8, 8, 64, 1, 0x4, "DXT5", 0);
  const Bytes blocks[4] = {
      {0x80, 0x80, 0, 0, 0, 0, 0, 0, 0x00, 0xF8, 0x00, 0xF8, 0x00, 0x00, 0x00, 0x00},
      {0x80, 0x80, 0x80, 0x0D, 0xD8, 0x80, 0x0D, 0xD8, 0x00, 0xF8, 0x00, 0xF8, 0x50, 0x50, 0x50, 0x50},
      {0x80, 0x80, 0x00, 0x00, 0x00, 0xB6, 0x6D, 0xDB, 0x00, 0xF8, 0x00, 0xF8, 0x00, 0x00, 0x55, 0x55},
      {0x80, 0x80, 0x80, 0x0D, 0xD8, 0xB6, 0x6D, 0xDB, 0x00, 0xF8, 0x00, 0xF8, 0x50, 0x50, 0x55, 0x55}};
  // Only the first block lies wholly inside the image, so only its index bytes are all zero.
  for (const Bytes& b : blocks) expected.insert(expected.end(), b.begin(), b.end());
  EXPECT_EQ(ReadFile(path), expected);
}

TEST_F(ImageWriters, UncompressedDdsKeepsAlphaOnlyWhenThePixmapHasIt) {
  auto bgra = MakePixmap(2, 2, kPixelBGRA8888, [](int x, int y) { return 0x40102030u + static_cast<std::uint32_t>(x + 2 * y); });
  const std::string a = FixturePath("alpha.dds");
  // Format 0 writes uncompressed pixels. Even this 2 x 2 map is stored as a 4 x 4 level, as the
  // header and the file size show, so the second pixmap row starts one 16-byte file row later, at
  // 144.
  ASSERT_EQ(SavePixmapDDS(*bgra, a, 0, 0), 1);
  Bytes file = ReadFile(a);
  Bytes header(file.begin(), file.begin() + 128);
  EXPECT_EQ(header, DDSHeader(0x100F, 4, 4, 16, 1, 0x41, nullptr, 32));
  ASSERT_EQ(file.size(), 128u + 4 * 4 * 4);
  // Rows are 16 bytes apart; pixels are blue, green, red, alpha.
  EXPECT_EQ(Bytes(file.begin() + 128, file.begin() + 136), (Bytes{0x30, 0x20, 0x10, 0x40, 0x31, 0x20, 0x10, 0x40}));
  EXPECT_EQ(Bytes(file.begin() + 144, file.begin() + 152), (Bytes{0x32, 0x20, 0x10, 0x40, 0x33, 0x20, 0x10, 0x40}));

  // Dropping alpha changes only the pitch (12 instead of 16), the pixel-format flags (0x40 instead
  // of 0x41) and the bit count (24 instead of 32); each pixel becomes three bytes.
  auto rgb = bgra->Convert(kPixelRGB888);
  const std::string b = FixturePath("noalpha.dds");
  ASSERT_EQ(SavePixmapDDS(*rgb, b, 0, 0), 1);
  file = ReadFile(b);
  EXPECT_EQ(Bytes(file.begin(), file.begin() + 128), DDSHeader(0x100F, 4, 4, 12, 1, 0x40, nullptr, 24));
  ASSERT_EQ(file.size(), 128u + 4 * 4 * 3);
  EXPECT_EQ(Bytes(file.begin() + 128, file.begin() + 134), (Bytes{0x30, 0x20, 0x10, 0x31, 0x20, 0x10}));
}

TEST_F(ImageWriters, DxtFormatsTwoAndFourDifferFromThreeAndFiveOnlyInFourCC) {
  // Alpha and every colour channel vary with x and y, and the 9 x 7 size leaves partial blocks at
  // each level.
  auto p = MakePixmap(9, 7, kPixelRGBA8888, [](int x, int y) {
    return static_cast<std::uint32_t>((x * 37 + y * 11) & 0xFF) << 24 | static_cast<std::uint32_t>(x * 29) << 16 |
           static_cast<std::uint32_t>(y * 31) << 8 | static_cast<std::uint32_t>(x * y);
  });
  for (auto [premultiplied, plain] : {std::pair{2, 3}, std::pair{4, 5}}) {
    const std::string a = FixturePath("p.dds"), b = FixturePath("q.dds");
    ASSERT_EQ(SavePixmapDDS(*p, a, premultiplied, kDDSMipChain), 1);
    ASSERT_EQ(SavePixmapDDS(*p, b, plain, kDDSMipChain), 1);
    Bytes fa = ReadFile(a), fb = ReadFile(b);
    ASSERT_EQ(fa.size(), fb.size());
    EXPECT_EQ(fa[87], '0' + premultiplied);
    EXPECT_EQ(fb[87], '0' + plain);
    // Once the differing FourCC digit is copied across, any other difference fails the whole-file
    // comparison.
    fa[87] = fb[87];
    EXPECT_EQ(fa, fb) << plain;
  }
}

TEST_F(ImageWriters, MipChainLengths) {
  struct Case {
    int w, h, levels;
  };
  for (Case c : {Case{256, 256, 9}, Case{300, 200, 9}, Case{1, 1, 1}, Case{6, 6, 4}, Case{12, 3, 5}}) {
    auto p = TPixmap::Create(c.w, c.h, kPixelRGBA8888);
    const std::string path = FixturePath("chain.dds");
    // The count is read back through the reader's own header parsing; the pixmaps are left blank,
    // since only the count is checked.
    ASSERT_EQ(SavePixmapDDS(*p, path, 5, kDDSMipChain), 1);
    EXPECT_EQ(HeaderOf(ReadFile(path))->dwMipMapCount, c.levels) << c.w << "x" << c.h;
  }
}

TEST_F(ImageWriters, WrittenLevelsAreExactlyWhatTheReaderExpects) {
  // Blocks cover ceil(w / 4) x ceil(h / 4) of every level, so the file ends
  // where the reader's last level ends, for sides that halve to odd sizes.
  struct Size {
    int w, h;
  };
  for (Size s : {Size{1, 1}, Size{3, 5}, Size{6, 6}, Size{18, 18}, Size{18, 7}, Size{37, 21}, Size{300, 200},
                 Size{20, 1000}}) {
    // Formats 0, 1, 3 and 5 cover uncompressed data and the DXT1, DXT3 and DXT5 block sizes, each
    // for a map with and without alpha.
    for (int format : {0, 1, 3, 5}) {
      for (int pixmapFormat : {kPixelRGBA8888, kPixelRGB888}) {
        auto p = MakePixmap(s.w, s.h, pixmapFormat, [](int x, int y) { return 0xFF000000u | static_cast<std::uint32_t>(x * 7 + y); });
        const std::string path = FixturePath("agree.dds");
        ASSERT_EQ(SavePixmapDDS(*p, path, format, kDDSMipChain), 1);
        const Bytes file = ReadFile(path);
        DDSPlan plan;
        // The reader gets exactly the data length the writer produced, the file minus its 128-byte
        // header, at quality 1, so every level is planned; an extra or missing level in the writer
        // would move the last upload's end.
        ASSERT_TRUE(PlanDDS(*HeaderOf(file), file.size() - 128, 1, 16384, plan))
            << s.w << "x" << s.h << " format " << format;
        ASSERT_FALSE(plan.uploads.empty());
        EXPECT_EQ(plan.uploads.back().offset + plan.uploads.back().bytes, file.size() - 128)
            << s.w << "x" << s.h << " format " << format;
      }
    }
  }
}

TEST_F(ImageWriters, HalvingAveragesOrWeightsByAlpha) {
  // (A, R, G, B) of the four pixels that make the one pixel of level 2.
  const std::uint32_t px[4] = {0xFFC80000, 0x0000C800, 0xFF000064, 0x00000000};
  auto p = MakePixmap(2, 2, kPixelBGRA8888, [&](int x, int y) { return px[y * 2 + x]; });
  struct Case {
    int flags;
    Bytes bgra;
  };
  for (const Case& c : {Case{kDDSMipChain, {25, 50, 50, 127}}, Case{kDDSMipChain | kDDSAlphaWeighted, {50, 0, 100, 255}}}) {
    const std::string path = FixturePath("halve.dds");
    ASSERT_EQ(SavePixmapDDS(*p, path, 0, c.flags), 1);
    const Bytes file = ReadFile(path);
    // Level 1 is the 4 x 4 slot of the header; level 2 follows it.
    ASSERT_EQ(file.size(), 128u + 64 + 16);
    // 192 is the 128 header bytes plus the 64 bytes of the 4 x 4 level.
    EXPECT_EQ(Bytes(file.begin() + 192, file.begin() + 196), c.bgra) << c.flags;
  }
}

TEST_F(ImageWriters, FadeBlendsSmallLevelsTowardTheirMean) {
  // Left half black, right half white, so the mean of every level is 127.
  auto p = MakePixmap(16, 16, kPixelRGBA8888, [](int x, int) { return x < 8 ? 0xFF000000u : 0xFFFFFFFFu; });
  const std::string path = FixturePath("fade.dds");
  ASSERT_EQ(SavePixmapDDS(*p, path, 0, kDDSMipChain | kDDSFade), 1);
  const Bytes file = ReadFile(path);
  // Five levels with sides of 16, 8, 4, 2 and 1 pixels, at four bytes a pixel.
  ASSERT_EQ(file.size(), 128u + 1024 + 256 + 64 + 16 + 4);
  // Level 4 (2 x 2, t = 4/5): black and white move toward the mean 127.
  const std::size_t level4 = 128 + 1024 + 256 + 64;
  // With t = 4/5, black becomes 0 + 0.8 * 127 = 101.6 and white 255 - 0.8 * 128 = 152.6, both
  // truncated. Level 5 is then (101 + 152) / 2 = 126.5, truncated to 126.
  EXPECT_EQ(Bytes(file.begin() + level4, file.begin() + level4 + 8), (Bytes{101, 101, 101, 255, 152, 152, 152, 255}));
  // Level 5 halves the faded level and is then its own mean.
  EXPECT_EQ(Bytes(file.begin() + level4 + 16, file.end()), (Bytes{126, 126, 126, 255}));
  // Levels 1 to 3 are not faded.
  EXPECT_EQ(file[128 + 1024 + 256], 0);
}

TEST_F(ImageWriters, PngKeepsEveryPixel) {
  auto p = MakePixmap(5, 3, kPixelBGRA8888, [](int x, int y) {
    return static_cast<std::uint32_t>(40 * x + 3) << 24 | static_cast<std::uint32_t>(50 * y) << 16 |
           static_cast<std::uint32_t>(x + y) << 8 | 7u;
  });
  const std::string path = FixturePath("image.png");
  ASSERT_EQ(SavePixmapPNG(*p, path, 5), 1);
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str()));
  // libpng's simplified API converts to BGRA while reading, so the check does not depend on the
  // channel layout the writer chose. The format must be set before PNG_IMAGE_SIZE, which sizes the
  // buffer from it.
  image.format = PNG_FORMAT_BGRA;
  std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr));
  ASSERT_EQ(image.width, 5u);
  ASSERT_EQ(image.height, 3u);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) {
      const std::uint8_t* q = &pixels[static_cast<std::size_t>(y * 5 + x) * 4];
      // Repacks the B, G, R, A bytes into ARGB so they can be compared with GetARGB.
      const std::uint32_t argb = std::uint32_t(q[3]) << 24 | std::uint32_t(q[2]) << 16 | std::uint32_t(q[1]) << 8 | q[0];
      EXPECT_EQ(argb, p->GetARGB(x, y)) << x << "," << y;
    }
}

TEST_F(ImageWriters, JpegDecodesToTheImage) {
  // One flat colour leaves little for compression to lose; only the first pixel is checked, within
  // 3 per channel.
  auto p = MakePixmap(16, 8, kPixelRGB888, [](int, int) { return 0xFFC86432u; });
  const std::string path = FixturePath("image.jpg");
  ASSERT_EQ(SavePixmapJPEG(*p, path, 75), 1);
  std::FILE* f = std::fopen(path.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  jpeg_decompress_struct cinfo;
  jpeg_error_mgr err;
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_decompress(&cinfo);
  jpeg_stdio_src(&cinfo, f);
  ASSERT_EQ(jpeg_read_header(&cinfo, TRUE), JPEG_HEADER_OK);
  jpeg_start_decompress(&cinfo);
  EXPECT_EQ(cinfo.output_width, 16u);
  EXPECT_EQ(cinfo.output_height, 8u);
  ASSERT_EQ(cinfo.output_components, 3);
  std::vector<std::uint8_t> row(16 * 3);
  JSAMPROW rows[1] = {row.data()};
  jpeg_read_scanlines(&cinfo, rows, 1);
  EXPECT_NEAR(row[0], 0xC8, 3);
  EXPECT_NEAR(row[1], 0x64, 3);
  EXPECT_NEAR(row[2], 0x32, 3);
  // Only one scanline was read, and jpeg_finish_decompress raises an error when scanlines are left
  // unread, so decoding is aborted instead.
  jpeg_abort_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  std::fclose(f);
}

TEST_F(ImageWriters, AnUnopenablePathWritesNothing) {
  auto p = TPixmap::Create(4, 4, kPixelRGBA8888);
  // FixturePath creates only the fixture folder itself, not this subfolder, so every writer fails
  // to open its file and returns 0.
  const std::string path = FixturePath("missing-folder/x");
  EXPECT_EQ(SavePixmapTGA(*p, path + ".tga"), 0);
  EXPECT_EQ(SavePixmapBMP(*p, path + ".bmp"), 0);
  EXPECT_EQ(SavePixmapDDS(*p, path + ".dds", 5, kDDSMipChain), 0);
  EXPECT_EQ(SavePixmapPNG(*p, path + ".png", 5), 0);
  EXPECT_EQ(SavePixmapJPEG(*p, path + ".jpg", 75), 0);
  // Format 6 makes the DDS writer throw EngineError instead of returning 0.
  EXPECT_THROW(SavePixmapDDS(*p, FixturePath("bad.dds"), 6, 0), EngineError);
}

}  // namespace
