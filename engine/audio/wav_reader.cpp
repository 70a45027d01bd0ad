// The WAV reader: RIFF (little-endian) and RIFX (big-endian) files with an
// uncompressed PCM "fmt " chunk (plain or extensible) of 1 or 2 channels at
// 8 or 16 bits. Every size the file states is checked against what is there.
#include <cstring>

#include "engine/audio/sound_sample.h"

namespace engine::audio {
namespace {

struct Reader {
  std::span<const std::uint8_t> b;
  bool bigEndian;

  std::uint16_t U16(std::size_t at) const {
    return bigEndian ? std::uint16_t(b[at] << 8 | b[at + 1]) : std::uint16_t(b[at] | b[at + 1] << 8);
  }
  std::uint32_t U32(std::size_t at) const {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
      int k = bigEndian ? i : 3 - i;
      v = v << 8 | b[at + k];
    }
    return v;
  }
  bool Is(std::size_t at, const char* tag) const { return std::memcmp(b.data() + at, tag, 4) == 0; }
};

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;
// The fixed tail of the PCM sub-format identifier of extensible files.
constexpr std::uint8_t kGuidTail[8] = {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

struct Fmt {
  int channels = 0;
  int rate = 0;
  int blockAlign = 0;
  int bits = 0;
};

// Parses a "fmt " chunk body at `at` of `size` bytes; null reason on success.
const char* ParseFmt(const Reader& r, std::size_t at, std::uint32_t size, Fmt& f) {
  if (size < 16) return "fmt chunk too short";
  std::uint16_t tag = r.U16(at);
  if (tag == kFormatExtensible) {
    if (size < 40 || r.U16(at + 16) < 22) return "extensible fmt chunk too short";
    std::size_t guid = at + 24;
    if (r.U32(guid) != kFormatPcm || r.U16(guid + 4) != 0 || r.U16(guid + 6) != 0x10 ||
        std::memcmp(r.b.data() + guid + 8, kGuidTail, 8) != 0)
      return "not PCM data";
  } else if (tag != kFormatPcm) {
    return "not PCM data";
  }
  f.channels = r.U16(at + 2);
  std::uint32_t rate = r.U32(at + 4);
  f.blockAlign = r.U16(at + 12);
  f.bits = r.U16(at + 14);
  if (f.channels != 1 && f.channels != 2) return "unsupported channel count";
  if (f.bits != 8 && f.bits != 16) return "unsupported sample size";
  if (f.blockAlign != f.channels * f.bits / 8) return "block size does not match the format";
  if (rate == 0 || rate > 1000000) return "bad sample rate";
  f.rate = static_cast<int>(rate);
  return nullptr;
}

}  // namespace

std::optional<SoundSample> ReadWav(std::span<const std::uint8_t> file, std::string* why) {
  if (file.size() < 12) return ReadFailed(why, "file too short");
  Reader r{file, false};
  if (r.Is(0, "RIFX"))
    r.bigEndian = true;
  else if (!r.Is(0, "RIFF"))
    return ReadFailed(why, "not a RIFF file");
  if (!r.Is(8, "WAVE")) return ReadFailed(why, "not a WAVE file");
  std::uint32_t riffSize = r.U32(4);
  if (riffSize < 4 || riffSize > file.size() - 8) return ReadFailed(why, "RIFF size does not match the file");
  const std::size_t end = 8 + std::size_t(riffSize);

  Fmt fmt;
  bool haveFmt = false, haveData = false;
  std::size_t dataAt = 0, dataSize = 0;
  std::size_t pos = 12;
  while (end - pos >= 8) {
    std::uint32_t size = r.U32(pos + 4);
    std::size_t body = pos + 8;
    if (size > end - body) return ReadFailed(why, "chunk size runs past the end of the file");
    if (r.Is(pos, "fmt ") && !haveFmt) {
      if (const char* bad = ParseFmt(r, body, size, fmt)) return ReadFailed(why, bad);
      haveFmt = true;
    } else if (r.Is(pos, "data") && !haveData) {
      haveData = true;
      dataAt = body;
      dataSize = size;
    }
    pos = body + size;
    if (size & 1) {
      if (pos == end) break;  // a missing pad byte after the last chunk
      ++pos;
    }
  }
  if (!haveFmt) return ReadFailed(why, "no fmt chunk");
  if (!haveData) return ReadFailed(why, "no data chunk");
  if (dataSize > kMaxSampleBytes) return ReadFailed(why, "sample data too large");

  SoundSample s;
  s.rate = fmt.rate;
  s.length = static_cast<int>(dataSize / fmt.blockAlign);  // a partial last frame is dropped
  bool stereo = fmt.channels == 2;
  if (fmt.bits == 8)
    s.format = stereo ? kStereo8 : kMono8;
  else if (r.bigEndian)
    s.format = stereo ? kStereo16BE : kMono16BE;
  else
    s.format = stereo ? kStereo16 : kMono16;
  auto bytes = file.subspan(dataAt, std::size_t(s.length) * fmt.blockAlign);
  s.data.assign(bytes.begin(), bytes.end());
  return s;
}

}  // namespace engine::audio
