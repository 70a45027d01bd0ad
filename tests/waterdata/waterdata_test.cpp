// The seeded makers of the renderer's generated files (tools/waterdata): the
// same bytes for the same seed, uncompressed DDS files of 128 x 128, water
// normals that are unit vectors facing up, pictures that tile, animations
// whose last frame runs on into the first, grey caustics with bright lines
// on a dark ground, and an underwater sound that stays in range, fades at
// its ends and decodes to its own length.
#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "underwater_sound.h"
#include "water_frames.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

std::uint32_t Get32(const Bytes& b, std::size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

// The pixels of one of the makers' DDS files: rows top first, B, G, R(, A).
class Picture {
 public:
  explicit Picture(Bytes file) : file_(std::move(file)) {}
  bool IsDDS() const { return file_.size() >= 128 && std::memcmp(file_.data(), "DDS ", 4) == 0; }
  int Height() const { return static_cast<int>(Get32(file_, 12)); }
  int Width() const { return static_cast<int>(Get32(file_, 16)); }
  int Channels() const { return static_cast<int>(Get32(file_, 88)) / 8; }
  std::size_t Size() const { return file_.size(); }
  // Byte c (0 B, 1 G, 2 R, 3 A) of the texel; the coordinates wrap.
  int At(int x, int y, int c) const {
    const int w = Width(), h = Height();
    x = (x % w + w) % w;
    y = (y % h + h) % h;
    return file_[128 + (static_cast<std::size_t>(y) * w + x) * Channels() + c];
  }
  // The mean difference of the colour bytes between texel (x, y) and the
  // one (dx, dy) away, over every texel of column x (dx) or row y (dy).
  double StepAcross(int x, int dx) const { return MeanStep(x, 0, dx, 0, 0, 1, Height()); }
  double StepDown(int y, int dy) const { return MeanStep(0, y, 0, dy, 1, 0, Width()); }

 private:
  double MeanStep(int x, int y, int dx, int dy, int sx, int sy, int n) const {
    double sum = 0;
    for (int i = 0; i < n; ++i)
      for (int c = 0; c < 3; ++c)
        sum += std::abs(At(x + i * sx, y + i * sy, c) - At(x + i * sx + dx, y + i * sy + dy, c));
    return sum / n;
  }

  Bytes file_;
};

// The mean difference of the colour bytes of two pictures of one size.
double MeanDifference(const Picture& a, const Picture& b) {
  double sum = 0;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      for (int c = 0; c < 3; ++c) sum += std::abs(a.At(x, y, c) - b.At(x, y, c));
  return sum / (a.Width() * a.Height());
}

struct Maker {
  const char* name;
  std::function<Bytes(std::uint64_t)> make;
  std::uint64_t seed;
  int channels;
};

const Maker kMakers[] = {
    {"water frame 7", [](std::uint64_t s) { return waterdata::WaterFrame(7, s); }, waterdata::kWaterSeed, 4},
    {"caustics frame 7", [](std::uint64_t s) { return waterdata::CausticsFrame(7, s); }, waterdata::kCausticsSeed,
     3},
    {"wobble", [](std::uint64_t s) { return waterdata::WobbleTexture(s); }, waterdata::kWobbleSeed, 4},
};

TEST(WaterData, TheSameSeedMakesTheSameBytesAnotherSeedOthers) {
  for (const Maker& m : kMakers) {
    SCOPED_TRACE(m.name);
    EXPECT_EQ(m.make(m.seed), m.make(m.seed));
    EXPECT_NE(m.make(m.seed), m.make(m.seed + 1));
  }
  const std::vector<float> samples = waterdata::UnderwaterSamples();
  EXPECT_EQ(samples, waterdata::UnderwaterSamples());
  EXPECT_NE(samples, waterdata::UnderwaterSamples(waterdata::kSoundSeed + 1));
  EXPECT_EQ(waterdata::EncodeOggVorbis(samples, waterdata::kSoundRate),
            waterdata::EncodeOggVorbis(samples, waterdata::kSoundRate));
}

TEST(WaterData, TexturesAreUncompressedDDSFilesOf128Square) {
  for (const Maker& m : kMakers) {
    SCOPED_TRACE(m.name);
    const Picture p(m.make(m.seed));
    ASSERT_TRUE(p.IsDDS());
    EXPECT_EQ(p.Width(), waterdata::kTextureSize);
    EXPECT_EQ(p.Height(), waterdata::kTextureSize);
    ASSERT_EQ(p.Channels(), m.channels);
    EXPECT_EQ(p.Size(), 128u + std::size_t(waterdata::kTextureSize) * waterdata::kTextureSize * m.channels);
    if (m.channels == 4) {
      EXPECT_EQ(p.At(5, 9, 3), 255) << "opaque";
    }
  }
  // Only the frames of the loop exist.
  for (int frame : {-1, waterdata::kFrames}) {
    EXPECT_THROW(waterdata::WaterFrame(frame), std::exception) << frame;
    EXPECT_THROW(waterdata::CausticsFrame(frame), std::exception) << frame;
  }
}

TEST(WaterData, WaterNormalsAreUnitVectorsFacingUpAndNotFlat) {
  std::vector<Picture> pictures;
  for (int i = 0; i < waterdata::kFrames; ++i) pictures.emplace_back(waterdata::WaterFrame(i));
  pictures.emplace_back(waterdata::WobbleTexture());
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    SCOPED_TRACE(i < std::size_t(waterdata::kFrames) ? "frame " + std::to_string(i) : std::string("wobble"));
    const Picture& p = pictures[i];
    int leaning = 0;
    for (int y = 0; y < p.Height(); ++y) {
      for (int x = 0; x < p.Width(); ++x) {
        const auto unpack = [&](int c) { return p.At(x, y, c) / 255.0 * 2 - 1; };
        const double nx = unpack(2), ny = unpack(1), up = unpack(0);
        ASSERT_NEAR(std::sqrt(nx * nx + ny * ny + up * up), 1, 0.03) << x << ", " << y;
        ASSERT_GT(up, 0.5) << x << ", " << y;
        if (std::abs(nx) > 0.2 || std::abs(ny) > 0.2) ++leaning;
      }
    }
    EXPECT_GT(leaning, p.Width() * p.Height() / 20);
  }
}

