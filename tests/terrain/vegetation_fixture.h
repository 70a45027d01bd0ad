// What the vegetation tests share: a current world and a folder of
// model files per test, box models written with the GMF writer (one file per
// level), matrices, and a view that sees everything.
#pragma once

#include <string>

#include "engine/core/mat4.h"
#include "engine/terrain/quadtree.h"
#include "engine/terrain/vegetation_commands.h"
#include "support/open_view.h"
#include "terrain_fixture.h"

namespace terrain_test {

class VegetationTest : public TerrainTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A path in the test's folder (folders made as needed).
  std::string Path(const std::string& rel) const;
  // A model of `levels` level files ("<name>.gmf", "<name>lod1.gmf", ...)
  // under the folder: each level one mesh with one surface, a closed box of
  // the given side standing on the origin (y 0 to side). Answers the path of
  // the first file.
  std::string WriteBoxModel(const std::string& rel, int levels = 1, float side = 2) const;

  // A standalone tree over -size/2..size/2 with leaves of 128, layer 0
  // holding the box model of `levels` levels.
  Ref<TQuadTree> TreeWithModel(float size, int levels = 1, float side = 2);

  std::string dir_;
};

// The identity moved to a point.
TMat4 At(float x, float y, float z);

// A view at a point that sees everything (nothing culled); a light view
// reports the viewer it serves as its cull position.
class OpenCamera : public test_support::OpenView {
 public:
  TVec3 viewer;
  const TVec3* CullPosition() const override { return islight ? &viewer : nullptr; }
};
Ref<OpenCamera> CameraAt(const TVec3& p);

}  // namespace terrain_test
