// Tree collisions (static triangle meshes that keep a face attribute per
// triangle) and scene collisions (static sets of placed collisions).
#include <BulletCollision/CollisionShapes/btEmptyShape.h>

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "physics/src/internal.h"

namespace physics {
namespace {

// The 64-bit key mixes the bit patterns of the three coordinates. Different positions can share a
// key, which is why VertexIndex compares coordinates too. +0.0 and -0.0 have different bits, so
// such vertices get different keys.
uint64_t KeyOf(const btVector3& v) {
  uint32_t b[3];
  std::memcpy(&b[0], &v[0], 4);
  std::memcpy(&b[1], &v[1], 4);
  std::memcpy(&b[2], &v[2], 4);
  return (uint64_t(b[0]) * 0x9E3779B97F4A7C15ull) ^ (uint64_t(b[1]) * 0xC2B2AE3D27D4EB4Full) ^ b[2];
}

// Exactly equal positions are welded into one vertex. Each entry sharing the key is compared
// coordinate by coordinate; on a match its index is reused, and otherwise the vertex is appended
// and registered under the key.
int VertexIndex(TreeData& t, const btVector3& v) {
  uint64_t key = KeyOf(v);
  auto [lo, hi] = t.weld.equal_range(key);
  for (auto it = lo; it != hi; ++it) {
    const float* p = &t.vertices[size_t(it->second) * 3];
    if (p[0] == v.x() && p[1] == v.y() && p[2] == v.z()) return it->second;
  }
  // The new index is the vertex count before the append, so indices run from 0 with no gaps.
  int index = int(t.vertices.size() / 3);
  t.vertices.insert(t.vertices.end(), {v.x(), v.y(), v.z()});
  t.weld.emplace(key, index);
  return index;
}

}  // namespace

// The tree starts with an empty shape, so a tree that was never built still has a core. Faces are
// then added between TreeBegin and TreeEnd.
Collision* MakeTree(int id) {
  auto* c = new Collision;
  c->kind = NEWTON_COLLISION_TREE;
  c->userId = unsigned(id);
  c->tree = std::make_unique<TreeData>();
  c->core = std::make_unique<btEmptyShape>();
  return c;
}

// The building flag is what the AddFace and EndBuild entry points check before touching the tree.
void TreeBegin(Collision* c) {
  TreeData& t = *c->tree;
  t.vertices.clear();
  t.indices.clear();
  t.attributes.clear();
  t.building = true;
  t.weld.clear();
}

// Each triangle adds three indices and one attribute, which keeps attributes.size() equal to the
// triangle count.
void TreeAddTriangle(Collision* c, const btVector3& a, const btVector3& b, const btVector3& d, int attribute) {
  TreeData& t = *c->tree;
  t.indices.push_back(VertexIndex(t, a));
  t.indices.push_back(VertexIndex(t, b));
  t.indices.push_back(VertexIndex(t, d));
  t.attributes.push_back(attribute);
}

// The weld map is needed only while building. The old core is dropped before the mesh it reads
// from, and the new mesh points straight into t.indices and t.vertices, so those arrays must stay
// unchanged until the next TreeBegin.
void TreeEnd(Collision* c) {
  TreeData& t = *c->tree;
  t.weld.clear();
  t.building = false;
  c->placed.reset();
  c->core.reset();
  t.mesh.reset();
  c->mass.reset();
  // A tree with no triangles gets an empty shape; the face query returns 0 for such a tree.
  if (t.attributes.empty()) {
    c->core = std::make_unique<btEmptyShape>();
  } else {
    btIndexedMesh mesh;
    mesh.m_numTriangles = int(t.attributes.size());
    mesh.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(t.indices.data());
    // The stride and PHY_INTEGER match the int elements of t.indices, three per triangle, just as
    // the vertex stride below matches three floats.
    mesh.m_triangleIndexStride = 3 * sizeof(int);
    mesh.m_numVertices = int(t.vertices.size() / 3);
    mesh.m_vertexBase = reinterpret_cast<const unsigned char*>(t.vertices.data());
    mesh.m_vertexStride = 3 * sizeof(float);
    mesh.m_indexType = PHY_INTEGER;
    mesh.m_vertexType = PHY_FLOAT;
    t.mesh = std::make_unique<btTriangleIndexVertexArray>();
    t.mesh->addIndexedMesh(mesh, PHY_INTEGER);
    // In Bullet's constructor, the two flags ask for quantized node bounds and for the tree to be
    // built now.
    c->core = std::make_unique<btBvhTriangleMeshShape>(t.mesh.get(), true, true);
  }
  c->shape = c->core.get();
}

}  // namespace physics

using namespace physics;

