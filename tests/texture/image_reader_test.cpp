// The PNG and JPEG reader (terrain height and alpha maps): written images
// read back, and a header that claims more pixels than the file's bytes can
// hold is refused before anything that size is made.
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/texture/image_reader.h"
#include "engine/texture/image_writers.h"
#include "engine/texture/pixmap.h"
#include "support/test_files.h"

namespace {

using namespace engine;
using Bytes = std::vector<std::uint8_t>;

// Each test gets a fresh folder, which is removed with everything in it afterwards; the error_code
// overload keeps a failed removal from throwing in TearDown.
class ImageReader : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = test_support::FixtureFolder("image-reader");
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  std::string Path(const std::string& name) const { return (folder_ / name).string(); }
  Bytes Read(const std::string& name) const {
    std::ifstream f(Path(name), std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  }
  std::string Write(const std::string& name, const Bytes& bytes) const {
    // The temporary stream is flushed and closed at the end of this statement, so the file is
    // complete before its path is handed to the reader.
    std::ofstream(Path(name), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                      static_cast<std::streamsize>(bytes.size()));
    return Path(name);
  }
  // A 5 x 3 image with every pixel distinct.
  static Ref<TPixmap> Sample() {
    Ref<TPixmap> p = TPixmap::Create(5, 3, kPixelRGBA8888, 1);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 5; ++x) {
        // The first byte steps by 40 along x and the second by 80 along y, so no two of the
        // fifteen pixels match; the other two bytes are fixed.
        std::uint8_t* px = p->Row(y) + 4 * x;
        px[0] = static_cast<std::uint8_t>(40 * x), px[1] = static_cast<std::uint8_t>(80 * y), px[2] = 7, px[3] = 255;
      }
    return p;
  }
  std::filesystem::path folder_;
};

// Stores v high byte first, as PNG stores its integers: 60000 becomes 00 00 EA 60.
void PutBigEndian32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}

TEST_F(ImageReader, WrittenImagesReadBack) {
  ASSERT_EQ(SavePixmapPNG(*Sample(), Path("sample.png"), 6), 1);
  ASSERT_EQ(SavePixmapJPEG(*Sample(), Path("sample.jpg"), 95), 1);
  for (const char* name : {"sample.png", "sample.jpg"}) {
    Ref<TPixmap> read = ReadImage(Path(name));
    ASSERT_TRUE(read) << name;
    EXPECT_EQ(read->width, 5) << name;
    EXPECT_EQ(read->height, 3) << name;
  }
}

TEST_F(ImageReader, HeadersClaimingMoreThanTheFileHoldsAreRefused) {
  ASSERT_EQ(SavePixmapPNG(*Sample(), Path("sample.png"), 6), 1);
  ASSERT_EQ(SavePixmapJPEG(*Sample(), Path("sample.jpg"), 95), 1);
  const Bytes png = Read("sample.png"), jpg = Read("sample.jpg");
  ASSERT_GT(png.size(), 33u);
  // 16384 pixels for each byte of the file at the most.
  const auto pastThePng = static_cast<std::uint32_t>(png.size() * 16384 / 5 + 1);
  struct Case {
    const char* name;
    std::uint32_t width, height;
  } pngCases[] = {{"huge", 60000, 60000},
                  {"one row past the file", 5, pastThePng},
                  {"past 16384 squared", 65536, 16385}},
    jpgCases[] = {{"huge", 60000, 60000}, {"wide", 65000, 4000}};
  for (const Case& c : pngCases) {
    // The IHDR chunk's size fields, and its CRC.
    Bytes claim = png;
    // Width and height sit at offsets 16 and 20, right after the 8-byte signature, the chunk
    // length and the IHDR type.
    PutBigEndian32(claim, 16, c.width);
    PutBigEndian32(claim, 20, c.height);
    // The CRC covers the chunk type and its 13 data bytes, 17 bytes from offset 12, and follows
    // them at 29. It is recomputed so that the file is refused for its size rather than for a bad
    // checksum.
    PutBigEndian32(claim, 29, static_cast<std::uint32_t>(crc32(0, claim.data() + 12, 17)));
    // Every case overwrites the same claim.png that the previous case wrote.
    EXPECT_FALSE(ReadImage(Write("claim.png", claim))) << c.name;
  }
  std::size_t sof = 0;
  // Searches for the baseline frame marker FF C0 after the two bytes of the start marker; the i +
  // 9 bound keeps sof + 8 inside the buffer, and sof stays 0 when nothing is found.
  for (std::size_t i = 2; i + 9 < jpg.size() && !sof; ++i)
    if (jpg[i] == 0xFF && jpg[i + 1] == 0xC0) sof = i;
  ASSERT_NE(sof, 0u);
  for (const Case& c : jpgCases) {
    // The frame header's height and width (no checksum).
    Bytes claim = jpg;
    // A two-byte length and one byte of precision follow the marker, so the height is big-endian
    // at sof + 5 and the width at sof + 7.
    claim[sof + 5] = static_cast<std::uint8_t>(c.height >> 8), claim[sof + 6] = static_cast<std::uint8_t>(c.height);
    claim[sof + 7] = static_cast<std::uint8_t>(c.width >> 8), claim[sof + 8] = static_cast<std::uint8_t>(c.width);
    EXPECT_FALSE(ReadImage(Write("claim.jpg", claim))) << c.name;
  }
}

}  // namespace
