#include "engine/scene/octree_node.h"

#include <sys/mman.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <new>

#include "engine/core/math_util.h"
#include "engine/core/solid.h"
#include "engine/scene/entity.h"
#include "engine/scene/scene_viewer.h"

namespace engine {

namespace {

TOctreeNode* Self(void* self) { return ClassBuilder<TOctreeNode>::Self(self); }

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

// Asks the memory system for the lines of an entity that Hidden and Culled
// read (the entity keeps them together).
void PrefetchEntity(const TEntity* e) {
  __builtin_prefetch(e);
  __builtin_prefetch(&e->_hidden);
  __builtin_prefetch(&e->recursiveaabb.radius);
}

// And for those of a node that the walk reads when it goes into it.
void PrefetchNode(const TOctreeNode* n) {
  __builtin_prefetch(&n->listversion);
  __builtin_prefetch(&n->inlineentries[1]);
  __builtin_prefetch(&n->aabb.radius);
  __builtin_prefetch(&n->ranges);
}

// The camera walk (TOctreeNode::ForEachVisibleEntityDo).
//
// Whether a child is worth going into is decided from its parent's summary
// bits and its cube, which follows from the parent's: a child is read only
// when the walk goes into it. A node's own entities come from its entry
// array, so that their lines can be asked for well before their turn; when
// a visitor changes the node's lists, the walk follows the lists as they
// are from there on, exactly as it would have without the array.
class VisibilityWalk {
 public:
  VisibilityWalk(SceneViewer& camera, TOctreeNode::VisibleEntityFn fn, void* extra)
      : camera_(camera), fn_(fn), extra_(extra) {
    debug = !camera.IsLight() && scene::DebugSceneGraph();
    reference_ = camera.ReferencePosition();
    everywhere_ = camera.ProjectionMode() == 2 && !camera.IsLight();
    for (int cls = 0; cls < TOctreeNode::kVisibleClasses; ++cls) reach_[cls] = camera.CullRange(cls);
  }

