// Model file sets through LoadModel: the level file (GMF), the key file
// (".ini") and the shape file (".phy") beside it, as one input of three
// files (fuzz::Split).
#include "engine/model/model.h"
#include "engine/model/model_commands.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::StartWithWindow();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FreshFolder();
  const auto parts = fuzz::Split(data, size, 3);
  const std::string path = fuzz::WriteFile("crate.gmf", parts[0]);
  if (!parts[1].empty()) fuzz::WriteFile("crate.ini", parts[1]);
  if (!parts[2].empty()) fuzz::WriteFile("crate.phy", parts[2]);
  if (engine::Ref<engine::TModel> model = engine::LoadModel(path, nullptr, nullptr)) model->Free();
  fuzz::Clean();
  return 0;
}
