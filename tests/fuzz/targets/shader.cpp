// Shader sources with their include directives: up to four files of one
// folder (fuzz::Split), the first of them read with its includes expanded.
#include "engine/material/shader_source.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Start();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FreshFolder();
  const auto parts = fuzz::Split(data, size, 4);
  const std::string path = fuzz::WriteFile("main.vert", parts[0]);
  fuzz::WriteFile("common.txt", parts[1]);
  fuzz::WriteFile("lights.txt", parts[2]);
  fuzz::WriteFile("more.txt", parts[3]);
  if (auto text = engine::LoadShaderSource(path)) (void)engine::ShaderHeader(parts[1], 120).size();
  fuzz::Clean();
  return 0;
}
