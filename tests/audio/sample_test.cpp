// The sound readers: every WAV layout they accept with its format code, the
// files they refuse, and Ogg Vorbis decoding.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "audio_fixture.h"
#include "engine/audio/openal.h"
#include "engine/audio/sound_reference.h"
#include "engine/core/stream.h"

using namespace engine;
using namespace engine::audio;
using namespace audio_test;

namespace {

// Each case pairs a WAV layout with the format code ReadWav must give it, its bytes per frame and
// its OpenAL format; the 8-bit layouts take the same codes in either byte order, as one-byte
// samples have no byte order.
TEST(SoundSamples, FormatCodesOfEveryLayout) {
  struct Case {
    int channels, bits;
    bool bigEndian;
    int code, frameBytes, alFormat;
  } cases[] = {
      {1, 8, false, 1, 1, AL_FORMAT_MONO8},     {1, 16, false, 2, 2, AL_FORMAT_MONO16},
      {1, 16, true, 3, 2, AL_FORMAT_MONO16},    {2, 8, false, 4, 2, AL_FORMAT_STEREO8},
      {2, 16, false, 5, 4, AL_FORMAT_STEREO16}, {2, 16, true, 6, 4, AL_FORMAT_STEREO16},
      {1, 8, true, 1, 1, AL_FORMAT_MONO8},      {2, 8, true, 4, 2, AL_FORMAT_STEREO8},
  };
  const std::vector<int> samples = {1000, -2000, 300, -4, 0x1234, -0x1234};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.channels << "ch " << c.bits << "bit be=" << c.bigEndian);
    std::vector<int> v = samples;
    // Eight-bit samples are divided by 64 so they fit a byte: 0x1234 (4660) becomes 72 and -2000
    // becomes -31.
    if (c.bits == 8)
      for (int& x : v) x /= 64;
    auto s = ReadWav(MakeWav(c.channels, c.bits, 11025, v, c.bigEndian));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->format, c.code);
    EXPECT_EQ(s->rate, 11025);
    EXPECT_EQ(BytesPerFrame(c.code), c.frameBytes);
    EXPECT_EQ(ALFormatFor(c.code), c.alFormat);
    // Length counts frames, not samples: the six samples make 6 mono frames or 3 stereo ones.
    EXPECT_EQ(s->length, static_cast<int>(samples.size()) / c.channels);
    EXPECT_EQ(s->data.size(), std::size_t(s->length) * c.frameBytes);

    // After conversion the data is what a little-endian file of the same
    // samples holds.
    ToLittleEndian(*s);
    // The reference file holds the same samples little-endian, so equal format and data show that
    // ToLittleEndian swaps the bytes and turns the big-endian code into the little-endian one (3
    // into 2, 6 into 5).
    auto le = ReadWav(MakeWav(c.channels, c.bits, 11025, v, false));
    EXPECT_EQ(s->format, le->format);
    EXPECT_EQ(s->data, le->data);
  }
  // Code 7 is one past the last layout and 0 is none; both helpers answer 0 for codes they do not
  // know.
  EXPECT_EQ(BytesPerFrame(7), 0);
  EXPECT_EQ(ALFormatFor(0), 0);
  EXPECT_EQ(ALFormatFor(7), 0);
}

// Offsets in the file MakeWav writes.
constexpr std::size_t kRiffSize = 4, kFmtSize = 16, kFmtTag = 20, kChannels = 22, kBlockAlign = 32, kBits = 34,
                      kDataSize = 40, kData = 44;

// Writes v in the host's byte order over bytes that must already exist at f[at..at+3].
void Set32(std::vector<std::uint8_t>& f, std::size_t at, std::uint32_t v) { std::memcpy(&f[at], &v, 4); }
void Set16(std::vector<std::uint8_t>& f, std::size_t at, std::uint16_t v) { std::memcpy(&f[at], &v, 2); }

TEST(SoundSamples, TruncatedOrLyingFilesFailCleanly) {
  const auto good = MakeWav(2, 16, 22050, Sine(64, 2, 440, 22050, 8000));
  ASSERT_TRUE(ReadWav(good));
  using Edit = void (*)(std::vector<std::uint8_t>&);
  // Each case damages one copy of a valid file; "RIFF size past the end" stores the whole file
  // size, 8 more than the size the field should hold, and 0xfffffff8 wraps to 0 in 32 bits once
  // the 8-byte chunk header is added.
  struct Case {
    const char* what;
    Edit edit;
  } cases[] = {
      {"cut inside the data", [](auto& f) { f.resize(f.size() - 10); }},
      {"cut inside the fmt chunk", [](auto& f) { f.resize(30); }},
      {"only the RIFF header", [](auto& f) { f.resize(12); }},
      {"empty", [](auto& f) { f.clear(); }},
      {"RIFF size past the end", [](auto& f) { Set32(f, kRiffSize, static_cast<std::uint32_t>(f.size())); }},
      {"RIFF size too small", [](auto& f) { Set32(f, kRiffSize, 2); }},
      {"data size past the end", [](auto& f) { Set32(f, kDataSize, 0x7fffffff); }},
      {"data size wraps around", [](auto& f) { Set32(f, kDataSize, 0xfffffff8u); }},
      {"fmt size past the end", [](auto& f) { Set32(f, kFmtSize, 0xffffffffu); }},
      {"fmt too short", [](auto& f) { Set32(f, kFmtSize, 8); }},
      {"float samples", [](auto& f) { Set16(f, kFmtTag, 3); }},
      {"three channels", [](auto& f) { Set16(f, kChannels, 3); }},
      {"24-bit samples", [](auto& f) { Set16(f, kBits, 24); }},
      {"block size lies", [](auto& f) { Set16(f, kBlockAlign, 3); }},
      {"no data chunk", [](auto& f) { std::memcpy(&f[kData - 8], "junk", 4); }},
      {"not WAVE", [](auto& f) { std::memcpy(&f[8], "AVI ", 4); }},
  };
  for (const auto& c : cases) {
    auto f = good;
    c.edit(f);
    std::string why;
    // A refusal must also report a reason.
    EXPECT_FALSE(ReadWav(f, &why)) << c.what;
    EXPECT_FALSE(why.empty()) << c.what;
  }
}

