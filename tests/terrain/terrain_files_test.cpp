// Height files: raw 16-bit files saved and loaded back sample for sample, a
// raw file of the wrong size refused with the heights unchanged, the raw
// extensions, and height images stretched onto the terrain.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/texture/image_writers.h"
#include "include/engine.h"
#include "terrain_fixture.h"

namespace terrain_test {
namespace {

// Reads every byte of the file in binary mode; a file that cannot be opened gives an empty vector,
// because its stream iterator starts at the end.
std::vector<char> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Writes exactly the given bytes with nothing added and truncates any existing file, so each
// wrong-size case controls the file's length to the byte.
void WriteFile(const std::string& path, const std::vector<char>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Gives each sample (x * 31 + y * 17) % 997 / 997, a value in [0, 1) that differs between
// neighbours, so swapped axes or shifted rows change the samples; for example, (5, 9) gets 308 /
// 997.
void Fill(TTerrain& t) {
  for (int x = 0; x < t.resolution; ++x)
    for (int y = 0; y < t.resolution; ++y) t.SetHeight(x, y, static_cast<float>((x * 31 + y * 17) % 997) / 997, 0);
}

TEST_F(TerrainTest, ARawFileSavedLoadsBackToIdenticalSamples) {
  Ref<TTerrain> a = Make(64);
  ASSERT_TRUE(a);
  Fill(*a);
  const std::string path = TempPath("heights.raw");
  ASSERT_EQ(::SaveTerrainHeightmap(a.get(), path.c_str()), 1);
  const std::vector<char> bytes = ReadFile(path);
  // At two bytes per sample, 64 * 64 samples make 8192 bytes.
  ASSERT_EQ(bytes.size(), 2u * 64 * 64) << "no header, nothing after the last sample";
  // Little-endian, x fastest.
  const auto at = [&](int x, int y) {
    // Byte offset of sample (x, y), with the low byte first: (5, 9) starts at 2 * (5 + 576) =
    // 1162, and (63, 0) starts at 126.
    const std::size_t i = 2 * (static_cast<std::size_t>(x) + static_cast<std::size_t>(y) * 64);
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1])
                                                                                 << 8);
  };
  EXPECT_EQ(at(5, 9), Sample(*a, 5, 9));
  EXPECT_EQ(at(63, 0), Sample(*a, 63, 0));

  Ref<TTerrain> b = Make(64);
  ASSERT_TRUE(b);
  const int loading = LogCount("Loading heightmap...");
  ASSERT_EQ(::LoadTerrainHeightmap(b.get(), path.c_str()), 1);
  // Each load writes the log line exactly once.
  EXPECT_EQ(LogCount("Loading heightmap..."), loading + 1);
  EXPECT_EQ(AllSamples(*b), AllSamples(*a));
  // The sector boxes follow the loaded heights.
  float highest = 0;
  // Heights times 500 are world units, the same scale the physics tests divide by; the top of
  // sector (0, 0)'s box must equal the highest of them.
  for (int x = 0; x <= 64; ++x)
    for (int y = 0; y <= 64; ++y) highest = std::max(highest, b->GetHeight(x, y) * 500);
  EXPECT_NEAR(b->Sector(0, 0)->aabb.y1, highest, 1e-3f);

  // "r16" reads the same files but is not written.
  const std::string r16 = TempPath("heights.r16");
  // Saving under the r16 extension returns 0 and must leave no file behind.
  EXPECT_EQ(b->SaveHeightmap(r16, 75), 0);
  EXPECT_FALSE(std::filesystem::exists(r16));
  // The raw bytes under the r16 name show that loading chooses the format by extension.
  std::filesystem::copy_file(path, r16, std::filesystem::copy_options::overwrite_existing);
  Ref<TTerrain> c = Make(64);
  ASSERT_TRUE(c);
  EXPECT_EQ(c->LoadHeightmap(r16), 1);
  EXPECT_EQ(AllSamples(*c), AllSamples(*a));
  std::filesystem::remove(path);
  std::filesystem::remove(r16);
}

