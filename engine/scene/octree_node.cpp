#include "engine/scene/octree_node.h"

#include <sys/mman.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <new>

#include "engine/core/math_util.h"
#include "engine/core/solid.h"
#include "engine/scene/entity.h"
#include "engine/scene/hooks.h"
#include "engine/scene/scene_viewer.h"

namespace engine {

namespace {

// Visits the entities of one class list in order. The list and the next
// node are held across each visit, so a visitor that moves or frees
// entities (or drops the list) leaves the walk on safe ground: an entity
// taken out before its turn ends this list's walk early.
template <class F>
void EachEntity(const Ref<TList>& list, F&& visit) {
  Ref<TList> keep = list;
  LinkRef l(keep->FirstLink());
  while (l) {
    LinkRef next(l->NextLink());
    if (Object* v = l->Value()) visit(*static_cast<TEntity*>(v));
    l = next;
  }
}

// The nodes' pools: chunks of slots a whole number of cache lines wide,
// handed out in order and taken back on a free list. Chunks grow from 64
// KiB to 2 MiB; those of 2 MiB are aligned to it and offered to the system
// as large pages. Chunks are kept for new nodes, never given back.
class NodePool {
 public:
  static constexpr std::size_t kSlot = (sizeof(TOctreeNode) + 63) / 64 * 64;

  void* Take() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (free_) {
      Free* f = free_;
      free_ = f->next;
      return f;
    }
    if (next_ == end_) Grow();
    void* p = next_;
    next_ += kSlot;
    return p;
  }
  void Give(void* p) {
    std::lock_guard<std::mutex> lock(mutex_);
    free_ = new (p) Free{free_};
  }

 private:
  struct Free {
    Free* next;
  };
  static constexpr std::size_t kLargePage = std::size_t(2) << 20;

  void Grow() {
    chunk_ = std::min(chunk_ == 0 ? std::size_t(64) << 10 : chunk_ * 2, kLargePage);
    void* p = std::aligned_alloc(chunk_ == kLargePage ? kLargePage : 64, chunk_);
    if (!p) throw std::bad_alloc();
    if (chunk_ == kLargePage) madvise(p, chunk_, MADV_HUGEPAGE);
    next_ = static_cast<char*>(p);
    end_ = next_ + chunk_ / kSlot * kSlot;
  }

