#include "underwater_sound.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

#include "split_mix.h"

namespace waterdata {
namespace {

using Random = embedgen::SplitMix64;

// The vorbis encoder's state, cleared on every way out.
struct Encoder {
  vorbis_info info;
  vorbis_comment comment;
  vorbis_dsp_state dsp;
  vorbis_block block;
  ogg_stream_state stream;
  bool dspReady = false, blockReady = false, streamReady = false;

  Encoder() {
    vorbis_info_init(&info);
    vorbis_comment_init(&comment);
  }
  ~Encoder() {
    if (streamReady) ogg_stream_clear(&stream);
    if (blockReady) vorbis_block_clear(&block);
    if (dspReady) vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
  }
  Encoder(const Encoder&) = delete;
  Encoder& operator=(const Encoder&) = delete;
};

}  // namespace

std::vector<float> UnderwaterSamples(std::uint64_t seed) {
  Random random(seed);
  std::vector<float> out(kSoundFrames, 0.0f);
  // The rumble: white noise through two one-pole low passes (about 120 Hz),
  // swelling slowly at a whole number of cycles over the sound.
  const double a = std::exp(-2 * std::numbers::pi * 120.0 / kSoundRate);
  double low1 = 0, low2 = 0;
  // Run the filter in first so the sound does not start from silence.
  for (int i = 0; i < kSoundRate; ++i) {
    low1 = a * low1 + (1 - a) * random.Signed();
    low2 = a * low2 + (1 - a) * low1;
  }
  for (int i = 0; i < kSoundFrames; ++i) {
    low1 = a * low1 + (1 - a) * random.Signed();
    low2 = a * low2 + (1 - a) * low1;
    const double t = double(i) / kSoundFrames;
    const double swell = 0.75 + 0.25 * std::sin(2 * std::numbers::pi * 2 * t);
    out[std::size_t(i)] = static_cast<float>(low2 * 9.0 * swell);
  }
  // Bubbles: short tones that rise in pitch as they die away.
  for (int b = 0; b < 14; ++b) {
    const int start = static_cast<int>(random.Unit() * (kSoundFrames - kSoundRate / 4));
    const double f0 = 300 + random.Unit() * 700, rise = 2.0 + random.Unit() * 2.0;
    const double loud = 0.08 + random.Unit() * 0.12, decay = 25 + random.Unit() * 30;
    const int length = kSoundRate / 8;
    double phase = 0;
    for (int i = 0; i < length && start + i < kSoundFrames; ++i) {
      const double s = double(i) / kSoundRate;
      phase += 2 * std::numbers::pi * f0 * (1 + rise * s * 8) / kSoundRate;
      const double attack = std::min(1.0, i / 40.0);
      out[std::size_t(start + i)] += static_cast<float>(loud * attack * std::exp(-decay * s) * std::sin(phase));
    }
  }
  // Fade the ends (50 ms) and keep every sample in range.
  const int fade = kSoundRate / 20;
  for (int i = 0; i < fade; ++i) {
    const auto g = static_cast<float>(double(i) / fade);
    out[std::size_t(i)] *= g;
    out[std::size_t(kSoundFrames - 1 - i)] *= g;
  }
  for (float& s : out) s = std::clamp(s, -1.0f, 1.0f);
  return out;
}

std::vector<std::uint8_t> EncodeOggVorbis(const std::vector<float>& samples, int rate) {
  std::vector<std::uint8_t> out;
  Encoder e;
  if (vorbis_encode_init_vbr(&e.info, 1, rate, 0.2f) != 0) throw std::runtime_error("the vorbis encoder refused");
  vorbis_comment_add_tag(&e.comment, "TITLE", "underwater");
  if (vorbis_analysis_init(&e.dsp, &e.info) != 0) throw std::runtime_error("the vorbis analysis did not start");
  e.dspReady = true;
  vorbis_block_init(&e.dsp, &e.block);
  e.blockReady = true;
  // A fixed serial number: the same bytes every build.
  ogg_stream_init(&e.stream, 0x5742);
  e.streamReady = true;

  ogg_page page;
  ogg_packet packet, header, comments, code;
  const auto writePage = [&] {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
  };
  vorbis_analysis_headerout(&e.dsp, &e.comment, &header, &comments, &code);
  ogg_stream_packetin(&e.stream, &header);
  ogg_stream_packetin(&e.stream, &comments);
  ogg_stream_packetin(&e.stream, &code);
  while (ogg_stream_flush(&e.stream, &page)) writePage();

  constexpr int kChunk = 4096;
  for (std::size_t at = 0;; at += kChunk) {
    const int n = static_cast<int>(std::min<std::size_t>(kChunk, samples.size() - std::min(at, samples.size())));
    if (n > 0) {
      float** buffer = vorbis_analysis_buffer(&e.dsp, n);
      const auto first = samples.begin() + static_cast<std::ptrdiff_t>(at);
      std::copy(first, first + n, buffer[0]);
    }
    // A chunk of 0 samples tells the encoder the sound has ended.
    vorbis_analysis_wrote(&e.dsp, n);
    while (vorbis_analysis_blockout(&e.dsp, &e.block) == 1) {
      vorbis_analysis(&e.block, nullptr);
      vorbis_bitrate_addblock(&e.block);
      while (vorbis_bitrate_flushpacket(&e.dsp, &packet)) {
        ogg_stream_packetin(&e.stream, &packet);
        while (ogg_stream_pageout(&e.stream, &page)) writePage();
      }
    }
    if (n == 0) break;
  }
  while (ogg_stream_flush(&e.stream, &page)) writePage();
  return out;
}

}  // namespace waterdata
