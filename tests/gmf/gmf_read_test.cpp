// Reading GMF files: a file written by the writer reads back to the same
// tree, keys, arrays, material and animation; the special shapes of files
// (a lone surface, nested top-level nodes, bone limits, version, animation
// only) load as the format says.
#include "gmf_fixture.h"

#include <cmath>

#include "engine/material/material.h"
#include "engine/mesh/gmf_loader.h"
#include "engine/mesh/gmf_node.h"
#include "engine/mesh/mesh_loading.h"
#include "engine/physics/shape.h"
#include "engine/scene/animation.h"
#include "engine/scene/bone.h"
#include "engine/surface/surface.h"

namespace gmf_test {
namespace {

void ExpectMatrixNear(const TMat4& a, const gmf::Matrix& b) {
  const auto x = a.ToArray();
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(x[i], b[i], 1e-5f) << "element " << i;
}

// The seven floats of each key: translation and rotation of the matrix.
std::vector<float> KeysOf(const std::vector<gmf::Matrix>& frames) {
  std::vector<float> keys;
  for (const auto& f : frames) {
    const TMat4 m = TMat4::FromArray(f);
    const TQuat q = m.Rotation();
    for (float v : {m.tx, m.ty, m.tz, q.x, q.y, q.z, q.w}) keys.push_back(v);
  }
  return keys;
}

TEST_F(GMFTest, WrittenFileReadsBackToTheSameTree) {
  Sample s;
  WriteText("paint.mat", "zsort=0\n");
  const std::string path = Write("sample.gmf", SampleFile(&s));
  Ref<TMesh> root = LoadMesh(path, nullptr, kLoadMeshUnique);
  ASSERT_TRUE(root);

  // The root: transform, keys (lower-cased), surfaces, bone count.
  ExpectMatrixNear(root->mat, s.rootTransform);
  EXPECT_EQ(root->GetKey("name", ""), "hull");
  EXPECT_EQ(root->GetKey("class", ""), "Ship");
  EXPECT_EQ(root->bonecount, 4);
  EXPECT_EQ(root->queriesenabled, 1);  // a file with bones
  ASSERT_EQ(root->CountSurfaces(), 1);

  // The surface: every array as written, in the engine's layout.
  TSurface& surface = *root->GetSurface(1);
  EXPECT_EQ(surface.bonecount, 4);
  EXPECT_EQ(surface.CountVertices(), 4);
  EXPECT_EQ(surface.CountTriangles(), 2);
  struct Array {
    const Ref<TVertexArray>& array;
    std::vector<std::uint8_t> written;
    int target, unit;
  } arrays[] = {
      {surface.vertexarray, BytesOf(s.positions), TVertexArray::kVertexArray, 0},
      {surface.normalarray, BytesOf(s.normals), TVertexArray::kNormalArray, 0},
      {surface.texcoordarray[0], BytesOf(s.uv0), TVertexArray::kTexCoordArray, 0},
      {surface.texcoordarray[1], BytesOf(s.uv1), TVertexArray::kTexCoordArray, 1},
      {surface.colorarray, s.colors, TVertexArray::kColorArray, 0},
      {surface.tangentarray, BytesOf(s.tangents), TVertexArray::kTexCoordArray, 2},
      {surface.binormalarray, BytesOf(s.binormals), TVertexArray::kTexCoordArray, 3},
      {surface.boneindicearray, s.boneIndices, TVertexArray::kBoneIndexAttribute, 0},
      {surface.boneweightarray, s.boneWeights, TVertexArray::kColorArray, 0},
  };
  for (const Array& a : arrays) {
    ASSERT_TRUE(a.array);
    EXPECT_EQ(BytesOf(a.array->data), a.written) << "target " << a.target << " unit " << a.unit;
    EXPECT_EQ(a.array->target, a.target);
    EXPECT_EQ(a.array->textureunit, a.unit);
    EXPECT_EQ(a.array->dynamic, 0);
  }
  ASSERT_TRUE(surface.indicearray);
  EXPECT_EQ(surface.indicearray->type_, TElementArray::kUnsignedShort);
  EXPECT_EQ(BytesOf(surface.indicearray->data), BytesOf(s.indices));
  EXPECT_FLOAT_EQ(root->localaabb.x1, 1);  // the mesh's box is its surfaces'
  EXPECT_FLOAT_EQ(root->localaabb.y1, 1);

  // The material: the bare name with ".mat" in the file's folder.
  ASSERT_TRUE(surface.material);
  EXPECT_NE(surface.material->GetName().find("paint.mat"), std::string::npos);
  EXPECT_EQ(surface.preferredMaterialName, "abstract::textures\\paint.tga");

  // The children in file order: the bone, then the NODE (a mesh without
  // surfaces that keeps the box it was given).
  ASSERT_EQ(root->CountChildren(), 2);
  TEntity& bone = *root->GetChild(1);
  TEntity& node = *root->GetChild(2);
  EXPECT_EQ(bone.GetClass(), kClassBone);
  EXPECT_EQ(bone.animMatrixIndex, 3);
  EXPECT_EQ(bone.bonecount, 4);
  EXPECT_EQ(bone.hasoriginalmatinverse, 1);
  const TMat4 identity = bone.originalmatinverse.Times(bone.mat);
  ExpectMatrixNear(identity, gmf::Identity());
  EXPECT_EQ(node.GetClass(), kClassMesh);
  EXPECT_EQ(static_cast<TMesh&>(node).CountSurfaces(), 0);
  EXPECT_EQ(node.GetKey("name", ""), "socket");
  const float* box = &node.localaabb.x0;
  for (int i = 0; i < 13; ++i) EXPECT_EQ(box[i], s.box[i]) << "box value " << i;

  // Animation: sequence 0 of every entity is as long as the longest keys.
  for (TEntity* e : {static_cast<TEntity*>(root.get()), &bone, &node}) EXPECT_EQ(AnimationOf(*e).Length(0), 3);
  ASSERT_TRUE(AnimationOf(*root).Keys(0));
  ASSERT_TRUE(AnimationOf(bone).Keys(0));
  EXPECT_EQ(AnimationOf(node).Keys(0), nullptr);
  const std::vector<float> rootKeys = KeysOf(s.rootKeys), boneKeys = KeysOf(s.boneKeys);
  const auto& readRoot = AnimationOf(*root).Keys(0)->animkeys;
  const auto& readBone = AnimationOf(bone).Keys(0)->animkeys;
  ASSERT_EQ(readRoot.size(), rootKeys.size());
  ASSERT_EQ(readBone.size(), boneKeys.size());
  for (std::size_t i = 0; i < rootKeys.size(); ++i) EXPECT_NEAR(readRoot[i], rootKeys[i], 1e-6f) << i;
  for (std::size_t i = 0; i < boneKeys.size(); ++i) EXPECT_NEAR(readBone[i], boneKeys[i], 1e-6f) << i;
  EXPECT_EQ(bone.animMesh.get(), root.get());
}

TEST_F(GMFTest, MaterialNotFoundLeavesTheNameAndWarns) {
  const std::string path = Write("sample.gmf", SampleFile());
  Ref<TMesh> root = LoadMesh(path, nullptr, kLoadMeshUnique);
  ASSERT_TRUE(root);
  TSurface& surface = *root->GetSurface(1);
  EXPECT_FALSE(surface.material);
  EXPECT_EQ(surface.preferredMaterialName, "abstract::textures\\paint.tga");
  EXPECT_EQ(LogCount("Warning: Failed to load material \"paint.mat\"."), 1);
}

TEST_F(GMFTest, ShapesOfFiles) {
  const std::vector<float> tri = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  // A lone surface at the top becomes the one surface of a "Root" mesh.
  {
    gmf::Node file = gmf::File();
    gmf::Node& surface = file.Add(gmf::Surface());
    surface.Add(gmf::Positions(tri));
    surface.Add(gmf::Indices8({0, 1, 2}));
    Ref<TMesh> m = LoadMesh(Write("lone.gmf", file), nullptr, kLoadMeshUnique);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->GetKey("name", ""), "Root");
    ASSERT_EQ(m->CountSurfaces(), 1);
    EXPECT_EQ(m->GetSurface(1)->indicearray->type_, TElementArray::kUnsignedByte);
    EXPECT_EQ(m->GetSurface(1)->CountTriangles(), 1);
    EXPECT_EQ(m->bonecount, 1);
    EXPECT_EQ(AnimationOf(*m).Length(0), 0);
    EXPECT_EQ(m->queriesenabled, 0);
  }
  // A second top-level NODE goes under the first; texture coordinates fill
  // set 0, then set 1, and a third replaces set 1; 32-bit indices.
  {
    gmf::Node file = gmf::File();
    gmf::Node& first = file.Add(gmf::Group(gmf::Identity()));
    file.Add(gmf::Group(gmf::Translation(5, 0, 0)));
    gmf::Node& mesh = first.Add(gmf::Mesh(gmf::Identity()));
    gmf::Node& surface = mesh.Add(gmf::Surface());
    surface.Add(gmf::Positions(tri));
    for (float u : {1.f, 2.f, 3.f}) surface.Add(gmf::TexCoords({u, 0, u, 0, u, 0}));
    surface.Add(gmf::Indices32({0, 1, 2}));
    Ref<TMesh> m = LoadMesh(Write("nodes.gmf", file), nullptr, kLoadMeshUnique);
    ASSERT_TRUE(m);
    ASSERT_EQ(m->CountChildren(), 2);
    EXPECT_FLOAT_EQ(m->GetChild(2)->position.x, 5);
    auto& s = *static_cast<TMesh*>(m->GetChild(1))->GetSurface(1);
    EXPECT_FLOAT_EQ(s.texcoordarray[0]->data.PeekFloat(0), 1);
    EXPECT_FLOAT_EQ(s.texcoordarray[1]->data.PeekFloat(0), 3);
    EXPECT_EQ(s.indicearray->type_, TElementArray::kUnsignedInt);
  }
}

// A mesh with `bones` BONE nodes below it, indices 0 up.
gmf::Node Skeleton(int bones) {
  gmf::Node file = gmf::File();
  gmf::Node& mesh = file.Add(gmf::Mesh(gmf::Identity()));
  gmf::Node& surface = mesh.Add(gmf::Surface());
  surface.Add(gmf::Positions({0, 0, 0, 1, 0, 0, 0, 1, 0}));
  surface.Add(gmf::Indices16({0, 1, 2}));
  for (int i = 0; i < bones; ++i) mesh.Add(gmf::Bone(gmf::Translation(0, float(i), 0), i % 256));
  return file;
}

TEST_F(GMFTest, BoneLimit) {
  const int before = Entities();
  Ref<TMesh> ok = LoadMesh(Write("256.gmf", Skeleton(256)), nullptr, kLoadMeshUnique);
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->CountChildren(), 256);
  EXPECT_EQ(ok->bonecount, 256);
  ok->Free();
  EXPECT_EQ(Entities(), before);

