// modelconv's conversion run on scenes built in memory: which node becomes
// a mesh, a bone or a bare node, where skins go, and a skeleton that rests
// away from its bind pose still skins from the bind pose.
#include "tools/modelconv/scene_layout.h"

#include <map>
#include <utility>

#include "convert_fixture.h"
#include "engine/mesh/mesh_loading.h"
#include "tools/convert_support/convert_support.h"
#include "tools/gmf/gmf_writer.h"
#include "tools/modelconv/gmf_from_scene.h"
#include "tools/modelconv/key_sampler.h"

namespace convert_test {
namespace {

// One node: its parent ("" for the root) and the meshes it holds.
struct NodeSpec {
  NodeSpec(std::string name, std::string parent, std::vector<unsigned> meshes = {})
      : name(std::move(name)), parent(std::move(parent)), meshes(std::move(meshes)) {}
  std::string name, parent;
  std::vector<unsigned> meshes;
};

// Meshes of one triangle, each named "mesh<i>"; a mesh with bone names has
// its vertices weighted to them in turn.
std::unique_ptr<aiScene> Scene(const std::vector<NodeSpec>& nodes, const std::vector<std::vector<std::string>>& bones) {
  auto s = std::make_unique<aiScene>();
  std::map<std::string, aiNode*> made;
  std::map<aiNode*, std::vector<aiNode*>> children;
  for (const NodeSpec& spec : nodes) {
    auto* n = new aiNode(spec.name);
    made[spec.name] = n;
    if (!spec.meshes.empty()) {
      n->mNumMeshes = static_cast<unsigned>(spec.meshes.size());
      n->mMeshes = new unsigned[spec.meshes.size()];
      std::copy(spec.meshes.begin(), spec.meshes.end(), n->mMeshes);
    }
    if (spec.parent.empty()) {
      s->mRootNode = n;
    } else {
      n->mParent = made.at(spec.parent);
      children[n->mParent].push_back(n);
    }
  }
  for (auto& [parent, kids] : children) {
    parent->mNumChildren = static_cast<unsigned>(kids.size());
    parent->mChildren = new aiNode*[kids.size()];
    std::copy(kids.begin(), kids.end(), parent->mChildren);
  }
  s->mNumMaterials = 1;
  s->mMaterials = new aiMaterial* [1] { new aiMaterial() };
  s->mNumMeshes = static_cast<unsigned>(bones.size());
  s->mMeshes = new aiMesh*[bones.size()];
  for (std::size_t i = 0; i < bones.size(); ++i) {
    aiMesh* m = s->mMeshes[i] = new aiMesh();
    m->mName = "mesh" + std::to_string(i);
    m->mNumVertices = 3;
    m->mVertices = new aiVector3D[3]{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    m->mNumFaces = 1;
    m->mFaces = new aiFace[1];
    m->mFaces[0].mNumIndices = 3;
    m->mFaces[0].mIndices = new unsigned[3]{0, 1, 2};
    m->mNumBones = static_cast<unsigned>(bones[i].size());
    if (bones[i].empty()) continue;
    m->mBones = new aiBone*[bones[i].size()];
    for (std::size_t b = 0; b < bones[i].size(); ++b) {
      aiBone* bone = m->mBones[b] = new aiBone();
      bone->mName = bones[i][b];
      std::vector<aiVertexWeight> weights;
      for (unsigned v = 0; v < 3; ++v)
        if (v % bones[i].size() == b) weights.emplace_back(v, 1.f);
      bone->mNumWeights = static_cast<unsigned>(weights.size());
      bone->mWeights = new aiVertexWeight[weights.size() ? weights.size() : 1];
      std::copy(weights.begin(), weights.end(), bone->mWeights);
    }
  }
  return s;
}

// The planned tree in short: a name, then [N] for a bare node, [M<n>] for a
// mesh with n surfaces or [B<i>] for bone i, then the children in brackets.
std::string Describe(const modelconv::EntityPlan& e) {
  std::string out = e.name + "[";
  switch (e.kind) {
    case modelconv::EntityKind::kNode: out += "N"; break;
    case modelconv::EntityKind::kMesh: out += "M" + std::to_string(e.surfaces.size()); break;
    case modelconv::EntityKind::kBone: out += "B" + std::to_string(e.boneIndex); break;
  }
  out += "]";
  if (e.children.empty()) return out;
  out += "(";
  for (std::size_t i = 0; i < e.children.size(); ++i) out += (i ? " " : "") + Describe(*e.children[i]);
  return out + ")";
}

TEST(SceneLayout, NodesBecomeMeshesBonesAndBareNodes) {
  struct Case {
    const char* what;
    std::vector<NodeSpec> nodes;
    std::vector<std::vector<std::string>> bones;
    const char* planned;
  } cases[] = {
      {"a scene without bones",
       {{"Root", ""}, {"Cube", "Root", {0}}, {"Empty", "Root"}},
       {{}},
       "Root[N](Cube[M1] Empty[N])"},
      {"a skin beside its skeleton goes to their common parent; a bare end joint is a bone",
       {{"Root", ""}, {"Body", "Root", {0}}, {"Hips", "Root"}, {"Spine", "Hips"}, {"Head", "Spine"}},
       {{"Hips", "Spine"}},
       "Root[M1](Body[N] Hips[B0](Spine[B1](Head[B2])))"},
      {"a mesh node above its skeleton keeps its skin",
       {{"Root", ""}, {"Body", "Root", {0}}, {"Hips", "Body"}, {"Spine", "Hips"}},
       {{"Hips", "Spine"}},
       "Root[N](Body[M1](Hips[B0](Spine[B1])))"},
      {"a joint without weights between bones is a bone; a prop held by a hand is not",
       {{"Root", ""},
        {"Body", "Root", {0}},
        {"Chest", "Root"},
        {"LArm", "Chest"},
        {"Sword", "LArm", {1}},
        {"RArm", "Chest"}},
       {{"LArm", "RArm"}, {}},
       "Root[M1](Body[N] Chest[B0](LArm[B1](Sword[M1]) RArm[B2]))"},
      {"plain meshes of a bone or of a skin holder move to a child of their own",
       {{"Root", ""}, {"Rig", "Root", {2}}, {"Body", "Rig", {0}}, {"Hips", "Rig", {1}}},
       {{"Hips"}, {}, {}},
       "Root[N](Rig[M1](Body[N] Hips[B0](mesh1[M1]) mesh2[M1]))"},
      {"meshes that share a bone share the holder",
       {{"Root", ""}, {"A", "Root", {0}}, {"B", "Root", {1}}, {"Hips", "Root"}, {"Spine", "Hips"}},
       {{"Hips"}, {"Hips", "Spine"}},
       "Root[M2](A[N] B[N] Hips[B0](Spine[B1]))"},
      {"two skeletons, two holders",
       {{"Root", ""},
        {"Left", "Root"},
        {"LBody", "Left", {0}},
        {"LBone", "Left"},
        {"Right", "Root"},
        {"RBody", "Right", {1}},
        {"RBone", "Right"}},
       {{"LBone"}, {"RBone"}},
       "Root[N](Left[M1](LBody[N] LBone[B0]) Right[M1](RBody[N] RBone[B1]))"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::unique_ptr<aiScene> scene = Scene(c.nodes, c.bones);
    const modelconv::Layout layout = modelconv::PlanLayout(*scene);
    EXPECT_EQ(Describe(*layout.root), c.planned);
  }
}

TEST(SceneLayout, ScenesTheEngineCannotSkinAreRefused) {
  // A chain of 257 weighted bones.
  std::vector<NodeSpec> chain = {{"Root", ""}, {"Body", "Root", {0}}};
  std::vector<std::string> names;
  for (int i = 0; i < 257; ++i) {
    names.push_back("Bone" + std::to_string(i));
    chain.push_back({names.back(), i ? names[i - 1] : "Root"});
  }
  struct Case {
    const char* what;
    std::vector<NodeSpec> nodes;
    std::vector<std::vector<std::string>> bones;
    const char* says;
  } cases[] = {
      {"a bone naming no node",
       {{"Root", ""}, {"Body", "Root", {0}}},
       {{"Ghost"}},
       "the bone \"Ghost\" of the mesh \"mesh0\" names no node of the scene"},
      {"a skeleton starting at the root", {{"Root", "", {0}}}, {{"Root"}}, "starts at the scene's root"},
      {"more bones than skinning addresses", chain, {names}, "the scene has 257 bones; skinning addresses at most 256"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::unique_ptr<aiScene> scene = Scene(c.nodes, c.bones);
    try {
      modelconv::PlanLayout(*scene);
      ADD_FAILURE() << "planned";
    } catch (const convert::Failure& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
  }
}

// The FBX writer of the asset library cannot keep a rest pose apart from
// the bind pose, so this runs the conversion on the scene itself (right
// handed, no importer steps): the bones are written in the pose the weights
// were made in, and the animation (in seconds, so sampled at 30 frames a
// second) bends the skin as the source says.
TEST_F(ConvertTest, SkeletonRestingAwayFromItsBindPoseSkinsFromTheBindPose) {
  const std::unique_ptr<aiScene> scene = SkinnedScene(kBend, 25);
  const modelconv::Layout layout = modelconv::PlanLayout(*scene);
  const modelconv::SampledAnimation animation = modelconv::SampleAnimation(*scene, *scene->mAnimations[0]);
  EXPECT_EQ(animation.frames, 31);
  EXPECT_EQ(animation.rate, 30);
  modelconv::BuildStats stats;
  ASSERT_TRUE(gmf::WriteFile(Path("rest.gmf"), modelconv::BuildGMF(*scene, layout, &animation, stats)));
  EXPECT_EQ(stats.bones, 3);
  EXPECT_EQ(stats.frames, 31);

  Ref<TMesh> root = LoadMesh(Path("rest.gmf"), nullptr, 0);
  ASSERT_TRUE(root) << LogText();
  ASSERT_EQ(root->AnimationLength(0), 31);
  const TMat4 bind = root->mat;
  for (int key = 0; key < 3; ++key) {
    SCOPED_TRACE("key " + std::to_string(key));
    root->Animate(KeyFrame(key, 31), 1, 0, 1);
    ExpectColumnAtKey(*root, bind, kBend, key, AsIs);
  }
  root->Free();
}

}  // namespace
}  // namespace convert_test
