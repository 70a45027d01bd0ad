// Models written by the asset library as FBX or COLLADA files load through
// LoadMesh with the real converter programs: the cube keeps its vertices,
// winding and material; the skinned column keeps its hierarchy and bends its
// bones and skin as the source's keys say; LoadAnimation takes the keys of
// another file of the same rig.
#include <cmath>
#include <filesystem>

#include "convert_fixture.h"
#include "engine/core/abstract_path.h"
#include "engine/material/material.h"
#include "engine/mesh/mesh.h"
#include "engine/mesh/mesh_loading.h"
#include "engine/mesh/primitives.h"
#include "engine/surface/surface.h"

namespace convert_test {
namespace {

namespace fs = std::filesystem;

bool Near(const TVec3& a, const TVec3& b) { return (a - b).Length() < 1e-4f; }

TMesh& AsMesh(TEntity& e) {
  EXPECT_EQ(e.GetClass(), kClassMesh);
  return static_cast<TMesh&>(e);
}

// Every triangle of the surface, by its corners' order, faces the way its
// corners' normals point.
int TrianglesFacingTheirNormals(const TSurface& s) {
  int facing = 0;
  for (int t = 0; t < s.CountTriangles(); ++t) {
    const int a = s.TriangleVertex(t, 0), b = s.TriangleVertex(t, 1), c = s.TriangleVertex(t, 2);
    const TVec3 face =
        Cross(s.GetVertexPosition(b) - s.GetVertexPosition(a), s.GetVertexPosition(c) - s.GetVertexPosition(a));
    if (Dot(face, s.GetVertexNormal(a)) > 0) ++facing;
  }
  return facing;
}

// The entity tree below the root has the source's nodes, names and order.
void ExpectSameTree(const aiNode& source, TEntity& loaded) {
  ASSERT_EQ(loaded.CountChildren(), static_cast<int>(source.mNumChildren)) << source.mName.C_Str();
  for (unsigned i = 0; i < source.mNumChildren; ++i) {
    TEntity& child = *loaded.GetChild(static_cast<int>(i) + 1);
    EXPECT_EQ(child.GetKey("name", ""), source.mChildren[i]->mName.C_Str());
    ExpectSameTree(*source.mChildren[i], child);
  }
}

class ConvertedModel : public ConvertTest, public testing::WithParamInterface<Format> {
 protected:
  // Loads the source and checks the log of its conversion: a COLLADA file
  // goes to FBX first, and the FBX file then to GMF beside it.
  Ref<TMesh> LoadConverted(const std::string& source, const std::string& stem) {
    Ref<TMesh> root = LoadMesh(source, nullptr, 0);
    EXPECT_TRUE(root) << LogText();
    EXPECT_EQ(LogCount("Converting mesh \"" + paths::AbstractPath(source) + "\"..."), 1);
    if (std::string(GetParam().extension) == "dae") {
      EXPECT_EQ(LogCount("sceneconv: wrote \"" + Path(stem + ".fbx") + "\""), 1) << LogText();
      EXPECT_EQ(LogCount("Converting mesh \"" + paths::AbstractPath(Path(stem + ".fbx")) + "\"..."), 1);
    }
    EXPECT_EQ(LogCount("modelconv: wrote \"" + Path(stem + ".gmf") + "\""), 1) << LogText();
    EXPECT_TRUE(fs::is_regular_file(Path(stem + ".gmf")));
    return root;
  }
};

TEST_P(ConvertedModel, CubeKeepsItsVerticesWindingAndMaterial) {
  WriteText("Crate.mat", "zsort=0\n");
  const std::unique_ptr<aiScene> scene = CubeScene();
  Ref<TMesh> root = LoadConverted(Export(*scene, GetParam(), "crate box"), "crate box");
  ASSERT_TRUE(root);
  ExpectSameTree(*scene->mRootNode, *root);
  EXPECT_EQ(root->CountSurfaces(), 0);
  TMesh& cube = AsMesh(*root->GetChild(1));
  ASSERT_EQ(cube.CountSurfaces(), 1);
  const TSurface& s = *cube.GetSurface(1);
  EXPECT_EQ(s.CountVertices(), 24);
  EXPECT_EQ(s.CountTriangles(), 12);
  EXPECT_TRUE(s.normalarray && s.texcoordarray[0] && s.tangentarray && s.binormalarray);
  EXPECT_FALSE(s.texcoordarray[1] || s.colorarray || s.boneindicearray || s.boneweightarray);

  // The material by its name, beside the model.
  EXPECT_EQ(s.preferredMaterialName, "Crate.mat");
  ASSERT_TRUE(s.material) << LogText();
  EXPECT_NE(s.material->GetName().find("crate.mat"), std::string::npos) << s.material->GetName();

  // Mirrored in z, texture rows from the top: the source's corner
  // (0.5, 0.5, 0.5) of the face looking along +z, at (1, 1) in the texture.
  int corners = 0;
  for (int v = 0; v < s.CountVertices(); ++v) {
    if (!Near(s.GetVertexPosition(v), {0.5f, 0.5f, -0.5f}) || !Near(s.GetVertexNormal(v), {0, 0, -1})) continue;
    ++corners;
    EXPECT_NEAR(s.GetVertexTexCoords(v, 0).x, 1, 1e-5f);
    EXPECT_NEAR(s.GetVertexTexCoords(v, 0).y, 0, 1e-5f);
    // Tangent and binormal along growing u and v, as the engine makes them.
    ExpectNear(s.GetVertexTangent(v), {1, 0, 0});
    ExpectNear(s.GetVertexBinormal(v), {0, -1, 0});
  }
  EXPECT_EQ(corners, 1);
  // Wound as the engine's own cube is.
  Ref<TMesh> own = CreateCube(nullptr);
  EXPECT_EQ(TrianglesFacingTheirNormals(*own->GetSurface(1)), 12);
  EXPECT_EQ(TrianglesFacingTheirNormals(s), 12);
  own->Free();
  root->Free();
}

TEST_P(ConvertedModel, SkinnedMeshKeepsItsRigAndBendsAtEveryKey) {
  // The asset library's FBX writer takes the bind pose from where the nodes
  // rest, so only a COLLADA source can keep a rest pose apart from it.
  const bool collada = std::string(GetParam().extension) == "dae";
  const std::unique_ptr<aiScene> scene = SkinnedScene(kBend, collada ? 25.f : 0.f);
  Ref<TMesh> root = LoadConverted(Export(*scene, GetParam(), "walker"), "walker");
  ASSERT_TRUE(root);

  // The tree: the root holds the skin, the mesh's own node is left bare, the
  // skeleton's nodes are bones.
  ExpectSameTree(*scene->mRootNode, *root);
  ASSERT_EQ(root->CountSurfaces(), 1);
  const TSurface& skin = *root->GetSurface(1);
  EXPECT_EQ(skin.CountVertices(), 12);
  EXPECT_EQ(skin.CountTriangles(), 16);
  ASSERT_TRUE(skin.boneindicearray && skin.boneweightarray);
  EXPECT_EQ(AsMesh(*root->GetChild(1)).CountSurfaces(), 0);
  TEntity* hips = root->GetChild(2);
  TEntity* spine = hips->GetChild(1);
  TEntity* head = spine->GetChild(1);
  for (TEntity* bone : {hips, spine, head}) {
    EXPECT_EQ(bone->GetClass(), kClassBone) << bone->GetKey("name", "");
    EXPECT_EQ(bone->animMesh.get(), root.get());
  }
  EXPECT_EQ(hips->animMatrixIndex, 0);
  EXPECT_EQ(spine->animMatrixIndex, 1);
  EXPECT_EQ(head->animMatrixIndex, 2);
  EXPECT_EQ(root->bonecount, 3);

  // Every vertex's weights add up to one.
  const std::uint8_t* weights = skin.boneweightarray->data.Data();
  for (int v = 0; v < 12; ++v)
    EXPECT_EQ(weights[4 * v] + weights[4 * v + 1] + weights[4 * v + 2] + weights[4 * v + 3], 255);

  // The keys at the first, middle and last frame.
  const int frames = root->AnimationLength(0);
  ASSERT_GE(frames, 3);
  ASSERT_EQ((frames - 1) % 2, 0) << frames;
  const TMat4 bind = root->mat;
  for (int key = 0; key < 3; ++key) {
    SCOPED_TRACE("key " + std::to_string(key));
    root->Animate(KeyFrame(key, frames), 1, 0, 1);
    ExpectColumnAtKey(*root, bind, kBend, key, Mirrored);
  }
  root->Free();
}

TEST_P(ConvertedModel, AnimationOfTheSameRigLoadsAsASecondSequence) {
  Ref<TMesh> root = LoadConverted(Export(*SkinnedScene(kBend), GetParam(), "walker"), "walker");
  ASSERT_TRUE(root);
  const std::string wave = Export(*SkinnedScene(kWave), GetParam(), "wave");
  EXPECT_EQ(root->LoadAnimation(wave), 1) << LogText();
  EXPECT_TRUE(fs::is_regular_file(Path("wave.gmf")));
  ASSERT_EQ(root->CountAnimations(), 2);
  const int frames = root->AnimationLength(1);
  ASSERT_GE(frames, 3);
  TEntity* spine = root->GetChild(2)->GetChild(1);
  root->Animate(KeyFrame(2, frames), 1, 1, 1);
  ExpectNear(spine->mat.Translation(), Mirrored(SpinePoint(kWave, 2, {0, 0, 0})));
  root->Animate(KeyFrame(2, frames), 1, 0, 1);
  ExpectNear(spine->mat.Translation(), Mirrored(SpinePoint(kBend, 2, {0, 0, 0})));
  root->Free();
}

INSTANTIATE_TEST_SUITE_P(Formats, ConvertedModel, testing::Values(kFBX, kCollada),
                         [](const testing::TestParamInfo<Format>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace convert_test
