/*
 * Prepares each scene file test and writes the files its scene needs into a folder of the test's
 * own. SetUp opens the log, window, Lua state and world, then makes a numbered folder; Load
 * registers that folder as an abstract path just before LoadScene, so every file must be written
 * before Load is called. TearDown closes the world, makes a new Lua state, runs the collector and
 * removes the folder. Lua runs code on the engine's state and LuaString reads a value back through
 * a global.
 */
#include "scenefile_fixture.h"

#include <filesystem>
#include <fstream>

#include "engine/core/abstract_path.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/scene/list.h"
#include "engine/script/lua_state.h"
#include "engine/texture/image_writers.h"
#include "engine/texture/pixmap.h"
#include "support/test_files.h"
#include "support/test_world.h"
#include "tools/gmf/gmf_writer.h"

namespace scenefile_test {

void SceneFileTest::SetUp() {
  log::SetMode(1);
  test_support::UseOwnLog("scenefile");
  test_support::EnsureWindow();
  script::SetLastLuaError(nullptr);
  // A new engine script state, so no globals carry over from an earlier test.
  script::CreateLuaState(0);
  world_ = test_support::OpenWorld();
  ASSERT_TRUE(world_) << "the physics or audio library did not load";
  // A folder per test: names registered by an earlier test's folder are
  // replaced by this one's when they are written again. It lies beside the
  // working folder, not in it: the engine registers the working folder whole
  // when it starts, and files another test process (running at the same
  // time) wrote there would answer for names this test leaves missing.
  static int count = 0;
  // The static counter gives every test in this process a new numbered folder.
  dir_ = (test_support::FixtureFolder("../scenefile-fixtures") / std::to_string(++count)).string();
  std::filesystem::create_directories(dir_);
}

void SceneFileTest::TearDown() {
  test_support::CloseWorld(world_);
  // A new Lua state is made before Collect runs.
  script::CreateLuaState(0);
  Collector::Collect();
  std::error_code ignored;
  // The error_code keeps a folder that cannot be removed from throwing in TearDown.
  std::filesystem::remove_all(dir_, ignored);
  test_support::RemoveOwnLog();
}

void SceneFileTest::WriteBytes(const std::string& rel, const std::vector<std::uint8_t>& bytes) const {
  // ASSERT_TRUE only leaves this helper; the failure names the file.
  ASSERT_TRUE(zne::WriteBytes(Path(rel), bytes)) << rel;
}

void SceneFileTest::WriteText(const std::string& rel, const std::string& text) const {
  // Binary so the text is written byte for byte; a failed write is not checked.
  std::ofstream(Path(rel), std::ios::binary) << text;
}

void SceneFileTest::WriteScene(const std::string& rel, const zne::Scene& scene) const {
  ASSERT_TRUE(zne::WriteFile(Path(rel), scene)) << rel;
}

void SceneFileTest::WriteModel(const std::string& rel, float side) const {
  // Corners at plus and minus half the side on y = 0, normals up, two triangles 0-2-1 and 0-3-2.
  const float h = side / 2;
  gmf::Node file = gmf::File();
  gmf::Node& mesh = file.Add(gmf::Mesh(gmf::Identity()));
  gmf::Node& surface = mesh.Add(gmf::Surface());
  surface.Add(gmf::Positions({-h, 0, -h, h, 0, -h, h, 0, h, -h, 0, h}));
  surface.Add(gmf::Normals({0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0}));
  surface.Add(gmf::Indices16({0, 2, 1, 0, 3, 2}));
  ASSERT_TRUE(gmf::WriteFile(Path(rel), file)) << rel;
}

void SceneFileTest::WriteLoadingModel(const std::string& rel) const {
  WriteModel(rel);
  // The script sits beside the model with a .lua extension; the tables are made only if absent, so
  // several such models share them.
  WriteText(std::filesystem::path(rel).replace_extension("lua").string(), R"(
local ref = ...
classtable = classtable or {}
objecttable = objecttable or {}
loads = loads or {}
local class = {}
classtable[ref] = class
function class:CreateObject(model)
  local o = {}
  objecttable[model] = o
  function o:Load(stream)
    assert(self == o)
    loads[#loads + 1] = stream:ReadInt()
  end
end
)");
}

void SceneFileTest::WriteTexture(const std::string& rel, int side) const {
  Ref<TPixmap> p = TPixmap::Create(side, side, kPixelRGBA8888);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) p->SetARGB(x, y, 0xFF000000u | static_cast<std::uint32_t>(x * 16 + y));
  ASSERT_EQ(SavePixmapDDS(*p, Path(rel), 0, 0), 1) << rel;
}

Ref<TPivot> SceneFileTest::Load(const std::string& path) {
  // Registered at each load, so every file written since SetUp is found.
  paths::RegisterAbstractPath(dir_);
  return LoadScene(path);
}

std::string SceneFileTest::Lua(const std::string& code) {
  script::TLuaState* s = script::EngineLuaState();
  const int size = s->StackSize();
  script::SetLastLuaError(nullptr);
  const int ok = s->DoString(code);
  // The stack is put back to its size from before, so values left by the code do not pile up.
  s->SetStackSize(size);
  if (ok) return {};
  // A failed run with no error recorded still returns non-empty text.
  return script::LastLuaError() ? script::LastLuaError()->fulltext : "(no error recorded)";
}

std::string SceneFileTest::LuaString(const std::string& expr) {
  // An error in the expression fails this expectation, and the string read back is then whatever
  // __value holds.
  EXPECT_EQ(Lua("__value = tostring(" + expr + ")"), "");
  return script::EngineLuaState()->GetString("__value");
}

std::vector<Ref<TModel>> SceneFileTest::ChildModels(const TEntity& e) {
  std::vector<Ref<TModel>> models;
  if (!e.kids) return models;
  for (const Ref<TEntity>& kid : e.kids->Items<TEntity>())
    if (kid->GetClass() == kClassModel) models.push_back(Ref<TModel>(static_cast<TModel*>(kid.get())));
  return models;
}

int SceneFileTest::CountEntities(int classId) const {
  int n = 0;
  for (const Ref<TEntity>& e : world_->entities->Items<TEntity>())
    if (e->valid && e->GetClass() == classId) ++n;
  return n;
}

}  // namespace scenefile_test
