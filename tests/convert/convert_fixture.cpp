/*
 * Builds small assimp scenes in code, a textured cube and a skinned three-bone column with one
 * animation, which the converter tests export as FBX or COLLADA and then check against what the
 * engine loads. SpinePoint works out where the animated Spine puts a point at a key.
 * ExpectColumnAtKey uses it twice: to place the bone entities, and to check every vertex after
 * skinning it by hand from the root's animMatrix and the surface's bone index and weight arrays.
 * ConvertTest gives each test a log, a window, a world and a temporary folder, which TearDown
 * removes; Export and WriteText write into that folder. The helpers allocate with new and hand the
 * memory to the scene's structures, which release it when the unique_ptr deletes the scene.
 */
#include "convert_fixture.h"

#include <stdlib.h>

#include <algorithm>
#include <array>
#include <assimp/Exporter.hpp>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <vector>

#include "engine/core/log.h"
#include "engine/platform/test_seams.h"
#include "engine/surface/surface.h"
#include "support/test_world.h"

namespace convert_test {

namespace {

// The node's transform is overwritten with a pure translation.
aiNode* MakeNode(const char* name, aiVector3D at = {0, 0, 0}) {
  auto* n = new aiNode(name);
  aiMatrix4x4::Translation(at, n->mTransformation);
  return n;
}

// Sets the link both ways, parent to child and child to parent; the children array is allocated
// here.
void SetChildren(aiNode* parent, std::initializer_list<aiNode*> children) {
  parent->mNumChildren = static_cast<unsigned>(children.size());
  parent->mChildren = new aiNode*[children.size()];
  unsigned i = 0;
  for (aiNode* c : children) {
    c->mParent = parent;
    parent->mChildren[i++] = c;
  }
}

// The node refers to mesh 0 of the scene's mesh array by index.
void GiveMesh(aiNode* node, unsigned mesh) {
  node->mNumMeshes = 1;
  node->mMeshes = new unsigned[1]{mesh};
}

// A single material whose only property is its name.
void OneMaterial(aiScene& s, const char* name) {
  s.mNumMaterials = 1;
  s.mMaterials = new aiMaterial* [1] { new aiMaterial() };
  const aiString text(name);
  s.mMaterials[0]->AddProperty(&text, AI_MATKEY_NAME);
}

// Replaces the scene's mesh array with one triangle mesh. Positions and normals are allocated but
// left for the caller to fill, and no texture coordinates are set.
aiMesh* OneMesh(aiScene& s, const char* name, unsigned vertices,
                const std::vector<std::array<unsigned, 3>>& triangles) {
  s.mNumMeshes = 1;
  s.mMeshes = new aiMesh* [1] { new aiMesh() };
  aiMesh* m = s.mMeshes[0];
  m->mName = name;
  m->mPrimitiveTypes = aiPrimitiveType_TRIANGLE;
  m->mNumVertices = vertices;
  m->mVertices = new aiVector3D[vertices];
  m->mNormals = new aiVector3D[vertices];
  m->mNumFaces = static_cast<unsigned>(triangles.size());
  m->mFaces = new aiFace[triangles.size()];
  for (std::size_t f = 0; f < triangles.size(); ++f) {
    m->mFaces[f].mNumIndices = 3;
    m->mFaces[f].mIndices = new unsigned[3]{triangles[f][0], triangles[f][1], triangles[f][2]};
  }
  return m;
}

// Keys at 0, 0.5, 1, ... seconds.
template <class Key, class ValueAt>
Key* Keys(unsigned count, ValueAt at) {
  // Key(time, value) is the constructor of both aiVectorKey and aiQuatKey; with count 3 the times
  // are 0, 0.5 and 1.
  Key* keys = new Key[count];
  for (unsigned k = 0; k < count; ++k) keys[k] = Key(0.5 * k, at(static_cast<int>(k)));
  return keys;
}

double Radians(float degrees) { return degrees * std::numbers::pi / 180; }

}  // namespace

std::unique_ptr<aiScene> CubeScene() {
  auto s = std::make_unique<aiScene>();
  s->mRootNode = MakeNode("Root");
  aiNode* cube = MakeNode("Cube");
  SetChildren(s->mRootNode, {cube});
  GiveMesh(cube, 0);
  OneMaterial(*s, "Crate");

  std::vector<std::array<unsigned, 3>> triangles;
  // Face f owns corners 4f to 4f+3; the triangles (0,1,2) and (0,2,3) keep the corners' winding.
  for (unsigned f = 0; f < 6; ++f)
    triangles.push_back({4 * f, 4 * f + 1, 4 * f + 2}), triangles.push_back({4 * f, 4 * f + 2, 4 * f + 3});
  aiMesh* m = OneMesh(*s, "CubeMesh", 24, triangles);
  // Two-component texture coordinates in the first channel.
  m->mTextureCoords[0] = new aiVector3D[24];
  m->mNumUVComponents[0] = 2;
  // Each face: its normal n and two axes u, v with u × v = n, so that the
  // corners (-u -v), (+u -v), (+u +v), (-u +v) go round n counter-clockwise.
  const aiVector3D x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
  const std::array<std::array<aiVector3D, 3>, 6> faces{
      {{z, x, y}, {-z, y, x}, {x, y, z}, {-x, z, y}, {y, z, x}, {-y, x, z}}};
  const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  for (unsigned f = 0; f < 6; ++f) {
    const auto& [n, u, v] = faces[f];
    for (unsigned c = 0; c < 4; ++c) {
      const unsigned i = 4 * f + c;
      // Each face lies 0.5 along its normal, so the cube spans -0.5 to 0.5. The first corner of
      // the +z face is (z - x - y) / 2 = (-0.5, -0.5, 0.5). The texture coordinate maps -1..1 onto
      // 0..1, so corner (1, -1) gets (1, 0).
      m->mVertices[i] = (n + u * corners[c][0] + v * corners[c][1]) * 0.5f;
      m->mNormals[i] = n;
      m->mTextureCoords[0][i] = aiVector3D((corners[c][0] + 1) / 2, (corners[c][1] + 1) / 2, 0);
    }
  }
  return s;
}

std::unique_ptr<aiScene> SkinnedScene(const Bend& bend, float restTurn) {
  auto s = std::make_unique<aiScene>();
  s->mRootNode = MakeNode("Root");
  aiNode* body = MakeNode("Body");
  aiNode* hips = MakeNode("Hips", {0, 1, 0});
  aiNode* spine = MakeNode("Spine", {0, 1, 0});
  aiNode* head = MakeNode("Head", {0, 0.5f, 0});
  aiMatrix4x4 turn;
  // The turn goes only into Spine's node transform. The Spine bone's offset matrix stays a pure
  // translation, so the rest pose and the bind pose differ by that turn.
  spine->mTransformation *= aiMatrix4x4::RotationX(static_cast<float>(Radians(restTurn)), turn);
  // Body sits beside Hips under the root, so the mesh node is not part of the skeleton.
  SetChildren(s->mRootNode, {body, hips});
  SetChildren(hips, {spine});
  SetChildren(spine, {head});
  GiveMesh(body, 0);
  OneMaterial(*s, "Skin");

  // Rings of four corners at y 0, 1, 2, joined by quads of two triangles.
  std::vector<std::array<unsigned, 3>> triangles;
  for (unsigned r = 0; r < 2; ++r)
    for (unsigned k = 0; k < 4; ++k) {
      // a and b are neighbours in ring r, and b + 4 and a + 4 lie above them. At r = 0, k = 3 the
      // index wraps: a = 3, b = 0, giving (3, 0, 4) and (3, 4, 7).
      const unsigned a = 4 * r + k, b = 4 * r + (k + 1) % 4;
      triangles.push_back({a, b, b + 4}), triangles.push_back({a, b + 4, a + 4});
    }
  aiMesh* m = OneMesh(*s, "BodyMesh", 12, triangles);
  const float ring[4][2] = {{-0.2f, -0.2f}, {0.2f, -0.2f}, {0.2f, 0.2f}, {-0.2f, 0.2f}};
  for (unsigned v = 0; v < 12; ++v) {
    // v / 4 is the ring and also its height, 0, 1 or 2. Normals point outward from the column's
    // axis, level with the ground.
    m->mVertices[v] = aiVector3D(ring[v % 4][0], static_cast<float>(v / 4), ring[v % 4][1]);
    m->mNormals[v] = aiVector3D(ring[v % 4][0], 0, ring[v % 4][1]).Normalize();
  }
  // Bones by bind pose: Hips at y 1, Spine at y 2, Head at y 2.5; the weight
  // of each bone for each ring.
  m->mNumBones = 3;
  m->mBones = new aiBone*[3];
  const char* names[3] = {"Hips", "Spine", "Head"};
  const float bindY[3] = {1, 2, 2.5f};
  // Indexed [bone][ring]. A bone lists only the vertices it weighs above zero, so Head gets only
  // the top ring's four.
  const float ringWeights[3][3] = {{1, 0.5f, 0}, {0, 0.5f, 0}, {0, 0, 1}};
  for (unsigned b = 0; b < 3; ++b) {
    aiBone* bone = m->mBones[b] = new aiBone();
    bone->mName = names[b];
    // The offset moves a bind-pose vertex into the bone's space: the top ring at y 2 under Head's
    // -2.5 gives local y -0.5.
    aiMatrix4x4::Translation(aiVector3D(0, -bindY[b], 0), bone->mOffsetMatrix);
    std::vector<aiVertexWeight> weights;
    for (unsigned v = 0; v < 12; ++v)
      if (ringWeights[b][v / 4] > 0) weights.emplace_back(v, ringWeights[b][v / 4]);
    bone->mNumWeights = static_cast<unsigned>(weights.size());
    bone->mWeights = new aiVertexWeight[weights.size()];
    std::copy(weights.begin(), weights.end(), bone->mWeights);
  }

  s->mNumAnimations = 1;
  s->mAnimations = new aiAnimation* [1] { new aiAnimation() };
  aiAnimation* a = s->mAnimations[0];
  a->mName = "Bend";
  // One tick per second and a duration of 1, so the keys at 0, 0.5 and 1 span the whole animation.
  a->mTicksPerSecond = 1;
  a->mDuration = 1;
  a->mNumChannels = 1;
  a->mChannels = new aiNodeAnim* [1] { new aiNodeAnim() };
  aiNodeAnim* c = a->mChannels[0];
  c->mNodeName = "Spine";
  // Equal key counts of every kind: the COLLADA writer needs them.
  c->mNumPositionKeys = c->mNumRotationKeys = c->mNumScalingKeys = 3;
  // Position keys keep y 1 (Spine's place above Hips) and add the key's z shift.
  c->mPositionKeys = Keys<aiVectorKey>(3, [&](int k) { return aiVector3D(0, 1, bend.shift[k]); });
  c->mRotationKeys = Keys<aiQuatKey>(
      3, [&](int k) { return aiQuaternion(aiVector3D(1, 0, 0), static_cast<float>(Radians(bend.angle[k]))); });
  c->mScalingKeys = Keys<aiVectorKey>(3, [](int) { return aiVector3D(1, 1, 1); });
  return s;
}

TVec3 SpinePoint(const Bend& bend, int key, const TVec3& local) {
  // For kBend at key 2 (90 degrees, shift 0.4), the local point (0, 1, 0) goes to y = 2 + cos 90 =
  // 2 and z = 0.4 + sin 90 = 1.4.
  const double a = Radians(bend.angle[key]), c = std::cos(a), s = std::sin(a);
  // Hips' place, Spine's key translation, then the turn about x.
  return {local.x, static_cast<float>(2 + local.y * c - local.z * s),
          static_cast<float>(bend.shift[key] + local.y * s + local.z * c)};
}

// Checks each axis on its own and labels it, so a failure names the axis.
void ExpectNear(const TVec3& got, const TVec3& want, float tolerance) {
  EXPECT_NEAR(got.x, want.x, tolerance) << "x";
  EXPECT_NEAR(got.y, want.y, tolerance) << "y";
  EXPECT_NEAR(got.z, want.z, tolerance) << "z";
}

float KeyFrame(int key, int frames) {
  // The integer division happens before the conversion to float. With 31 frames the keys fall on
  // 0, 15 and 29.999; with 30 frames key 1 becomes 29 / 2 = 14.
  const float frame = static_cast<float>(key * (frames - 1) / 2);
  return key == 2 ? frame - 1e-3f : frame;
}

void ExpectColumnAtKey(TMesh& root, const TMat4& bind, const Bend& bend, int key, View view) {
  ASSERT_EQ(root.CountChildren(), 2);
  // GetChild counts from 1 here: child 2 of the root is Hips, after Body.
  TEntity* hips = root.GetChild(2);
  TEntity* spine = hips->GetChild(1);
  TEntity* head = spine->GetChild(1);
  // A point of Spine's own space as the engine sees it is the view of the
  // source's point.
  auto spineAt = [&](const TVec3& local) { return view(SpinePoint(bend, key, view(local))); };
  ExpectNear(spine->mat.Translation(), spineAt({0, 0, 0}));
  ExpectNear(spine->mat.TimesPoint({0, 1, 1}), spineAt({0, 1, 1}));
  ExpectNear(head->mat.Translation(), spineAt({0, 0.5f, 0}));
  // Hips has no keys, so it stays at its rest place.
  ExpectNear(hips->mat.Translation(), {0, 1, 0});

  ASSERT_EQ(root.CountSurfaces(), 1);
  const TSurface& skin = *root.GetSurface(1);
  ASSERT_TRUE(skin.boneindicearray && skin.boneweightarray);
  // 16 floats per bone, for the three bones.
  ASSERT_EQ(root.animMatrix.size(), 3u * 16);
  const std::uint8_t* indices = skin.boneindicearray->data.Data();
  const std::uint8_t* weights = skin.boneweightarray->data.Data();
  for (int v = 0; v < skin.CountVertices(); ++v) {
    // The root's matrix at load carries the stored vertex into the space the skinning matrices act
    // on.
    const TVec3 rest = bind.TimesPoint(skin.GetVertexPosition(v));
    TVec3 moved{0, 0, 0};
    for (int i = 0; i < 4; ++i) {
      TMat4::Array m;
      std::copy_n(root.animMatrix.data() + 16 * indices[4 * v + i], 16, m.begin());
      // Each of the four slots picks one bone's 16 floats from animMatrix. Its weight is stored as
      // a byte and scaled to 0..1.
      moved = moved + TMat4::FromArray(m).TimesPoint(rest) * (weights[4 * v + i] / 255.f);
    }
    const TVec3 source = view(rest);
    // Rounding y gives the ring, 0, 1 or 2, and halving it gives Spine's share: 0, 0.5 or 1. At
    // key 0 of kBend, SpinePoint of source - (0, 2, 0) returns the source itself, so every vertex
    // stays put.
    const float toSpine = static_cast<float>(std::lround(source.y)) / 2.f;
    const TVec3 want = source * (1 - toSpine) + SpinePoint(bend, key, source - TVec3{0, 2, 0}) * toSpine;
    ExpectNear(moved, view(want), 0.01f);
  }
}

void ConvertTest::SetUp() {
  log::SetMode(1);
  test_support::UseOwnLog("convert");
  test_support::EnsureWindow();
  world_ = test_support::OpenWorld();
  // A world that fails to open points to a physics or audio library that did not load.
  ASSERT_TRUE(world_) << "the physics or audio library did not load";
  // The real converters beside the engine (here: beside the test program).
  unsetenv(platform::kProgramDirVariable);
  char name[] = "/tmp/convert test-XXXXXX";  // a blank, so paths must stay one argument
  // mkdtemp fills in the XXXXXX of name in place and returns null on failure.
  ASSERT_TRUE(mkdtemp(name));
  folder_ = name;
}

void ConvertTest::TearDown() {
  // The world is closed before its files are removed. The error_code overload of remove_all
  // reports failure instead of throwing.
  test_support::CloseWorld(world_);
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
  test_support::RemoveOwnLog();
}

std::string ConvertTest::Export(const aiScene& scene, const Format& format, const std::string& name) {
  const std::string path = Path(name + "." + format.extension);
  Assimp::Exporter exporter;
  // An EXPECT, not an ASSERT, so the path is still returned after a failed export and the
  // library's error text appears with the failure.
  EXPECT_EQ(exporter.Export(&scene, format.exporter, path), AI_SUCCESS) << exporter.GetErrorString();
  return path;
}

std::string ConvertTest::WriteText(const std::string& name, const std::string& text) {
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // path is returned.
  std::ofstream(Path(name), std::ios::binary) << text;
  return Path(name);
}

std::vector<std::string> ConvertTest::Files() const {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder_)) names.push_back(e.path().filename().string());
  // directory_iterator gives no fixed order, hence the sort; only bare file names are kept, not
  // full paths.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace convert_test