  std::mutex mutex_;
  Free* free_ = nullptr;
  char* next_ = nullptr;
  char* end_ = nullptr;
  std::size_t chunk_ = 0;
};

NodePool& Pool() {
  static auto* pool = new NodePool;
  return *pool;
}

// The render passes in which a walk answered for entities by their entries
// (owed), and in which an entity of a tree cached an answer its entry does
// not know (unknown).
struct AnswerPasses {
  int owed = std::numeric_limits<int>::min();
  int unknown = std::numeric_limits<int>::min();
};
AnswerPasses passes;

AnswerPasses& Passes() { return passes; }

// Runs the walk's own cull test of an entity (or tests of the entities of
// its lists): their answers reach the entries through the walk, so they do
// not count as unknown.
template <class F>
auto OwnTest(F&& test) {
  const int unknown = passes.unknown;
  const auto result = test();
  passes.unknown = unknown;
  return result;
}

// Asks the memory system for the lines of an entity that Hidden and Culled
// read (the entity keeps them together).
void PrefetchEntity(const TEntity* e) {
  __builtin_prefetch(e);
  __builtin_prefetch(&e->_hidden);
  __builtin_prefetch(&e->recursiveaabb.radius);
}

// And for those that Hidden reads, and a camera's draw step after it.
void PrefetchShown(const TEntity* e) {
  __builtin_prefetch(e);
  __builtin_prefetch(&e->parent);
  __builtin_prefetch(&e->_hidden);
  __builtin_prefetch(&e->castshadows);
  __builtin_prefetch(&e->queriesenabled);
  __builtin_prefetch(&e->DrawCallback);
}

// And for those of a node that the walk reads when it goes into it: the
// summary, the children unless it is a leaf and the entries kept in the
// node when it has some.
void PrefetchNode(const TOctreeNode* n, bool leaf, bool own) {
  __builtin_prefetch(&n->listversion);
  if (!leaf) __builtin_prefetch(&n->kid[0]);
  if (!own) return;
  const char* entries = reinterpret_cast<const char*>(n->inlineentries);
  for (std::size_t at = 0; at < sizeof n->inlineentries; at += 64) __builtin_prefetch(entries + at);
}

// The camera walk (TOctreeNode::ForEachVisibleEntityDo).
//
// Whether a child is worth going into is decided from its parent's summary
// bits and its cube, which follows from the parent's: a child is read only
// when the walk goes into it. A node's own entities come from its entry
// array, whose copies of their boxes answer their cull tests
// (TEntity::CullTestOf on the copy): an entity culled is not read at all,
// one passed only to ask whether it is hidden, and the answers are kept as
// the entity's cache of the render pass (TOctreeNode::TakeCullAnswer), as
// its own test would have kept them. When a visitor changes the node's
// lists, the walk follows the lists as they are from there on, exactly as it
// would have without the array; when it changes an entity's copies, the
// rest of the node is tested on the entities themselves.
class VisibilityWalk {
 public:
  VisibilityWalk(SceneViewer& camera, TOctreeNode::VisibleEntityFn fn, void* extra)
      : camera_(camera), fn_(fn), extra_(extra) {
    debug = !camera.IsLight() && scene::DebugSceneGraph();
    reference_ = camera.ReferencePosition();
    everywhere_ = camera.ProjectionMode() == 2 && !camera.IsLight();
    for (int cls = 0; cls < TOctreeNode::kVisibleClasses; ++cls) reach_[cls] = camera.CullRange(cls);
    pass_ = RenderView::RenderPass();
  }

  // The node's entities, then its children in order; with test set a child
  // whose cube the camera culls is skipped, and one that lies wholly in the
  // view volume is walked without tests.
  void Visit(TOctreeNode& node, bool test) {
    // The first entities to be read are asked for before the children are
    // measured, so that they arrive meanwhile.
    Window first;
    TOctreeNode::WalkEntry* const entries = node.WalkEntries();
    if (node.entryend[TOctreeNode::kVisibleClasses - 1] > 0) Judge(node, entries, 0, first);

    const int kidCount = node.leaf ? 0 : 8;
    // The children's cubes, and which classes their distance brings in
    // reach; the children likely to be walked are asked for now.
    // (Left unset until measured: zeroing eight boxes per node shows.)
    union Cube {
      Cube() {}
      TAABB box;
    } cubeSlots[8];
    std::uint32_t inReach[8];
    std::uint32_t measured = 0, likely = 0;
    Axes axes;
    for (int n = 0; n < kidCount; ++n) {
      if (!(node.kidsoccupied >> n & 1)) continue;
      Measure(node, axes, n, cubeSlots[n].box, inReach[n]);
      measured |= 1u << n;
      const TOctreeNode* c = node.kid[n];
      if (c && (node.kidclasses >> 4 * n & inReach[n]) && !(test && OutsideAFace(cubeSlots[n].box))) {
        likely |= 1u << n;
        PrefetchNode(c, node.kidsleaves >> n & 1, node.kidsown >> n & 1);
      }
    }

    VisitEntities(node, entries, first);

    // The likely children's arrays kept beside them, now that their own
    // lines have had time to arrive.
    for (int n = 0; n < kidCount; ++n)
      if ((likely & node.kidsheap) >> n & 1) __builtin_prefetch(node.kid[n]->entryheap.get());

    for (int n = 0; n < kidCount; ++n) {
      // The bits are read at each child's turn: the visitors of the
      // children before may have changed them.
      if (!(node.kidsoccupied >> n & 1)) continue;
      TOctreeNode* c = node.kid[n];
      if (!c) continue;
      // Filled by a visitor since the walk came here: not measured yet.
      if (!(measured >> n & 1)) Measure(node, axes, n, cubeSlots[n].box, inReach[n]);
      if (!(node.kidclasses >> 4 * n & inReach[n])) continue;
      bool inner = test;
      if (inner) {
        if (camera_.CullsAABB(cubeSlots[n].box)) continue;
        if (Contains(cubeSlots[n].box)) inner = false;
      }
      // DetermineVisibleRanges' marks.
      const std::uint8_t marks = static_cast<std::uint8_t>(inReach[n] | 1u << 3);
      if ((c->rangebits & marks) != marks) c->MarkRanges(marks);
      if (debug) c->Debug();
      Visit(*c, inner);
    }
  }

