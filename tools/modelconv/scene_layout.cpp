/*
 * Plans the entity tree before anything is written: which nodes are bones, which node holds each
 * skinned mesh, the bone numbers and each entity's local transform. Planner::Plan runs fixed
 * steps, each reading what the earlier ones filled in. Index records depth-first order, depths,
 * scene transforms and names. FindSkins and GroupSkins gather boned meshes into groups with a
 * holder and a skeleton, and ExtendSkeletons adds bare nodes below bones. NumberBones numbers the
 * bones, PlaceBones sets bind-pose transforms and PlanEntity builds the EntityPlan tree.
 * PlanLayout rejects a scene without a root and runs one Planner.
 */
#include "tools/modelconv/scene_layout.h"

#include <unordered_set>

#include "engine/mesh/gmf_format.h"
#include "tools/convert_support/convert_support.h"

namespace modelconv {

namespace {

using NodeSet = std::unordered_set<const aiNode*>;

// A mesh with bones, as one node holds it.
struct Skin {
  const aiNode* node;
  unsigned mesh;
  std::vector<const aiNode*> bones;  // the node of each of the mesh's bones
};

// Meshes that share bones, with their holder and skeleton.
struct SkinGroup {
  std::vector<int> skins;
  NodeSet weighted;  // nodes that bone weights refer to
  const aiNode* holder = nullptr;
  NodeSet skeleton;
};

class Planner {
 public:
  explicit Planner(const aiScene& scene) : scene_(scene) {}

  // The order matters: Shape needs Index's depths, NumberBones needs the final skeleton, and
  // PlaceBones relies on order_ putting parents first.
  Layout Plan() {
    Index(scene_.mRootNode, aiMatrix4x4(), 0);
    FindSkins();
    GroupSkins();
    ExtendSkeletons();
    NumberBones();
    PlaceBones();
    layout_.root = PlanEntity(scene_.mRootNode);
    return std::move(layout_);
  }

 private:
  void Index(const aiNode* n, const aiMatrix4x4& parentGlobal, int depth) {
    order_.push_back(n);
    depth_[n] = depth;
    // A node's scene transform is its parent's times its own, with points as column vectors.
    global_[n] = parentGlobal * n->mTransformation;
    // The first node of a name wins, as in the importer's own look-ups.
    layout_.nodeByName.emplace(n->mName.C_Str(), n);
    for (unsigned i = 0; i < n->mNumChildren; ++i) Index(n->mChildren[i], global_[n], depth + 1);
  }

  const aiMesh& MeshOf(const aiNode* n, unsigned i) const { return *scene_.mMeshes[n->mMeshes[i]]; }

  void FindSkins() {
    for (const aiNode* n : order_) {
      for (unsigned i = 0; i < n->mNumMeshes; ++i) {
        const aiMesh& m = MeshOf(n, i);
        if (!m.HasBones()) continue;
        Skin skin{n, n->mMeshes[i], {}};
        for (unsigned b = 0; b < m.mNumBones; ++b) {
          const std::string name = m.mBones[b]->mName.C_Str();
          auto it = layout_.nodeByName.find(name);
          if (it == layout_.nodeByName.end())
            throw convert::Failure("the bone " + convert::Quoted(name) + " of the mesh " +
                                   convert::Quoted(m.mName.C_Str()) + " names no node of the scene");
          skin.bones.push_back(it->second);
        }
        skins_.push_back(std::move(skin));
      }
    }
  }

  // Union-find with path halving: each step links i to its grandparent before moving on.
  int Find(int i) {
    while (unionParent_[i] != i) i = unionParent_[i] = unionParent_[unionParent_[i]];
    return i;
  }
  void Unite(int a, int b) { unionParent_[Find(a)] = Find(b); }

  // Lifts the deeper node to the other's depth, then climbs both together until they meet; both
  // must hang from the same root.
  const aiNode* CommonAncestor(const aiNode* a, const aiNode* b) const {
    while (depth_.at(a) > depth_.at(b)) a = a->mParent;
    while (depth_.at(b) > depth_.at(a)) b = b->mParent;
    while (a != b) a = a->mParent, b = b->mParent;
    return a;
  }

