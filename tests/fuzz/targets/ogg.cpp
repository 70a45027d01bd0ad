// Ogg Vorbis files, decoded with libvorbisfile over an engine stream.
#include "engine/audio/sound_sample.h"
#include "engine/core/stream.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Start();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto stream = engine::New<engine::MemoryStream>(std::vector<std::uint8_t>(data, data + size));
  (void)engine::audio::ReadOgg(*stream);
  fuzz::Clean();
  return 0;
}