namespace {

// A failed lookup passes through as null. A collision of the wrong kind is logged and also gives
// null.
Collision* GetTree(const void* handle, const char* fn) {
  Collision* c = GetCollision(handle, fn);
  if (c && c->kind != NEWTON_COLLISION_TREE) {
    Log("%s: the collision is not a tree collision", fn);
    return nullptr;
  }
  return c;
}

Collision* GetScene(const void* handle, const char* fn) {
  Collision* c = GetCollision(handle, fn);
  if (c && c->kind != NEWTON_COLLISION_SCENE) {
    Log("%s: the collision is not a scene collision", fn);
    return nullptr;
  }
  return c;
}

// Bullet hands over each triangle it reaches with its triangle index, which is the face's position
// in attributes. A face is kept when its own bounds meet the box, with touching counting as
// meeting.
struct FacesInBox : btTriangleCallback {
  btVector3 lo, hi;
  std::vector<int> found;
  void processTriangle(btVector3* t, int, int index) override {
    btVector3 a = t[0], b = t[0];
    a.setMin(t[1]), a.setMin(t[2]);
    b.setMax(t[1]), b.setMax(t[2]);
    if (a.x() <= hi.x() && b.x() >= lo.x() && a.y() <= hi.y() && b.y() >= lo.y() && a.z() <= hi.z() &&
        b.z() >= lo.z())
      found.push_back(index);
  }
};

}  // namespace

