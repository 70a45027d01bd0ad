// TOctreeNode: one cube of a world's scene octree. Children are made on
// demand; each node keeps its own entities in one list per view-range class
// (0 to 4) and counts the entities of its whole subtree per class, so that
// the walks skip subtrees without entities and classes out of a camera's
// reach.
//
// The tree holds a world's top-level entities, each in the smallest node
// whose cube holds its recursive box. It answers three questions: which
// entities a camera may see (ForEachVisibleEntityDo), which a pick segment
// may hit (Raycast) and which overlap a box (ForEachEntityInAABBDo).
//
// The camera walk runs every frame for every view over nodes and entities
// spread through memory, so its time goes to fetching them. Each node
// therefore keeps, beside the fields scripts see, a compact summary for it:
// which children hold entities of which class (their cubes follow from the
// node's own), its children, and its own visible-class entities in one
// array with a copy of what their cull test reads. The node's methods keep
// the summary in step with the lists and counts, the entities keep the
// copies in step with themselves; the walk reads a child only when it goes
// into it, and an entity only when the copy shows it passes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/aabb.h"
#include "engine/core/vec3.h"
#include "engine/scene/list.h"

namespace engine {

class TEntity;
class SceneViewer;

//@lua class
class TOctreeNode : public Object {
  ENGINE_CLASS(TOctreeNode)
 public:
  static constexpr int kClasses = 5;         // view-range classes 0 to 4
  static constexpr int kVisibleClasses = 4;  // classes the camera and box walks visit

  // Visitors; their results are ignored by the walks.
  using VisibleEntityFn = int (*)(TEntity& entity, SceneViewer& camera, void* extra);
  using EntityFn = int (*)(TEntity& entity, void* extra);
  // The pick's per-entity test: 0 ends the whole pick walk. It gets the
  // radius, closest flag and filter the walk was started with.
  using PickEntityFn = int (*)(TEntity& entity, float radius, int closest, void* filter);

  // One entity of the walk's array: the entity, its link in its list and
  // what the entity's cull test reads of it (TEntity::CullTestOf), so that
  // the walk tests the entity without reading it. The copies are made with
  // the array; the entity keeps the cached answer in step (TEntity::Culled)
  // and marks the array for remaking when the others change.
  struct WalkEntry {
    TEntity* entity = nullptr;
    TLink* link = nullptr;
    TAABB box;  // recursiveaabb
    float shadowdistance = 0;
    // The render pass of the entity's cached cull answer, and the answer.
    int cullpass = 0;
    std::uint8_t culled = 0;
    // 1 when the entry may answer for the entity: shown, without a parent,
    // its box up to date, its view-range class that of its list, and the
    // cull test the entity's own (TEntity::Culled, not a kind's).
    std::uint8_t judged = 0;
    // 1 while the answer is the walk's and the entity has not been told
    // (it is, before anyone reads it: TakeCullAnswer).
    std::uint8_t owed = 0;
    std::uint8_t cullaabb = 0;
  };

  TOctreeNode();
  ~TOctreeNode() override;

  // Nodes come from pools of their own, a cache line apart and in pages
  // the walk's nodes share (large pages where the system gives them), so
  // that a walk over thousands of nodes reaches few pages.
  static void* operator new(std::size_t size);
  static void operator delete(void* p, std::size_t size) noexcept;

  // ---- the camera walk's summary (not seen by scripts) -----------------------
  // Laid out for the walk: what it reads of every node it goes into comes
  // first (one cache line), then the children (the next), then the entries.
  //
  // Changes with every change of this node's own lists.
  std::uint32_t listversion = 0;
  // Changes with every change of the lists and of what an entry copies of
  // its entity (EntityChanged).
  std::uint32_t entryversion = 0;
  // The entryversion the entry array was made at.
  std::uint32_t madeversion = ~0u;
  // Bit n: child n's subtree holds entities (totalentities != 0).
  std::uint32_t kidsoccupied = 0;
  // Bit 4n + cls: child n's subtree holds entities of class cls (0 to 3).
  std::uint32_t kidclasses = 0;
  // The entry array: the entities of class 0 in list order, then class 1 and
  // so on; class cls ends at entryend[cls]. Up to kInlineEntries are kept in
  // the node itself, more in entryheap.
  int entryend[kVisibleClasses] = {};
  // This node's index in its parent's child array.
  int slot = 0;
  int entrycapacity = 0;
  // Bit cls: ranges[cls] != 0 (the node's methods write both).
  std::uint8_t rangebits = 0x1f;
  // isleaf != 0.
  std::uint8_t leaf = 0;
  // Bit n: child n's own lists hold entities of classes 0 to 3.
  std::uint8_t kidsown = 0;
  // Bit n: child n's isleaf.
  std::uint8_t kidsleaves = 0;
  // Bit n: child n keeps its entries in its entryheap (more than
  // kInlineEntries of classes 0 to 3).
  std::uint8_t kidsheap = 0;
  // The children as in `child`.
  TOctreeNode* kid[8] = {};
  static constexpr int kInlineEntries = 1;
  WalkEntry inlineentries[kInlineEntries];
  std::unique_ptr<WalkEntry[]> entryheap;

