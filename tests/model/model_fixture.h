// Shared pieces of the model tests: a current world and a fresh engine
// script state per test, a temporary folder for model file sets, GMF level
// files made with the GMF writer, and a way to run and read Lua.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/core/object.h"
#include "engine/model/model_commands.h"
#include "engine/scene/pivot.h"
#include "engine/scene/render_view.h"
#include "engine/scene/world.h"
#include "support/open_view.h"

namespace model_test {

using namespace engine;

class ModelTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A path in the test's folder.
  std::string Path(const std::string& rel) const { return dir_ + "/" + rel; }
  // A level file: one mesh with the key "name" = name and one surface, a
  // square of the given side in the x-z plane, centred on the origin.
  void WriteLevel(const std::string& rel, const std::string& name, float side = 2) const;
  void WriteText(const std::string& rel, const std::string& text) const;
  std::string ReadText(const std::string& rel) const;

  // Runs Lua on the engine's state: "" when it ran, else the error text.
  std::string Lua(const std::string& code);
  // The value of a Lua expression.
  double LuaNumber(const std::string& expr);
  std::string LuaString(const std::string& expr);

  // The value of the "name" key of the level a model shows ("" for none).
  static std::string Shown(const TModel& m);

  Ref<TWorld> world_;
  std::string dir_;
};

// A camera standing at a point.
Ref<TPivot> CameraAt(const TVec3& p);

// A view for drawing tests: nothing is culled and occlusion is off. A light
// view answers IsLight and culls from the viewer it serves.
class TestView : public test_support::OpenView {
 public:
  TestView() { range = 100000; }
  TVec3 viewer;
  const TVec3* CullPosition() const override { return islight ? &viewer : nullptr; }
};

}  // namespace model_test
