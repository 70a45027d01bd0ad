// waterdata: writes the renderer's generated run-time files into a folder.
//
//   waterdata <folder>
//       water02_00.dds .. water02_31.dds   the water normal-map frames
//       caustics_000.dds .. caustics_031.dds   the caustics frames
//       wobbledot3.dds                     the underwater pass's wobble map
//       noise.dds                          the ambient-occlusion noise (the
//                                          bytes of the embedded one)
//       underwater.ogg                     the underwater sound
//
// Output is the same for the same input: nothing depends on time or on the
// machine. Each file is written under a temporary name and renamed into
// place, so a stopped build leaves no half-written file behind.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "noise_texture.h"
#include "underwater_sound.h"
#include "water_frames.h"

namespace {

void WriteFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::filesystem::path temporary = path;
  temporary += ".part";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + temporary.string());
  }
  std::filesystem::rename(temporary, path);
}

std::string TwoDigits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

void MakeFiles(const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder);
  for (int i = 0; i < waterdata::kFrames; ++i) {
    WriteFile(folder / ("water02_" + TwoDigits(i) + ".dds"), waterdata::WaterFrame(i));
    WriteFile(folder / ("caustics_0" + TwoDigits(i) + ".dds"), waterdata::CausticsFrame(i));
  }
  WriteFile(folder / "wobbledot3.dds", waterdata::WobbleTexture());
  WriteFile(folder / "noise.dds", embedgen::MakeNoiseTexture());
  WriteFile(folder / "underwater.ogg",
            waterdata::EncodeOggVorbis(waterdata::UnderwaterSamples(), waterdata::kSoundRate));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: waterdata <folder>\n", stderr);
    return 2;
  }
  try {
    MakeFiles(argv[1]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "waterdata: %s\n", e.what());
    return 1;
  }
  return 0;
}