  bool debug = false;

 private:
  // The children's bounds along each axis, lower and upper half, found
  // when first needed.
  struct Axes {
    bool found = false;
    TOctreeNode::CubeAxis axis[3][2];
  };

  // Child n's cube and the classes (bits) whose cull range reaches it, as
  // DetermineVisibleRanges measures them.
  void Measure(const TOctreeNode& node, Axes& axes, int n, TAABB& cube, std::uint32_t& inReach) const {
    if (!axes.found) {
      const TAABB& b = node.aabb;
      for (int upper = 0; upper < 2; ++upper) {
        axes.axis[0][upper] = TOctreeNode::ChildAxis(b.x0, b.cx, b.w, upper);
        axes.axis[1][upper] = TOctreeNode::ChildAxis(b.y0, b.cy, b.h, upper);
        axes.axis[2][upper] = TOctreeNode::ChildAxis(b.z0, b.cz, b.d, upper);
      }
      axes.found = true;
    }
    new (&cube) TAABB(TOctreeNode::CubeOf(axes.axis[0][n >> 2], axes.axis[1][n >> 1 & 1], axes.axis[2][n & 1]));
    const double d = cube.DistanceToPoint(reference_, 0);
    inReach = 0;
    for (int cls = 0; cls < TOctreeNode::kVisibleClasses; ++cls)
      if (everywhere_ || d < reach_[cls] + cube.radius) inReach |= 1u << cls;
  }

  static constexpr int kPreparedFaces = 16;
  struct Face {
    double nx, ny, nz, d;
  };

  // Entries judged together: from `from` on, bit k - from of culled set
  // when the entry's copy shows that the entity's cull test would cull it,
  // of shown when it shows that the test would pass it.
  static constexpr int kWindow = 64;
  struct Window {
    int from = 0, to = 0;
    std::uint64_t culled = 0, shown = 0;
  };

  // Judges the window of entries from `from` on and asks for what will be
  // read of their entities: Hidden's lines for those the entry passes, the
  // cull test's too for those it cannot judge. Nothing changes: the
  // entries record their answers as the walk reaches them.
  void Judge(const TOctreeNode& node, const TOctreeNode::WalkEntry* entries, int from, Window& w) {
    w.from = from;
    w.to = std::min(node.entryend[TOctreeNode::kVisibleClasses - 1], from + kWindow);
    w.culled = w.shown = 0;
    int cls = 0;
    for (int k = from; k < w.to; ++k) {
      while (k >= node.entryend[cls]) ++cls;
      const TOctreeNode::WalkEntry& e = entries[k];
      const std::uint64_t bit = std::uint64_t(1) << (k - from);
      if (!e.judged) {
        PrefetchEntity(e.entity);
      } else if (e.cullpass == pass_) {
        if (!e.culled) PrefetchEntity(e.entity);
      } else if (TEntity::CullTestOf(e.box, e.shadowdistance, e.cullaabb, cls, camera_)) {
        w.culled |= bit;
      } else {
        w.shown |= bit;
        PrefetchShown(e.entity);
      }
    }
  }