  // The node's entities, then its children in order; with test set a child
  // whose cube the camera culls is skipped, and one that lies wholly in the
  // view volume is walked without tests.
  void Visit(TOctreeNode& node, bool test) {
    const bool leaf = node.isleaf != 0;
    Ref<TOctreeNode>* const kids = leaf ? nullptr : node.child.data();
    const int kidCount = leaf ? 0 : static_cast<int>(std::min<std::size_t>(node.child.size(), 8));

    // The children's cubes, and which classes their distance brings in
    // reach; the children likely to be walked are asked for now.
    TAABB cubes[8];
    std::uint32_t inReach[8];
    std::uint32_t measured = 0, likely = 0;
    Axes axes;
    for (int n = 0; n < kidCount; ++n) {
      if (!(node.kidsoccupied >> n & 1)) continue;
      Measure(node, axes, n, cubes[n], inReach[n]);
      measured |= 1u << n;
      const TOctreeNode* c = kids[n].get();
      if (c && (node.kidclasses >> 4 * n & inReach[n]) && !(test && OutsideAFace(cubes[n]))) {
        likely |= 1u << n;
        PrefetchNode(c);
      }
    }

    VisitEntities(node);

    // The likely children's arrays and first entities, now that their own
    // lines have had time to arrive.
    for (int n = 0; n < kidCount; ++n) {
      if (!(likely >> n & 1)) continue;
      const TOctreeNode* c = kids[n].get();
      __builtin_prefetch(c->ranges.data());
      if (!c->isleaf) __builtin_prefetch(c->child.data());
      if (c->entryversion == c->listversion && c->entryend[TOctreeNode::kVisibleClasses - 1] > 0) {
        const bool inline_ = c->entryend[TOctreeNode::kVisibleClasses - 1] <= TOctreeNode::kInlineEntries;
        const TOctreeNode::WalkEntry* e = inline_ ? c->inlineentries : c->entryheap.get();
        PrefetchEntity(e[0].entity);
        if (inline_ && c->entryend[TOctreeNode::kVisibleClasses - 1] > 1) PrefetchEntity(e[1].entity);
      }
    }

    for (int n = 0; n < kidCount; ++n) {
      // The bits are read at each child's turn: the visitors of the
      // children before may have changed them.
      if (!(node.kidsoccupied >> n & 1)) continue;
      TOctreeNode* c = kids[n].get();
      if (!c) continue;
      // Filled by a visitor since the walk came here: not measured yet.
      if (!(measured >> n & 1)) Measure(node, axes, n, cubes[n], inReach[n]);
      if (!(node.kidclasses >> 4 * n & inReach[n])) continue;
      bool inner = test;
      if (inner) {
        if (camera_.CullsAABB(cubes[n])) continue;
        if (Contains(cubes[n])) inner = false;
      }
      // DetermineVisibleRanges' marks.
      int* const mark = c->ranges.data();
      for (int cls = 0; cls < TOctreeNode::kVisibleClasses; ++cls)
        if ((cls == 3 || (inReach[n] >> cls & 1)) && mark[cls] != 1) mark[cls] = 1;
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
    cube = TOctreeNode::CubeOf(axes.axis[0][n >> 2], axes.axis[1][n >> 1 & 1], axes.axis[2][n & 1]);
    const double d = cube.DistanceToPoint(reference_, 0);
    inReach = 0;
    for (int cls = 0; cls < TOctreeNode::kVisibleClasses; ++cls)
      if (everywhere_ || d < reach_[cls] + cube.radius) inReach |= 1u << cls;
  }

  static constexpr int kPreparedFaces = 16;
  // How many entries ahead of the one tested the walk asks for.
  static constexpr int kAhead = 8;
  struct Face {
    double nx, ny, nz, d;
  };

  // The node's entities of classes 0 to 3 that are shown and not culled,
  // class by class in list order.
  void VisitEntities(TOctreeNode& node) {
    const TOctreeNode::WalkEntry* const entries = node.WalkEntries();
    const int total = node.entryend[TOctreeNode::kVisibleClasses - 1];
    if (total == 0) return;
    const std::uint32_t version = node.listversion;
    for (int k = 0; k < kAhead && k < total; ++k) PrefetchEntity(entries[k].entity);
    int begin = 0;
    for (int cls = 0; cls < TOctreeNode::kVisibleClasses; ++cls) {
      const int end = node.entryend[cls];
      if (begin == end || !node.ranges[cls]) {
        begin = end;
        continue;
      }
      for (int k = begin; k < end; ++k) {
        if (k + kAhead < total) PrefetchEntity(entries[k + kAhead].entity);
        TEntity& e = *entries[k].entity;
        if (e.Hidden() || e.Culled(camera_)) continue;
        // The link after this entity is held while the visitor runs.
        LinkRef next(k + 1 < end ? entries[k + 1].link : nullptr);
        fn_(e, camera_, extra_);
        if (node.listversion != version) {
          // The visitor changed this node's lists: on from there as they
          // are now (an entity taken out before its turn ends this list).
          FollowList(std::move(next));
          for (int rest = cls + 1; rest < TOctreeNode::kVisibleClasses; ++rest)
            if (node.ranges[rest] && node.entities[rest]) FollowList(LinkRef(node.entities[rest]->FirstLink()));
          return;
        }
      }
      begin = end;
    }
  }

  // The entities of a list from l on, the link after each visited one held
  // while its visitor runs.
  void FollowList(LinkRef l) {
    while (l) {
      LinkRef next(l->NextLink());
      if (Object* v = l->Value()) {
        TEntity& e = *static_cast<TEntity*>(v);
        if (!e.Hidden() && !e.Culled(camera_)) fn_(e, camera_, extra_);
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
  int prepared_ = -1;  // -1 not yet, 0 too many faces (the solid's own test), 1 faces_ holds them
  int faceCount_ = 0;
  Face faces_[kPreparedFaces];
};

}  // namespace

const ClassInfo& TOctreeNode::StaticClass() {
  return DescribeClass<TOctreeNode, Object>("TOctreeNode", [](auto& b) {
    b.template Field<&TOctreeNode::child>("child");
    b.template Field<&TOctreeNode::aabb>("aabb");
    b.template Field<&TOctreeNode::entities>("entities");
    b.template Field<&TOctreeNode::isleaf>("isleaf");
    b.template Field<&TOctreeNode::countentities>("countentities");
    b.template Field<&TOctreeNode::totalentities>("totalentities");
    b.template Field<&TOctreeNode::parent>("parent");
    b.template Field<&TOctreeNode::iterations>("iterations");
    b.template Field<&TOctreeNode::level>("level");
    b.template Field<&TOctreeNode::maxviewdistance>("maxviewdistance");
    b.template Field<&TOctreeNode::center>("center");
    b.template Field<&TOctreeNode::ranges>("ranges");

    b.Method("IncrementEntityCount", [](void* self, MethodCall& c) {
      Self(self)->IncrementEntityCount(static_cast<int>(c.NumberArg(0)));
    });
    b.Method("DecrementEntityCount", [](void* self, MethodCall& c) {
      Self(self)->DecrementEntityCount(static_cast<int>(c.NumberArg(0)));
    });
    b.Method("InsertEntity", [](void* self, MethodCall& c) { Self(self)->InsertEntity(c.ObjectArgOf<TEntity>(0)); });
    b.Method("CreateNode", [](void* self, MethodCall& c) {
      const auto bit = [&](int i) { return static_cast<int>(c.NumberArg(i)) != 0 ? 1 : 0; };
      Self(self)->CreateNode(bit(0), bit(1), bit(2));
    });
    b.Method("Populate", [](void* self, MethodCall& c) { Self(self)->Populate(static_cast<int>(c.NumberArg(0))); });
    b.Method("Debug", [](void* self, MethodCall&) { Self(self)->Debug(); });
    b.Method("Free", [](void* self, MethodCall&) { Self(self)->Free(); });
  });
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
  ++listversion;
  for (TOctreeNode* n = this; n; n = n->parent.get()) {
    ++n->countentities[cls];
    ++n->totalentities;
    n->UpdateParentSummary();
  }
}

void TOctreeNode::DecrementEntityCount(int cls) {
  cls = ClassSlot(cls);
  ++listversion;
  for (TOctreeNode* n = this; n; n = n->parent.get()) {
    --n->countentities[cls];
    --n->totalentities;
    if (n->countentities[cls] == 0 && n->entities[cls]) {
      n->entities[cls].reset();
      ++n->listversion;
    }
    n->UpdateParentSummary();
  }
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
}

void TOctreeNode::CreateNode(int i, int j, int k) {
  Ref<TOctreeNode> c = New<TOctreeNode>();
  c->parent = Ref<TOctreeNode>(this);
  c->level = level + 1;
  c->iterations = iterations;
  // A small world gives few iterations: the depth is bounded there too.
  c->isleaf = c->level >= iterations - 1 ? 1 : 0;
  c->slot = i * 4 + j * 2 + k;
  c->aabb = ChildCube(aabb, i, j, k);
  c->center = c->aabb.Center();
  child[c->slot] = c;
  // The new child holds nothing yet.
  kidsoccupied &= ~(1u << c->slot);
  kidclasses &= ~(0xfu << 4 * c->slot);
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

const TOctreeNode::WalkEntry* TOctreeNode::WalkEntries() {
  if (entryversion != listversion) {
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
        for (TLink* l = entities[cls]->FirstLink(); l && k < count; l = l->NextLink())
          out[k++] = {static_cast<TEntity*>(l->Value()), l};
      entryend[cls] = k;
    }
    entryversion = listversion;
  }
  return entryend[kVisibleClasses - 1] > kInlineEntries ? entryheap.get() : inlineentries;
}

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
  int reached = 0;
  for (int cls = 0; cls < kVisibleClasses; ++cls) {
    if (everywhere || double(d) < double(camera.CullRange(cls)) + aabb.radius) {
      ranges[cls] = 1;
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
  if (scene::WireBoxDrawer draw = scene::GetWireBoxDrawer()) {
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
