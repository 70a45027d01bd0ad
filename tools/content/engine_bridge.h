// What the content tool asks of the engine itself, started inside the tool:
// texture files with mip chains through the engine's DDS writer, and the
// shape files of models, built by loading each model as the game will (the
// engine writes a model's ".phy" file beside it when it has none). Inside
// the game's archive the engine could not write them, so they are baked
// here.
#pragma once

#include <filesystem>
#include <string>

#include "engine/core/object.h"
#include "engine/scene/world.h"
#include "tools/content/content_files.h"
#include "tools/content/raster.h"

namespace content {

// DDS formats of the engine's writer.
enum class TextureFormat { kDXT1 = 1, kDXT5 = 5 };

class EngineSession {
 public:
  // Starts the engine in `workFolder` (made empty; the engine registers it
  // and keeps its log there, quiet) and opens a world for the physics.
  explicit EngineSession(const std::filesystem::path& workFolder);
  ~EngineSession();
  EngineSession(const EngineSession&) = delete;
  EngineSession& operator=(const EngineSession&) = delete;

  // A texture with its whole mip chain. `clamp` halves the levels without
  // wrapping at the edges (for pictures that do not tile).
  Bytes TextureDDS(const Canvas& canvas, TextureFormat format, bool clamp);
  // The shape file of a model file: the model is loaded through the engine
  // and the shape it builds and writes is returned. Throws when the model
  // does not load or writes no shape.
  Bytes ShapeFile(const std::string& modelName, const Bytes& gmf);

 private:
  std::filesystem::path folder_;
  std::filesystem::path previous_;
  engine::Ref<engine::TWorld> world_;
  int serial_ = 0;
};

}  // namespace content