  // The node's entities of classes 0 to 3 that are shown and not culled,
  // class by class in list order. An entity whose entry settles its cull
  // test (its answer cached in this pass, or the test run on the entry's
  // copies) is read only to ask whether it is hidden, when it passes.
  void VisitEntities(TOctreeNode& node, TOctreeNode::WalkEntry* const entries, Window& window) {
    const int total = node.entryend[TOctreeNode::kVisibleClasses - 1];
    if (total == 0) return;
    const std::uint32_t version = node.listversion, made = node.entryversion;
    // Whether the entries still copy their entities.
    bool judge = true;
    int begin = 0;
    for (int cls = 0; cls < TOctreeNode::kVisibleClasses; ++cls) {
      const int end = node.entryend[cls];
      if (begin == end || !(node.rangebits >> cls & 1)) {
        begin = end;
        continue;
      }
      for (int k = begin; k < end; ++k) {
        TOctreeNode::WalkEntry& w = entries[k];
        TEntity& e = *w.entity;
        bool settled = false;
        // (An answer cached in this pass that the entries do not know
        // leaves them to the entities.)
        if (judge && w.judged && (w.cullpass == pass_ || passes.unknown != pass_)) {
          if (k >= window.to) Judge(node, entries, k, window);
          const std::uint64_t bit = std::uint64_t(1) << (k - window.from);
          if (w.cullpass == pass_) {
            if (w.culled) continue;
          } else if (window.culled & bit) {
            // What TEntity::Culled would have cached, kept for the entity.
            Owe(w, 1);
            continue;
          } else if ((window.shown & bit) && e.viewdistance == cls) {
            // (A class written straight into the entity since the entry was
            // made leaves the answer to the entity's own test.)
            if (e.Hidden()) continue;
            Owe(w, 0);
            settled = true;
          }
        }
        if (!settled && OwnTest([&] { return e.Hidden() || e.Culled(camera_); })) {
          if (node.entryversion != made) {
            judge = false;
          } else if (e.cullticks == pass_) {
            w.cullpass = pass_;
            w.culled = static_cast<std::uint8_t>(e.cullstate != 0);
          }
          continue;
        }
        if (!settled && node.entryversion == made) {
          w.cullpass = pass_;
          w.culled = 0;
        }
        // The link after this entity is held while the visitor runs.
        LinkRef next(k + 1 < end ? entries[k + 1].link : nullptr);
        fn_(e, camera_, extra_);
        pass_ = RenderView::RenderPass();
        if (node.listversion != version) {
          // The visitor changed this node's lists: on from there as they
          // are now (an entity taken out before its turn ends this list).
          FollowList(std::move(next));
          for (int rest = cls + 1; rest < TOctreeNode::kVisibleClasses; ++rest)
            if ((node.rangebits >> rest & 1) && node.entities[rest])
              FollowList(LinkRef(node.entities[rest]->FirstLink()));
          return;
        }
        if (node.entryversion != made) judge = false;
      }
      begin = end;
    }
  }

  void Owe(TOctreeNode::WalkEntry& w, int culled) {
    passes.owed = pass_;
    w.cullpass = pass_;
    w.culled = static_cast<std::uint8_t>(culled);
    w.owed = 1;
  }

  // The entities of a list from l on, the link after each visited one held
  // while its visitor runs.
  void FollowList(LinkRef l) {
    while (l) {
      LinkRef next(l->NextLink());
      if (Object* v = l->Value()) {
        TEntity& e = *static_cast<TEntity*>(v);
        if (!OwnTest([&] { return e.Hidden() || e.Culled(camera_); })) fn_(e, camera_, extra_);
      }
      l = std::move(next);
    }
  }

  // TSolid::ContainsAABB of the view volume: every corner of the box on or
  // behind every face. The corner farthest in front of a face decides for
  // that face (with the distance rounded as TPlane::DistanceToPoint rounds
  // it, no other corner comes out farther), so one corner per face is
  // tested.
  bool Contains(const TAABB& box) {
    if (prepared_ < 0) Prepare();
    if (prepared_ == 0) return camera_.Frustum().ContainsAABB(box) != 0;
    for (int i = 0; i < faceCount_; ++i) {
      const Face& f = faces_[i];
      const float x = f.nx > 0 ? box.x1 : box.x0, y = f.ny > 0 ? box.y1 : box.y0, z = f.nz > 0 ? box.z1 : box.z0;
      if (static_cast<float>(f.nx * x + f.ny * y + f.nz * z + f.d) > 0) return false;
    }
    return true;
  }