  // ---- seen by scripts (what the walk reads first) ------------------------------
  //@lua field readonly
  TAABB aabb;
  //@lua field readonly
  int isleaf = 0;
  //@lua field readonly
  std::vector<Ref<TOctreeNode>> child;  // 8 entries, [i][j][k] at i*4 + j*2 + k
  //@lua field readonly
  std::vector<int> ranges;              // 5 entries, all 1
  //@lua field readonly
  std::vector<Ref<TList>> entities;     // 5 entries, null until a class arrives
  //@lua field readonly
  std::vector<int> countentities;       // 5 entries
  //@lua field readonly
  int totalentities = 0;
  //@lua field readonly
  int iterations = 0;
  //@lua field readonly
  int level = 0;
  //@lua field readonly
  Ref<TOctreeNode> parent;
  //@lua field readonly
  float maxviewdistance = 0;
  //@lua field readonly
  TVec3 center;

  // A root cube from -size/2 to size/2 whose depth follows from size and
  // the minimum node size. A tree of fewer than two levels is one leaf.
  static Ref<TOctreeNode> Create(float size, float minimumSize);
  // The cube of child [i][j][k] of a node whose cube is box (as CreateNode
  // makes it), and the same per axis: the lower (upper 0) or upper half of
  // the parent's lo to lo + size, then the box of three such halves.
  static TAABB ChildCube(const TAABB& box, int i, int j, int k);
  struct CubeAxis {
    float lo, hi, size, centre;
  };
  static CubeAxis ChildAxis(float lo, float centre, float size, int upper);
  static TAABB CubeOf(const CubeAxis& x, const CubeAxis& y, const CubeAxis& z);

  //@lua void IncrementEntityCount(int viewClass)
  virtual void IncrementEntityCount(int cls);
  //@lua void DecrementEntityCount(int viewClass)
  virtual void DecrementEntityCount(int cls);
  // Places the entity in the deepest node whose cube holds its recursive
  // box (called on the root).
  //@lua void InsertEntity(TEntity& entity)
  virtual void InsertEntity(TEntity& e);
  // Makes child [i][j][k] (replacing any existing one).
  //@lua void CreateNode(int i, int j, int k)
  //@+ = i >= 0 && i < 2 && j >= 0 && j < 2 && k >= 0 && k < 2 ? self->CreateNode(i, j, k) : void()
  virtual void CreateNode(int i, int j, int k);
  //@lua void Populate(int depth)
  virtual void Populate(int depth);

  // The camera walk: every entity of classes 0 to 3 that is not hidden and
  // that the camera does not cull, node by node. With testFrustum set a
  // child whose cube the camera culls is skipped; below a child that lies
  // wholly in view no node is tested again. The view's position,
  // projection, cull ranges and volume are read once, as the walk starts.
  // The visitors may change the scene (the walk then goes on as the lists
  // are) but not the view; the cull tests may change neither.
  virtual void ForEachVisibleEntityDo(SceneViewer& camera, VisibleEntityFn fn, void* extra, int testFrustum);
  // Marks the classes whose cull range reaches this node's cube; 1 when one
  // of them has entities in the subtree.
  virtual int DetermineVisibleRanges(SceneViewer& camera);
  // Every entity of classes 0 to 3 (hidden ones too) whose recursive box
  // overlaps the box; touching counts.
  virtual void ForEachEntityInAABBDo(const TAABB& box, EntityFn fn, void* extra);
  // The pick walk: every entity of classes 0 to 4 that is not hidden, in the
  // nodes the segment start–end meets. 0 when the pick test ended the walk,
  // else 1.
  virtual int Raycast(const TVec3& start, const TVec3& end, float radius, int closest, void* filter,
                      PickEntityFn pickEntity);
  // Draws the cube as a magenta wire box (through the renderer's drawer).
  //@lua void Debug()
  virtual void Debug();
  // Frees the children, takes every entity out and clears parent.
  //@lua void Free()
  virtual void Free();

  TOctreeNode* Child(int i, int j, int k) const { return child[i * 4 + j * 2 + k].get(); }
  // The list slot of a view-range class: classes outside 0 to 4 are
  // clamped into that range.
  static int ClassSlot(int viewdistance);

  // The entry array as of now (remade when the lists or the entities'
  // copied states changed since).
  WalkEntry* WalkEntries();
  // The array as it was last made (maybe out of date since; its length is
  // entryend[kVisibleClasses - 1]).
  WalkEntry* MadeEntries() { return entryend[kVisibleClasses - 1] > kInlineEntries ? entryheap.get() : inlineentries; }

  // An entity of this node changed what its entry copies: the array is
  // remade before the walk reads it again.
  void EntityChanged() { ++entryversion; }
  // Sets ranges[cls] to 1 for each class cls of the bits.
  void MarkRanges(std::uint8_t marks);
  // The entity's entry in the array as last made, or null.
  WalkEntry* EntryOf(const TEntity& e);
  // For the entity's cull test in render pass `pass`: when the walk tested
  // the entity by its entry in this pass and has not told it, the entity
  // takes that answer into its cache. OwesAnswers is false when no walk
  // answered by entries in the pass (the entries need not be read).
  void TakeCullAnswer(TEntity& e, int pass);
  static bool OwesAnswers(int pass);
  // An entity of a tree cached an answer in render pass `pass` that its
  // entry does not know: the walks of that pass ask the entities.
  static void NoteCullAnswer(int pass);

 private:
  // This node's counts into its parent's summary bits.
  void UpdateParentSummary();
  // The lists changed.
  void ListsChanged() {
    ++listversion;
    ++entryversion;
  }
};

}  // namespace engine
