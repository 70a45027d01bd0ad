/*
 * Implements the TSound handle. The destructor lowers the shared reference's handle count and
 * frees the entry at zero. Play cues a new source and starts it; the other queries read the
 * reference, giving 0 when there is none.
 */
#include "engine/audio/sound.h"

#include "engine/audio/source.h"

namespace engine {

const ClassInfo& TSound::StaticClass() {
  return DescribeClass<TSound, Object>("TSound");
}

TSound::~TSound() {
  if (reference && --reference->refcount == 0) reference->Free();
}

int TSound::ActiveSources() { return reference ? reference->countsources : 0; }

Ref<TSource> TSound::Play(int flags) {
  auto source = Cue(flags);
  if (source) source->Play();
  return source;
}

int TSound::GetLastSourceTime() { return reference ? reference->lastsourcetime : 0; }

Ref<TSource> TSound::Cue(int flags) { return TSource::Create(this, flags); }

}  // namespace engine