  // The holder and skeleton of a group whose skins and weighted nodes are set.
  void Shape(SkinGroup& g) {
    // Example: skin node M and bones Hips and Spine under Armature give Armature as holder. If M
    // hung below Hips, the common ancestor Hips is weighted, so the loop climbs on to Armature.
    const aiNode* top = skins_[g.skins.front()].node;
    for (int s : g.skins) top = CommonAncestor(top, skins_[s].node);
    for (const aiNode* b : g.weighted) top = CommonAncestor(top, b);
    while (top && g.weighted.count(top)) top = top->mParent;
    if (!top)
      throw convert::Failure("the skeleton of the mesh " +
                             convert::Quoted(scene_.mMeshes[skins_[g.skins.front()].mesh]->mName.C_Str()) +
                             " starts at the scene's root, so no node above it can hold the skin");
    g.holder = top;
    for (const aiNode* b : g.weighted)
      for (const aiNode* p = b; p != top; p = p->mParent) g.skeleton.insert(p);
  }

  static bool Overlap(const SkinGroup& a, const SkinGroup& b) {
    auto touches = [](const SkinGroup& g, const aiNode* n) { return n == g.holder || g.skeleton.count(n); };
    if (touches(a, b.holder)) return true;
    for (const aiNode* n : b.skeleton)
      if (touches(a, n)) return true;
    return false;
  }

  // Meshes sharing a bone share a group; so do groups whose skeletons or
  // holders meet, since a node can be a bone of one skeleton only, and a
  // holder cannot be a bone.
  void GroupSkins() {
    unionParent_.resize(skins_.size());
    for (std::size_t i = 0; i < skins_.size(); ++i) unionParent_[i] = static_cast<int>(i);
    std::unordered_map<const aiNode*, int> user;
    for (std::size_t i = 0; i < skins_.size(); ++i)
      for (const aiNode* b : skins_[i].bones) {
        auto [it, fresh] = user.emplace(b, static_cast<int>(i));
        // The first skin that uses a bone is recorded, and each later user is united with it.
        if (!fresh) Unite(static_cast<int>(i), it->second);
      }
    // Each pass rebuilds the groups from the union-find roots, reshapes them and merges at most
    // one overlapping pair. Every merge removes one group, so the loop ends when no pair overlaps.
    for (bool merged = true; merged;) {
      merged = false;
      groups_.clear();
      std::unordered_map<int, std::size_t> groupOf;
      for (std::size_t i = 0; i < skins_.size(); ++i) {
        auto [it, fresh] = groupOf.emplace(Find(static_cast<int>(i)), groups_.size());
        if (fresh) groups_.emplace_back();
        SkinGroup& g = groups_[it->second];
        g.skins.push_back(static_cast<int>(i));
        g.weighted.insert(skins_[i].bones.begin(), skins_[i].bones.end());
      }
      for (SkinGroup& g : groups_) Shape(g);
      for (std::size_t a = 0; a < groups_.size() && !merged; ++a)
        for (std::size_t b = a + 1; b < groups_.size() && !merged; ++b)
          if (Overlap(groups_[a], groups_[b])) {
            Unite(groups_[a].skins.front(), groups_[b].skins.front());
            merged = true;
          }
    }
    for (std::size_t g = 0; g < groups_.size(); ++g) {
      // Overlap merges groups that share a holder, so each holder maps to one group.
      holderOf_.emplace(groups_[g].holder, g);
      skeleton_.insert(groups_[g].skeleton.begin(), groups_[g].skeleton.end());
    }
  }

  bool IsHolder(const aiNode* n) const { return holderOf_.count(n) != 0; }

  // Bare nodes below a bone (end sites, helpers) move with the skeleton and
  // are bones too; a node with meshes below a bone is something carried.
  void ExtendSkeletons() {
    std::vector<const aiNode*> todo(skeleton_.begin(), skeleton_.end());
    while (!todo.empty()) {
      const aiNode* n = todo.back();
      todo.pop_back();
      for (unsigned i = 0; i < n->mNumChildren; ++i) {
        const aiNode* c = n->mChildren[i];
        // Children with meshes, holders and nodes that are already bones stop the walk, so nothing
        // below them is added through them.
        if (c->mNumMeshes != 0 || IsHolder(c) || skeleton_.count(c)) continue;
        skeleton_.insert(c);
        todo.push_back(c);
      }
    }
  }

  void NumberBones() {
    for (const aiNode* n : order_)
      if (skeleton_.count(n)) layout_.boneIndex.emplace(n, layout_.boneCount++);
    if (layout_.boneCount > gmf::kMaxBones)
      throw convert::Failure("the scene has " + std::to_string(layout_.boneCount) +
                             " bones; skinning addresses at most " + std::to_string(gmf::kMaxBones));
  }

