// The content's pictures: the interface's and HUD's images at the size the
// game draws them, and the textures of the station level's and of flight
// mode's models, of the decal and of the dust and blood bursts.
#pragma once

#include <string>

#include "tools/content/content_files.h"

namespace content {

class EngineSession;

// The TrueType faces the pictures' labels are set in.
struct Faces {
  std::string regular;
  std::string bold;
};

void AddInterfaceTextures(FileSet& files, const Faces& faces);
void AddWorldTextures(FileSet& files, EngineSession& engine, const Faces& faces);

// Smooth value noise in [0, 1] that repeats every `period` cells.
float TileNoise(float x, float y, int period, std::uint64_t seed);

}  // namespace content
