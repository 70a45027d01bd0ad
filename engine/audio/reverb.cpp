/*
 * Turns the published EFX reverb environments into EAX-style records once, and, per context, into
 * library effects that one shared auxiliary slot plays. Reverb state is keyed to the context
 * generation: Sync wipes everything except the preset records whenever Generation() has moved on,
 * so names from a closed context are never reused. EAXEffect is the driver. It starts audio,
 * checks for the extension, and calls BindEFX to bind the extension's entry points and build all
 * 26 effects on the first non-zero request. It then creates the slot, routes every source to it,
 * and loads the chosen effect. InitEFXPresets must run before the first non-zero EAXEffect, since
 * BindEFX reads every preset record by index.
 */
#include "engine/audio/reverb.h"

#include <AL/efx-presets.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/openal.h"
#include "engine/audio/source.h"

namespace engine::audio {
namespace {

// The published environments in the order of their numbers, as OpenAL Soft
// gives them in EFX units.
const EFXEAXREVERBPROPERTIES kEnvironments[kPresetCount] = {
    EFX_REVERB_PRESET_GENERIC,         EFX_REVERB_PRESET_PADDEDCELL,  EFX_REVERB_PRESET_ROOM,
    EFX_REVERB_PRESET_BATHROOM,        EFX_REVERB_PRESET_LIVINGROOM,  EFX_REVERB_PRESET_STONEROOM,
    EFX_REVERB_PRESET_AUDITORIUM,      EFX_REVERB_PRESET_CONCERTHALL, EFX_REVERB_PRESET_CAVE,
    EFX_REVERB_PRESET_ARENA,           EFX_REVERB_PRESET_HANGAR,      EFX_REVERB_PRESET_CARPETEDHALLWAY,
    EFX_REVERB_PRESET_HALLWAY,         EFX_REVERB_PRESET_STONECORRIDOR, EFX_REVERB_PRESET_ALLEY,
    EFX_REVERB_PRESET_FOREST,          EFX_REVERB_PRESET_CITY,        EFX_REVERB_PRESET_MOUNTAINS,
    EFX_REVERB_PRESET_QUARRY,          EFX_REVERB_PRESET_PLAIN,       EFX_REVERB_PRESET_PARKINGLOT,
    EFX_REVERB_PRESET_SEWERPIPE,       EFX_REVERB_PRESET_UNDERWATER,  EFX_REVERB_PRESET_DRUGGED,
    EFX_REVERB_PRESET_DIZZY,           EFX_REVERB_PRESET_PSYCHOTIC,
};

// EAX flags: the five scale flags, and the decay HF limit.
constexpr int kScaleFlags = 0x1f;
constexpr int kDecayHFLimitFlag = 0x20;

// Linear gain to millibels as 2000·log10(gain); gains below 0.00001 are raised to it, so silence
// gives -10000 rather than minus infinity, and 0.5 gives about -602.
float GainToMillibels(float gain) { return 2000.0f * std::log10(std::max(gain, 0.00001f)); }
// Rounds to the nearest whole millibel, e.g. a gain of 0.5 becomes -602.
int Millibels(float gain) { return static_cast<int>(std::lround(GainToMillibels(gain))); }

// Per-process reverb state; only presets survives a context change.
struct Reverb {
  std::vector<Ref<EAXREVERBPROPERTIES>> presets;
  // Everything below belongs to the context of this generation.
  std::uint32_t generation = 0;
  // -1 until asked in this context, then 1 or 0 from the extension query.
  int supported = -1;
  // Set once BindEFX has run in this context, even if an effect failed to be created.
  bool bound = false;
  // Effect names by 0-based preset index; 0 where creation failed.
  ALuint effects[kPresetCount] = {};
  // The shared auxiliary slot, 0 while none exists.
  ALuint slot = 0;
  // The last pair passed to EAXEffect; the defaults make a first EAXEffect(0, 1.0f) a no-op.
  int lastEffect = 0;
  float lastGain = 1.0f;
};
// Never destroyed.
Reverb& R() {
  static auto* r = new Reverb;
  return *r;
}

// Forgets what belonged to an earlier context: its names died with it.
void Sync() {
  auto& r = R();
  // Same generation: nothing to forget.
  if (r.generation == Generation()) return;
  auto presets = std::move(r.presets);
  // Resetting also clears supported and bound, so the next request queries the new device and
  // rebuilds effects there.
  r = Reverb{};
  r.presets = std::move(presets);
  r.generation = Generation();
}

// Builds one EAX-reverb effect from a record. It returns 0 if the library gives no name, and then
// no properties are set.
ALuint CreateReverbEffect(const EAXREVERBPROPERTIES& p) {
  ALuint e = 0;
  alGenEffects(1, &e);
  // alGenEffects left e at 0, so there is no effect to configure.
  if (!e) return 0;
  alEffecti(e, AL_EFFECT_TYPE, AL_EFFECT_EAXREVERB);
  // Density and all overall gains are fixed at 1; only the record's times, ratios, pans,
  // reflections level and air absorption shape the effect.
  alEffectf(e, AL_EAXREVERB_DENSITY, 1.0f);
  alEffectf(e, AL_EAXREVERB_DIFFUSION, p.flEnvironmentDiffusion);
  alEffectf(e, AL_EAXREVERB_GAIN, 1.0f);
  alEffectf(e, AL_EAXREVERB_GAINHF, 1.0f);
  alEffectf(e, AL_EAXREVERB_GAINLF, 1.0f);
  alEffectf(e, AL_EAXREVERB_DECAY_TIME, p.flDecayTime);
  alEffectf(e, AL_EAXREVERB_DECAY_HFRATIO, p.flDecayHFRatio);
  alEffectf(e, AL_EAXREVERB_DECAY_LFRATIO, p.flDecayLFRatio);
  // The record keeps levels in millibels; the library takes linear gains.
  alEffectf(e, AL_EAXREVERB_REFLECTIONS_GAIN,
            std::clamp(MillibelsToGain(static_cast<float>(p.lReflections)), AL_EAXREVERB_MIN_REFLECTIONS_GAIN,
                       AL_EAXREVERB_MAX_REFLECTIONS_GAIN));
  alEffectf(e, AL_EAXREVERB_REFLECTIONS_DELAY, p.flReflectionsDelay);
  alEffectfv(e, AL_EAXREVERB_REFLECTIONS_PAN, p.vReflectionsPan.data());
  alEffectf(e, AL_EAXREVERB_LATE_REVERB_GAIN, 1.0f);
  alEffectf(e, AL_EAXREVERB_LATE_REVERB_DELAY, p.flReverbDelay);
  alEffectfv(e, AL_EAXREVERB_LATE_REVERB_PAN, p.vReverbPan.data());
  alEffectf(e, AL_EAXREVERB_ECHO_TIME, p.flEchoTime);
  alEffectf(e, AL_EAXREVERB_ECHO_DEPTH, p.flEchoDepth);
  alEffectf(e, AL_EAXREVERB_MODULATION_TIME, p.flModulationTime);
  alEffectf(e, AL_EAXREVERB_MODULATION_DEPTH, p.flModulationDepth);
  // Air absorption is also stored in millibels and is clamped to the library's range after
  // conversion.
  alEffectf(e, AL_EAXREVERB_AIR_ABSORPTION_GAINHF,
            std::clamp(MillibelsToGain(p.flAirAbsorptionHF), AL_EAXREVERB_MIN_AIR_ABSORPTION_GAINHF,
                       AL_EAXREVERB_MAX_AIR_ABSORPTION_GAINHF));
  alEffectf(e, AL_EAXREVERB_HFREFERENCE, p.flHFReference);
  alEffectf(e, AL_EAXREVERB_LFREFERENCE, p.flLFReference);
  alEffectf(e, AL_EAXREVERB_ROOM_ROLLOFF_FACTOR, p.flRoomRolloffFactor);
  return e;
}

// Binds the extension and converts the presets, once per context.
void BindEFX() {
  auto& r = R();
  if (r.bound) return;
  if (!EAXSupported()) return;
  // Marked before the work, so a partial failure is not retried within this context.
  r.bound = true;
  BindEffectExtension();
  for (int i = 0; i < kPresetCount; ++i) r.effects[i] = CreateReverbEffect(*r.presets[i]);
}

}  // namespace

// Fills the table in environment order, so preset n has ulEnvironment n and effects[n] is built
// from it.
void InitEFXPresets() {
  auto& r = R();
  // Already filled: a second call changes nothing.
  if (!r.presets.empty()) return;
  for (int n = 0; n < kPresetCount; ++n) {
    const EFXEAXREVERBPROPERTIES& e = kEnvironments[n];
    auto p = New<EAXREVERBPROPERTIES>();
    p->ulEnvironment = n;
    // The EFX density is the cube of the size over 16, capped at 1.
    p->flEnvironmentSize = std::cbrt(e.flDensity * 16.0f);
    p->flEnvironmentDiffusion = e.flDiffusion;
    p->lRoom = Millibels(e.flGain);
    p->lRoomHF = Millibels(e.flGainHF);
    p->lRoomLF = Millibels(e.flGainLF);
    p->flDecayTime = e.flDecayTime;
    p->flDecayHFRatio = e.flDecayHFRatio;
    p->flDecayLFRatio = e.flDecayLFRatio;
    p->lReflections = Millibels(e.flReflectionsGain);
    p->flReflectionsDelay = e.flReflectionsDelay;
    p->vReflectionsPan.assign(e.flReflectionsPan, e.flReflectionsPan + 3);
    p->lReverb = Millibels(e.flLateReverbGain);
    p->flReverbDelay = e.flLateReverbDelay;
    p->vReverbPan.assign(e.flLateReverbPan, e.flLateReverbPan + 3);
    p->flEchoTime = e.flEchoTime;
    p->flEchoDepth = e.flEchoDepth;
    p->flModulationTime = e.flModulationTime;
    p->flModulationDepth = e.flModulationDepth;
    // Kept to a tenth of a millibel: a gain of 0.994 gives -5.227, stored as -5.2.
    p->flAirAbsorptionHF = std::round(GainToMillibels(e.flAirAbsorptionGainHF) * 10.0f) / 10.0f;
    p->flHFReference = e.flHFReference;
    p->flLFReference = e.flLFReference;
    p->flRoomRolloffFactor = e.flRoomRolloffFactor;
    // The scale flags are always set; the decay limit flag is added when the preset enables it.
    p->ulFlags = kScaleFlags | (e.iDecayHFLimit ? kDecayHFLimitFlag : 0);
    r.presets.push_back(p);
  }
}

// Empty until InitEFXPresets has run.
const std::vector<Ref<EAXREVERBPROPERTIES>>& Presets() { return R().presets; }

// The inverse of GainToMillibels: -600 gives about 0.501.
float MillibelsToGain(float millibels) { return std::pow(10.0f, millibels / 2000.0f); }

int EAXSupported() {
  // Tries to start audio only if the library can be loaded, so a missing library yields 0 instead
  // of the error StartAudio raises.
  if (!Running() && LoadOpenAL()) StartAudio();
  if (!Running()) return 0;
  // Drops an answer cached for an earlier device before reading it.
  Sync();
  auto& r = R();
  if (r.supported < 0) r.supported = alcIsExtensionPresent(Device(), "ALC_EXT_EFX") ? 1 : 0;
  return r.supported;
}

int EAXEffect(int effect, float gain) {
  StartAudio();
  if (!EAXSupported()) return 0;
  Sync();
  auto& r = R();
  // Compares the raw gain, not the clamped one, so 1.5 after 1.0 is applied again even though both
  // clamp to 1.
  if (effect == r.lastEffect && gain == r.lastGain) return 0;
  if (effect != 0) {
    BindEFX();
    if (!r.slot) {
      alGenAuxiliaryEffectSlots(1, &r.slot);
      // Existing sources are sent to the new slot.
      if (r.slot) TSource::RouteAll(r.slot);
    }
    if (r.slot) {
      // Effect 5 picks effects[4], the living room; 0 is handled below, and 30 or a negative
      // number loads the null effect, which silences the slot but keeps it.
      ALuint chosen = effect >= 1 && effect <= kPresetCount ? r.effects[effect - 1] : AL_EFFECT_NULL;
      alAuxiliaryEffectSloti(r.slot, AL_EFFECTSLOT_EFFECT, static_cast<ALint>(chosen));
      alAuxiliaryEffectSlotf(r.slot, AL_EFFECTSLOT_GAIN, std::clamp(gain, 0.0f, 1.0f));
    }
  } else if (r.slot) {
    // A slot that voices still feed cannot be deleted.
    TSource::RouteAll(0);
    alDeleteAuxiliaryEffectSlots(1, &r.slot);
    r.slot = 0;
  }
  r.lastEffect = effect;
  r.lastGain = gain;
  return 0;
}

unsigned CurrentSlot() {
  auto& r = R();
  // Reads without Sync, so a slot from a closed context reports 0.
  return Current(r.generation) ? r.slot : 0;
}

// Takes a 0-based preset, unlike EAXEffect's 1-based number.
unsigned PresetEffect(int preset) {
  auto& r = R();
  if (preset < 0 || preset >= kPresetCount || !Current(r.generation)) return 0;
  return r.effects[preset];
}

}  // namespace engine::audio