  EXPECT_FALSE(LoadMesh(Write("257.gmf", Skeleton(257)), nullptr, kLoadMeshUnique));
  EXPECT_EQ(LogCount("Warning: Mesh exceeds maximum number of bones (256 allow, mesh has 257)."), 1);
  EXPECT_EQ(Entities(), before);
}

TEST_F(GMFTest, OtherVersionIsRefused) {
  gmf::Node file = SampleFile();
  file.payload.clear();
  file.Int(2);
  EXPECT_FALSE(LoadMesh(Write("v2.gmf", file), nullptr, kLoadMeshUnique));
  EXPECT_EQ(LogCount("File version not supported,"), 1);
  EXPECT_EQ(Entities(), 0);
}

TEST_F(GMFTest, AnimationOnlySkipsSurfaces) {
  Ref<TMesh> m;
  {
    AnimationOnlyScope animationOnly;
    m = LoadMesh(Write("sample.gmf", SampleFile()), nullptr, kLoadMeshUnique);
  }
  ASSERT_TRUE(m);
  EXPECT_EQ(m->CountSurfaces(), 0);
  EXPECT_EQ(LogCount("Failed to load material"), 0);
  ASSERT_EQ(m->CountChildren(), 2);
  EXPECT_EQ(m->GetChild(1)->GetClass(), kClassBone);
  EXPECT_EQ(AnimationOf(*m).Length(0), 3);
  EXPECT_TRUE(AnimationOf(*m->GetChild(1)).Keys(0));
}

