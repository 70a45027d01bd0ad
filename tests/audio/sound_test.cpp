// Sounds shared by path, sources and their states, sources left to finish,
// and what a stop and restart of audio leaves of them.
#include <filesystem>

#include "audio_fixture.h"
#include "engine/audio/openal.h"
#include "engine/audio/source.h"
#include "engine/core/abstract_path.h"
#include "engine/core/pinned.h"
#include "include/engine.h"

using namespace engine;
using namespace audio_test;

namespace {

class Sounds : public AudioTest {};

TEST_F(Sounds, OnePathIsLoadedOnceAndShared) {
  const std::string path = ToneFile("shared.wav", 30);
  const std::string resolved = paths::AbstractPath(path);
  const std::string loading = "Loading sound \"" + resolved + "\"...";
  const int linesBefore = LogCount(loading);
  {
    auto a = audio::LoadSound(path);
    auto b = audio::LoadSound("./" + path);
    auto c = audio::LoadSound(std::filesystem::absolute(path).string());
    ASSERT_TRUE(a && b && c);
    EXPECT_NE(a.get(), b.get());
    EXPECT_EQ(a->reference, b->reference);
    EXPECT_EQ(a->reference, c->reference);
    EXPECT_EQ(a->reference->refcount, 3);
    EXPECT_NE(a->reference->Buffer, 0);
    EXPECT_EQ(audio::FindSound(resolved), a->reference.get());
    EXPECT_EQ(LogCount(loading), linesBefore + 1);

    // Sources of every handle count for the path.
    auto s1 = a->Cue(0);
    auto s2 = b->Cue(0);
    EXPECT_EQ(c->ActiveSources(), 2);
  }
  // The last handle takes the entry out of the map; the buffer goes when
  // the reference is reclaimed.
  const int deletingBefore = LogCount("Deleting sound \"" + resolved + "\".");
  Collector::Collect();
  EXPECT_EQ(audio::FindSound(resolved), nullptr);
  EXPECT_EQ(LogCount("Deleting sound \"" + resolved + "\"."), deletingBefore + 1);
  auto again = audio::LoadSound(path);
  ASSERT_TRUE(again);
  EXPECT_EQ(LogCount(loading), linesBefore + 2);
}

TEST_F(Sounds, UnreadableFilesGiveNullAndAWarning) {
  const int warnings = LogCount("Warning: Failed to load sound.");
  const std::size_t count = audio::SoundCount();
  auto bad = MakeWav(1, 16, 22050, Sine(100, 1, 440, 22050, 1000));
  bad.resize(bad.size() - 7);
  for (const std::string& path : {WriteFixture("truncated.wav", bad), std::string("fixtures/missing.ogg")})
    EXPECT_FALSE(audio::LoadSound(path)) << path;
  EXPECT_EQ(LogCount("Warning: Failed to load sound."), warnings + 2);
  EXPECT_EQ(audio::SoundCount(), count);
}

TEST_F(Sounds, SourceSettingsReachTheVoice) {
  auto sound = audio::LoadSound(ToneFile("settings.wav", 1000));
  auto source = TSource::Create(sound.get(), 1);
  ASSERT_TRUE(source && source->HasVoice());
  const ALuint id = static_cast<ALuint>(source->id);
  auto geti = [&](ALenum p) { ALint v = -1; audio::alGetSourcei(id, p, &v); return v; };
  auto getf = [&](ALenum p) { ALfloat v = -1; audio::alGetSourcef(id, p, &v); return v; };
  auto getpos = [&] { float v[3]; audio::alGetSourcefv(id, AL_POSITION, v); return std::vector<float>(v, v + 3); };

  // A new source: relative at the origin, reference distance 0, roll-off 1,
  // looping from bit 0, not playing.
  EXPECT_EQ(geti(AL_SOURCE_RELATIVE), 1);
  EXPECT_EQ(getf(AL_REFERENCE_DISTANCE), 0.0f);
  EXPECT_EQ(getf(AL_ROLLOFF_FACTOR), 1.0f);
  EXPECT_EQ(geti(AL_LOOPING), 1);
  EXPECT_EQ(geti(AL_BUFFER), sound->reference->Buffer);
  EXPECT_EQ(source->GetState(), TSource::kStopped);

  const float where[3] = {1, 2, 3};
  EXPECT_EQ(SetSourcePosition(source.get(), where), 0);
  EXPECT_EQ(geti(AL_SOURCE_RELATIVE), 0);
  EXPECT_EQ(getpos(), (std::vector<float>{1, 2, 3}));
  SetSourcePosition(source.get(), nullptr);
  EXPECT_EQ(geti(AL_SOURCE_RELATIVE), 1);
  EXPECT_EQ(getpos(), (std::vector<float>{0, 0, 0}));

  SetSourceRange(source.get(), 12);
  SetSourceVolume(source.get(), 0.25f);
  SetSourcePitch(source.get(), 1.5f);
  EXPECT_EQ(getf(AL_MAX_DISTANCE), 12.0f);
  EXPECT_EQ(source->range, 12.0f);
  EXPECT_EQ(getf(AL_GAIN), 0.25f);
  EXPECT_EQ(getf(AL_PITCH), 1.5f);
  source->SetLooping(0);
  EXPECT_EQ(geti(AL_LOOPING), 0);

  // States as the engine reports them; a null source is ignored.
  PlaySource(source.get());
  EXPECT_EQ(GetSourceState(source.get()), 1);
  PauseSource(source.get());
  EXPECT_EQ(GetSourceState(source.get()), 2);
  ResumeSource(source.get());
  EXPECT_EQ(GetSourceState(source.get()), 1);
  StopSource(source.get());
  EXPECT_EQ(GetSourceState(source.get()), 0);
  EXPECT_EQ(GetSourceState(nullptr), 0);
  EXPECT_EQ(PlaySource(nullptr), 0);
  EXPECT_EQ(CreateSource(nullptr, 0), nullptr);
}

TEST_F(Sounds, PlayRestartsAndResumeLeavesAPlayingVoiceAlone) {
  auto sound = audio::LoadSound(ToneFile("long.wav", 2000));
  auto source = sound->Play(0);
  auto offset = [&] {
    ALint v = 0;
    audio::alGetSourcei(static_cast<ALuint>(source->id), AL_SAMPLE_OFFSET, &v);
    return v;
  };
  ASSERT_TRUE(WaitFor([&] { return offset() > 0; }));
  const int played = offset();
  source->Resume();
  EXPECT_GE(offset(), played);
  source->Play();
  EXPECT_LT(offset(), played);
}

TEST_F(Sounds, LoopingSourcesPlayOnAndOthersEnd) {
  auto sound = audio::LoadSound(ToneFile("blip.wav", 20));
  auto looping = sound->Play(1);
  auto once = sound->Play(0);
  // The mixer runs in real time on a thread of its own: wait for the short
  // one to end rather than for a fixed time.
  EXPECT_TRUE(WaitFor([&] { return once->GetState() == TSource::kStopped; }));
  EXPECT_EQ(looping->GetState(), TSource::kPlaying);
}

TEST_F(Sounds, ForgottenSourcesFinishThenGo) {
  void* sound = LoadSound(ToneFile("forget.wav", 200).c_str());
  ASSERT_TRUE(sound);
  EXPECT_TRUE(pinned::IsPinned(sound));
  const int base = ActiveSources(nullptr);

  // Played through the export: nothing is handed out, the voice plays on.
  EXPECT_EQ(PlaySound(sound), 0);
  Collector::Collect();
  EXPECT_EQ(TSource::PendingCount(), 1);
  EXPECT_EQ(ActiveSources(nullptr), base + 1);
  EXPECT_EQ(ActiveSources(sound), 1);

  // Paused or stopped voices nobody holds are released at once: no one
  // could resume them.
  auto* ref = static_cast<TSound*>(sound);
  {
    auto paused = ref->Play(1);
    paused->Pause();
    auto stopped = ref->Play(1);
    stopped->Stop();
  }
  Collector::Collect();
  EXPECT_EQ(TSource::PendingCount(), 1);
  EXPECT_EQ(ActiveSources(sound), 1);

  // Once it has ended, the next source made collects it.
  EXPECT_TRUE(WaitFor([] { return TSource::PendingPlayingCount() == 0; }));
  void* next = CreateSource(sound, 0);
  EXPECT_EQ(TSource::PendingCount(), 0);
  EXPECT_EQ(ActiveSources(sound), 1);
  EXPECT_EQ(ActiveSources(nullptr), base + 1);
  FreeSource(next);
  FreeSound(sound);
  EXPECT_FALSE(pinned::IsPinned(next));
  Collector::Collect();
  EXPECT_EQ(ActiveSources(nullptr), base);
}

TEST_F(Sounds, NamesOfAStoppedContextAreNeverReused) {
  auto old = audio::LoadSound(ToneFile("old.wav", 1000));
  auto kept = old->Play(1);                 // held across the restart
  old->Play(1);                             // left to finish, looping
  Collector::Collect();
  ASSERT_EQ(TSource::PendingCount(), 1);
  const int oldVoice = kept->id;

  audio::StopOpenAL();
  EXPECT_EQ(TSource::PendingCount(), 0);  // its voice went with the context
  EXPECT_FALSE(kept->HasVoice());
  EXPECT_EQ(kept->GetState(), TSource::kStopped);

  // The new context hands out the same numbers again.
  auto fresh = audio::LoadSound(ToneFile("fresh.wav", 1000));
  auto a = fresh->Play(1);
  auto b = fresh->Play(1);
  ASSERT_TRUE(audio::Running());
  EXPECT_TRUE(a->id == oldVoice || b->id == oldVoice);

  // Operations on the old source leave the new voices alone...
  kept->Stop();
  kept->SetVolume(0);
  EXPECT_EQ(a->GetState(), TSource::kPlaying);
  EXPECT_EQ(b->GetState(), TSource::kPlaying);

  // ... and playing it again makes a voice of its own, with a new buffer
  // filled again from its file.
  kept->Play();
  EXPECT_TRUE(kept->HasVoice());
  EXPECT_NE(kept->id, a->id);
  EXPECT_NE(kept->id, b->id);
  EXPECT_NE(old->reference->CurrentBuffer(), fresh->reference->CurrentBuffer());
  ALint buffer = 0;
  audio::alGetSourcei(static_cast<ALuint>(kept->id), AL_BUFFER, &buffer);
  EXPECT_EQ(static_cast<unsigned>(buffer), old->reference->CurrentBuffer());

  // Releasing the old sound deletes its new buffer, not the fresh one.
  kept.reset();
  old.reset();
  Collector::Collect();
  ALint size = 0;
  audio::alGetBufferi(fresh->reference->CurrentBuffer(), AL_SIZE, &size);
  EXPECT_GT(size, 0);
  EXPECT_EQ(a->GetState(), TSource::kPlaying);
}

}  // namespace