  // A guess of the camera's CullsAABB, only for asking for memory early:
  // the box wholly in front of one face of the view volume.
  bool OutsideAFace(const TAABB& box) {
    if (prepared_ < 0) Prepare();
    for (int i = 0; i < faceCount_; ++i) {
      const Face& f = faces_[i];
      const float x = f.nx > 0 ? box.x0 : box.x1, y = f.ny > 0 ? box.y0 : box.y1, z = f.nz > 0 ? box.z0 : box.z1;
      if (f.nx * x + f.ny * y + f.nz * z + f.d > 0) return true;
    }
    return false;
  }

  void Prepare() {
    const TSolid& volume = camera_.Frustum();
    prepared_ = volume.face.size() <= kPreparedFaces ? 1 : 0;
    if (!prepared_) return;
    faceCount_ = static_cast<int>(volume.face.size());
    for (int i = 0; i < faceCount_; ++i) {
      const TFace& f = volume.face[i];
      faces_[i] = {f.nx, f.ny, f.nz, f.d};
    }
  }

  SceneViewer& camera_;
  TOctreeNode::VisibleEntityFn fn_;
  void* extra_;
  TVec3 reference_;
  bool everywhere_ = false;
  double reach_[TOctreeNode::kVisibleClasses];
  // The render pass the entries' answers are for.
  int pass_ = 0;
  int prepared_ = -1;  // -1 not yet, 0 too many faces (the solid's own test), 1 faces_ holds them
  int faceCount_ = 0;
  Face faces_[kPreparedFaces];
};

}  // namespace

const ClassInfo& TOctreeNode::StaticClass() {
  return DescribeClass<TOctreeNode, Object>("TOctreeNode");
}

TOctreeNode::TOctreeNode() : child(8), ranges(kClasses, 1), entities(kClasses), countentities(kClasses, 0) {}

TOctreeNode::~TOctreeNode() = default;

void* TOctreeNode::operator new(std::size_t size) {
  // A derived class of another size takes the general heap.
  return size == sizeof(TOctreeNode) ? Pool().Take() : ::operator new(size);
}

void TOctreeNode::operator delete(void* p, std::size_t size) noexcept {
  if (!p) return;
  if (size == sizeof(TOctreeNode))
    Pool().Give(p);
  else
    ::operator delete(p);
}

int TOctreeNode::ClassSlot(int viewdistance) { return std::clamp(viewdistance, 0, kClasses - 1); }

Ref<TOctreeNode> TOctreeNode::Create(float size, float minimumSize) {
  Ref<TOctreeNode> root = New<TOctreeNode>();
  const float h = static_cast<float>(size * 0.5);
  root->aabb.x0 = root->aabb.y0 = root->aabb.z0 = -h;
  root->aabb.x1 = root->aabb.y1 = root->aabb.z1 = h;
  root->aabb.Update();
  const int n = Round(static_cast<float>(double(size) / minimumSize));
  // n <= 0 has no logarithm: such a tree is one level deep.
  root->iterations = n > 0 ? static_cast<int>(std::trunc(double(Log2(static_cast<float>(n))) - 1)) : 0;
  // A world under eight minimum nodes wide gets one level at most: its root
  // is the leaf, so insertion never descends without end.
  root->isleaf = root->iterations <= 1 ? 1 : 0;
  root->leaf = static_cast<std::uint8_t>(root->isleaf);
  return root;
}

TOctreeNode::CubeAxis TOctreeNode::ChildAxis(float lo, float centre, float size, int upper) {
  const double half = size * 0.5;
  CubeAxis a;
  a.lo = static_cast<float>(lo + upper * half);
  a.hi = static_cast<float>(centre + upper * half);
  // As TAABB::Update derives them.
  a.size = static_cast<float>(double(a.hi) - a.lo);
  a.centre = static_cast<float>(a.lo + a.size * 0.5);
  return a;
}

