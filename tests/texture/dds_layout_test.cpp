// The DDS reader's plan: which levels of which faces it defines under the
// texture quality, and the files it turns away before touching their data.
#include <GL/glew.h>

#include <limits>

#include "engine/texture/dds_layout.h"
#include "geometry_fixture.h"

using namespace engine;

namespace {

constexpr int kDXT1 = 0x31545844, kDXT3 = 0x33545844, kDXT5 = 0x35545844;

Ref<IDDSInfo> Info(int w, int h, int mips, int fourcc, bool alpha = false) {
  auto i = New<IDDSInfo>();
  i->dwWidth = w;
  i->dwHeight = h;
  i->dwMipMapCount = mips;
  i->ddpf_dwFlags = (fourcc ? 0x4 : 0) | (alpha ? 0x1 : 0);
  i->ddpf_dwFourCC = fourcc;
  return i;
}

Ref<IDDSInfo> Cube(int side, int mips, int fourcc, int faces = 0xFC00) {
  auto i = Info(side, side, mips, fourcc);
  i->ddsCaps1 = 0x1008;
  i->ddsCaps2 = 0x200 | faces;
  return i;
}

// Bytes of every level of every face.
std::size_t DataLength(const IDDSInfo& info, int unit, bool compressed, int faces = 1) {
  std::size_t n = 0;
  for (const auto& s : DDSLevelChain(info.dwWidth, info.dwHeight, std::max(1, info.dwMipMapCount), unit, compressed))
    n += s.bytes;
  return n * static_cast<std::size_t>(faces);
}

TEST(DDSLayout, QualityDropsTheLargestLevels) {
  auto info = Info(1024, 1024, 11, kDXT5);
  const std::size_t length = DataLength(*info, 16, true);
  DDSPlan plan;
  ASSERT_TRUE(PlanDDS(*info, length, 3, 16384, plan));
  EXPECT_EQ(plan.definedLevels, 9);
  EXPECT_EQ(plan.width, 256);
  EXPECT_EQ(plan.height, 256);
  ASSERT_EQ(plan.uploads.size(), 9u);
  EXPECT_EQ(plan.uploads[0].level, 0);
  EXPECT_EQ(plan.uploads[0].offset, (1024u * 1024 + 512u * 512));  // the two skipped levels
  EXPECT_EQ(plan.uploads.back().width, 1);

  ASSERT_TRUE(PlanDDS(*info, length, 1, 16384, plan));
  EXPECT_EQ(plan.definedLevels, 11);
  EXPECT_EQ(plan.width, 1024);
  EXPECT_EQ(plan.internalFormat, static_cast<unsigned>(GL_COMPRESSED_RGBA_S3TC_DXT5_EXT));

  // The quality is any int a host or a script set: from 1 down every level
  // is kept, past the chain only the levels of 64 and less.
  struct Case {
    int quality, levels, width;
  };
  for (const Case c : {Case{0, 11, 1024}, Case{-1, 11, 1024}, Case{std::numeric_limits<int>::min(), 11, 1024},
                       Case{std::numeric_limits<int>::max(), 7, 64}}) {
    SCOPED_TRACE(c.quality);
    ASSERT_TRUE(PlanDDS(*info, length, c.quality, 16384, plan));
    EXPECT_EQ(plan.definedLevels, c.levels);
    EXPECT_EQ(plan.width, c.width);
  }
}

TEST(DDSLayout, SmallSidesAndLastLevelsAreAlwaysKept) {
  DDSPlan plan;
  auto small = Info(64, 64, 7, 0, true);
  ASSERT_TRUE(PlanDDS(*small, DataLength(*small, 4, false), 5, 16384, plan));
  EXPECT_EQ(plan.definedLevels, 7);
  EXPECT_EQ(plan.width, 64);
  EXPECT_EQ(plan.pixelFormat, static_cast<unsigned>(GL_BGRA));

  // One level only: kept whatever the quality; a count of 0 counts as 1.
  auto single = Info(512, 256, 0, kDXT1);
  ASSERT_TRUE(PlanDDS(*single, DataLength(*single, 8, true), 4, 16384, plan));
  EXPECT_EQ(plan.definedLevels, 1);
  EXPECT_EQ(plan.fileLevels, 1);
  EXPECT_EQ(plan.width, 512);
  EXPECT_EQ(plan.internalFormat, static_cast<unsigned>(GL_COMPRESSED_RGB_S3TC_DXT1_EXT));

  // A wide image: its height of 64 keeps the first level.
  auto wide = Info(1024, 64, 3, kDXT3);
  ASSERT_TRUE(PlanDDS(*wide, DataLength(*wide, 16, true), 3, 16384, plan));
  EXPECT_EQ(plan.definedLevels, 3);
}

TEST(DDSLayout, CubeMapsDefineSixChains) {
  DDSPlan plan;
  auto compressed = Cube(256, 9, kDXT1);
  ASSERT_TRUE(PlanDDS(*compressed, DataLength(*compressed, 8, true, 6), 3, 16384, plan));
  EXPECT_EQ(plan.target, static_cast<unsigned>(GL_TEXTURE_CUBE_MAP));
  EXPECT_EQ(plan.uploads.size(), 6u * 9);  // quality does not apply
  EXPECT_EQ(plan.uploads[9].face, 1);
  EXPECT_EQ(plan.uploads[9].offset, DataLength(*compressed, 8, true));  // faces follow each other

  auto uncompressed = Cube(128, 8, 0);
  ASSERT_TRUE(PlanDDS(*uncompressed, DataLength(*uncompressed, 3, false, 6), 2, 16384, plan));
  EXPECT_EQ(plan.uploads.size(), 6u * 7);  // quality drops the 128 level of each face
  EXPECT_EQ(plan.width, 64);
}

TEST(DDSLayout, FilesTheReaderTurnsAway) {
  DDSPlan plan;
  auto volume = Info(64, 64, 1, kDXT1);
  volume->ddsCaps2 = 0x200000;
  auto otherFourCC = Info(64, 64, 1, 0x32545844);  // "DXT2"
  auto noMinusZ = Cube(64, 1, kDXT5, 0x7C00);
  struct Case {
    const char* what;
    Ref<IDDSInfo> info;
    int unit;
    bool compressed;
    int faces;
  };
  const Case cases[] = {
      {"one pixel high", Info(256, 1, 1, kDXT1), 8, true, 1},
      {"volume", volume, 8, true, 1},
      {"other FourCC", otherFourCC, 16, true, 1},
      {"cube without -Z", noMinusZ, 16, true, 6},
      {"non-square cube", [] { auto c = Cube(64, 1, 0); c->dwHeight = 32; return c; }(), 3, false, 6},
      {"too wide", Info(32768, 64, 1, kDXT1), 8, true, 1},
      {"no width", Info(0, 64, 1, kDXT1), 8, true, 1},
      {"negative height", Info(64, -4, 1, kDXT1), 8, true, 1},
      {"absurd level count", Info(64, 64, 1000, kDXT1), 8, true, 1},
  };
  for (const Case& c : cases)
    EXPECT_FALSE(PlanDDS(*c.info, DataLength(*c.info, c.unit, c.compressed, c.faces) + 4096, 1, 16384, plan))
        << c.what;
}

TEST(DDSLayout, DataShorterThanItsHeaderIsRefused) {
  // Every kind of file, one byte short of its last level (and shorter), is
  // refused as a whole, also where the short level would have been skipped.
  struct Case {
    Ref<IDDSInfo> info;
    int unit;
    bool compressed;
    int faces;
  };
  const Case cases[] = {{Info(300, 200, 9, kDXT5), 16, true, 1},
                        {Info(300, 200, 9, 0, true), 4, false, 1},
                        {Info(37, 21, 1, 0), 3, false, 1},
                        {Cube(32, 6, kDXT1), 8, true, 6},
                        {Cube(32, 6, 0), 3, false, 6}};
  for (const Case& c : cases) {
    const std::size_t full = DataLength(*c.info, c.unit, c.compressed, c.faces);
    DDSPlan plan;
    EXPECT_TRUE(PlanDDS(*c.info, full, 1, 16384, plan));
    for (std::size_t cut : {std::size_t{1}, full / 2, full}) EXPECT_FALSE(PlanDDS(*c.info, full - cut, 1, 16384, plan)) << cut;
  }
  // The largest levels lie first: a file cut inside them is refused even
  // when the quality would skip them.
  auto big = Info(1024, 1024, 11, kDXT5);
  DDSPlan plan;
  EXPECT_FALSE(PlanDDS(*big, 1000, 3, 16384, plan));
}

}  // namespace
