// What the library plays, recorded through its wave-file output: panning
// from the listener's matrix, the range fall-off, looping and reverb.
#include "audio_fixture.h"
#include "engine/audio/openal.h"
#include "engine/audio/reverb.h"
#include "engine/audio/source.h"

using namespace engine;
using namespace audio_test;

namespace {

class Heard : public AudioTest {};

constexpr int kRate = 22050;  // the recording's rate (see Recording)

TEST_F(Heard, PanningRangeAndLooping) {
  const std::string tone = ToneFile("heard-tone.wav", 1000);
  const std::string blip = ToneFile("heard-blip.wav", 30);
  // Listener turned half round about +Z: its right is world -X.
  const float turned[16] = {-1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  enum Expect { kRight, kLeft, kSilent, kAudible };
  struct Case {
    const char* what;
    const float* listener;  // null: the identity
    float x, range;         // source at (x, 0, 0); range 0: not set
    const std::string* file;
    int loop;
    Expect expect;
  } cases[] = {
      {"to the right", nullptr, 4, 0, &tone, 0, kRight},
      {"to the left", nullptr, -4, 0, &tone, 0, kLeft},
      {"right of a turned listener", turned, -4, 0, &tone, 0, kRight},
      {"beyond its range", nullptr, 6, 5, &tone, 0, kSilent},
      {"within its range", nullptr, 2, 5, &tone, 0, kAudible},
      {"short, looping", nullptr, 0.5f, 0, &blip, 1, kAudible},
      {"short, once", nullptr, 0.5f, 0, &blip, 0, kSilent},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Recording rec;
    auto sound = audio::LoadSound(*c.file);
    audio::SetListenerMatrix(c.listener);
    auto source = sound->Cue(c.loop);
    source->SetPositionf(c.x, 0, 0);
    if (c.range > 0) source->SetRange(c.range);
    source->Play();
    rec.WaitForMoreSound(130);
    // The source is let go only once the device has closed, so the
    // recording's end is mixed with it still playing, however late the
    // mixer runs on a busy machine.
    int marked = 0;
    auto heard = rec.Finish(&marked);
    source.reset();
    sound.reset();
    // The last 50 ms before the mark: long after the short sound ended.
    const int from = marked - kRate / 20;
    ASSERT_GT(from, 0);
    const double left = Rms(heard, 0, from, marked), right = Rms(heard, 1, from, marked);
    switch (c.expect) {
      case kRight: EXPECT_GT(right, 2 * left + 100); break;
      case kLeft: EXPECT_GT(left, 2 * right + 100); break;
      case kSilent: EXPECT_EQ(left + right, 0); break;
      case kAudible: EXPECT_GT(left + right, 200); break;
    }
  }
}

TEST_F(Heard, ReverbKeepsASoundRinging) {
  const std::string blip = ToneFile("reverb-blip.wav", 30);
  double tail[2] = {};
  for (int effect : {0, 11}) {  // none, then "Hangar"
    SCOPED_TRACE(effect);
    Recording rec;
    auto sound = audio::LoadSound(blip);
    ASSERT_EQ(audio::EAXSupported(), 1);
    audio::EAXEffect(effect, 1.0f);
    sound->Play(0);
    rec.WaitForMoreSound(200);
    int marked = 0;
    auto heard = rec.Finish(&marked);
    sound.reset();
    const int from = marked - kRate / 20;
    ASSERT_GT(from, 0);
    tail[effect ? 1 : 0] = Rms(heard, 0, from, marked) + Rms(heard, 1, from, marked);
  }
  EXPECT_EQ(tail[0], 0);
  EXPECT_GT(tail[1], 10);
}

}  // namespace