TAABB TOctreeNode::CubeOf(const CubeAxis& x, const CubeAxis& y, const CubeAxis& z) {
  TAABB c;
  c.x0 = x.lo, c.y0 = y.lo, c.z0 = z.lo;
  c.x1 = x.hi, c.y1 = y.hi, c.z1 = z.hi;
  c.w = x.size, c.h = y.size, c.d = z.size;
  c.cx = x.centre, c.cy = y.centre, c.cz = z.centre;
  c.UpdateRadius();
  return c;
}

TAABB TOctreeNode::ChildCube(const TAABB& box, int i, int j, int k) {
  return CubeOf(ChildAxis(box.x0, box.cx, box.w, i), ChildAxis(box.y0, box.cy, box.h, j),
                ChildAxis(box.z0, box.cz, box.d, k));
}

void TOctreeNode::IncrementEntityCount(int cls) {
  cls = ClassSlot(cls);
  ListsChanged();
  for (TOctreeNode* n = this; n; n = n->parent.get()) {
    ++n->countentities[cls];
    ++n->totalentities;
    n->UpdateParentSummary();
  }
}

void TOctreeNode::DecrementEntityCount(int cls) {
  cls = ClassSlot(cls);
  ListsChanged();
  for (TOctreeNode* n = this; n; n = n->parent.get()) {
    --n->countentities[cls];
    --n->totalentities;
    if (n->countentities[cls] == 0 && n->entities[cls]) {
      n->entities[cls].reset();
      n->ListsChanged();
    }
    n->UpdateParentSummary();
  }
}

void TOctreeNode::MarkRanges(std::uint8_t marks) {
  for (int cls = 0; cls < kVisibleClasses; ++cls)
    if ((marks >> cls & 1) && ranges[cls] != 1) ranges[cls] = 1;
  rangebits |= marks;
}

void TOctreeNode::UpdateParentSummary() {
  TOctreeNode* p = parent.get();
  // A child that was replaced (CreateNode over it) no longer speaks for its
  // slot.
  if (!p || slot < 0 || static_cast<std::size_t>(slot) >= p->child.size() || p->child[slot].get() != this) return;
  const std::uint32_t bit = 1u << slot;
  p->kidsoccupied = totalentities != 0 ? p->kidsoccupied | bit : p->kidsoccupied & ~bit;
  std::uint32_t classes = 0;
  for (int cls = 0; cls < kVisibleClasses; ++cls)
    if (countentities[cls] != 0) classes |= 1u << cls;
  p->kidclasses = (p->kidclasses & ~(0xfu << 4 * slot)) | classes << 4 * slot;
  int own = 0;
  for (int cls = 0; cls < kVisibleClasses; ++cls)
    if (entities[cls]) own += entities[cls]->Count();
  p->kidsown = static_cast<std::uint8_t>(own > 0 ? p->kidsown | bit : p->kidsown & ~bit);
  p->kidsheap = static_cast<std::uint8_t>(own > kInlineEntries ? p->kidsheap | bit : p->kidsheap & ~bit);
}

void TOctreeNode::CreateNode(int i, int j, int k) {
  Ref<TOctreeNode> c = New<TOctreeNode>();
  c->parent = Ref<TOctreeNode>(this);
  c->level = level + 1;
  c->iterations = iterations;
  // A small world gives few iterations: the depth is bounded there too.
  c->isleaf = c->level >= iterations - 1 ? 1 : 0;
  c->leaf = static_cast<std::uint8_t>(c->isleaf);
  c->slot = i * 4 + j * 2 + k;
  c->aabb = ChildCube(aabb, i, j, k);
  c->center = c->aabb.Center();
  child[c->slot] = c;
  kid[c->slot] = c.get();
  // The new child holds nothing yet.
  kidsoccupied &= ~(1u << c->slot);
  kidclasses &= ~(0xfu << 4 * c->slot);
  kidsown = static_cast<std::uint8_t>(kidsown & ~(1u << c->slot));
  kidsheap = static_cast<std::uint8_t>(kidsheap & ~(1u << c->slot));
  kidsleaves = static_cast<std::uint8_t>(c->leaf ? kidsleaves | 1u << c->slot : kidsleaves & ~(1u << c->slot));
}