TEST(SoundSamples, ExtensibleFormatsPadBytesAndPartialFrames) {
  // An odd-sized chunk before "fmt " with its pad byte, an extensible PCM
  // header and a data chunk ending in half a frame.
  std::vector<std::uint8_t> f;
  // These three append a tag, or a little-endian 32-bit or 16-bit value, at the end of f.
  auto tag = [&](const char* t) { for (int i = 0; i < 4; ++i) f.push_back(std::uint8_t(t[i])); };
  auto u32 = [&](std::uint32_t v) { for (int i = 0; i < 4; ++i) f.push_back(std::uint8_t(v >> (8 * i))); };
  auto u16 = [&](std::uint16_t v) { f.push_back(std::uint8_t(v)); f.push_back(std::uint8_t(v >> 8)); };
  tag("RIFF");
  // The RIFF size is filled in once the whole file is built.
  u32(0);
  tag("WAVE");
  tag("LIST");
  // An odd chunk size of 3 is followed by one pad byte, the 0 below, so the reader has to skip 4
  // bytes to reach "fmt ".
  u32(3);
  f.insert(f.end(), {'a', 'b', 'c', 0});
  tag("fmt ");
  // 40 bytes: the 16 of plain PCM, a 2-byte extension size and the 22 extension bytes.
  u32(40);
  u16(0xFFFE);
  u16(2);
  u32(8000);
  // The byte rate is 8000 frames times 4 bytes, which is also the block size written next.
  u32(32000);
  u16(4);
  u16(16);
  u16(22);
  u16(16);
  u32(3);
  // Together with the twelve bytes after it, this fills the 16-byte sub-format field, whose first
  // four bytes hold 1 for PCM.
  u32(1);
  f.insert(f.end(), {0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71});
  tag("data");
  // Ten bytes at 4 bytes per frame give 2 whole frames and half a frame, which the reader drops.
  u32(10);
  for (int i = 0; i < 10; ++i) f.push_back(std::uint8_t(i));
  Set32(f, kRiffSize, static_cast<std::uint32_t>(f.size() - 8));
  auto s = ReadWav(f);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->format, kStereo16);
  EXPECT_EQ(s->rate, 8000);
  EXPECT_EQ(s->length, 2);
  EXPECT_EQ(s->data, (std::vector<std::uint8_t>{0, 1, 2, 3, 4, 5, 6, 7}));

  // Another sub-format than PCM is refused.
  f[f.size() - 10 - 8 - 16] = 3;
  // The byte set to 3 just above is the first of the sub-format field: counting back from the end,
  // past 10 data bytes, the 8-byte data header and the 16 sub-format bytes.
  EXPECT_FALSE(ReadWav(f));
}

TEST(SoundSamples, OggVorbisDecodesToSixteenBitFrames) {
  for (int channels : {1, 2}) {
    SCOPED_TRACE(channels);
    const int frames = 4410;
    auto bytes = MakeOgg(channels, 22050, frames);
    auto stream = New<MemoryStream>(bytes);
    std::string why;
    auto s = LoadSoundSample(*stream, &why);
    ASSERT_TRUE(s) << why;
    EXPECT_EQ(s->format, channels == 2 ? kStereo16 : kMono16);
    EXPECT_EQ(s->rate, 22050);
    EXPECT_EQ(s->length, frames);
    // A sine of half scale: its RMS is near 0.35 of full scale.
    double sum = 0;
    for (std::size_t i = 0; i + 1 < s->data.size(); i += 2) {
      // Rebuilds each signed 16-bit sample from its little-endian byte pair.
      double v = static_cast<std::int16_t>(s->data[i] | s->data[i + 1] << 8);
      sum += v * v;
    }
    // The RMS of a sine is its amplitude over √2, so half scale gives 0.5 / 1.414 ≈ 0.354 of full
    // scale.
    EXPECT_NEAR(std::sqrt(sum / (s->data.size() / 2)) / 32768.0, 0.354, 0.05);
  }

  // Damaged or foreign data fails cleanly.
  auto bytes = MakeOgg(1, 22050, 2000);
  // Only the first 40 bytes come from a real Ogg file; the rest is filler.
  std::vector<std::uint8_t> damaged(400, 0x5a);
  std::copy(bytes.begin(), bytes.begin() + 40, damaged.begin());
  std::vector<std::uint8_t> text = {'h', 'e', 'l', 'l', 'o'};
  for (auto* f : {&damaged, &text}) {
    auto stream = New<MemoryStream>(*f);
    EXPECT_FALSE(LoadSoundSample(*stream));
  }
  EXPECT_FALSE(LoadSoundSample(std::string_view("fixtures/no-such-sound.wav")));
}

}  // namespace
