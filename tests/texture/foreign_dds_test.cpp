// DDS files written by another program (ImageMagick's convert), so the
// reader is not only tested against the engine's own writer. Skipped when
// the program is not installed.
#include <GL/glew.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include "engine/texture/image_writers.h"
#include "engine/texture/texture_commands.h"
#include "geometry_fixture.h"

extern char** environ;

using namespace engine;
using namespace geometry_test;
using Bytes = std::vector<std::uint8_t>;

namespace {

class ForeignDDS : public GLTest {};

std::string ConvertProgram() {
  for (const char* p : {"/usr/bin/convert-im6.q16", "/usr/bin/convert"})
    if (access(p, X_OK) == 0) return p;
  return "";
}

// Runs a program with an argument vector (no shell); true when it exits 0.
bool RunProgram(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// One colour per 4 x 4 block, pure channels and alphas that are multiples
// of 17, so block compression keeps it.
std::uint32_t Pattern(int x, int y, bool alpha) {
  static const std::uint32_t colours[5] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0xFFFF00};
  const std::uint32_t a = alpha ? static_cast<std::uint32_t>(17 * ((x / 4 + y / 4) % 16)) : 255u;
  return a << 24 | colours[(x / 4 + 2 * (y / 4)) % 5];
}

std::string WritePpm(const std::string& name, int w, int h) {
  const std::string header = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
  Bytes b(header.begin(), header.end());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const std::uint32_t c = Pattern(x, y, false);
      b.push_back(static_cast<std::uint8_t>(c >> 16));
      b.push_back(static_cast<std::uint8_t>(c >> 8));
      b.push_back(static_cast<std::uint8_t>(c));
    }
  return WriteFixture(name, b);
}

TEST_F(ForeignDDS, FilesOfImageMagickReadBack) {
  const std::string convert = ConvertProgram();
  if (convert.empty()) GTEST_SKIP() << "ImageMagick's convert is not installed";
  // (This convert writes no DXT3; the engine's own writer covers that reader.)
  // An opaque source for DXT1 (whose one alpha bit would blacken pixels) and
  // for 24-bit files, one with alpha (written by the engine) for the rest.
  const std::string opaque = WritePpm("pattern.ppm", 64, 32);
  const std::string translucent = FixturePath("pattern.png");
  ASSERT_EQ(SavePixmapPNG(*MakePixmap(64, 32, kPixelRGBA8888, [](int x, int y) { return Pattern(x, y, true); }),
                          translucent, 5),
            1);
  struct Case {
    const char* compression;
    bool alpha;
    GLenum internal;
  };
  for (Case c : {Case{"dxt1", false, GL_COMPRESSED_RGB_S3TC_DXT1_EXT},
                 Case{"dxt5", true, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT}, Case{"none", false, GL_RGB8},
                 Case{"none", true, GL_RGBA8}}) {
    SCOPED_TRACE(c.compression);
    const std::string out = FixturePath(std::string("magick-") + c.compression + (c.alpha ? "-alpha" : "") + ".dds");
    ASSERT_TRUE(RunProgram({convert, c.alpha ? translucent : opaque, "-define", std::string("dds:compression=") + c.compression, "-define",
                     "dds:mipmaps=6", out}));
    const Bytes file = ReadFile(out);
    ASSERT_GT(file.size(), 128u);
    const int levels = static_cast<int>(U32(file, 28));
    auto t = engine::LoadTexture(out, 0);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->Width(0), 64);
    EXPECT_EQ(t->Height(0), 32);
    EXPECT_EQ(t->Format(0), static_cast<int>(c.internal));
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(t->Index()));
    GLint maxLevel = -1;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, &maxLevel);
    EXPECT_EQ(maxLevel, std::max(levels, 1) - 1);
    auto pixels = t->GetPixels(0, 0);
    ASSERT_TRUE(pixels);
    int wrong = 0;
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 64; ++x)
        if (pixels->GetARGB(x, y) != Pattern(x, y, c.alpha) && wrong++ < 3)
          ADD_FAILURE() << x << "," << y << std::hex << " " << pixels->GetARGB(x, y);
    EXPECT_EQ(wrong, 0);
    if (levels > 1) {
      // The second level is there and the size GL gives it.
      GLint w = 0;
      glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(t->Index()));
      glGetTexLevelParameteriv(GL_TEXTURE_2D, 1, GL_TEXTURE_WIDTH, &w);
      EXPECT_EQ(w, 32);
    }
  }
}

}  // namespace