void TOctreeNode::Populate(int depth) {
  if (depth <= 0 || isleaf) return;
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j)
      for (int k = 0; k < 2; ++k) {
        CreateNode(i, j, k);
        Child(i, j, k)->Populate(depth - 1);
      }
}

void TOctreeNode::InsertEntity(TEntity& e) {
  if (!isleaf) {
    for (int i = 0; i < 2; ++i)
      for (int j = 0; j < 2; ++j)
        for (int k = 0; k < 2; ++k) {
          if (!Child(i, j, k)) CreateNode(i, j, k);
          TOctreeNode* c = Child(i, j, k);
          if (c->aabb.Contains(e.recursiveaabb)) {
            c->InsertEntity(e);
            return;
          }
        }
  }
  if (e.octreenode.get() == this) return;
  Ref<TEntity> hold(&e);
  e.RemoveFromOctree();
  const int cls = ClassSlot(e.viewdistance);
  if (!entities[cls]) entities[cls] = NewList();
  e.octreenodelink = entities[cls]->AddLast(&e);
  e.octreenode = Ref<TOctreeNode>(this);
  IncrementEntityCount(cls);
}

TOctreeNode::WalkEntry* TOctreeNode::WalkEntries() {
  if (madeversion != entryversion) {
    // The answers the walk owes entities still here are theirs before their
    // entries go.
    const int pass = RenderView::RenderPass();
    WalkEntry* const made = MadeEntries();
    for (int k = 0, n = entryend[kVisibleClasses - 1]; k < n; ++k)
      if (made[k].owed) TakeCullAnswer(*made[k].entity, pass);
    int count = 0;
    for (int cls = 0; cls < kVisibleClasses; ++cls)
      if (entities[cls]) count += entities[cls]->Count();
    if (count > kInlineEntries && count > entrycapacity) {
      entrycapacity = std::max(count, 2 * entrycapacity);
      entryheap = std::make_unique<WalkEntry[]>(static_cast<std::size_t>(entrycapacity));
    }
    WalkEntry* out = count > kInlineEntries ? entryheap.get() : inlineentries;
    int k = 0;
    for (int cls = 0; cls < kVisibleClasses; ++cls) {
      if (entities[cls])
        for (TLink* l = entities[cls]->FirstLink(); l && k < count; l = l->NextLink()) {
          TEntity& e = *static_cast<TEntity*>(l->Value());
          WalkEntry& w = out[k];
          w.entity = &e;
          w.link = l;
          w.box = e.recursiveaabb;
          w.shadowdistance = e.shadowdistance;
          w.cullaabb = e.cullaabb != 0 ? 1 : 0;
          w.cullpass = e.cullticks;
          w.culled = e.cullstate != 0 ? 1 : 0;
          w.owed = 0;
          // The kinds whose cull test is not the entity's own (the camera
          // is never culled by its own view, directional lights and
          // terrains never) are always asked.
          const int kind = e.GetClass();
          w.judged = !e.parent && !e._hidden && !e.Hidden() && !e.recursiveaabbinvalidated && e.viewdistance == cls &&
                     kind != kClassCamera && kind != kClassDirectionalLight && kind != kClassTerrain;
          e.octreeentry = k++;
        }
      entryend[cls] = k;
    }
    madeversion = entryversion;
  }
  return MadeEntries();
}

TOctreeNode::WalkEntry* TOctreeNode::EntryOf(const TEntity& e) {
  const int k = e.octreeentry;
  if (k < 0 || k >= entryend[kVisibleClasses - 1]) return nullptr;
  WalkEntry* entry = &MadeEntries()[k];
  return entry->entity == &e ? entry : nullptr;
}

