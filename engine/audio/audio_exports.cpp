// Exports of the sound, source and reverb family.
#include "engine/audio/reverb.h"
#include "engine/audio/sound.h"
#include "engine/audio/source.h"
#include "engine/core/export_frame.h"

using namespace engine;

namespace {

// Audio fails soft: a null sound or source (from a sound that did not load)
// makes the call do nothing; an object of another class is an error.
TSound* SoundArg(void* handle) { return exports::OptArg<TSound>(handle, "sound"); }
// Sources fail soft in the same way sounds do.
TSource* SourceArg(void* handle) { return exports::OptArg<TSource>(handle, "source"); }

// The action runs only for a non-null source; the result is whatever exports::Do returns for the
// wrapped call.
template <class F>
int WithSource(void* handle, F&& f) {
  return exports::Do([&] {
    if (TSource* s = SourceArg(handle)) f(*s);
  });
}

}  // namespace

ENGINE_EXPORT void* LoadSound(const char* path) {
  // The returned handle is pinned until FreeSound unpins it.
  return exports::Guard([&] { return exports::Pinned(audio::LoadSound(exports::Str(path))); });
}

ENGINE_EXPORT int PlaySound(void* sound) {
  return exports::Do([&] {
    if (TSound* s = SoundArg(sound)) s->Play(0);
  });
}

ENGINE_EXPORT int EAXSupported(void) {
  return exports::Guard([] { return audio::EAXSupported(); });
}

ENGINE_EXPORT int EAXEffect(int effect, float gain) {
  return exports::Guard([&] { return audio::EAXEffect(effect, gain); });
}

ENGINE_EXPORT int FreeSound(void* sound) { return exports::Unpin(sound); }

ENGINE_EXPORT void* CreateSource(void* sound, int flags) {
  // A null sound handle passes null to TSource::Create rather than failing here.
  return exports::Guard([&] { return exports::Pinned(TSource::Create(SoundArg(sound), flags)); });
}

ENGINE_EXPORT int ActiveSources(void* sound) {
  return exports::Guard([&] {
    TSound* s = SoundArg(sound);
    // With a null sound, the count covers every live source instead of one sound's.
    return s ? s->ActiveSources() : TSource::LiveCount();
  });
}

ENGINE_EXPORT int PlaySource(void* source) {
  return WithSource(source, [](TSource& s) { s.Play(); });
}

ENGINE_EXPORT int PauseSource(void* source) {
  return WithSource(source, [](TSource& s) { s.Pause(); });
}

ENGINE_EXPORT int ResumeSource(void* source) {
  return WithSource(source, [](TSource& s) { s.Resume(); });
}

ENGINE_EXPORT int StopSource(void* source) {
  return WithSource(source, [](TSource& s) { s.Stop(); });
}

ENGINE_EXPORT int GetSourceState(void* source) {
  return exports::Guard([&] {
    TSource* s = SourceArg(source);
    // A null source reports state 0.
    return s ? s->GetState() : 0;
  });
}

ENGINE_EXPORT int SetSourceRange(void* source, float range) {
  return WithSource(source, [&](TSource& s) { s.SetRange(range); });
}

ENGINE_EXPORT int SetSourcePitch(void* source, float pitch) {
  return WithSource(source, [&](TSource& s) { s.SetPitch(pitch); });
}

ENGINE_EXPORT int SetSourceVolume(void* source, float volume) {
  return WithSource(source, [&](TSource& s) { s.SetVolume(volume); });
}

// A null position makes the source follow the listener.
ENGINE_EXPORT int SetSourcePosition(void* source, const float* position) {
  return WithSource(source, [&](TSource& s) {
    // The position is read only for a non-null source; an absent one becomes null, which makes the
    // source follow the listener.
    const std::optional<TVec3> p = exports::OptVecArg<TVec3>(position, "position");
    s.SetPosition(p ? &p->x : nullptr);
  });
}

// Unpins the handle that CreateSource returned.
ENGINE_EXPORT int FreeSource(void* source) { return exports::Unpin(source); }

