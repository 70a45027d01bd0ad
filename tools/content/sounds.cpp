// The game's sounds, synthesised: the rifle shot, the typewriter's clicks,
// the background music and an NPC's death groan. Each has its own seed, so
// its samples are the same on every build. Mono, 16-bit PCM WAV at
// 22050 Hz.
#include "tools/content/sounds.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace content {
namespace {

constexpr int kRate = 22050;

using Samples = std::vector<double>;

// The RBJ biquad filters.
class Biquad {
 public:
  static Biquad LowPass(double hz, double q) { return Make(hz, q, 0); }
  static Biquad BandPass(double hz, double q) { return Make(hz, q, 1); }
  static Biquad HighPass(double hz, double q) { return Make(hz, q, 2); }
  double operator()(double x) {
    const double y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
    x2_ = x1_, x1_ = x, y2_ = y1_, y1_ = y;
    return y;
  }
  // Moves the centre frequency, keeping the state.
  void Retune(double hz, double q, int kind) {
    const Biquad b = Make(hz, q, kind);
    b0_ = b.b0_, b1_ = b.b1_, b2_ = b.b2_, a1_ = b.a1_, a2_ = b.a2_;
  }

 private:
  static Biquad Make(double hz, double q, int kind) {
    const double w = 2 * std::numbers::pi * hz / kRate, c = std::cos(w), alpha = std::sin(w) / (2 * q);
    Biquad f;
    double b0 = 0, b1 = 0, b2 = 0;
    if (kind == 0) b0 = (1 - c) / 2, b1 = 1 - c, b2 = (1 - c) / 2;
    if (kind == 1) b0 = alpha, b1 = 0, b2 = -alpha;
    if (kind == 2) b0 = (1 + c) / 2, b1 = -(1 + c), b2 = (1 + c) / 2;
    const double a0 = 1 + alpha;
    f.b0_ = b0 / a0, f.b1_ = b1 / a0, f.b2_ = b2 / a0, f.a1_ = -2 * c / a0, f.a2_ = (1 - alpha) / a0;
    return f;
  }
  double b0_ = 0, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
  double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

double Noise(Random& r) { return r.Range(-1, 1); }

// Scales the samples so the loudest reaches `peak`.
void Normalize(Samples& s, double peak) {
  double most = 0;
  for (double v : s) most = std::max(most, std::fabs(v));
  if (most > 0)
    for (double& v : s) v *= peak / most;
}

// `seconds` of samples, in order, each sample(i, t) of its index and time.
template <class Sample>
Samples Synthesize(double seconds, Sample sample) {
  const int n = static_cast<int>(seconds * kRate);
  Samples s(n, 0.0);
  for (int i = 0; i < n; ++i) s[i] = sample(i, static_cast<double>(i) / kRate);
  return s;
}

Samples Shot() {
  Random r(SeedOf("fire_weap1"));
  Biquad body = Biquad::LowPass(2400, 0.8), crack = Biquad::HighPass(3000, 0.7), tail = Biquad::LowPass(900, 0.7);
  double phase = 0;
  Samples s = Synthesize(0.55, [&](int, double t) {
    const double noise = Noise(r);
    double v = body(noise) * std::exp(-t / 0.045) * 1.0;
    v += crack(noise) * std::exp(-t / 0.006) * 0.8;
    // The thump: a low tone falling in pitch.
    phase += 2 * std::numbers::pi * (38 + 50 * std::exp(-t / 0.04)) / kRate;
    v += std::sin(phase) * std::exp(-t / 0.09) * 0.9;
    // The room answering.
    v += tail(Noise(r)) * std::exp(-t / 0.16) * 0.35 * std::min(1.0, t / 0.01);
    return v;
  });
  Normalize(s, 0.92);
  return s;
}

// Adds a sound into a loop, wrapping its tail round to the start, so the
// loop has no seam.
void AddWrapped(Samples& loop, int at, const Samples& sound, double gain) {
  const int n = static_cast<int>(loop.size());
  for (std::size_t k = 0; k < sound.size(); ++k) loop[(at + static_cast<int>(k)) % n] += gain * sound[k];
}

Samples Click(Random& r) {
  Biquad tick = Biquad::BandPass(r.Range(2600, 4200), 6), thud = Biquad::LowPass(700, 0.7);
  return Synthesize(0.03, [&](int, double t) {
    const double noise = Noise(r);
    return tick(noise) * std::exp(-t / 0.0025) * 3 + thud(noise) * std::exp(-t / 0.006) * 0.8;
  });
}

Samples Typing() {
  const int n = static_cast<int>(1.2 * kRate);
  Samples s(n, 0.0);
  Random r(SeedOf("snd_typing_characters"));
  for (double t = 0.01; t < 1.2; t += r.Range(0.065, 0.11)) {
    const Samples c = Click(r);
    AddWrapped(s, static_cast<int>(t * kRate), c, r.Range(0.6, 1.0));
  }
  Normalize(s, 0.7);
  return s;
}

// The loop length of the music: every tone completes whole cycles in it.
constexpr double kMusicSeconds = 12;

double LoopFrequency(double hz) { return std::round(hz * kMusicSeconds) / kMusicSeconds; }

Samples Music() {
  const int n = static_cast<int>(kMusicSeconds * kRate);
  Samples s(n, 0.0);
  Random r(SeedOf("background"));
  // A slow drone on A with a fifth and a soft minor third above, each tone
  // a few detuned partials swelling at its own pace.
  const double drone[] = {55, 82.4, 110, 130.8, 164.8, 220};
  const double level[] = {0.5, 0.35, 0.3, 0.18, 0.2, 0.08};
  for (std::size_t k = 0; k < std::size(drone); ++k) {
    for (int detune = -1; detune <= 1; ++detune) {
      const double f = LoopFrequency(drone[k] * (1 + 0.0035 * detune));
      const double swell = LoopFrequency(1.0 / kMusicSeconds * (1 + k % 3));
      const double offset = r.Range(0, 2 * std::numbers::pi), swellOffset = r.Range(0, 2 * std::numbers::pi);
      for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double env = 0.6 + 0.4 * std::sin(2 * std::numbers::pi * swell * t + swellOffset);
        s[i] += level[k] / 3 * env * std::sin(2 * std::numbers::pi * f * t + offset);
      }
    }
  }
  // Glassy notes of the A minor pentatonic, wrapped round the loop's end.
  const double scale[] = {440, 523.3, 587.3, 659.3, 784, 880};
  for (int note = 0; note < 14; ++note) {
    const double f = scale[r.Next() % std::size(scale)];
    const int at = static_cast<int>((note * kMusicSeconds / 14 + r.Range(0, 0.3)) * kRate);
    Samples ping(static_cast<int>(2.5 * kRate));
    for (std::size_t i = 0; i < ping.size(); ++i) {
      const double t = static_cast<double>(i) / kRate;
      const double pi = std::numbers::pi;
      ping[i] = (std::sin(2 * pi * f * t) + 0.3 * std::sin(2 * pi * 2 * f * t)) * std::exp(-t / 0.5) *
                std::min(1.0, t / 0.005);
    }
    AddWrapped(s, at, ping, 0.12);
  }
  Normalize(s, 0.6);
  return s;
}

Samples Groan() {
  Random r(SeedOf("zombiecrawlerdie"));
  Biquad f1 = Biquad::BandPass(700, 4), f2 = Biquad::BandPass(1150, 5), breath = Biquad::BandPass(1800, 1.2);
  double phase = 0;
  Samples s = Synthesize(1.5, [&](int i, double t) {
    const double u = t / 1.5;
    // Pitch sinks, with a wobble and a gurgle at the end.
    const double pitch = 150 - 80 * u + 6 * std::sin(2 * std::numbers::pi * 5.5 * t);
    phase += pitch / kRate;
    const double saw = 2 * (phase - std::floor(phase)) - 1;
    if (i % 64 == 0) {
      f1.Retune(700 - 250 * u, 4, 1);
      f2.Retune(1150 - 350 * u, 5, 1);
    }
    const double env = std::min(1.0, t / 0.06) * (u < 0.7 ? 1.0 : std::max(0.0, 1 - (u - 0.7) / 0.3));
    const double gurgle = u > 0.55 ? 0.6 + 0.4 * std::sin(2 * std::numbers::pi * 23 * t) : 1.0;
    double v = (f1(saw) * 1.2 + f2(saw) * 0.8 + saw * 0.08) * env * gurgle;
    v += breath(Noise(r)) * 0.25 * env;
    return v;
  });
  Normalize(s, 0.85);
  return s;
}

}  // namespace

Bytes Wav(const std::vector<double>& samples) {
  Bytes out;
  const std::uint32_t dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
  out.insert(out.end(), {'R', 'I', 'F', 'F'});
  PutU32(out, 36 + dataBytes);
  out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  PutU32(out, 16);
  PutU16(out, 1);  // PCM
  PutU16(out, 1);  // mono
  PutU32(out, kRate);
  PutU32(out, kRate * 2);
  PutU16(out, 2);
  PutU16(out, 16);
  out.insert(out.end(), {'d', 'a', 't', 'a'});
  PutU32(out, dataBytes);
  for (double v : samples) {
    const long q = std::lround(std::clamp(v, -1.0, 1.0) * 32767);
    PutU16(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(q)));
  }
  return out;
}

void AddSounds(FileSet& files) {
  files.Add("fire_weap1.wav", Wav(Shot()));
  files.Add("snd_typing_characters.wav", Wav(Typing()));
  files.Add("background.wav", Wav(Music()));
  files.Add("zombiecrawlerdie.wav", Wav(Groan()));
}

}  // namespace content