void TOctreeNode::TakeCullAnswer(TEntity& e, int pass) {
  WalkEntry* entry = EntryOf(e);
  if (!entry || !entry->owed) return;
  entry->owed = 0;
  // An answer of an earlier pass is no answer any more.
  if (entry->cullpass == pass && e.cullticks != pass) {
    e.cullticks = pass;
    e.cullstate = entry->culled;
  }
}

bool TOctreeNode::OwesAnswers(int pass) { return Passes().owed == pass; }

void TOctreeNode::NoteCullAnswer(int pass) { Passes().unknown = pass; }

void TOctreeNode::ForEachVisibleEntityDo(SceneViewer& camera, VisibleEntityFn fn, void* extra, int testFrustum) {
  // Nothing the walk stands on (nodes, lists, entities) is reclaimed before
  // it ends, whatever the visitors free: one hold instead of a count taken
  // and dropped on every node and list.
  CollectorHold noReclaim;
  VisibilityWalk walk(camera, fn, extra);
  if (!parent && walk.debug) Debug();
  walk.Visit(*this, testFrustum != 0);
}

int TOctreeNode::DetermineVisibleRanges(SceneViewer& camera) {
  const float d = aabb.DistanceToPoint(camera.ReferencePosition(), 0);
  const bool everywhere = camera.ProjectionMode() == 2 && !camera.IsLight();
  ranges[3] = 1;
  rangebits |= 1u << 3;
  int reached = 0;
  for (int cls = 0; cls < kVisibleClasses; ++cls) {
    if (everywhere || double(d) < double(camera.CullRange(cls)) + aabb.radius) {
      ranges[cls] = 1;
      rangebits |= static_cast<std::uint8_t>(1u << cls);
      if (countentities[cls] != 0) reached = 1;
    }
  }
  return reached;
}

void TOctreeNode::ForEachEntityInAABBDo(const TAABB& box, EntityFn fn, void* extra) {
  Ref<TOctreeNode> hold(this);
  for (int cls = 0; cls < kVisibleClasses; ++cls) {
    if (!entities[cls]) continue;
    EachEntity(entities[cls], [&](TEntity& e) {
      if (e.recursiveaabb.IntersectsAABB(box, 0)) fn(e, extra);
    });
  }
  if (isleaf) return;
  for (int n = 0; n < 8; ++n) {
    Ref<TOctreeNode> c = child[n];
    if (c && c->totalentities != 0 && c->aabb.IntersectsAABB(box, 0)) c->ForEachEntityInAABBDo(box, fn, extra);
  }
}

int TOctreeNode::Raycast(const TVec3& start, const TVec3& end, float radius, int closest, void* filter,
                         PickEntityFn pickEntity) {
  if (!pickEntity) return 1;
  Ref<TOctreeNode> hold(this);
  bool stopped = false;
  for (int cls = 0; cls < kClasses && !stopped; ++cls) {
    if (!entities[cls]) continue;
    EachEntity(entities[cls], [&](TEntity& e) {
      if (!stopped && !e.Hidden() && !pickEntity(e, radius, closest, filter)) stopped = true;
    });
  }
  if (stopped) return 0;
  for (int n = 0; n < 8; ++n) {
    Ref<TOctreeNode> c = child[n];
    if (c && c->totalentities != 0 && c->aabb.IntersectsRay(start, end))
      if (!c->Raycast(start, end, radius, closest, filter, pickEntity)) return 0;
  }
  return 1;
}

void TOctreeNode::Debug() {
  if (auto draw = scene::Hooks().view.drawWireBox) {
    const TVec4 magenta{1, 0, 1, 1};
    draw(aabb, &magenta);
  }
}

void TOctreeNode::Free() {
  Ref<TOctreeNode> hold(this);
  for (auto& c : child)
    if (c) c->Free();
  // Every class, the fifth included, so that no entity keeps a node of a
  // dropped tree.
  for (int cls = 0; cls < kClasses; ++cls)
    if (entities[cls])
      for (auto& e : entities[cls]->Items<TEntity>()) e->RemoveFromOctree();
  parent.reset();
}

}  // namespace engine
