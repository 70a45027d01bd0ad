// Surface files through LoadSurface: vertex arrays, indices and the
// collision record. A damaged file raises a stream error by design (the
// export reports it); anything else is a fault.
#include "engine/core/stream.h"
#include "engine/surface/surface.h"
#include "engine/surface/surface_commands.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::StartWithWindow();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto stream = engine::New<engine::MemoryStream>(std::vector<std::uint8_t>(data, data + size));
  try {
    if (engine::Ref<engine::TSurface> surface = engine::LoadSurface(*stream)) surface->UpdateAABB();
  } catch (const engine::StreamError&) {
  }
  fuzz::Clean();
  return 0;
}
