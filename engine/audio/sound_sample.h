// Sound sample data as the sound loaders give it: PCM frames with a rate
// and a format code. WAV (RIFF little-endian and RIFX big-endian) is read
// here, every chunk size checked against the file; Ogg Vorbis is decoded
// with libvorbisfile over an engine stream.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Stream;
}

namespace engine::audio {

// Format codes of sample data.
enum SampleFormat {
  kMono8 = 1,         // unsigned 8-bit
  kMono16 = 2,        // signed 16-bit little-endian
  kMono16BE = 3,      // signed 16-bit big-endian
  kStereo8 = 4,
  kStereo16 = 5,
  kStereo16BE = 6,
};

// Bytes per sample frame of a format code; 0 for a code outside 1 to 6.
int BytesPerFrame(int format);

struct SoundSample {
  std::vector<std::uint8_t> data;  // length × BytesPerFrame(format) bytes
  int length = 0;                  // sample frames
  int rate = 0;                    // hertz
  int format = 0;                  // SampleFormat
};

// The largest sample data accepted, in bytes.
inline constexpr std::size_t kMaxSampleBytes = std::size_t(1) << 30;

// Readers: null on anything they cannot read in full; `why` (optional)
// receives the reason.
std::optional<SoundSample> ReadWav(std::span<const std::uint8_t> file, std::string* why = nullptr);
std::optional<SoundSample> ReadOgg(Stream& stream, std::string* why = nullptr);
// A reader's failure: the reason into `why` (when given), no sample.
std::optional<SoundSample> ReadFailed(std::string* why, const char* reason);

// Reads a sound file of either kind, told apart by its first bytes.
std::optional<SoundSample> LoadSoundSample(Stream& stream, std::string* why = nullptr);
// Opens the path (engine stream paths) and reads it; null when it cannot.
std::optional<SoundSample> LoadSoundSample(std::string_view path, std::string* why = nullptr);

// Byte-swaps big-endian 16-bit data in place and gives it the matching
// little-endian code (3 → 2, 6 → 5); other codes are left alone.
void ToLittleEndian(SoundSample& sample);

}  // namespace engine::audio
