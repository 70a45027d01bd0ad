// The reverb presets and the effect slot.
#include <cmath>

#include "audio_fixture.h"
#include "engine/audio/openal.h"
#include "engine/audio/reverb.h"
#include "engine/audio/source.h"

using namespace engine;
using namespace audio_test;

namespace {

TEST(ReverbPresets, EnvironmentsInTheirOrderInEaxUnits) {
  const auto& presets = audio::Presets();
  ASSERT_EQ(presets.size(), 26u);
  for (int i = 0; i < 26; ++i) EXPECT_EQ(presets[i]->ulEnvironment, i);
  struct Case {
    int env;
    int room, roomHF, reflections, reverb, flags;
    float size, decay, air;
  } cases[] = {
      {0, -1000, -100, -2602, 200, 0x3f, 2.52f, 1.49f, -5.0f},    // Generic
      {1, -1000, -6000, -1204, 207, 0x3f, 1.4f, 0.17f, -5.0f},    // Padded Cell
      {8, -1000, 0, -602, -302, 0x1f, 2.52f, 2.91f, -5.0f},       // Cave
      {10, -1000, -1000, -602, 198, 0x3f, 2.52f, 10.05f, -5.0f},  // Hangar
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.env);
    const auto& p = *presets[c.env];
    EXPECT_EQ(p.lRoom, c.room);
    EXPECT_EQ(p.lRoomHF, c.roomHF);
    EXPECT_EQ(p.lReflections, c.reflections);
    EXPECT_EQ(p.lReverb, c.reverb);
    EXPECT_EQ(p.ulFlags, c.flags);
    EXPECT_NEAR(p.flEnvironmentSize, c.size, 0.01f);
    EXPECT_FLOAT_EQ(p.flDecayTime, c.decay);
    EXPECT_FLOAT_EQ(p.flAirAbsorptionHF, c.air);
    EXPECT_EQ(p.vReflectionsPan.size(), 3u);
    EXPECT_EQ(p.vReverbPan.size(), 3u);
  }
  EXPECT_NEAR(audio::MillibelsToGain(-2602), 0.05f, 1e-4);
}

class Reverb : public AudioTest {};

TEST_F(Reverb, EffectSlotFollowsTheLastChoice) {
  auto sound = audio::LoadSound(ToneFile("reverb.wav", 500));
  auto before = sound->Play(1);  // made before there is a slot
  ASSERT_EQ(audio::EAXSupported(), 1);

  // The first call equal to the initial pair does nothing.
  audio::EAXEffect(0, 1.0f);
  EXPECT_EQ(audio::CurrentSlot(), 0u);
  EXPECT_EQ(audio::PresetEffect(0), 0u);

  audio::alGetError();
  audio::EAXEffect(11, 0.5f);  // Hangar
  EXPECT_EQ(audio::alGetError(), AL_NO_ERROR);  // every value was accepted
  const ALuint slot = audio::CurrentSlot();
  ASSERT_NE(slot, 0u);
  std::vector<ALuint> effects;
  for (int i = 0; i < 26; ++i) {
    effects.push_back(audio::PresetEffect(i));
    EXPECT_TRUE(audio::alIsEffect(effects.back())) << i;
  }
  auto slotGain = [&] { ALfloat g = -1; audio::alGetAuxiliaryEffectSlotf(slot, AL_EFFECTSLOT_GAIN, &g); return g; };
  EXPECT_FLOAT_EQ(slotGain(), 0.5f);

  // Gains reach the library in its own units.
  ALfloat reflections = 0, air = 0;
  audio::alGetEffectf(effects[0], AL_EAXREVERB_REFLECTIONS_GAIN, &reflections);
  audio::alGetEffectf(effects[0], AL_EAXREVERB_AIR_ABSORPTION_GAINHF, &air);
  EXPECT_NEAR(reflections, 0.05f, 1e-3);
  EXPECT_NEAR(air, 0.9943f, 1e-3);

  // The same pair changes nothing; a new gain is applied to the same slot;
  // no effect is converted twice.
  audio::EAXEffect(11, 0.5f);
  audio::EAXEffect(11, 0.8f);
  EXPECT_EQ(audio::CurrentSlot(), slot);
  EXPECT_FLOAT_EQ(slotGain(), 0.8f);
  audio::EAXEffect(1, 0.8f);
  for (int i = 0; i < 26; ++i) EXPECT_EQ(audio::PresetEffect(i), effects[i]);
  auto after = sound->Play(1);  // made while the slot exists

  // Off: the slot goes (which the library refuses while voices feed it).
  audio::EAXEffect(0, 0.8f);
  EXPECT_EQ(audio::CurrentSlot(), 0u);
  EXPECT_FALSE(audio::alIsAuxiliaryEffectSlot(slot));
  EXPECT_EQ(audio::alGetError(), AL_NO_ERROR);
}

// A device with or without the extension (and one that is missing at
// first: InstallFlakyDeviceOpen).
bool g_efx = true;
ALCboolean Extension(ALCdevice*, const ALCchar*) { return g_efx ? ALC_TRUE : ALC_FALSE; }

TEST_F(Reverb, SupportIsAskedOfAnOpenDeviceOnly) {
  ASSERT_NE(audio::LoadOpenAL(), nullptr);
  InstallFlakyDeviceOpen(1);
  audio::alcIsExtensionPresent = &Extension;
  g_efx = true;
  EXPECT_EQ(audio::EAXSupported(), 0);  // no device yet: not remembered
  EXPECT_EQ(audio::EAXSupported(), 1);

  // Without the extension nothing is made.
  audio::StopOpenAL();
  ASSERT_NE(audio::LoadOpenAL(), nullptr);
  InstallFlakyDeviceOpen(0);
  audio::alcIsExtensionPresent = &Extension;
  g_efx = false;
  EXPECT_EQ(audio::EAXEffect(3, 1.0f), 0);
  EXPECT_EQ(audio::EAXSupported(), 0);
  EXPECT_EQ(audio::CurrentSlot(), 0u);
  EXPECT_EQ(audio::PresetEffect(2), 0u);
}

TEST_F(Reverb, ARestartMakesEverythingAnew) {
  audio::EAXEffect(5, 1.0f);
  const ALuint slot = audio::CurrentSlot();
  ASSERT_NE(slot, 0u);
  audio::StopOpenAL();
  EXPECT_EQ(audio::CurrentSlot(), 0u);
  EXPECT_EQ(audio::PresetEffect(4), 0u);

  // The same choice again is not taken for the one already made: the old
  // slot went with its context.
  audio::EAXEffect(5, 1.0f);
  EXPECT_NE(audio::CurrentSlot(), 0u);
  EXPECT_TRUE(audio::alIsAuxiliaryEffectSlot(audio::CurrentSlot()));
  EXPECT_TRUE(audio::alIsEffect(audio::PresetEffect(4)));
}

}  // namespace
