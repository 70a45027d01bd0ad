// Shared pieces of the scene file tests: a window, a current world and a
// fresh engine script state per test, a folder of the test's own (registered
// as an abstract path before each load) for the scene, its side files and
// the models it names, and the models and scripts those need.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/model/model.h"
#include "engine/scene/pivot.h"
#include "engine/scene/world.h"
#include "engine/scenefile/scene_commands.h"
#include "support/test_log.h"
#include "tools/zne/zne_writer.h"

namespace scenefile_test {

using namespace engine;
using test_support::LogCount;

class SceneFileTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A path in the test's folder.
  std::string Path(const std::string& rel) const { return dir_ + "/" + rel; }
  void WriteBytes(const std::string& rel, const std::vector<std::uint8_t>& bytes) const;
  void WriteText(const std::string& rel, const std::string& text) const;
  void WriteScene(const std::string& rel, const zne::Scene& scene) const;
  // A model file: one mesh, a square of the given side in the x-z plane.
  void WriteModel(const std::string& rel, float side = 2) const;
  // A model file with a class script whose objects note each Load hook: the
  // first int of the user data goes to the Lua list `loads` ("42" for the
  // bytes 2A 00 00 00), in the order the hooks ran.
  void WriteLoadingModel(const std::string& rel) const;
  // A 4 x 4 (or side x side) texture file.
  void WriteTexture(const std::string& rel, int side = 4) const;

  // Registers the folder in the abstract path table, then LoadScene.
  Ref<TPivot> Load(const std::string& path);

  // Runs Lua on the engine's state: "" when it ran, else the error text.
  std::string Lua(const std::string& code);
  std::string LuaString(const std::string& expr);

  // The models among an entity's children, in child order.
  static std::vector<Ref<TModel>> ChildModels(const TEntity& e);
  // The world's entities of a class id.
  int CountEntities(int classId) const;

  Ref<TWorld> world_;
  std::string dir_;
};

}  // namespace scenefile_test
