/*
 * Caches loaded sounds by resolved path. LoadSound either makes a new TSound handle on an existing
 * reference or loads the sample, creates a reference with its own library buffer, registers it and
 * uploads the data. Buffers belong to the context generation that made them; CurrentBuffer reloads
 * the file into a fresh buffer after a context change. Free removes the map entry when the last
 * handle goes.
 */
#include "engine/audio/sound_reference.h"

#include <map>

#include "engine/audio/openal.h"
#include "engine/audio/sound.h"
#include "engine/audio/sound_sample.h"
#include "engine/core/abstract_path.h"
#include "engine/core/log.h"

namespace engine {
namespace {

// Resolved path to the shared reference; never destroyed.
std::map<std::string, Ref<TSoundReference>>& SoundMap() {
  static auto* m = new std::map<std::string, Ref<TSoundReference>>;
  return *m;
}

}  // namespace

const ClassInfo& TSoundReference::StaticClass() {
  return DescribeClass<TSoundReference, Object>("TSoundReference");
}

TSoundReference::TSoundReference() {
  audio::StartAudio();
  if (audio::Running()) {
    ALuint b = 0;
    audio::alGenBuffers(1, &b);
    Buffer = static_cast<int>(b);
    // The generation is recorded only for a real buffer name, so Current fails for a reference
    // made without one.
    if (b) bufferGeneration_ = audio::Generation();
  }
}

TSoundReference::~TSoundReference() {
  log::Print("Deleting sound \"" + name + "\".");
  if (audio::Current(bufferGeneration_)) {
    // Errors are swallowed here because this runs during destruction.
    audio::Quietly([&] {
      ALuint b = static_cast<ALuint>(Buffer);
      audio::alDeleteBuffers(1, &b);
    });
  }
}

void TSoundReference::Free() {
  auto& m = SoundMap();
  auto it = m.find(name);
  // The pointer check keeps a newer reference stored under the same path from being erased.
  if (it != m.end() && it->second.get() == this) m.erase(it);
}

Ref<TSound> TSoundReference::Instance() {
  auto sound = New<TSound>();
  sound->reference = this;
  ++refcount;
  return sound;
}

void TSoundReference::Upload(audio::SoundSample& s) {
  audio::ToLittleEndian(s);
  // The conversion above happens even when there is no current buffer to fill.
  if (!audio::Current(bufferGeneration_)) return;
  // Frame count times frame size: if BytesPerFrame gives 4, 1000 frames are 4000 bytes.
  const std::size_t bytes = std::size_t(s.length) * audio::BytesPerFrame(s.format);
  audio::alBufferData(static_cast<ALuint>(Buffer), audio::ALFormatFor(s.format), s.data.data(),
                      static_cast<ALsizei>(bytes), s.rate);
}

Ref<TSoundReference> TSoundReference::Load(const std::string& path) {
  auto sample = audio::LoadSoundSample(path);
  if (!sample) return nullptr;
  auto ref = New<TSoundReference>();
  ref->name = path;
  // Registered before Upload, so the entry exists even if no data reaches a buffer.
  SoundMap()[path] = ref;
  ref->Upload(*sample);
  return ref;
}

unsigned TSoundReference::CurrentBuffer() {
  if (audio::Current(bufferGeneration_)) return static_cast<unsigned>(Buffer);
  if (!audio::Running()) return 0;
  // The old name died with its context: never hand it to the new one.
  auto sample = audio::LoadSoundSample(name);
  if (!sample) return 0;
  ALuint b = 0;
  audio::alGenBuffers(1, &b);
  if (!b) return 0;
  Buffer = static_cast<int>(b);
  bufferGeneration_ = audio::Generation();
  Upload(*sample);
  return b;
}

namespace audio {

int ALFormatFor(int format) {
  switch (format) {
    case kMono8: return AL_FORMAT_MONO8;
    case kMono16:
    // Big-endian samples share the little-endian formats because Upload converts them first.
    case kMono16BE: return AL_FORMAT_MONO16;
    case kStereo8: return AL_FORMAT_STEREO8;
    case kStereo16:
    case kStereo16BE: return AL_FORMAT_STEREO16;
    // Unknown formats give 0.
    default: return 0;
  }
}

Ref<TSound> LoadSound(std::string_view path) {
  const std::string resolved = paths::AbstractPath(path);
  auto& m = SoundMap();
  // A cached path gets a new handle on the shared reference, not a second load.
  if (auto it = m.find(resolved); it != m.end()) return it->second->Instance();
  log::Print("Loading sound \"" + resolved + "\"...");
  if (auto ref = TSoundReference::Load(resolved)) return ref->Instance();
  log::Print("Warning: Failed to load sound.");
  return nullptr;
}

// Does not create a handle or change the reference's count.
TSoundReference* FindSound(const std::string& resolvedPath) {
  auto& m = SoundMap();
  auto it = m.find(resolvedPath);
  return it == m.end() ? nullptr : it->second.get();
}

std::size_t SoundCount() { return SoundMap().size(); }

}  // namespace audio
}  // namespace engine
