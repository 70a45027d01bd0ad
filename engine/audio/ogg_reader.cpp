// The Ogg Vorbis reader: libvorbisfile decoding over an engine stream into
// signed 16-bit little-endian frames of 1 or 2 channels.
#include <vorbis/vorbisfile.h>

#include <cstdio>

#include "engine/audio/sound_sample.h"
#include "engine/core/stream.h"

namespace engine::audio {
namespace {

// The callbacks run inside the C library: no exception may leave them.
std::size_t ReadCb(void* ptr, std::size_t size, std::size_t count, void* source) {
  // A zero size or a size × count that would overflow reports 0 items read.
  if (size == 0 || count > SIZE_MAX / size) return 0;
  try {
    // Whole items only: 10 bytes read with size 4 reports 2.
    return static_cast<Stream*>(source)->ReadSome(ptr, size * count) / size;
  } catch (...) {
    return 0;
  }
}

int SeekCb(void* source, ogg_int64_t offset, int whence) {
  try {
    auto* s = static_cast<Stream*>(source);
    // A target outside 0 to Size() is refused with -1, and the stream stays where it was.
    std::int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? s->Pos() : s->Size();
    std::int64_t to = base + offset;
    if (to < 0 || to > s->Size()) return -1;
    s->Seek(to);
    return 0;
  } catch (...) {
    return -1;
  }
}

long TellCb(void* source) {
  try {
    return static_cast<long>(static_cast<Stream*>(source)->Pos());
  } catch (...) {
    return -1;
  }
}

struct File {
  OggVorbis_File vf{};
  bool open = false;
  ~File() {
    if (open) ov_clear(&vf);
  }
};

}  // namespace

std::optional<SoundSample> ReadOgg(Stream& stream, std::string* why) {
  // With no close callback, the stream stays open and remains the caller's after ov_clear.
  ov_callbacks callbacks{ReadCb, SeekCb, nullptr, TellCb};
  File f;
  if (ov_open_callbacks(&stream, &f.vf, nullptr, 0, callbacks) < 0) return ReadFailed(why, "not an Ogg Vorbis stream");
  // This is set only after a successful open, so every later early return clears the handle
  // exactly once.
  f.open = true;
  const vorbis_info* info = ov_info(&f.vf, -1);
  if (!info || (info->channels != 1 && info->channels != 2)) return ReadFailed(why, "unsupported channel count");
  if (info->rate <= 0 || info->rate > 1000000) return ReadFailed(why, "bad sample rate");
  const int channels = info->channels;
  const long rate = info->rate;

  SoundSample s;
  s.rate = static_cast<int>(rate);
  s.format = channels == 2 ? kStereo16 : kMono16;
  char buffer[16384];
  for (;;) {
    int link = 0;
    // The arguments ask for little-endian (0), 2-byte words (2) and signed samples (1).
    long n = ov_read(&f.vf, buffer, sizeof buffer, 0, 2, 1, &link);
    if (n == 0) break;
    if (n < 0) return ReadFailed(why, "damaged Ogg Vorbis data");
    const vorbis_info* li = ov_info(&f.vf, link);
    // Every chained link must match the first link's channels and rate, because the sample has a
    // single format.
    if (!li || li->channels != channels || li->rate != rate)
      return ReadFailed(why, "chained streams of different formats");
    if (s.data.size() + std::size_t(n) > kMaxSampleBytes) return ReadFailed(why, "sample data too large");
    s.data.insert(s.data.end(), buffer, buffer + n);
  }
  const int frameBytes = BytesPerFrame(s.format);
  // A trailing partial frame is dropped: 10 bytes of 4-byte stereo frames keep 2 frames and 8
  // bytes.
  s.length = static_cast<int>(s.data.size() / frameBytes);
  s.data.resize(std::size_t(s.length) * frameBytes);
  return s;
}

}  // namespace engine::audio
