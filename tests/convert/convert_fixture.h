// Shared pieces of the converter tests: scenes built in code and written by
// the asset library as FBX or COLLADA files, a current world, a folder for
// the files, and the engine's log.
//
// The scenes are right-handed with texture rows counted from the bottom, as
// FBX and COLLADA keep them; the engine sees them mirrored in z, with texture
// rows counted from the top.
#pragma once

#include <assimp/scene.h>
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/mat4.h"
#include "engine/core/vec3.h"
#include "engine/mesh/mesh.h"
#include "engine/scene/world.h"
#include "support/test_log.h"

namespace convert_test {

using namespace engine;
using test_support::LogCount;
using test_support::LogText;

// The file kinds a source can be written as.
struct Format {
  const char* name;       // for test names
  const char* exporter;   // the asset library's format id
  const char* extension;  // as the engine tells converters apart
};
// FBX is written as text: the library reads its own binary FBX wrongly.
inline constexpr Format kFBX{"FBX", "fbxa", "fbx"};
inline constexpr Format kCollada{"COLLADA", "collada", "dae"};
inline void PrintTo(const Format& format, std::ostream* out) { *out << format.name; }

// A unit cube centred on the origin: 24 vertices (four per face, each with
// the face's normal and texture coordinates (0, 0) to (1, 1)), 12 triangles
// wound counter-clockwise seen from outside, and the material "Crate", on
// the node "Cube" below the root.
std::unique_ptr<aiScene> CubeScene();

// The skinned column: a root with the mesh node "Body" and the skeleton
// Hips (at y 1) > Spine (1 above Hips) > Head (0.5 above Spine). The mesh is
// three rings of four vertices at y 0, 1 and 2: the lowest ring follows
// Hips, the middle one Hips and Spine half each, the top one Head. The
// animation "Bend" moves Spine only, with keys at 0, 0.5 and 1 seconds; Head
// has no keys of its own and goes with Spine.
// With a rest turn, Spine rests turned that many degrees about x away from
// the pose its weights were made in (its offset matrix), as rigs often do:
// skinning must start from the latter.
struct Bend {
  float shift[3];  // Spine's z translation at each key, on top of y 1
  float angle[3];  // Spine's turn about x at each key, in degrees
};
inline constexpr Bend kBend{{0, 0.2f, 0.4f}, {0, 45, 90}};
inline constexpr Bend kWave{{0, -0.3f, 0.3f}, {0, -30, 20}};
std::unique_ptr<aiScene> SkinnedScene(const Bend& bend = kBend, float restTurn = 0);

// Where Spine puts a point of its own space at a key, in the source's
// space, and the same point as the engine sees it.
TVec3 SpinePoint(const Bend& bend, int key, const TVec3& local);

// How the engine sees a point of the source: mirrored in z after the
// converter's change of handedness, or as it is.
using View = TVec3 (*)(const TVec3&);
inline TVec3 Mirrored(const TVec3& v) { return {v.x, v.y, -v.z}; }
inline TVec3 AsIs(const TVec3& v) { return v; }

void ExpectNear(const TVec3& got, const TVec3& want, float tolerance = 1e-3f);

// The frame of one of the three evenly spaced keys of a sequence of that
// many frames. The last frame wraps to the first, so the last key is met
// just before it.
float KeyFrame(int key, int frames);

// After the loaded column was animated to a key of the bend: Hips, Spine
// and Head stand where the source's key puts them, and every vertex of the
// root's skin, carried from its place at load (`bind`, the root's matrix
// then) through the skinning matrices of its bones, lands where the
// source's weights put it: the lowest ring with Hips, the top one with
// Spine (through Head), the middle one half way.
void ExpectColumnAtKey(TMesh& root, const TMat4& bind, const Bend& bend, int key, View view);

class ConvertTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::string Path(const std::string& name) const { return folder_ + "/" + name; }
  // Writes the scene as `name` plus the format's extension; returns the path.
  std::string Export(const aiScene& scene, const Format& format, const std::string& name);
  std::string WriteText(const std::string& name, const std::string& text);
  // The names of the files in the test's folder, sorted.
  std::vector<std::string> Files() const;

  Ref<TWorld> world_;
  std::string folder_;
};

}  // namespace convert_test
