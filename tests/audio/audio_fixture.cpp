/*
 * Builds WAV and Ogg Vorbis sound files in memory and writes them under "fixtures/", and keeps
 * each audio test on the library's null output. Recording switches the library to its wave-file
 * output through a per-process config file. WaitForMoreSound then polls that file's size, and
 * Finish closes the device and loads the file back. Rms reads one channel from the returned
 * samples. FlakyDeviceOpen swaps the bound device-open entry for a counting wrapper that refuses a
 * set number of calls.
 */
#include "audio_fixture.h"

#include <vorbis/vorbisenc.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include <unistd.h>

#include "engine/audio/openal.h"
#include "engine/audio/source.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/pinned.h"

namespace audio_test {

namespace {
// Appends the low `bytes` bytes of v, most significant first when `be`; 0x1234 in two bytes gives
// 12 34 big-endian and 34 12 otherwise.
void Put(std::vector<std::uint8_t>& out, std::uint32_t v, int bytes, bool be) {
  for (int i = 0; i < bytes; ++i) {
    int shift = be ? (bytes - 1 - i) * 8 : i * 8;
    out.push_back(static_cast<std::uint8_t>(v >> shift));
  }
}
// Copies exactly four characters with no terminator.
void Tag(std::vector<std::uint8_t>& out, const char* t) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(t[i]));
}
}  // namespace

// 8-bit samples are shifted into unsigned range (-128 becomes 0); 16-bit ones are stored as two's
// complement in the file's byte order.
std::vector<std::uint8_t> MakeWav(int channels, int bits, int rate, const std::vector<int>& samples, bool be) {
  std::vector<std::uint8_t> data;
  for (int v : samples) {
    if (bits == 8)
      data.push_back(static_cast<std::uint8_t>(v + 128));
    else
      Put(data, static_cast<std::uint16_t>(static_cast<std::int16_t>(v)), 2, be);
  }
  std::vector<std::uint8_t> out;
  Tag(out, be ? "RIFX" : "RIFF");
  // The RIFF size counts everything after this field: "WAVE", the fmt chunk header and 16-byte
  // body, the data chunk header and the data; 100 data bytes give 136.
  Put(out, static_cast<std::uint32_t>(4 + 8 + 16 + 8 + data.size()), 4, be);
  Tag(out, "WAVE");
  Tag(out, "fmt ");
  Put(out, 16, 4, be);
  // Bytes per frame: stereo 16-bit gives 4, so at 22050 Hz the byte rate is 88200.
  const int block = channels * bits / 8;
  Put(out, 1, 2, be);
  Put(out, channels, 2, be);
  Put(out, rate, 4, be);
  Put(out, rate * block, 4, be);
  Put(out, block, 2, be);
  Put(out, bits, 2, be);
  Tag(out, "data");
  Put(out, static_cast<std::uint32_t>(data.size()), 4, be);
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

// Every channel of frame i gets the same value, taken at time i / rate.
std::vector<int> Sine(int frames, int channels, double hz, int rate, int amplitude) {
  std::vector<int> s;
  for (int i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c)
      s.push_back(static_cast<int>(amplitude * std::sin(2 * M_PI * hz * i / rate)));
  return s;
}

std::vector<std::uint8_t> MakeOgg(int channels, int rate, int frames) {
  std::vector<std::uint8_t> out;
  vorbis_info vi;
  vorbis_info_init(&vi);
  vorbis_encode_init_vbr(&vi, channels, rate, 0.3f);
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_dsp_state vd;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block vb;
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, 7);
  ogg_page og;
  ogg_packet op, header, comments, code;
  auto page = [&] {
    out.insert(out.end(), og.header, og.header + og.header_len);
    out.insert(out.end(), og.body, og.body + og.body_len);
  };
  vorbis_analysis_headerout(&vd, &vc, &header, &comments, &code);
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &comments);
  ogg_stream_packetin(&os, &code);
  while (ogg_stream_flush(&os, &og)) page();
  float** buffer = vorbis_analysis_buffer(&vd, frames);
  for (int i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c) buffer[c][i] = 0.5f * static_cast<float>(std::sin(2 * M_PI * 440.0 * i / rate));
  vorbis_analysis_wrote(&vd, frames);
  // Writing zero frames marks the end of the stream, so the remaining blocks come out of the loop
  // below.
  vorbis_analysis_wrote(&vd, 0);
  while (vorbis_analysis_blockout(&vd, &vb) == 1) {
    vorbis_analysis(&vb, nullptr);
    vorbis_bitrate_addblock(&vb);
    while (vorbis_bitrate_flushpacket(&vd, &op)) {
      ogg_stream_packetin(&os, &op);
      while (ogg_stream_pageout(&os, &og)) page();
    }
  }
  while (ogg_stream_flush(&os, &og)) page();
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return out;
}

std::string WriteFixture(const std::string& name, const std::vector<std::uint8_t>& bytes) {
  std::filesystem::create_directories("fixtures");
  std::string path = "fixtures/" + name;
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return path;
}

std::string ToneFile(const std::string& name, int milliseconds) {
  // Integer division truncates: 50 ms gives 1102 frames, not 1102.5.
  const int rate = 22050, frames = rate * milliseconds / 1000;
  return WriteFixture(name, MakeWav(1, 16, rate, Sine(frames, 1, 440, rate, 12000)));
}

void SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

