/*
 * Starts the audio subsystem: it loads the EFX presets, registers the source, sound reference and
 * sound classes, and schedules the audio library's shutdown.
 */
#include "engine/audio/module.h"

#include "engine/audio/openal.h"
#include "engine/audio/reverb.h"
#include "engine/audio/sound.h"
#include "engine/audio/source.h"
#include "engine/core/startup.h"

namespace engine::audio {

void InitModule() {
  // A second call returns here.
  if (!startup::Once("audio")) return;
  InitEFXPresets();
  class_registry::Register(TSource::StaticClass());
  class_registry::Register(TSoundReference::StaticClass());
  class_registry::Register(TSound::StaticClass());
  // EndRender closes the device and unloads the library.
  startup::AddShutdownStep(startup::kShutdownAudio, [] { StopOpenAL(); });
}

}  // namespace engine::audio
