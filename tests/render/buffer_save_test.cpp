// Saving and reading back a buffer's pixels: a PNG reloads the same pixels
// top row first for framebuffers and the window alike, the extension picks
// the writer in any case, and no transfer leaves the pixel-store state
// changed.
#include <GL/glew.h>
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/texture/pixmap.h"
#include "render/buffer_fixture.h"

namespace buffer_test {
namespace {

// Four quadrants, so a flip or a mirror shows.
RGB Quadrant(int x, int y, int w, int h) {
  // Halves by integer division: with a width of 10, x 0 to 4 is left and 5 to 9 is right; with an
  // odd size the right or bottom part gets the extra pixel.
  const bool right = x >= w / 2, bottom = y >= h / 2;
  if (!right && !bottom) return {255, 0, 0};
  if (right && !bottom) return {0, 255, 0};
  // Only reached when bottom is true, so this is the bottom-left quadrant; the bottom-right one is
  // white.
  if (!right) return {0, 0, 255};
  return {255, 255, 255};
}

void PaintQuadrants(TBuffer& buffer) {
  using F = BufferTest;
  const int w = buffer.Width(), h = buffer.Height();
  // Each rectangle takes its colour from Quadrant at one of its own pixels, so painted and
  // expected colours come from one function; w - w / 2 and h - h / 2 cover odd sizes.
  F::PaintRect(buffer, 0, 0, w / 2, h / 2, Quadrant(0, 0, w, h));
  F::PaintRect(buffer, w / 2, 0, w - w / 2, h / 2, Quadrant(w - 1, 0, w, h));
  F::PaintRect(buffer, 0, h / 2, w / 2, h - h / 2, Quadrant(0, h - 1, w, h));
  F::PaintRect(buffer, w / 2, h / 2, w - w / 2, h - h / 2, Quadrant(w - 1, h - 1, w, h));
}

struct Png {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;
  // Pixels are stored top row first, three bytes each, with no row padding.
  RGB At(int x, int y) const {
    const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
  }
};

bool ReadPng(const std::string& path, Png& out) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  // The begin call reads the header and fills width and height; the format is set only after it,
  // to ask for 8-bit RGB output.
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_RGB;
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  // PNG_IMAGE_SIZE depends on the format, so it must come after the format is set: 10 x 6 RGB
  // needs 180 bytes.
  out.rgb.resize(PNG_IMAGE_SIZE(image));
  // A row stride of 0 asks libpng for packed rows of width * 3 bytes, matching At; a nonzero
  // return means success.
  return png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr) != 0;
}

// gtest's TempDir ends with a path separator, so the file name is appended directly.
std::string TempPath(const std::string& name) { return testing::TempDir() + "buffer_save_" + name; }

class SavePng : public BufferTest, public testing::WithParamInterface<bool> {};

TEST_P(SavePng, ReloadsTheSamePixelsTopRowFirst) {
  const bool window = GetParam();
  // The framebuffer is 10 x 6, not square, so a transpose would also change the reloaded size.
  Ref<TBuffer> buffer = window ? Ref<TBuffer>(BackBuffer()) : TBuffer::Create(10, 6, kBufferColor0 | kBufferDepth);
  ASSERT_TRUE(buffer);
  PaintQuadrants(*buffer);
  SetBuffer(BackBuffer());
  const std::string path = TempPath(window ? "window.PNG" : "buffer.PNG");
  // Any file from an earlier run is removed first, so it cannot pass the read-back.
  std::filesystem::remove(path);

  ASSERT_EQ(SaveBuffer(*buffer, path, 0), 1) << "the extension is compared in lower case";
  Png png;
  ASSERT_TRUE(ReadPng(path, png));
  ASSERT_EQ(png.width, buffer->Width());
  ASSERT_EQ(png.height, buffer->Height());
  // PNG row y is compared with 2D row y, so a file written bottom row first would give blue
  // instead of red at (0, 0).
  for (int y = 0; y < png.height; ++y)
    for (int x = 0; x < png.width; ++x)
      ASSERT_EQ(png.At(x, y), Quadrant(x, y, png.width, png.height)) << x << ", " << y;
  EXPECT_EQ(CurrentBuffer(), BackBuffer());
  std::filesystem::remove(path);
}

INSTANTIATE_TEST_SUITE_P(Buffer, SavePng, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "BackBuffer" : "Framebuffer");
                         });

struct ExtensionRow {
  const char* file;
  int result;
};

void PrintTo(const ExtensionRow& row, std::ostream* os) { *os << row.file; }

class SaveExtension : public BufferTest, public testing::WithParamInterface<ExtensionRow> {};

TEST_P(SaveExtension, PicksTheWriter) {
  const ExtensionRow& row = GetParam();
  Ref<TBuffer> buffer = TBuffer::Create(8, 8, kBufferColor0);
  ASSERT_TRUE(buffer);
  PaintQuadrants(*buffer);
  const std::string path = TempPath(row.file);
  std::filesystem::remove(path);
  EXPECT_EQ(SaveBuffer(*buffer, path, 90), row.result);
  // A file must exist exactly when the result is 1, so a refused extension writes nothing.
  EXPECT_EQ(std::filesystem::exists(path), row.result == 1);
  if (row.result) {
    // A written file must hold more than 8 * 8 / 2 = 32 bytes.
    EXPECT_GT(std::filesystem::file_size(path), 8u * 8u / 2);
  }
  std::filesystem::remove(path);
}

