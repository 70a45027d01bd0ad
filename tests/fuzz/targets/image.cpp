// PNG and JPEG images as the terrain reads them (height and alpha maps).
#include "engine/texture/image_reader.h"
#include "engine/texture/pixmap.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Start();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FreshFolder();
  for (const char* name : {"image.png", "image.jpg"})
    engine::Ref<engine::TPixmap> pixmap = engine::ReadImage(fuzz::WriteFile(name, fuzz::Text(data, size)));
  fuzz::Clean();
  return 0;
}
