/*
 * Turns a sound file into PCM sample data. The path overload opens an engine stream, hands it to
 * the stream overload and closes it afterwards. The stream overload picks the WAV or Ogg Vorbis
 * reader by the first four bytes. Every failure comes back as an empty optional, with the reason
 * in why when it is given.
 */
#include "engine/audio/sound_sample.h"

#include <cstring>
#include <utility>

#include "engine/core/error.h"
#include "engine/core/stream.h"

namespace engine::audio {

int BytesPerFrame(int format) {
  switch (format) {
    case kMono8: return 1;
    case kMono16:
    case kMono16BE:
    case kStereo8: return 2;
    case kStereo16:
    case kStereo16BE: return 4;
    default: return 0;
  }
}

std::optional<SoundSample> ReadFailed(std::string* why, const char* reason) {
  if (why) *why = reason;
  return std::nullopt;
}

std::optional<SoundSample> LoadSoundSample(Stream& stream, std::string* why) {
  try {
    char magic[4] = {};
    std::size_t got = stream.ReadSome(magic, 4);
    // Rewinds after the peek so the chosen reader starts at byte 0; a file shorter than four bytes
    // falls through to the not-a-sound reason.
    stream.Seek(0);
    if (got == 4 && std::memcmp(magic, "OggS", 4) == 0) return ReadOgg(stream, why);
    if (got == 4 && (std::memcmp(magic, "RIFF", 4) == 0 || std::memcmp(magic, "RIFX", 4) == 0)) {
      // The WAV reader works on a byte span, so the whole file is read into memory first.
      auto bytes = stream.ReadAll();
      return ReadWav(bytes, why);
    }
    if (why) *why = "not a WAV or Ogg Vorbis file";
  } catch (const EngineError& e) {
    if (why) *why = e.what();
  }
  return std::nullopt;
}

std::optional<SoundSample> LoadSoundSample(std::string_view path, std::string* why) {
  Ref<Stream> stream;
  try {
    stream = streams::OpenRead(path);
  } catch (const EngineError& e) {
    if (why) *why = e.what();
    return std::nullopt;
  }
  if (!stream) {
    if (why) *why = "cannot open the file";
    return std::nullopt;
  }
  auto sample = LoadSoundSample(*stream, why);
  stream->Close();
  return sample;
}

void ToLittleEndian(SoundSample& s) {
  if (s.format != kMono16BE && s.format != kStereo16BE) return;
  // The i + 1 bound stops at the last full pair, so an odd trailing byte is left where it is.
  for (std::size_t i = 0; i + 1 < s.data.size(); i += 2) std::swap(s.data[i], s.data[i + 1]);
  s.format = s.format == kMono16BE ? kMono16 : kStereo16;
}

}  // namespace engine::audio
