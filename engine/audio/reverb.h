// Environmental reverb through the library's effects extension (EFX): the 26
// EAX environment presets, converted into EAX-reverb effects the first time
// a reverb is chosen, and one auxiliary effect slot that every voice is sent
// to while an effect is set.
#pragma once

#include <vector>

#include "engine/audio/eax_reverb_properties.h"

namespace engine::audio {

inline constexpr int kPresetCount = 26;

// Builds the preset table (environments 0 Generic to 25 Psychotic). Once.
void InitEFXPresets();
const std::vector<Ref<EAXREVERBPROPERTIES>>& Presets();

// 1 when the open device offers "ALC_EXT_EFX". Starts audio if it can; the
// answer is kept only while the device that gave it is open, so asking
// before audio runs gives 0 now and the true answer later.
int EAXSupported();

// Puts a preset into the effect slot at a gain (0 to 1): effect 1 to 26
// selects environment effect − 1 (1 Generic ... 26 Psychotic); 0 removes
// the slot; any other number leaves the slot without an effect. Repeating
// the last pair does nothing. Returns 0.
int EAXEffect(int effect, float gain);

// The effect slot of the open context, or 0.
unsigned CurrentSlot();
// The converted effect of a preset (0 to 25) in the open context, or 0.
unsigned PresetEffect(int preset);

// 10 to the power of millibels / 2000: the linear gain of a level.
float MillibelsToGain(float millibels);

}  // namespace engine::audio