namespace {
// Collects both before and after stopping audio, so objects released by either step are gathered
// before the next test.
void Reset() {
  engine::pinned::Clear();
  engine::Collector::Collect();
  engine::audio::StopOpenAL();
  engine::Collector::Collect();
}
}  // namespace

void AudioTest::SetUp() {
  test_support::UseOwnLog("audio");
  // The null driver plays to no device; unsetting the config drops one a previous Recording may
  // have left.
  setenv("ALSOFT_DRIVERS", "null", 1);
  unsetenv("ALSOFT_CONF");
  Reset();
}

void AudioTest::TearDown() {
  Reset();
  test_support::RemoveOwnLog();
  setenv("ALSOFT_DRIVERS", "null", 1);
  unsetenv("ALSOFT_CONF");
}

Recording::Recording() {
  namespace fs = std::filesystem;
  fs::create_directories("fixtures");
  // The process id keeps parallel test processes from sharing files.
  const std::string pid = std::to_string(getpid());
  file_ = (fs::current_path() / ("fixtures/heard-" + pid + ".wav")).string();
  conf_ = (fs::current_path() / ("fixtures/alsoft-" + pid + ".conf")).string();
  // Removing the old recording makes the first size read start from nothing.
  std::remove(file_.c_str());
  std::ofstream c(conf_, std::ios::trunc);
  c << "[general]\nchannels = stereo\nsample-type = int16\nfrequency = 22050\n"
       "hrtf = false\ndither = false\nperiod_size = 256\n"
       "[wave]\nfile = "
    << file_ << "\n";
  c.close();
  // Audio stops before the environment changes, so the next device is opened under the wave
  // settings.
  engine::audio::StopOpenAL();
  setenv("ALSOFT_CONF", conf_.c_str(), 1);
  setenv("ALSOFT_DRIVERS", "wave", 1);
}

Recording::~Recording() {
  setenv("ALSOFT_DRIVERS", "null", 1);
  unsetenv("ALSOFT_CONF");
}

void Recording::WaitForMoreSound(int ms) {
  // 22050 frames a second of two 16-bit channels; the file may not be there
  // yet if the device has not opened.
  std::error_code e;
  std::uintmax_t start = std::filesystem::file_size(file_, e);
  if (e) start = 0;
  // Multiplies before dividing: 130 ms gives 2866 frames, so 11464 bytes beyond the start.
  const std::uintmax_t want = start + static_cast<std::uintmax_t>(ms) * 22050 / 1000 * 4;
  EXPECT_TRUE(WaitFor([&] {
    // Each poll stores the size, so the mark is the last size seen.
    markedBytes_ = std::filesystem::file_size(file_, e);
    return !e && markedBytes_ >= want;
  })) << "the device wrote less than " << ms << " ms more";
}

engine::audio::SoundSample Recording::Finish(int* marked) {
  engine::audio::StopOpenAL();  // closing the device completes the file
  setenv("ALSOFT_DRIVERS", "null", 1);
  unsetenv("ALSOFT_CONF");
  std::string why;
  std::error_code e;
  const std::uintmax_t fileBytes = std::filesystem::file_size(file_, e);
  auto s = engine::audio::LoadSoundSample(file_, &why);
  if (marked) {
    // The header is what the file holds beyond its frames.
    const std::uintmax_t frameBytes = s ? static_cast<std::uintmax_t>(s->length) * 4 : 0;
    const std::uintmax_t header = fileBytes > frameBytes ? fileBytes - frameBytes : 0;
    *marked = markedBytes_ > header ? static_cast<int>((markedBytes_ - header) / 4) : 0;
  }
  std::remove(file_.c_str());
  std::remove(conf_.c_str());
  EXPECT_TRUE(s) << why;
  if (s) {
    EXPECT_EQ(s->format, engine::audio::kStereo16);
  }
  // On a failed load an empty sample is returned, after the expectation above has failed.
  return s ? *s : engine::audio::SoundSample{};
}

double Rms(const engine::audio::SoundSample& s, int channel, int from, int to) {
  // Clamps the range to the sample; an empty or reversed range gives 0.
  to = std::min(to, s.length);
  if (from >= to) return 0;
  double sum = 0;
  for (int i = from; i < to; ++i) {
    // Frames are interleaved stereo 16-bit little-endian: frame 3, channel 1 starts at byte 14.
    const std::uint8_t* p = s.data.data() + (std::size_t(i) * 2 + channel) * 2;
    double v = static_cast<std::int16_t>(p[0] | p[1] << 8);
    sum += v * v;
  }
  return std::sqrt(sum / (to - from));
}

namespace {
int gRefusals = 0;
int gOpens = 0;
LPALCOPENDEVICE gRealOpen = nullptr;
// Counts every call and returns null while refusals remain, then passes through to the saved open.
ALCdevice* FlakyOpen(const ALCchar* name) {
  ++gOpens;
  if (gRefusals > 0) {
    --gRefusals;
    return nullptr;
  }
  return gRealOpen(name);
}
}  // namespace

void InstallFlakyDeviceOpen(int refusals) {
  // Saves the bound entry before replacing it, so RestoreDeviceOpen can put it back.
  gRealOpen = engine::audio::alcOpenDevice;
  engine::audio::alcOpenDevice = &FlakyOpen;
  gRefusals = refusals;
  gOpens = 0;
}

void RestoreDeviceOpen() {
  // Does nothing if no wrapper was ever installed.
  if (gRealOpen) engine::audio::alcOpenDevice = gRealOpen;
}

int DeviceOpens() { return gOpens; }

}  // namespace audio_test
