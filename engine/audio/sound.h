// TSound: a counted handle on a loaded sound (TSoundReference). Sources hold
// the handle of the sound they play.
#pragma once

#include "engine/audio/sound_reference.h"

namespace engine {

class TSource;

//@lua class
class TSound : public Object {
  ENGINE_CLASS(TSound)
 public:
  // Lowers the reference's handle count; the last handle frees the entry.
  ~TSound() override;

  Ref<TSoundReference> reference;

  // Sources of this sound (of every handle on the same path) not finished.
  //@lua int ActiveSources()
  virtual int ActiveSources();
  // A new source, playing at once.
  //@lua TSource Play(int flags)
  //@lua global TSource PlaySound(TSound* sound) = sound ? sound->Play(0) : Ref<TSource>()
  virtual Ref<TSource> Play(int flags);
  // Application time (ms) at which the last source of the sound was made.
  //@lua int GetLastSourceTime()
  virtual int GetLastSourceTime();
  // A new source, not playing yet; bit 0 of flags loops it.
  //@lua TSource Cue(int flags)
  virtual Ref<TSource> Cue(int flags);
};

}  // namespace engine
