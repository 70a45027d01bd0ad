/*
 * Runs the engine inside the tool and passes data through its writers as files in a private work
 * folder. The constructor empties that folder, makes it the current directory and opens a world.
 * The destructor frees the world, collects, returns to the previous directory and deletes the
 * folder, ignoring errors. TextureDDS and ShapeFile write under names made unique by serial_, read
 * the engine's output back into memory and delete it, so no file outlives its call.
 */
#include "tools/content/engine_bridge.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "engine/core/log.h"
#include "engine/core/path_text.h"
#include "engine/model/model_commands.h"
#include "engine/scene/world_commands.h"
#include "engine/startup.h"
#include "engine/texture/image_writers.h"
#include "engine/texture/pixmap.h"

namespace content {
namespace fs = std::filesystem;

namespace {

Bytes ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  // The extra parentheses keep the first iterator from being parsed as a function parameter
  // declaration.
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteFile(const fs::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out.flush()) throw std::runtime_error("cannot write " + path.string());
}

// The file of a folder whose name matches without regard to case (the
// engine lower-cases the paths it writes).
fs::path FindFile(const fs::path& folder, const std::string& name) {
  // An empty path means no match; ShapeFile treats that as the engine having written no shape.
  for (const auto& entry : fs::directory_iterator(folder))
    if (engine::files::Lower(entry.path().filename().string()) == engine::files::Lower(name)) return entry.path();
  return {};
}

}  // namespace

EngineSession::EngineSession(const fs::path& workFolder) : folder_(fs::absolute(workFolder)) {
  fs::remove_all(folder_);
  fs::create_directories(folder_);
  previous_ = fs::current_path();
  fs::current_path(folder_);
  // The world opens the audio library too; nothing is to be heard.
  setenv("ALSOFT_DRIVERS", "null", 1);
  engine::LibraryStartup();
  engine::log::SetMode(0);
  world_ = engine::scene::CreateWorld();
  if (!world_) throw std::runtime_error("the engine could not open a world (physics or audio library missing)");
}

EngineSession::~EngineSession() {
  if (world_) world_->Free();
  world_.reset();
  engine::TWorld::SetCurrent(nullptr);
  engine::Collector::Collect();
  std::error_code ec;
  // The old directory is restored before the folder is removed, so the folder being deleted is no
  // longer the current directory.
  fs::current_path(previous_, ec);
  fs::remove_all(folder_, ec);
}

Bytes EngineSession::TextureDDS(const Canvas& canvas, TextureFormat format, bool clamp) {
  engine::Ref<engine::TPixmap> pixmap =
      engine::TPixmap::Create(canvas.Width(), canvas.Height(), engine::kPixelBGRA8888);
  const Bytes bgra = canvas.BGRA();
  const std::size_t rowBytes = static_cast<std::size_t>(canvas.Width()) * 4;
  // Rows are copied one by one because Row(y) gives each destination row on its own; at 4 bytes a
  // texel, a 256-wide canvas copies 1024 bytes per row.
  for (int y = 0; y < canvas.Height(); ++y) std::copy_n(bgra.data() + y * rowBytes, rowBytes, pixmap->Row(y));
  int flags = engine::kDDSMipChain;
  if (format == TextureFormat::kDXT5) flags |= engine::kDDSAlphaWeighted;
  if (clamp) flags |= engine::kDDSClampX | engine::kDDSClampY;
  // serial_ is shared with ShapeFile's folders, so each call gets a name no earlier call used.
  const fs::path path = folder_ / ("texture" + std::to_string(serial_++) + ".dds");
  if (!engine::SavePixmapDDS(*pixmap, path.string(), static_cast<int>(format), flags))
    throw std::runtime_error("the engine could not write a texture");
  Bytes bytes = ReadFile(path);
  fs::remove(path);
  return bytes;
}

Bytes EngineSession::ShapeFile(const std::string& modelName, const Bytes& gmf) {
  // A folder of its own per model, so nothing else is found beside it.
  const fs::path folder = folder_ / ("model" + std::to_string(serial_++));
  fs::create_directories(folder);
  const fs::path file = folder / engine::files::Lower(modelName);
  WriteFile(file, gmf);
  {
    // The load sits in its own scope so the model reference is dropped before Collect runs.
    engine::Ref<engine::TModel> model = engine::LoadModel(file.string(), nullptr, nullptr);
    if (!model) throw std::runtime_error("the engine could not load " + modelName);
    model->Free();
  }
  engine::Collector::Collect();
  // Only the last extension is dropped: "crate.gmf" gives "crate", looked for as "crate.phy"
  // without regard to case.
  const std::string stem = modelName.substr(0, modelName.rfind('.'));
  const fs::path shape = FindFile(folder, stem + ".phy");
  if (shape.empty()) throw std::runtime_error("the engine wrote no shape for " + modelName);
  Bytes bytes = ReadFile(shape);
  fs::remove_all(folder);
  return bytes;
}

}  // namespace content
