/*
 * Each model test gets a log, a window, a new engine Lua state, an open world and a private
 * temporary folder in SetUp. TearDown resets the model detail, closes the world, replaces the
 * script state, collects, and removes the folder. The helpers write GMF levels and raw text into
 * that folder and read text back. They also run Lua on the engine state and leave its stack at the
 * size it had before.
 */
#include "model_fixture.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/scene/world_commands.h"
#include "engine/script/lua_state.h"
#include "support/test_log.h"
#include "support/test_world.h"
#include "tools/gmf/gmf_writer.h"

namespace model_test {

void ModelTest::SetUp() {
  test_support::UseOwnLog("model");
  test_support::EnsureWindow();
  script::SetLastLuaError(nullptr);
  script::CreateLuaState(0);
  world_ = test_support::OpenWorld();
  ASSERT_TRUE(world_) << "the physics or audio library did not load";
  // mkdtemp rewrites the trailing XXXXXX in place, so afterwards the pattern names the created
  // folder. A null return stops the test before dir_ is set, and TearDown then skips the removal.
  std::string pattern = (std::filesystem::temp_directory_path() / "modeltest-XXXXXX").string();
  ASSERT_TRUE(::mkdtemp(pattern.data()));
  dir_ = pattern;
}

void ModelTest::TearDown() {
  ModelDetail(0);
  test_support::CloseWorld(world_);
  // The test's script state goes too, and with it the counts its script
  // values hold on models, templates and bodies.
  script::CreateLuaState(0);
  // Collection runs after both the world and the script state are gone, so objects released by
  // either are reclaimed before the next test starts.
  Collector::Collect();
  std::error_code ec;
  if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  test_support::RemoveOwnLog();
}

void ModelTest::WriteLevel(const std::string& rel, const std::string& name, float side) const {
  // The corners are at plus or minus half the side, so side 4 gives corners at (±2, 0, ±2).
  const float h = side / 2;
  gmf::Node file = gmf::File();
  gmf::Node& mesh = file.Add(gmf::Mesh(gmf::Identity()));
  mesh.Add(gmf::Properties({{"name", name}}));
  gmf::Node& surface = mesh.Add(gmf::Surface());
  surface.Add(gmf::Positions({-h, 0, -h, h, 0, -h, h, 0, h, -h, 0, h}));
  surface.Add(gmf::Normals({0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0}));
  // For triangle 0, 2, 1 the cross product of edge 0→2 with edge 0→1 is (0, 4h², 0), which points
  // along +y and agrees with the normals.
  surface.Add(gmf::Indices16({0, 2, 1, 0, 3, 2}));
  ASSERT_TRUE(gmf::WriteFile(Path(rel), file)) << rel;
}

void ModelTest::WriteText(const std::string& rel, const std::string& text) const {
  std::ofstream(Path(rel), std::ios::binary) << text;
}

std::string ModelTest::ReadText(const std::string& rel) const {
  std::ifstream in(Path(rel), std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The stack size is saved before the run and restored after it, so values a chunk leaves behind
// don't build up. The last error is cleared first, so an error from an earlier run is never
// reported as this one's.
std::string ModelTest::Lua(const std::string& code) {
  script::TLuaState* s = script::EngineLuaState();
  const int size = s->StackSize();
  script::SetLastLuaError(nullptr);
  const int ok = s->DoString(code);
  s->SetStackSize(size);
  if (ok) return {};
  return script::LastLuaError() ? script::LastLuaError()->fulltext : "(no error recorded)";
}

double ModelTest::LuaNumber(const std::string& expr) {
  // The expression is assigned to the global __value and read back. If the assignment fails, the
  // EXPECT reports it and whatever __value held before is returned.
  EXPECT_EQ(Lua("__value = (" + expr + ")"), "");
  return script::EngineLuaState()->GetFloat("__value");
}

std::string ModelTest::LuaString(const std::string& expr) {
  EXPECT_EQ(Lua("__value = tostring(" + expr + ")"), "");
  return script::EngineLuaState()->GetString("__value");
}

std::string ModelTest::Shown(const TModel& m) {
  return m.currentLODEntity ? m.currentLODEntity->GetKey("name", "") : std::string();
}

Ref<TPivot> CameraAt(const TVec3& p) {
  Ref<TPivot> c = CreatePivot(nullptr);
  c->SetPosition(p, 1);
  return c;
}

}  // namespace model_test