TEST(GMFNames, StripProtocolAndTags) {
  EXPECT_EQ(StripProtocol("abstract::a/b.mat"), "a/b.mat");
  EXPECT_EQ(StripProtocol("zip::x.pak::y.mat"), "x.pak");
  EXPECT_EQ(StripProtocol("plain/b.mat"), "plain/b.mat");
  EXPECT_EQ(TGMFNode::TagName(8), "ANIMATIONKEYS");
  EXPECT_EQ(TGMFNode::TagName(11), "UNKNOWN 11");
}

}  // namespace
}  // namespace gmf_test

namespace gmf_test {
namespace {

// A surface of one small triangle near the origin with a collision record.
gmf::Node TriangleWithCollision(const std::vector<std::uint8_t>& record) {
  gmf::Node file = gmf::File();
  gmf::Node& surface = file.Add(gmf::Mesh(gmf::Identity())).Add(gmf::Surface());
  surface.Add(gmf::Positions({0, 0, 0, 1, 0, 0, 0, 1, 0}));
  surface.Add(gmf::Indices16({0, 1, 2}));
  surface.Add(gmf::Collision(record));
  return file;
}

TEST_F(GMFTest, PrebuiltCollisionIsKept) {
  // A box of side 10 around the origin: a ray at (4, 4) meets it, but not
  // the triangle.
  Ref<TShape> box = CreateShapeBox(10, 10, 10);
  ASSERT_TRUE(box);
  auto record = New<MemoryStream>();
  ASSERT_EQ(box->Save(*record), 1);
  struct Case {
    const char* name;
    std::vector<std::uint8_t> record;
    int hit;  // ray cast result at (4, 4)
  } cases[] = {
      {"box", record->Bytes(), 1},
      {"junk", {220, 0, 0, 0, 1, 2, 3}, 0},  // not a collision: the triangle's own tree
      {"empty", {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Ref<TMesh> m = LoadMesh(Write("collision.gmf", TriangleWithCollision(c.record)), nullptr, kLoadMeshUnique);
    ASSERT_TRUE(m);
    TSurface& s = *m->GetSurface(1);
    TVec3 position, normal;
    EXPECT_EQ(s.RayCast({4, 4, -20}, {4, 4, 20}, position, normal, 0, 1) != 0, c.hit == 1);
    EXPECT_NE(s.RayCast({0.2f, 0.2f, -20}, {0.2f, 0.2f, 20}, position, normal, 0, 1), 0);
    m->Free();
  }
}

}  // namespace
}  // namespace gmf_test
