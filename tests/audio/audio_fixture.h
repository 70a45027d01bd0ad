// Shared pieces of the audio tests: sound files made in code, a clean audio
// state per test, and a recording of what the library played through its
// wave-file output.
#pragma once

#include "support/test_log.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/sound_sample.h"

namespace audio_test {

// A WAV file: 8- or 16-bit PCM, 1 or 2 channels; `bigEndian` makes a RIFX
// file. Samples are interleaved, as signed values (8-bit ones are stored
// with the unsigned offset).
std::vector<std::uint8_t> MakeWav(int channels, int bits, int rate, const std::vector<int>& samples,
                                  bool bigEndian = false);
// A sine of `frames` frames (every channel the same) as interleaved samples.
std::vector<int> Sine(int frames, int channels, double hz, int rate, int amplitude);
// An Ogg Vorbis file of a sine.
std::vector<std::uint8_t> MakeOgg(int channels, int rate, int frames);

// Writes bytes to a file below the test's folder "fixtures/"; returns its path.
std::string WriteFixture(const std::string& name, const std::vector<std::uint8_t>& bytes);
// A sine WAV fixture (mono 16-bit, 22050 Hz) of the given length.
std::string ToneFile(const std::string& name, int milliseconds);

using test_support::LogCount;

// Runs the library on its null output and starts every test from a stopped
// audio module with nothing pending.
class AudioTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
};

// Switches the library to its wave-file output for the rest of the test.
// Finish() stops audio and returns what was written.
class Recording {
 public:
  Recording();
  ~Recording();
  // Waits (up to 5 s) until the device has written `ms` more of sound to the
  // file than it had when called (the output mixes in real time on its own
  // thread, later on a busy machine), and marks how far it had written.
  // Called right after a source starts, everything written in the last
  // `ms` less one mixing period was mixed with it playing, however long the
  // device took to open and the source to start.
  void WaitForMoreSound(int ms);
  // Stops audio and returns what was written; `marked` (optional) receives
  // the frames written up to the mark. Frames after it may have been mixed
  // once the context was gone, so a sound still playing is judged before
  // the mark.
  engine::audio::SoundSample Finish(int* marked = nullptr);

 private:
  std::string conf_, file_;
  std::uintmax_t markedBytes_ = 0;
};

// A device that is missing at first and appears later: puts an open into
// the bound library that refuses the next `refusals` opens, then opens the
// real device, and counts every open. The library's own open comes back
// with RestoreDeviceOpen, or when the library is bound again.
void InstallFlakyDeviceOpen(int refusals);
void RestoreDeviceOpen();
int DeviceOpens();

// Root mean square of one channel (0 or 1) of stereo 16-bit frames
// [from, to).
double Rms(const engine::audio::SoundSample& s, int channel, int from, int to);

void SleepMs(int ms);

// Polls the condition every 10 ms for up to 5 s (the null output mixes in
// real time on its own thread, later under load); true once it holds.
template <class Condition>
bool WaitFor(Condition condition) {
  for (int waited = 0; waited < 5000; waited += 10) {
    if (condition()) return true;
    SleepMs(10);
  }
  return condition();
}

}  // namespace audio_test