TEST(WaterData, PicturesTileAcrossTheirEdges) {
  for (const Maker& m : kMakers) {
    SCOPED_TRACE(m.name);
    const Picture p(m.make(m.seed));
    const int last = waterdata::kTextureSize - 1;
    // The step from the last column into the first is no larger than the
    // steps between neighbours inside; so for the rows.
    double across = 0, down = 0;
    for (int i = 0; i < last; ++i) {
      across = std::max(across, p.StepAcross(i, 1));
      down = std::max(down, p.StepDown(i, 1));
    }
    EXPECT_LE(p.StepAcross(last, 1), across * 1.25 + 0.5);
    EXPECT_LE(p.StepDown(last, 1), down * 1.25 + 0.5);
    EXPECT_GT(across, 0);
  }
}

TEST(WaterData, AnimationsRunFromTheLastFrameOnIntoTheFirst) {
  const struct {
    const char* name;
    Bytes (*frame)(int, std::uint64_t);
    std::uint64_t seed;
  } animations[] = {{"water", &waterdata::WaterFrame, waterdata::kWaterSeed},
                    {"caustics", &waterdata::CausticsFrame, waterdata::kCausticsSeed}};
  for (const auto& a : animations) {
    SCOPED_TRACE(a.name);
    std::vector<Picture> frames;
    for (int i = 0; i < waterdata::kFrames; ++i) frames.emplace_back(a.frame(i, a.seed));
    double largest = 0, smallest = 1e9;
    for (int i = 0; i + 1 < waterdata::kFrames; ++i) {
      const double step = MeanDifference(frames[i], frames[i + 1]);
      largest = std::max(largest, step);
      smallest = std::min(smallest, step);
    }
    // Every frame moves on, the loop closes with a step like the others,
    // and the pictures differ more the farther apart they are.
    EXPECT_GT(smallest, 0);
    EXPECT_LE(MeanDifference(frames.back(), frames.front()), largest * 1.25);
    EXPECT_GT(MeanDifference(frames[0], frames[waterdata::kFrames / 2]), largest);
  }
}