extern "C" {

PHYSICS_API NewtonCollision* NewtonCreateTreeCollision(const NewtonWorld* world, int shapeID) {
  if (!GetWorld(world, __func__)) return nullptr;
  return Publish(MakeTree(shapeID));
}

// A rebuild is refused while another reference or any user exists. TreeBegin clears the arrays the
// current mesh reads from, and TreeEnd replaces the shape.
PHYSICS_API void NewtonTreeCollisionBeginBuild(const NewtonCollision* tree) {
  Collision* c = GetTree(tree, __func__);
  if (!c) return;
  if (c->refs > 1 || !c->users.empty()) {
    Log("%s: the tree is in use by a body or another collision and cannot be rebuilt", __func__);
    return;
  }
  TreeBegin(c);
}

PHYSICS_API void NewtonTreeCollisionAddFace(const NewtonCollision* tree, int vertexCount, const float* vertexPtr,
                                            int strideInBytes, int faceAttribute) {
  Collision* c = GetTree(tree, __func__);
  if (!c) return;
  if (!c->tree->building) {
    Log("%s: no build in progress", __func__);
    return;
  }
  // A face with fewer than three vertices, no vertex data or a stride under three floats is
  // ignored without a message.
  if (vertexCount < 3 || !vertexPtr || strideInBytes < int(3 * sizeof(float))) return;
  auto at = [&](int i) {
    return ToVector(reinterpret_cast<const float*>(reinterpret_cast<const char*>(vertexPtr) + size_t(i) * strideInBytes));
  };
  btVector3 first = at(0);
  // The polygon is split as a fan from its first vertex, giving vertexCount − 2 triangles. A quad
  // 0-1-2-3 becomes (0,1,2) and (0,2,3), each with the same attribute.
  for (int i = 1; i + 1 < vertexCount; ++i) TreeAddTriangle(c, first, at(i), at(i + 1), faceAttribute);
}

PHYSICS_API void NewtonTreeCollisionEndBuild(const NewtonCollision* tree, int) {
  Collision* c = GetTree(tree, __func__);
  if (!c) return;
  if (!c->tree->building) {
    Log("%s: no build in progress", __func__);
    return;
  }
  TreeEnd(c);
}

// The vertex array handed out is the tree's own and stays in place until the next build. Faces
// meeting the box are returned in ascending face order, at most maxFaceCount of them, with a
// negative maximum treated as 0.
PHYSICS_API int NewtonTreeCollisionGetVertexListIndexListInAABB(const NewtonCollision* tree, const float* p0,
                                                                const float* p1, const float** vertexArray,
                                                                int* vertexCount, int* vertexStrideInBytes,
                                                                int* indexList, int maxFaceCount,
                                                                int* faceAttribute) {
  Collision* c = GetTree(tree, __func__);
  if (!c || !p0 || !p1 || c->tree->attributes.empty() || c->tree->building) return 0;
  TreeData& t = *c->tree;
  if (vertexArray) *vertexArray = t.vertices.data();
  if (vertexCount) *vertexCount = int(t.vertices.size() / 3);
  if (vertexStrideInBytes) *vertexStrideInBytes = int(3 * sizeof(float));
  FacesInBox faces;
  faces.lo = ToVector(p0), faces.hi = ToVector(p1);
  // The cast holds because a tree that is not building and has triangles was given a bvh mesh
  // shape by TreeEnd.
  static_cast<btBvhTriangleMeshShape*>(c->core.get())->processAllTriangles(&faces, faces.lo, faces.hi);
  std::sort(faces.found.begin(), faces.found.end());
  faces.found.erase(std::unique(faces.found.begin(), faces.found.end()), faces.found.end());
  int n = std::min(int(faces.found.size()), std::max(maxFaceCount, 0));
  for (int i = 0; i < n; ++i) {
    int f = faces.found[i];
    if (indexList)
      for (int k = 0; k < 3; ++k) indexList[3 * i + k] = t.indices[size_t(f) * 3 + k];
    if (faceAttribute) faceAttribute[i] = t.attributes[f];
  }
  return n;
}

PHYSICS_API NewtonCollision* NewtonCreateSceneCollision(const NewtonWorld* world, int shapeID) {
  if (!GetWorld(world, __func__)) return nullptr;
  return Publish(MakeScene(shapeID));
}

PHYSICS_API NewtonSceneProxy* NewtonSceneCollisionCreateProxy(NewtonCollision* scene, NewtonCollision* collision,
                                                              const float* matrix) {
  Collision* s = GetScene(scene, __func__);
  Collision* m = GetCollision(collision, __func__);
  if (!s || !m) return nullptr;
  if (m->kind == NEWTON_COLLISION_SCENE) {
    Log("%s: a scene cannot hold a scene", __func__);
    return nullptr;
  }
  // A null matrix places the member at the identity transform.
  SceneProxy* p = AddProxy(s, m, matrix ? ToTransform(matrix) : btTransform::getIdentity());
  RefreshUsers(s);
  return static_cast<NewtonSceneProxy*>(p->handle);
}

PHYSICS_API int NewtonSceneCollisionCreateProxies(NewtonCollision* scene, NewtonCollision* collision, int count,
                                                  const float* matrices, NewtonSceneProxy** proxies) {
  Collision* s = GetScene(scene, __func__);
  Collision* m = GetCollision(collision, __func__);
  if (!s || !m || count <= 0) return 0;
  if (!matrices) {
    Log("%s: no matrices", __func__);
    return 0;
  }
  if (m->kind == NEWTON_COLLISION_SCENE) {
    Log("%s: a scene cannot hold a scene", __func__);
    return 0;
  }
  std::vector<btTransform> placed;
  placed.reserve(size_t(count));
  // The matrices are read as consecutive blocks of 16 floats.
  for (int i = 0; i < count; ++i) placed.push_back(ToTransform(matrices + size_t(i) * 16));
  // The same member is repeated count times and added in one call.
  const std::vector<SceneProxy*> made = AddProxies(s, std::vector<Collision*>(size_t(count), m), placed);
  if (proxies)
    for (size_t i = 0; i < made.size(); ++i) proxies[i] = static_cast<NewtonSceneProxy*>(made[i]->handle);
  RefreshUsers(s);
  return count;
}

PHYSICS_API void NewtonSceneCollisionDestroyProxy(NewtonCollision* scene, NewtonSceneProxy* proxy) {
  Collision* s = GetScene(scene, __func__);
  if (!s || !proxy) return;
  auto* p = static_cast<SceneProxy*>(LookUp(Kind::kProxy, proxy, __func__));
  if (!p) return;
  // A proxy can be destroyed only through the scene that owns it.
  if (p->scene != s) {
    Log("%s: the proxy belongs to another scene", __func__);
    return;
  }
  RemoveProxy(p);
  RefreshUsers(s);
}

PHYSICS_API void NewtonSceneProxySetMatrix(NewtonSceneProxy* proxy, const float* matrix) {
  auto* p = static_cast<SceneProxy*>(LookUp(Kind::kProxy, proxy, __func__));
  if (!p || !matrix) return;
  p->matrix = ToTransform(matrix);
  // p->index is the proxy's child slot in the compound; passing true also recomputes the
  // compound's box.
  static_cast<btCompoundShape*>(p->scene->core.get())->updateChildTransform(p->index, p->matrix, true);
  RefreshUsers(p->scene);
}

PHYSICS_API void NewtonSceneProxyGetMatrix(NewtonSceneProxy* proxy, float* matrix) {
  auto* p = static_cast<SceneProxy*>(LookUp(Kind::kProxy, proxy, __func__));
  if (p && matrix) FromTransform(p->matrix, matrix);
}

PHYSICS_API void NewtonSceneCollisionOptimize(NewtonCollision* scene) {
  Collision* s = GetScene(scene, __func__);
  if (!s) return;
  // The compound's bounding box is recomputed from all of its children.
  static_cast<btCompoundShape*>(s->core.get())->recalculateLocalAabb();
  RefreshUsers(s);
}

}  // extern "C"
