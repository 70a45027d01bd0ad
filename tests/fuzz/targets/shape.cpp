// Shape files: the version word and the physics library's serialisation of
// a collision, read into the shape world.
#include "engine/core/stream.h"
#include "engine/physics/shape.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::StartWithWorld();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto stream = engine::New<engine::MemoryStream>(std::vector<std::uint8_t>(data, data + size));
  if (engine::Ref<engine::TShape> shape = engine::TShape::Load(*stream)) shape->Free();
  engine::Collector::Collect();
  return 0;
}