TEST_F(TerrainTest, ARawFileOfTheWrongSizeIsRefusedAndTheHeightsStay) {
  Ref<TTerrain> t = Make(64);
  ASSERT_TRUE(t);
  Fill(*t);
  const std::vector<std::uint16_t> before = AllSamples(*t);
  struct Case {
    const char* name;
    std::size_t bytes;
  };
  // A 64 * 64 terrain expects 8192 bytes: 8193 is one too many, and 1 and 0 are too short; each
  // file is filled with byte 7.
  for (const Case& c : {Case{"one byte longer", 8193}, Case{"one byte", 1}, Case{"empty", 0}}) {
    SCOPED_TRACE(c.name);
    const std::string path = TempPath(std::string("wrong-") + std::to_string(c.bytes) + ".raw");
    WriteFile(path, std::vector<char>(c.bytes, 7));
    const std::string message =
        "Raw data stream size does not match requested size.\n" + std::to_string(c.bytes) + ", 8192";
    const int shown = LogCount(message);
    EXPECT_EQ(t->LoadHeightmap(path), 0);
    EXPECT_EQ(LogCount(message), shown + 1) << "the stream size before the requested size";
    // A refused load must not write any sample, not even partly.
    EXPECT_EQ(AllSamples(*t), before);
    std::filesystem::remove(path);
  }
  EXPECT_EQ(t->LoadHeightmap(TempPath("missing.raw")), 0);
  EXPECT_EQ(t->SaveHeightmap(TempPath("heights.txt"), 75), 0);
  EXPECT_EQ(AllSamples(*t), before);
}

TEST_F(TerrainTest, AHeightImageIsStretchedWithItsBottomRowAtTheFirstSamples) {
  Ref<TTerrain> t = Make(64);
  ASSERT_TRUE(t);
  // 4 x 2 pixels; red 10 * (column + 1) + 100 * (row from the bottom).
  Ref<TPixmap> image = TPixmap::Create(4, 2, kPixelRGBA8888, 1);
  for (int x = 0; x < 4; ++x)
    for (int row = 0; row < 2; ++row) {
      // Row 1 - row puts row 0, counted from the bottom, into the image's last row.
      std::uint8_t* p = image->Row(1 - row) + 4 * x;
      p[0] = static_cast<std::uint8_t>(10 * (x + 1) + 100 * row);
      p[1] = 200, p[2] = 200, p[3] = 255;
    }
  const std::string path = TempPath("heights.png");
  ASSERT_EQ(SavePixmapPNG(*image, path, 5), 1);
  ASSERT_EQ(t->LoadHeightmap(path), 1);
  // Mirrors the conversion of a red byte: divide in float, widen to double, scale by 65535 and
  // truncate, so rounding below a whole number truncates the same way.
  const auto stored = [](int red) {
    return static_cast<std::uint16_t>(std::trunc(static_cast<double>(static_cast<float>(red) / 255.0f) * 65535.0));
  };
  // Sample (0, 0) takes the bottom-left pixel (red 10), and (63, 63) takes the top-right pixel (40
  // + 100 = 140).
  EXPECT_EQ(Sample(*t, 0, 0), stored(10));
  EXPECT_EQ(Sample(*t, 63, 0), stored(40));
  EXPECT_EQ(Sample(*t, 0, 63), stored(110));
  EXPECT_EQ(Sample(*t, 63, 63), stored(140));
  // Column i / 63 * 3 rounded: samples 0..10 read column 0, 11..31 column 1.
  EXPECT_EQ(Sample(*t, 10, 0), stored(10));
  // 10 / 63 * 3 ≈ 0.48 rounds to column 0, and 11 / 63 * 3 ≈ 0.52 to column 1; along y, 31 / 63 ≈
  // 0.49 rounds to row 0, while 32 / 63 ≈ 0.51 gives row 1 with column 2, so red 130.
  EXPECT_EQ(Sample(*t, 11, 0), stored(20));
  EXPECT_EQ(Sample(*t, 31, 31), stored(20));
  EXPECT_EQ(Sample(*t, 32, 32), stored(130));
  EXPECT_EQ(t->LoadHeightmap(TempPath("missing.png")), 0);
  std::filesystem::remove(path);
}

}  // namespace
}  // namespace terrain_test
