// DDS textures through LoadTexture: headers, pixel formats, cube faces and
// mip chains, uploaded to the card.
#include "engine/texture/texture.h"
#include "engine/texture/texture_commands.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::StartWithWindow();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FreshFolder();
  const std::string path = fuzz::WriteFile("texture.dds", fuzz::Text(data, size));
  for (int flags : {0, 1}) engine::Ref<engine::TTexture> texture = engine::LoadTexture(path, flags);
  fuzz::Clean();
  return 0;
}
