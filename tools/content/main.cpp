// content: makes the game's demo content and packs it into the run folder.
//
//   content <run folder> --password <text> --face <regular.ttf> --bold <bold.ttf>
//
// writes <run folder>/resource.pak, every file the game loads in one ZIP
// archive encrypted with the game's archive password, and makes the empty
// <run folder>/resource folder that loose files placed there override the
// archive from. The same arguments give the same bytes on every run.
//
// Exit status 0 on success, 1 when anything fails (with one line on
// standard error), 2 for wrong arguments.
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tools/content/engine_bridge.h"
#include "tools/content/fonts.h"
#include "tools/content/materials.h"
#include "tools/content/models.h"
#include "tools/content/scene.h"
#include "tools/content/sounds.h"
#include "tools/content/textures.h"
#include "tools/content/zip_writer.h"

namespace fs = std::filesystem;

namespace {

struct Arguments {
  fs::path runFolder;
  std::string password;
  content::Faces faces;
};

bool Parse(int argc, char** argv, Arguments& a) {
  if (argc < 2) return false;
  a.runFolder = argv[1];
  for (int i = 2; i + 1 < argc; i += 2) {
    const std::string key = argv[i], value = argv[i + 1];
    if (key == "--password")
      a.password = value;
    else if (key == "--face")
      a.faces.regular = value;
    else if (key == "--bold")
      a.faces.bold = value;
    else
      return false;
  }
  return argc % 2 == 0 && !a.password.empty() && !a.faces.regular.empty() && !a.faces.bold.empty();
}

void WriteWhole(const fs::path& path, const content::Bytes& bytes) {
  // Written beside the target and renamed into place: a reader never sees
  // half an archive.
  const fs::path temporary = path.parent_path() / ("." + path.filename().string() + ".part");
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) throw std::runtime_error("cannot write " + temporary.string());
  }
  fs::rename(temporary, path);
}

content::FileSet MakeContent(const Arguments& a, const fs::path& work) {
  content::FileSet files;
  content::EngineSession engine(work);
  content::AddFonts(files, a.faces.regular);
  content::AddInterfaceTextures(files, a.faces);
  content::AddWorldTextures(files, engine, a.faces);
  content::AddSounds(files);
  content::AddMaterials(files);
  files.Add("station004.zne", content::StationScene());
  content::AddModels(files);
  // Every model's shape file, as the engine builds it.
  std::vector<std::pair<std::string, content::Bytes>> shapes;
  for (const auto& [name, bytes] : files.Files())
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".gmf") == 0)
      shapes.emplace_back(name.substr(0, name.size() - 4) + ".phy", engine.ShapeFile(name, bytes));
  for (auto& [name, bytes] : shapes) files.Add(name, std::move(bytes));
  return files;
}

}  // namespace

int main(int argc, char** argv) {
  Arguments args;
  if (!Parse(argc, argv, args)) {
    std::fprintf(stderr, "usage: content <run folder> --password <text> --face <regular.ttf> --bold <bold.ttf>\n");
    return 2;
  }
  try {
    fs::create_directories(args.runFolder);
    const fs::path run = fs::absolute(args.runFolder);
    const fs::path work = run / (".content-work-" + std::to_string(::getpid()));
    const content::FileSet files = MakeContent(args, work);

    std::vector<content::ZipEntry> entries;
    std::size_t total = 0;
    for (const auto& [name, bytes] : files.Files()) {
      entries.push_back({name, bytes});
      total += bytes.size();
    }
    content::ZipOptions options;
    options.password = args.password;
    options.seed = content::SeedOf("resource.pak");
    const content::Bytes pak = content::WriteZip(std::move(entries), options);
    WriteWhole(run / "resource.pak", pak);
    fs::create_directories(run / "resource");
    std::printf("content: %zu files, %zu bytes, packed into %s (%zu bytes)\n", files.Files().size(), total,
                (run / "resource.pak").c_str(), pak.size());
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "content: %s\n", e.what());
    return 1;
  }
}
