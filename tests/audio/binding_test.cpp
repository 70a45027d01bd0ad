// The audio library binding: loading by name, the raising stubs, the lazy
// device and what stop and restart leave behind.
#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>

#include "audio_fixture.h"
#include "engine/audio/openal.h"
#include "engine/audio/reverb.h"
#include "engine/audio/source.h"
#include "engine/core/bound_functions.h"
#include "engine/core/error.h"

using namespace engine;
using namespace audio_test;

namespace {

int Twice(int v) { return 2 * v; }

TEST(BoundFunctions, MissingNamesKeepTheRaisingStub) {
  using Fn = int(int);
  Fn* found = nullptr;
  Fn* missing = nullptr;
  bound::FunctionTable table;
  table.Add("Twice", found);
  table.Add("Absent", missing);
  EXPECT_TRUE(bound::IsStub(found));

  auto lookup = [](void*, const char* name) -> void* {
    return std::string(name) == "Twice" ? reinterpret_cast<void*>(&Twice) : nullptr;
  };
  EXPECT_EQ(table.Bind(lookup, nullptr), 1);
  EXPECT_EQ(found(21), 42);
  ASSERT_EQ(table.Missing().size(), 1u);
  EXPECT_STREQ(table.Missing()[0], "Absent");
  try {
    missing(1);
    ADD_FAILURE() << "the stub returned";
  } catch (const EngineError& e) {
    EXPECT_STREQ(e.what(), "Attempt to call uninitialized function pointer");
  }

  table.Reset();
  EXPECT_TRUE(bound::IsStub(found));
  EXPECT_THROW(found(1), EngineError);
}

class Binding : public AudioTest {};

// True when every entry point of the core and context tables is (or is not)
// bound to the library.
bool AllBound(bool bound) {
  bool ok = true;
#define CHECK_ENTRY(name, type) ok = ok && (bound::IsStub(audio::name) != bound);
  ENGINE_OPENAL_ALC_ENTRIES(CHECK_ENTRY)
  ENGINE_OPENAL_AL_ENTRIES(CHECK_ENTRY)
#undef CHECK_ENTRY
  return ok;
}

TEST_F(Binding, LoadsByNameBindsEveryEntryAndUnloadsOnStop) {
  EXPECT_EQ(audio::BoundEntryCount(), 93);
  EXPECT_EQ(audio::LibraryName(), "libopenal.so.1");
  ASSERT_NE(audio::LoadOpenAL(), nullptr);
  EXPECT_EQ(audio::LoadOpenAL(), audio::LoadOpenAL());
  EXPECT_TRUE(AllBound(true));
  EXPECT_FALSE(audio::Running());  // loading opens no device

  audio::StopOpenAL();
  EXPECT_TRUE(AllBound(false));
  audio::StopOpenAL();  // twice is harmless
  EXPECT_FALSE(audio::Running());
}

TEST_F(Binding, AMissingLibraryFailsOnceAndForAll) {
  namespace fs = std::filesystem;
  // The file the system's library was loaded from.
  ASSERT_NE(audio::LoadOpenAL(), nullptr);
  Dl_info info{};
  ASSERT_NE(dladdr(reinterpret_cast<void*>(audio::alcOpenDevice), &info), 0);
  const std::string system = info.dli_fname;
  const std::string fake = (fs::current_path() / "fixtures/libopenal-missing.so").string();
  fs::create_directories("fixtures");
  fs::remove(fake);
  audio::SetLibraryName(fake);
  EXPECT_EQ(audio::LoadOpenAL(), nullptr);

  // The failure is remembered: the library appearing later changes nothing.
  void* real = audio::LoadOpenAL();
  EXPECT_EQ(real, nullptr);
  fs::copy_file(system, fake, fs::copy_options::overwrite_existing);
  EXPECT_EQ(audio::LoadOpenAL(), nullptr);

  // Every entry raises; starting audio raises its own error; the extension
  // question answers 0 without raising.
  EXPECT_THROW(audio::alcOpenDevice(nullptr), EngineError);
  try {
    audio::StartAudio();
    ADD_FAILURE() << "StartAudio without a library";
  } catch (const EngineError& e) {
    EXPECT_STREQ(e.what(), "Failed to initialize OpenAL.");
  }
  EXPECT_EQ(audio::EAXSupported(), 0);

  // A fresh name is tried again (the copy now loads).
  audio::SetLibraryName(fake);
  EXPECT_NE(audio::LoadOpenAL(), nullptr);
  audio::SetLibraryName("libopenal.so.1");
  fs::remove(fake);
}

TEST_F(Binding, FirstStartSetsListenerAndLinearModel) {
  audio::StartAudio();
  ASSERT_TRUE(audio::Running());
  float pos[3] = {9, 9, 9}, orient[6] = {};
  audio::alGetListenerfv(AL_POSITION, pos);
  audio::alGetListenerfv(AL_ORIENTATION, orient);
  EXPECT_EQ(std::vector<float>(pos, pos + 3), (std::vector<float>{0, 0, 0}));
  EXPECT_EQ(std::vector<float>(orient, orient + 6), (std::vector<float>{0, 1, 0, 0, 0, 1}));
  EXPECT_EQ(audio::alGetInteger(AL_DISTANCE_MODEL), AL_LINEAR_DISTANCE);

  // The listener takes the translation row, "at" from j and "up" from k.
  const float m[16] = {0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0, 0, 4, 5, 6, 1};
  audio::SetListenerMatrix(m);
  audio::alGetListenerfv(AL_POSITION, pos);
  audio::alGetListenerfv(AL_ORIENTATION, orient);
  EXPECT_EQ(std::vector<float>(pos, pos + 3), (std::vector<float>{4, 5, 6}));
  EXPECT_EQ(std::vector<float>(orient, orient + 6), (std::vector<float>{1, 0, 0, 0, 1, 0}));
}

TEST_F(Binding, NoDeviceIsSilentAndRetriedAtTheNextOperation) {
  ASSERT_NE(audio::LoadOpenAL(), nullptr);
  InstallFlakyDeviceOpen(2);

  const std::string path = ToneFile("nodevice.wav", 50);
  const int liveBefore = TSource::LiveCount();
  {
    auto sound = audio::LoadSound(path);  // loads, but fills no buffer
    ASSERT_TRUE(sound);
    EXPECT_EQ(sound->reference->Buffer, 0);
    auto source = sound->Cue(0);  // the second refusal
    ASSERT_TRUE(source);
    EXPECT_FALSE(audio::Running());
    EXPECT_EQ(source->id, 0);
    source->Play();
    source->SetVolume(0.5f);
    EXPECT_EQ(source->GetState(), TSource::kStopped);
    EXPECT_EQ(audio::EAXEffect(1, 1.0f), 0);  // the device appears here
    EXPECT_TRUE(audio::Running());
    EXPECT_EQ(DeviceOpens(), 3);

    // The source made without a device gets a voice when played, with the
    // buffer the sound gets now and the volume set before.
    source->Play();
    EXPECT_NE(source->id, 0);
    EXPECT_EQ(source->GetState(), TSource::kPlaying);
    EXPECT_NE(sound->reference->CurrentBuffer(), 0u);
    float gain = 0;
    audio::alGetSourcef(static_cast<ALuint>(source->id), AL_GAIN, &gain);
    EXPECT_FLOAT_EQ(gain, 0.5f);
  }
  RestoreDeviceOpen();
  Collector::Collect();
  EXPECT_EQ(TSource::LiveCount() - TSource::PendingCount(), liveBefore);
}

TEST_F(Binding, CountOfLiveSourcesDoesNotDriftWithoutADevice) {
  setenv("ALSOFT_DRIVERS", "no-such-backend", 1);
  const std::string path = ToneFile("drift.wav", 20);
  auto sound = audio::LoadSound(path);
  ASSERT_TRUE(sound);
  ASSERT_FALSE(audio::Running());
  const int before = TSource::LiveCount();
  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < 4; ++i) sound->Play(0);
    EXPECT_EQ(TSource::LiveCount(), before + 4);
    EXPECT_EQ(sound->ActiveSources(), 4);
    Collector::Collect();
    EXPECT_EQ(TSource::LiveCount(), before);
    EXPECT_EQ(sound->ActiveSources(), 0);
  }
}

}  // namespace