  // Weighted bones take the pose the weights were made in: the node of the
  // mesh, then the inverse of the bone's offset matrix. Other nodes keep
  // their transform relative to their parent.
  void PlaceBones() {
    std::unordered_map<const aiNode*, aiMatrix4x4> bind;
    for (const Skin& skin : skins_) {
      const aiMesh& m = *scene_.mMeshes[skin.mesh];
      for (unsigned b = 0; b < m.mNumBones; ++b)
        bind.emplace(skin.bones[b], global_[skin.node] * aiMatrix4x4(m.mBones[b]->mOffsetMatrix).Inverse());
    }
    for (const aiNode* n : order_) {
      const aiMatrix4x4 parent = n->mParent ? written_[n->mParent] : aiMatrix4x4();
      auto it = bind.find(n);
      if (it == bind.end()) {
        local_[n] = n->mTransformation;
        written_[n] = parent * n->mTransformation;
      } else {
        // This choice makes the parent's written transform times local equal the bind pose
        // exactly.
        local_[n] = aiMatrix4x4(parent).Inverse() * it->second;
        written_[n] = it->second;
      }
    }
  }

  std::unique_ptr<EntityPlan> PlanEntity(const aiNode* n) {
    auto e = std::make_unique<EntityPlan>();
    e->node = n;
    e->name = n->mName.C_Str();
    e->local = local_[n];
    const bool bone = skeleton_.count(n) != 0;
    if (bone) e->boneIndex = layout_.boneIndex.at(n);

    if (auto it = holderOf_.find(n); it != holderOf_.end()) {
      // A skinned mesh's surface transform goes from its node's scene placement into the holder's
      // written placement.
      const aiMatrix4x4 toHolder = aiMatrix4x4(written_[n]).Inverse();
      for (int s : groups_[it->second].skins)
        e->surfaces.push_back({skins_[s].mesh, toHolder * global_[skins_[s].node], true});
    }
    std::vector<SurfacePlan> plain;
    for (unsigned i = 0; i < n->mNumMeshes; ++i)
      if (!MeshOf(n, i).HasBones()) plain.push_back({n->mMeshes[i], aiMatrix4x4(), false});

    std::unique_ptr<EntityPlan> carried;
    // A bone or holder that also holds unboned meshes moves them to a new child mesh entity,
    // appended after the node's real children.
    if (!plain.empty() && (bone || IsHolder(n))) {
      carried = std::make_unique<EntityPlan>();
      const std::string meshName = scene_.mMeshes[plain.front().mesh]->mName.C_Str();
      // Example: node "Hand" with an unnamed mesh gives "Hand_mesh", while a mesh named "Sword"
      // keeps "Sword".
      carried->name = meshName.empty() || meshName == e->name ? e->name + "_mesh" : meshName;
      carried->kind = EntityKind::kMesh;
      carried->surfaces = std::move(plain);
    } else {
      e->surfaces.insert(e->surfaces.end(), plain.begin(), plain.end());
    }
    e->kind = bone ? EntityKind::kBone : e->surfaces.empty() ? EntityKind::kNode : EntityKind::kMesh;
    for (unsigned i = 0; i < n->mNumChildren; ++i) e->children.push_back(PlanEntity(n->mChildren[i]));
    if (carried) e->children.push_back(std::move(carried));
    return e;
  }

  const aiScene& scene_;
  Layout layout_;
  std::vector<const aiNode*> order_;  // depth first, parents before children
  std::unordered_map<const aiNode*, int> depth_;
  std::unordered_map<const aiNode*, aiMatrix4x4> global_;   // as the scene places them
  std::unordered_map<const aiNode*, aiMatrix4x4> written_;  // as the file will place them
  std::unordered_map<const aiNode*, aiMatrix4x4> local_;
  std::vector<Skin> skins_;
  std::vector<int> unionParent_;
  std::vector<SkinGroup> groups_;
  std::unordered_map<const aiNode*, std::size_t> holderOf_;
  NodeSet skeleton_;
};

}  // namespace

Layout PlanLayout(const aiScene& scene) {
  if (!scene.mRootNode) throw convert::Failure("the scene has no nodes");
  return Planner(scene).Plan();
}

}  // namespace modelconv
