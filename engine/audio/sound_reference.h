// TSoundReference: one loaded sound, shared by every TSound handle that
// loaded the same resolved path. The sound map holds it while handles exist.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/class_registry.h"

namespace engine {

class TSound;
namespace audio {
struct SoundSample;
}

class TSoundReference : public Object {
  ENGINE_CLASS(TSoundReference)
 public:
  // Starts audio and, if it runs, makes the library buffer.
  TSoundReference();
  // Logs "Deleting sound" and deletes the buffer.
  ~TSoundReference() override;

  std::string name;         // the resolved path; its key in the sound map
  int Buffer = 0;           // the library's buffer name
  int refcount = 0;         // TSound handles on it
  int countsources = 0;     // sources made for it that are not finished
  int lastsourcetime = 0;   // application time (ms) of its last source

  // The last handle went: leaves the sound map (if the entry is this one).
  virtual void Free();
  // A new handle on this sound.
  virtual Ref<TSound> Instance();
  // Reads the file at a resolved path and enters it in the sound map; null
  // when the file cannot be read as a sound.
  static Ref<TSoundReference> Load(const std::string& path);

  // The buffer for the open context, or 0 with no audio. A buffer from an
  // earlier context (or none, when audio was off at loading) is replaced by
  // a new one filled again from the file.
  unsigned CurrentBuffer();

 private:
  void Upload(audio::SoundSample& sample);
  std::uint32_t bufferGeneration_ = 0;
};

namespace audio {

// The library format of a sample format code: 1 mono 8, 2 and 3 mono 16,
// 4 stereo 8, 5 and 6 stereo 16; 0 for anything else.
int ALFormatFor(int format);

// Loads a sound by path, once per resolved path: the map's entry gives a new
// handle; else "Loading sound" is logged and the file read. Null (with
// "Warning: Failed to load sound." in the log) when it cannot be read.
//@lua global TSound LoadSound(string path)
Ref<TSound> LoadSound(std::string_view path);

// The sound map's entry for a resolved path, or null.
TSoundReference* FindSound(const std::string& resolvedPath);
std::size_t SoundCount();

}  // namespace audio
}  // namespace engine