// Four accepted extensions, one of them in mixed case; gif, dds and a name with no dot give 0.
const ExtensionRow kExtensions[] = {
    {"a.jpg", 1}, {"b.tga", 1}, {"c.bmp", 1}, {"d.Png", 1}, {"e.gif", 0}, {"f.dds", 0}, {"noextension", 0},
};

INSTANTIATE_TEST_SUITE_P(Buffer, SaveExtension, testing::ValuesIn(kExtensions),
                         [](const testing::TestParamInfo<ExtensionRow>& info) {
                           std::string name = info.param.file;
                           // Dots become underscores, since gtest test names allow only letters,
                           // digits and underscores.
                           for (char& c : name)
                             if (c == '.') c = '_';
                           return name;
                         });

TEST_F(BufferTest, ABufferWithoutColourSavesNothing) {
  Ref<TBuffer> depthOnly = TBuffer::Create(8, 8, kBufferDepth);
  ASSERT_TRUE(depthOnly);
  // With no colour attachment there is no pixmap, and SaveBuffer then returns 0.
  EXPECT_FALSE(depthOnly->GetPixels());
  EXPECT_EQ(SaveBuffer(*depthOnly, TempPath("depth.png"), 0), 0);
}

TEST_F(BufferTest, AReadBackCutsOrRepeatsTheTextureToTheDrawSize) {
  Ref<TBuffer> buffer = TBuffer::Create(4, 4, kBufferColor0);
  ASSERT_TRUE(buffer);
  PaintQuadrants(*buffer);
  // Drawing reaches GL's rows from 0 up: a draw size below the texture's
  // takes its lowest rows, and columns past its edge repeat the edge.
  buffer->drawwidth = 6;
  buffer->drawheight = 2;
  Ref<TPixmap> pixels = buffer->GetPixels();
  ASSERT_TRUE(pixels);
  // The size follows drawwidth and drawheight, not the 4 x 4 texture.
  EXPECT_EQ(pixels->width, 6);
  EXPECT_EQ(pixels->height, 2);
  // With a draw height of 2, only GL rows 0 and 1 are read, which are 2D rows 3 and 2, both in the
  // bottom half: column 0 is blue and column 2 onwards is white.
  EXPECT_EQ(pixels->GetARGB(0, 0) & 0xFFFFFF, 0x0000FFu) << "GL row 1 is the 2D row 2 of the 4 x 4 texture";
  EXPECT_EQ(pixels->GetARGB(5, 1) & 0xFFFFFF, 0xFFFFFFu) << "columns past the texture repeat its edge";
}

// Every pixel-store parameter as the tests leave them before a transfer.
struct StoreState {
  // In order: pack row length, pack alignment, unpack row length, unpack alignment.
  GLint values[4] = {};
  static StoreState Read() {
    StoreState s;
    const GLenum names[4] = {GL_PACK_ROW_LENGTH, GL_PACK_ALIGNMENT, GL_UNPACK_ROW_LENGTH, GL_UNPACK_ALIGNMENT};
    for (int i = 0; i < 4; ++i) glGetIntegerv(names[i], &s.values[i]);
    return s;
  }
  bool operator==(const StoreState& o) const { return std::equal(values, values + 4, o.values); }
};

TEST_F(BufferTest, TransfersLeaveThePixelStoreAlone) {
  Ref<TBuffer> buffer = TBuffer::Create(8, 8, kBufferColor0 | kBufferDepth);
  ASSERT_TRUE(buffer);
  // Values other than the defaults, so a transfer that ends by setting the defaults (row length 0,
  // alignment 4) rather than the earlier values is caught.
  glPixelStorei(GL_PACK_ROW_LENGTH, 7);
  glPixelStorei(GL_PACK_ALIGNMENT, 2);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 5);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 8);
  const StoreState before = StoreState::Read();

  SetBuffer(buffer.get());
  EXPECT_TRUE(StoreState::Read() == before) << "making a buffer current";
  EXPECT_TRUE(buffer->GetPixels());
  EXPECT_TRUE(StoreState::Read() == before) << "reading a framebuffer";
  EXPECT_TRUE(BackBuffer()->GetPixels());
  EXPECT_TRUE(StoreState::Read() == before) << "reading the window";
  EXPECT_EQ(SaveBuffer(*buffer, TempPath("store.bmp"), 0), 1);
  EXPECT_TRUE(StoreState::Read() == before) << "saving";
  CopyBuffer(*buffer, *BackBuffer(), kBufferColor0 | kBufferDepth);
  EXPECT_TRUE(StoreState::Read() == before) << "copying";

  // The defaults are put back and the saved file is removed, since TearDown does not touch the
  // pixel store.
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  std::filesystem::remove(TempPath("store.bmp"));
}

}  // namespace
}  // namespace buffer_test
