// Every listed file loads through the engine from the archive, by its
// abstract name as the game asks for it, with the archive's password set;
// none opens from a copy of the archive whose password is not set or wrong.
#include <filesystem>

#include "content_fixture.h"
#include "engine/audio/sound.h"
#include "engine/audio/sound_reference.h"
#include "engine/core/abstract_path.h"
#include "engine/core/stream.h"
#include "engine/core/zip_stream.h"
#include "engine/material/material_commands.h"
#include "engine/material/shader_commands.h"
#include "engine/model/model_commands.h"
#include "engine/physics/shape.h"
#include "engine/render/draw2d.h"
#include "engine/render/font.h"
#include "engine/scene/pivot.h"
#include "engine/scenefile/scene_commands.h"
#include "engine/texture/texture_commands.h"

namespace content_test {
namespace {

using namespace engine;

// Loads a file the way the game (or the engine for the game) loads its
// kind: true when the engine gave back the thing. An engine error counts as
// a failure; its text goes to `error`.
bool LoadThroughEngine(const std::string& path, const std::string& kind, std::string& error) {
  try {
    if (kind == "zne") {
      Ref<TPivot> root = LoadScene(path);
      if (root) root->Free();
      return static_cast<bool>(root);
    }
    if (kind == "gmf") {
      Ref<TModel> model = LoadModel(path, nullptr, nullptr);
      if (model) model->Free();
      return static_cast<bool>(model);
    }
    if (kind == "phy") return static_cast<bool>(LoadShape(path));
    if (kind == "dds") return static_cast<bool>(LoadTexture(path, 0));
    if (kind == "mat") return static_cast<bool>(LoadMaterial(path, 0));
    if (kind == "wav") return static_cast<bool>(audio::LoadSound(path));
    if (kind == "ini") return static_cast<bool>(draw2d::LoadFont(path.substr(0, path.size() - 4)));
    if (kind == "frag") return static_cast<bool>(LoadShader("abstract::mesh.vert", path, "", 120));
    error = "no way to load a file of this kind";
  } catch (const EngineError& e) {
    error = e.what();
  }
  return false;
}

class ContentLoadTest : public ContentTest {};

TEST_F(ContentLoadTest, EveryListedFileLoadsByItsAbstractName) {
  for (const ListedFile& f : GameFiles()) {
    const std::string path = "abstract::" + f.name;
    EXPECT_EQ(paths::AbstractPath(path).rfind("zip::" + Lower(OpenPak()) + "//", 0), 0u)
        << f.name << " is not found in the archive";
    std::string error;
    EXPECT_TRUE(LoadThroughEngine(path, Extension(f.name), error)) << f.name << " " << error;
  }
  EXPECT_EQ(test_support::LogCount("Warning"), 0) << test_support::LogText();
}

TEST_F(ContentLoadTest, NothingOpensWithoutThePassword) {
  // A second copy with a wrong password set; the locked copy has none.
  const std::string wrong = (std::filesystem::path(LockedPak()).parent_path() / "wrong.pak").string();
  std::filesystem::copy_file(LockedPak(), wrong, std::filesystem::copy_options::overwrite_existing);
  zip::SetPassword(wrong, "querbalk5");
  for (const std::string& archive : {LockedPak(), wrong}) {
    for (const ListedFile& f : GameFiles()) {
      const std::string url = "zip::" + archive + "//" + f.name;
      EXPECT_FALSE(streams::OpenRead(url)) << url;
      std::string error;
      EXPECT_FALSE(LoadThroughEngine(url, Extension(f.name), error)) << url;
    }
  }
  // The same entry opens from the copy whose password is set.
  EXPECT_TRUE(streams::OpenRead("zip::" + OpenPak() + "//station004.zne"));
}

}  // namespace
}  // namespace content_test
