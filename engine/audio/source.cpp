/*
 * Manages voices for sounds. Each TSource stores its settings, and EnsureVoice creates a library
 * source in the current context when one is needed, then replays those settings onto it. Shared
 * state in S() counts live sources, tracks every constructed source for RouteAll, and keeps voices
 * whose TSource was destroyed while still playing. Every constructor calls CollectGarbage, so
 * those pending voices are released as new sources are made.
 */
#include "engine/audio/source.h"

#include <unordered_set>
#include <vector>

#include "engine/audio/openal.h"
#include "engine/audio/reverb.h"
#include "engine/platform/apptime.h"

namespace engine {
namespace {

// A voice left to finish after its TSource went, with the sound it plays.
struct Pending {
  ALuint id;
  std::uint32_t generation;
  Ref<TSound> sound;
};

struct Sources {
  // Raised in each constructor and lowered by Finished, so a voice left to finish still counts
  // until it is reaped.
  int live = 0;
  std::vector<Pending> pending;
  std::unordered_set<TSource*> all;
};
// Never destroyed.
Sources& S() {
  // Allocated and never freed, so sources destroyed during static destruction still find the
  // table.
  static auto* s = new Sources;
  return *s;
}

// Runs once per source: from the destructor when the voice is not kept, else from CollectGarbage
// when the kept voice is released.
void Finished(TSound* sound) {
  --S().live;
  if (sound && sound->reference) --sound->reference->countsources;
}

int MapState(ALint state) {
  switch (state) {
    case AL_PLAYING: return TSource::kPlaying;
    case AL_PAUSED: return TSource::kPaused;
    default: return TSource::kStopped;
  }
}

ALint VoiceState(ALuint id) {
  // Starts at stopped, so a query that leaves state unwritten reads as stopped.
  ALint state = AL_STOPPED;
  audio::alGetSourcei(id, AL_SOURCE_STATE, &state);
  return state;
}

void Route(ALuint id, ALuint slot) {
  audio::alSource3i(id, AL_AUXILIARY_SEND_FILTER, static_cast<ALint>(slot), 0, AL_FILTER_NULL);
}

}  // namespace

const ClassInfo& TSource::StaticClass() {
  return DescribeClass<TSource, Object>("TSource");
}

TSource::TSource() {
  CollectGarbage();
  audio::StartAudio();
  ++S().live;
  S().all.insert(this);
}

TSource::~TSource() {
  S().all.erase(this);
  if (HasVoice()) {
    bool keep = false;
    audio::Quietly([&] {
      ALuint voice = static_cast<ALuint>(id);
      ALint state = VoiceState(voice);
      if (state == AL_PLAYING) {
        keep = true;
        // The entry takes its own reference to the sound, keeping it alive until the voice is
        // reaped.
        S().pending.push_back({voice, voiceGeneration_, sound});
        return;
      }
      // A paused voice nobody holds can never be resumed: release it too.
      audio::alSourceStop(voice);
      audio::alDeleteSources(1, &voice);
    });
    // A kept voice skips Finished here; CollectGarbage calls it later.
    if (keep) return;
  }
  Finished(sound.get());
}

void TSource::CollectGarbage() {
  auto& p = S().pending;
  // An index loop is used because erase shifts the next entry into slot i; i advances only past
  // voices still playing.
  for (std::size_t i = 0; i < p.size();) {
    Pending& e = p[i];
    // A voice from an earlier context is dropped without any library call on its name.
    if (audio::Current(e.generation)) {
      bool playing = true;
      audio::Quietly([&] {
        ALint state = VoiceState(e.id);
        playing = state == AL_PLAYING;
        if (playing) return;
        audio::alSourceStop(e.id);
        audio::alDeleteSources(1, &e.id);
      });
      if (playing) {
        ++i;
        continue;
      }
    }
    // Finished, or its context is gone (and the name with it).
    Ref<TSound> sound = std::move(e.sound);
    p.erase(p.begin() + static_cast<std::ptrdiff_t>(i));
    Finished(sound.get());
  }
}

// A nonzero id from an earlier generation no longer names this source's voice, so the generation
// is checked too.
bool TSource::HasVoice() const { return id != 0 && audio::Current(voiceGeneration_); }

bool TSource::EnsureVoice() {
  if (HasVoice()) return true;
  // Clears a stale id so that HasVoice stays false if no voice can be made.
  id = 0;
  if (!audio::Running() || !sound || !sound->reference) return false;
  // CurrentBuffer may build a fresh buffer for this context before it is attached.
  ALuint buffer = sound->reference->CurrentBuffer();
  ALuint voice = 0;
  audio::alGenSources(1, &voice);
  if (!voice) return false;  // the library has no voice to spare
  id = static_cast<int>(voice);
  // Stamps the generation that HasVoice compares against.
  voiceGeneration_ = audio::Generation();
  audio::alSourcef(voice, AL_REFERENCE_DISTANCE, 0.0f);
  audio::alSourcef(voice, AL_ROLLOFF_FACTOR, 1.0f);
  audio::alSourcei(voice, AL_BUFFER, static_cast<ALint>(buffer));
  audio::alSourcei(voice, AL_LOOPING, looping_ ? 1 : 0);
  // Gain and pitch are sent only when they differ from 1, which is the library default.
  if (gain_ != 1.0f) audio::alSourcef(voice, AL_GAIN, gain_);
  if (pitch_ != 1.0f) audio::alSourcef(voice, AL_PITCH, pitch_);
  // The maximum distance is sent only after SetRange; otherwise the library's own default stays.
  if (rangeSet_) audio::alSourcef(voice, AL_MAX_DISTANCE, range);
  if (velocitySet_) audio::alSource3f(voice, AL_VELOCITY, velocity_[0], velocity_[1], velocity_[2]);
  ApplyPosition();
  if (ALuint slot = audio::CurrentSlot()) Route(voice, slot);
  return true;
}

void TSource::ApplyPosition() {
  ALuint voice = static_cast<ALuint>(id);
  audio::alSourcei(voice, AL_SOURCE_RELATIVE, relative_ ? 1 : 0);
  audio::alSource3f(voice, AL_POSITION, position_[0], position_[1], position_[2]);
}

// Counts the source against the sound's reference and stamps lastsourcetime. The matching
// decrement is in Finished.
Ref<TSource> TSource::Create(TSound* sound, int flags) {
  if (!sound) return nullptr;
  auto source = New<TSource>();
  source->sound = sound;
  if (sound->reference) {
    ++sound->reference->countsources;
    sound->reference->lastsourcetime = apptime::WholeTime();
  }
  // Only bit 0 is read, so flags 3 loops just as flags 1 does.
  source->looping_ = (flags & 1) != 0;
  // A failed voice (audio off, or no voice free) still returns the source; Play and Resume try
  // again.
  source->EnsureVoice();
  return source;
}

void TSource::Play() {
  if (!EnsureVoice()) return;
  ALuint voice = static_cast<ALuint>(id);
  // Stopping and rewinding first makes a playing or paused voice restart from the beginning.
  audio::alSourceStop(voice);
  audio::alSourceRewind(voice);
  audio::alSourcePlay(voice);
}

void TSource::Resume() {
  if (!EnsureVoice()) return;
  // A playing voice is left alone, while a paused one continues from where it was.
  if (GetState() != kPlaying) audio::alSourcePlay(static_cast<ALuint>(id));
}

void TSource::Pause() {
  if (HasVoice()) audio::alSourcePause(static_cast<ALuint>(id));
}

void TSource::Stop() {
  if (HasVoice()) audio::alSourceStop(static_cast<ALuint>(id));
}

int TSource::GetState() { return HasVoice() ? MapState(VoiceState(static_cast<ALuint>(id))) : kStopped; }

void TSource::SetVolume(float v) {
  gain_ = v;
  if (HasVoice()) audio::alSourcef(static_cast<ALuint>(id), AL_GAIN, v);
}

void TSource::SetPitch(float p) {
  pitch_ = p;
  if (HasVoice()) audio::alSourcef(static_cast<ALuint>(id), AL_PITCH, p);
}

void TSource::SetPositionf(float x, float y, float z) {
  const float p[3] = {x, y, z};
  SetPosition(p);
}

void TSource::SetPosition(const float* p) {
  // The values are stored even without a voice, so EnsureVoice can replay them later.
  relative_ = p == nullptr;
  for (int i = 0; i < 3; ++i) position_[i] = p ? p[i] : 0.0f;
  if (HasVoice()) ApplyPosition();
}

void TSource::SetRange(float r) {
  range = r;
  rangeSet_ = true;
  if (HasVoice()) audio::alSourcef(static_cast<ALuint>(id), AL_MAX_DISTANCE, r);
}

void TSource::SetVelocity(const float* v) {
  if (!v) return;
  velocitySet_ = true;
  for (int i = 0; i < 3; ++i) velocity_[i] = v[i];
  if (HasVoice()) audio::alSource3f(static_cast<ALuint>(id), AL_VELOCITY, v[0], v[1], v[2]);
}

void TSource::SetLooping(int flag) {
  looping_ = flag != 0;
  if (HasVoice()) audio::alSourcei(static_cast<ALuint>(id), AL_LOOPING, looping_ ? 1 : 0);
}

int TSource::LiveCount() { return S().live; }
int TSource::PendingCount() { return static_cast<int>(S().pending.size()); }

// Only voices of the current context are queried; the others are counted by PendingCount alone.
int TSource::PendingPlayingCount() {
  int playing = 0;
  for (const Pending& e : S().pending)
    if (audio::Current(e.generation))
      audio::Quietly([&] { playing += VoiceState(e.id) == AL_PLAYING ? 1 : 0; });
  return playing;
}

// Pending voices are routed too, so sounds left to finish change effect as well; voices of a
// closed context are skipped.
void TSource::RouteAll(unsigned slot) {
  for (TSource* s : S().all)
    if (s->HasVoice()) Route(static_cast<ALuint>(s->id), slot);
  for (const Pending& e : S().pending)
    if (audio::Current(e.generation)) Route(e.id, slot);
}

}  // namespace engine
