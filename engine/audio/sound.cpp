#include "engine/audio/sound.h"

#include "engine/audio/source.h"

namespace engine {

namespace {
void CallActiveSources(void* self, MethodCall& call) {
  call.ReturnNumber(ClassBuilder<TSound>::Self(self)->ActiveSources());
}
void CallPlay(void* self, MethodCall& call) {
  int flags = call.ArgCount() > 0 ? static_cast<int>(call.NumberArg(0)) : 0;
  call.ReturnObject(ClassBuilder<TSound>::Self(self)->Play(flags).get());
}
void CallGetLastSourceTime(void* self, MethodCall& call) {
  call.ReturnNumber(ClassBuilder<TSound>::Self(self)->GetLastSourceTime());
}
void CallCue(void* self, MethodCall& call) {
  int flags = call.ArgCount() > 0 ? static_cast<int>(call.NumberArg(0)) : 0;
  call.ReturnObject(ClassBuilder<TSound>::Self(self)->Cue(flags).get());
}
}  // namespace

const ClassInfo& TSound::StaticClass() {
  return DescribeClass<TSound, Object>("TSound", [](auto& c) {
    c.Method("ActiveSources", &CallActiveSources);
    c.Method("Play", &CallPlay);
    c.Method("GetLastSourceTime", &CallGetLastSourceTime);
    c.Method("Cue", &CallCue);
  });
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