TEST(WaterData, CausticsAreGreyWithBrightLinesOnADarkGround) {
  for (int frame : {0, 13, 31}) {
    SCOPED_TRACE(frame);
    const Picture p(waterdata::CausticsFrame(frame));
    int bright = 0, dark = 0;
    double sum = 0;
    for (int y = 0; y < p.Height(); ++y) {
      for (int x = 0; x < p.Width(); ++x) {
        const int v = p.At(x, y, 0);
        ASSERT_EQ(p.At(x, y, 1), v);
        ASSERT_EQ(p.At(x, y, 2), v);
        if (v > 200) ++bright;
        if (v < 40) ++dark;
        sum += v;
      }
    }
    const int n = p.Width() * p.Height();
    EXPECT_GT(bright, n / 100);
    EXPECT_GT(dark, n / 10);
    EXPECT_GT(sum / n, 30);
    EXPECT_LT(sum / n, 160);
  }
}

// Reads a whole Ogg Vorbis file from memory.
struct Memory {
  const Bytes* bytes;
  std::size_t at = 0;
};

ov_callbacks MemoryCallbacks() {
  ov_callbacks c{};
  c.read_func = [](void* out, std::size_t size, std::size_t count, void* source) -> std::size_t {
    auto& m = *static_cast<Memory*>(source);
    const std::size_t n = std::min(size * count, m.bytes->size() - m.at);
    std::memcpy(out, m.bytes->data() + m.at, n);
    m.at += n;
    return size ? n / size : 0;
  };
  c.seek_func = [](void* source, ogg_int64_t offset, int whence) -> int {
    auto& m = *static_cast<Memory*>(source);
    const auto base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<ogg_int64_t>(m.at)
                                                                   : static_cast<ogg_int64_t>(m.bytes->size());
    if (base + offset < 0 || base + offset > static_cast<ogg_int64_t>(m.bytes->size())) return -1;
    m.at = static_cast<std::size_t>(base + offset);
    return 0;
  };
  c.tell_func = [](void* source) -> long { return static_cast<long>(static_cast<Memory*>(source)->at); };
  return c;
}

TEST(WaterData, TheUnderwaterSoundStaysInRangeFadesAtItsEndsAndDecodes) {
  const std::vector<float> samples = waterdata::UnderwaterSamples();
  ASSERT_EQ(samples.size(), std::size_t(waterdata::kSoundFrames));
  double energy = 0;
  for (float s : samples) {
    ASSERT_GE(s, -1);
    ASSERT_LE(s, 1);
    energy += double(s) * s;
  }
  EXPECT_GT(std::sqrt(energy / samples.size()), 0.02) << "audible";
  // It starts and ends in silence, so starting it over does not click.
  EXPECT_EQ(samples.front(), 0);
  EXPECT_EQ(samples.back(), 0);

  const Bytes file = waterdata::EncodeOggVorbis(samples, waterdata::kSoundRate);
  Memory memory{&file};
  OggVorbis_File vf;
  ASSERT_EQ(ov_open_callbacks(&memory, &vf, nullptr, 0, MemoryCallbacks()), 0);
  const vorbis_info* info = ov_info(&vf, -1);
  EXPECT_EQ(info->channels, 1);
  EXPECT_EQ(info->rate, waterdata::kSoundRate);
  EXPECT_EQ(ov_pcm_total(&vf, -1), waterdata::kSoundFrames);
  ov_clear(&vf);
}

}  // namespace
