#include "engine/mesh/gmf_loader.h"

#include <algorithm>
#include <vector>

#include "engine/core/abstract_path.h"
#include "engine/core/error.h"
#include "engine/core/log.h"
#include "engine/core/path_text.h"
#include "engine/material/material.h"
#include "engine/material/material_commands.h"
#include "engine/mesh/gmf_format.h"
#include "engine/mesh/gmf_node.h"
#include "engine/mesh/gmf_payload.h"
#include "engine/mesh/mesh.h"
#include "engine/physics/shape.h"
#include "engine/platform/message_box.h"
#include "engine/scene/animation.h"
#include "engine/scene/bone.h"
#include "engine/surface/surface.h"

namespace engine {

namespace {

// The state of the load in progress; loads do not nest.
struct LoadState {
  std::string folder;     // folder of the file, for its materials
  int frames = 0;         // largest frame count of the file's ANIMATIONKEYS
  int largestBone = 0;    // largest bone index of its BONE nodes
  int boneNodes = 0;      // BONE nodes interpreted so far
  std::vector<Ref<TEntity>> made;  // every entity the load created
  std::vector<TSurface*> openSurfaces;  // surfaces whose SURFACE node is being read, innermost last
};
LoadState gLoad;

// The array layout each vertex kind makes, whatever the file's data type.
struct ArrayLayout {
  int target, type, coordinates, unit, bytesPerVertex;
};

bool LayoutOf(int kind, ArrayLayout& out) {
  switch (kind) {
    case gmf::kPositions: out = {TVertexArray::kVertexArray, TVertexArray::kFloat, 3, 0, 12}; return true;
    case gmf::kNormals: out = {TVertexArray::kNormalArray, TVertexArray::kFloat, 3, 0, 12}; return true;
    case gmf::kTexCoords: out = {TVertexArray::kTexCoordArray, TVertexArray::kFloat, 2, 0, 8}; return true;
    case gmf::kColors: out = {TVertexArray::kColorArray, TVertexArray::kUnsignedByte, 4, 0, 4}; return true;
    case gmf::kTangents: out = {TVertexArray::kTexCoordArray, TVertexArray::kFloat, 3, 2, 12}; return true;
    case gmf::kBinormals: out = {TVertexArray::kTexCoordArray, TVertexArray::kFloat, 3, 3, 12}; return true;
    case gmf::kBoneIndices:
      out = {TVertexArray::kBoneIndexAttribute, TVertexArray::kUnsignedByte, 4, 0, 4};
      return true;
    case gmf::kBoneWeights: out = {TVertexArray::kColorArray, TVertexArray::kUnsignedByte, 4, 0, 4}; return true;
    default: return false;
  }
}

// The slot of the surface that a vertex kind fills. Texture coordinates go
// to set 0, or to set 1 once set 0 exists.
Ref<TVertexArray>* SlotOf(TSurface& s, int kind, ArrayLayout& layout) {
  switch (kind) {
    case gmf::kPositions: return &s.vertexarray;
    case gmf::kNormals: return &s.normalarray;
    case gmf::kTexCoords:
      if (!s.texcoordarray[0]) return &s.texcoordarray[0];
      layout.unit = 1;
      return &s.texcoordarray[1];
    case gmf::kColors: return &s.colorarray;
    case gmf::kTangents: return &s.tangentarray;
    case gmf::kBinormals: return &s.binormalarray;
    case gmf::kBoneIndices: return &s.boneindicearray;
    case gmf::kBoneWeights: return &s.boneweightarray;
    default: return nullptr;
  }
}

TEntity* AsEntity(Object* o) { return o && o->IsA(TEntity::StaticClass()) ? static_cast<TEntity*>(o) : nullptr; }
TSurface* AsSurface(Object* o) {
  return o && o->IsA(TSurface::StaticClass()) ? static_cast<TSurface*>(o) : nullptr;
}
TMesh* AsMesh(Object* o) { return o && o->IsA(TMesh::StaticClass()) ? static_cast<TMesh*>(o) : nullptr; }

// The surface that array and collision nodes fill: the one whose SURFACE
// node holds them. A surface whose node has ended has been checked and
// built; a later node that reaches it (a parent with nothing of its own
// takes what its first child made) has its payload read and dropped, as
// outside any surface.
TSurface* OpenSurface(Object* current) {
  TSurface* s = AsSurface(current);
  return s && !gLoad.openSurfaces.empty() && gLoad.openSurfaces.back() == s ? s : nullptr;
}

// Keeps a surface open while its node's subnodes are read.
class SurfaceScope {
 public:
  explicit SurfaceScope(TSurface* s) : open_(s != nullptr) {
    if (open_) gLoad.openSurfaces.push_back(s);
  }
  ~SurfaceScope() {
    if (open_) gLoad.openSurfaces.pop_back();
  }
  SurfaceScope(const SurfaceScope&) = delete;
  SurfaceScope& operator=(const SurfaceScope&) = delete;

 private:
  bool open_;
};

// NODE, MESH, BONE: the new entity takes the node's transform as its local
// one, and the inverse of its global matrix as its bind pose.
void ReadTransform(GMFPayload& payload, TEntity& e) {
  const TMat4 m = payload.Matrix();
  e.quaternion = m.Rotation();
  e.position = m.Translation();
  e.rotation = e.quaternion.ToEuler();
  e.scale = m.Scale();
  e.SetPosition(e.position, 0);
  e.originalmatinverse = e.mat.Inverse();
  e.hasoriginalmatinverse = 1;
}

Ref<Object> MakeEntity(TGMFNode& node, Object* current) {
  GMFPayload payload(node);
  TEntity* parent = AsEntity(current);
  Ref<TEntity> e;
  if (node.id == gmf::kBone) {
    e = CreateBone(parent);
    ++gLoad.boneNodes;
  } else {
    e = CreateMesh(parent);
  }
  gLoad.made.push_back(e);
  ReadTransform(payload, *e);
  if (node.id == gmf::kBone) {
    const std::int32_t index = payload.Int();
    if (index < 0 || index >= gmf::kMaxBones)
      payload.Fail("bone index " + std::to_string(index) + " lies outside 0 to " + std::to_string(gmf::kMaxBones - 1));
    e->animMatrixIndex = index;
    gLoad.largestBone = std::max(gLoad.largestBone, index);
  }
  return e;
}

void ReadVertexArray(TGMFNode& node, Object* current) {
  GMFPayload payload(node);
  const std::int32_t count = payload.Count("vertex count");
  const std::int32_t kind = payload.Int();
  const std::int32_t type = payload.Int();
  const std::int32_t elements = payload.Count("element count");
  const std::uint64_t bytes =
      static_cast<std::uint64_t>(count) * static_cast<std::uint64_t>(elements) * gmf::DataTypeSize(type);
  payload.Need(bytes, "vertex data");
  TSurface* surface = OpenSurface(current);
  ArrayLayout layout;
  if (!surface || !LayoutOf(kind, layout)) return;  // read and dropped
  if (bytes % layout.bytesPerVertex != 0)
    payload.Fail(std::to_string(bytes) + " bytes of vertex data do not make whole entries of " +
                 std::to_string(layout.bytesPerVertex) + " bytes");
  Ref<TVertexArray>* slot = SlotOf(*surface, kind, layout);
  Ref<TVertexArray> array = TVertexArray::Create(layout.target, layout.type, layout.coordinates, layout.unit, 0);
  array->data.Resize(static_cast<std::size_t>(bytes));
  payload.Read(array->data.Data(), static_cast<std::size_t>(bytes));
  *slot = array;
  if (kind == gmf::kPositions) surface->updateCollisionNeeded = 1;
}

void ReadIndiceArray(TGMFNode& node, Object* current) {
  GMFPayload payload(node);
  const std::int32_t count = payload.Count("index count");
  payload.Int();  // not used
  const std::int32_t type = payload.Int();
  int glType = 0;
  switch (type) {
    case gmf::kUnsignedByte: glType = TElementArray::kUnsignedByte; break;
    case gmf::kUnsignedShort: glType = TElementArray::kUnsignedShort; break;
    case gmf::kUnsignedInt: glType = TElementArray::kUnsignedInt; break;
    default: payload.Fail("index data type " + std::to_string(type) + " is not 2, 4 or 7");
  }
  const std::uint64_t bytes = static_cast<std::uint64_t>(count) * gmf::DataTypeSize(type);
  payload.Need(bytes, "indices");
  TSurface* surface = OpenSurface(current);
  if (!surface) return;
  Ref<TElementArray> indices = TElementArray::Create(TElementArray::kTriangles, glType);
  indices->data.Resize(static_cast<std::size_t>(bytes));
  payload.Read(indices->data.Data(), static_cast<std::size_t>(bytes));
  surface->indicearray = indices;
  surface->updateCollisionNeeded = 1;
}

void ReadProperties(TGMFNode& node, Object* current) {
  GMFPayload payload(node);
  const std::int32_t n = payload.Count("property count");
  TEntity* entity = AsEntity(current);
  TSurface* surface = AsSurface(current);
  for (std::int32_t i = 0; i < n; ++i) {
    // Every pair takes at least one byte, so a count larger than the
    // payload ends here instead of reading empty lines on and on.
    if (payload.AtEnd()) payload.Fail("it announces " + std::to_string(n) + " properties but holds " + std::to_string(i));
    const std::string key = LowerKey(payload.Line());
    const std::string value = payload.Line();
    if (entity) {
      entity->SetKey(key, value);
    } else if (surface && key == "material" && !files::StemOf(StripProtocol(value)).empty()) {
      Ref<TMaterial> material = LoadGMFMaterial(value, gLoad.folder);
      surface->Paint(material.get());
      surface->preferredMaterialName = value;
    }
  }
}

void ReadAnimationKeys(TGMFNode& node, Object* current) {
  GMFPayload payload(node);
  const std::int32_t frames = payload.Count("frame count");
  payload.Need(static_cast<std::uint64_t>(frames) * 64, "key frames");
  gLoad.frames = std::max(gLoad.frames, frames);
  TEntity* entity = AsEntity(current);
  if (frames == 0 || !entity) return;
  auto keys = New<TSequence>();
  keys->animkeys.reserve(static_cast<std::size_t>(frames) * kFloatsPerKey);
  for (std::int32_t f = 0; f < frames; ++f) {
    const TMat4 m = payload.Matrix();
    const TQuat q = m.Rotation();
    keys->AddKey(m.tx, m.ty, m.tz, q.x, q.y, q.z, q.w);
  }
  AnimationOf(*entity).SetFirstSequence(keys.get());
  entity->animMesh = Ref<Object>(entity->FindAnimMesh());
}

void ReadBox(TGMFNode& node, Object* current) {
  GMFPayload payload(node);
  float v[13];
  payload.Read(v, sizeof v);
  TEntity* entity = AsEntity(current);
  if (!entity) return;
  TAABB& b = entity->localaabb;
  b.x0 = v[0], b.y0 = v[1], b.z0 = v[2], b.x1 = v[3], b.y1 = v[4], b.z1 = v[5];
  b.cx = v[6], b.cy = v[7], b.cz = v[8], b.w = v[9], b.h = v[10], b.d = v[11], b.radius = v[12];
  entity->haslocalaabb = 1;
}

// A prebuilt collision replaces the tree the surface would build from its
// triangles.
void ReadCollision(TGMFNode& node, Object* current) {
  GMFPayload payload(node);
  TSurface* surface = OpenSurface(current);
  if (!surface || surface->newtonCollision) return;
  std::vector<std::uint8_t> record(static_cast<std::size_t>(payload.Left()));
  payload.Read(record.data(), record.size());
  auto source = New<MemoryStream>(std::move(record));
  Ref<TShape> shape;
  try {
    shape = TShape::Load(*source);
  } catch (const StreamError&) {
    return;  // the surface builds its collision from its triangles
  }
  if (!shape || !shape->newtonCollision) return;
  surface->collisionGeneration = shape->generation;
  surface->newtonCollision = shape->TakeCollision();
  surface->updateCollisionNeeded = 0;
}

// The surface's update without tangents: box, collision (unless a prebuilt
// one came with it) and upload. Its arrays must fit each other first.
void FinishSurface(TGMFNode& node, TSurface& surface) {
  if (!surface.Check()) {
    GMFPayload payload(node);
    payload.Fail("its index array addresses vertices it does not have, or its arrays differ in length");
  }
  surface.UpdateAABB();
  if (!(surface.newtonCollision && !surface.updateCollisionNeeded)) surface.UpdateCollision();
  surface.Lock();
}

// BONE nodes of the tree that the interpreter will reach.
int CountBoneNodes(const TGMFNode& node, bool skipSurfaces) {
  if (skipSurfaces && node.id == gmf::kSurface) return 0;
  int n = node.id == gmf::kBone ? 1 : 0;
  for (const auto& c : node.subnodes)
    if (c) n += CountBoneNodes(*c, skipSurfaces);
  return n;
}

int FileVersion(const TGMFNode& top) {
  if (top.id != gmf::kFile || top.size < 4) return gmf::kVersion;
  GMFPayload payload(top);
  return payload.Int();
}

void TooManyBones(int count) {
  log::Print("Warning: Mesh exceeds maximum number of bones (256 allow, mesh has " + std::to_string(count) + ").");
}

// Frees what a load made outside the tree it returns (all of it when the
// load failed).
void FreeStrays(const TEntity* keep) {
  std::vector<Ref<TEntity>> made = std::move(gLoad.made);
  gLoad.made.clear();
  for (auto& e : made)
    if (e != keep && !e->parent && EntityValid(e.get())) e->Free();
}

}  // namespace

std::string StripProtocol(std::string_view path) {
  const auto first = path.find("::");
  if (first == std::string_view::npos) return std::string(path);
  std::string_view rest = path.substr(first + 2);
  const auto second = rest.find("::");
  return std::string(second == std::string_view::npos ? rest : rest.substr(0, second));
}

Ref<TMaterial> LoadGMFMaterial(const std::string& name, const std::string& folder) {
  const std::string file = files::StemOf(StripProtocol(name)) + ".mat";
  Ref<TMaterial> m = LoadMaterial(folder + "/" + file, 1);
  if (!m) m = LoadMaterial("abstract::" + file, 1);
  if (!m) log::Warning("Failed to load material \"" + file + "\".");
  return m;
}

Ref<Object> InterpretGMFNode(TGMFNode& node, Object* current) {
  Ref<Object> cur(current);
  switch (node.id) {
    case gmf::kFile: {
      GMFPayload payload(node);
      if (payload.Int() != gmf::kVersion) {
        platform::MessageBox("File version not supported,", false);
        return nullptr;
      }
      break;
    }
    case gmf::kNode:
    case gmf::kMesh:
    case gmf::kBone: cur = MakeEntity(node, current); break;
    case gmf::kVertexArray: ReadVertexArray(node, current); break;
    case gmf::kIndiceArray: ReadIndiceArray(node, current); break;
    case gmf::kProperties: ReadProperties(node, current); break;
    case gmf::kAnimationKeys: ReadAnimationKeys(node, current); break;
    case gmf::kAABB: ReadBox(node, current); break;
    case gmf::kSurface:
      if (AnimationOnlyLoading()) return cur;
      if (TMesh* mesh = AsMesh(current))
        cur = Ref<Object>(mesh->AddSurface(nullptr));
      else
        cur = New<TSurface>();
      break;
    case gmf::kCollision: ReadCollision(node, current); break;
    default: break;
  }

  {
    const SurfaceScope open(node.id == gmf::kSurface ? AsSurface(cur.get()) : nullptr);
    for (auto& child : node.subnodes) {
      if (!child) continue;
      Ref<Object> r = InterpretGMFNode(*child, cur.get());
      if (!cur) cur = r;
    }
  }

  switch (node.id) {
    case gmf::kSurface: FinishSurface(node, static_cast<TSurface&>(*cur)); break;
    case gmf::kMesh: {
      auto& mesh = static_cast<TMesh&>(*cur);
      mesh.UpdateLocalAABB();
      mesh.UpdateAABB();
      if (gLoad.boneNodes != 0 && mesh.CountSurfaces() > 0) mesh.EnableQueries();
      break;
    }
    case gmf::kNode: static_cast<TEntity&>(*cur).UpdateAABB(); break;
    default: break;
  }
  return cur;
}

void SetGMFBoneCounts(TEntity& entity) {
  const int bones = gLoad.largestBone + 1;
  entity.bonecount = bones;
  if (TMesh* mesh = AsMesh(&entity))
    for (auto& s : mesh->surfaces_) s->bonecount = bones;
  AnimationOf(entity).SetFirstLength(gLoad.frames);
  if (entity.kids)
    for (auto& kid : entity.kids->Items<TEntity>()) SetGMFBoneCounts(*kid);
}

namespace {

// Builds the tree of a file whose headers have been read; `path` names the
// file in warnings.
Ref<TMesh> BuildTree(const Ref<TGMFNode>& top, const std::string& path) {
  if (!top) return nullptr;
  Ref<Stream> stream = top->data;
  const bool knownVersion = FileVersion(*top) == gmf::kVersion;

  Ref<Object> root;
  try {
    // A file with too many bones is refused before anything is built.
    if (knownVersion) {
      const int bones = CountBoneNodes(*top, AnimationOnlyLoading());
      if (bones > gmf::kMaxBones) {
        stream->Close();
        TooManyBones(bones);
        return nullptr;
      }
    }
    root = InterpretGMFNode(*top, nullptr);
    if (TSurface* lone = AsSurface(root.get())) {
      Ref<TMesh> mesh = CreateMesh(nullptr);
      gLoad.made.push_back(mesh);
      mesh->SetKey("name", "Root");
      mesh->AppendSurface(*lone);
      mesh->UpdateLocalAABB();
      root = mesh;
    }
  } catch (const EngineError& e) {
    stream->Close();
    log::Warning("Failed to read GMF file \"" + path + "\": " + e.what());
    FreeStrays(nullptr);
    return nullptr;
  }
  stream->Close();

  Ref<TMesh> mesh(AsMesh(root.get()));
  if (!mesh) {
    // A FILE node of another version has said so already.
    if (root || knownVersion)
      log::Warning("Failed to read GMF file \"" + path + "\": it holds no mesh at its top.");
    FreeStrays(nullptr);
    return nullptr;
  }
  FreeStrays(mesh.get());
  if (gLoad.boneNodes > gmf::kMaxBones) {
    TooManyBones(gLoad.boneNodes);
    mesh->Free();
    return nullptr;
  }
  if (gLoad.boneNodes != 0) mesh->EnableQueries();
  SetGMFBoneCounts(*mesh);
  mesh->UpdateMatrix(1);
  return mesh;
}

}  // namespace

Ref<TMesh> LoadGMF(const std::string& path) {
  gLoad = LoadState{};
  // With "/" separators only, also in the folder of an archive entry.
  gLoad.folder = files::Slashes(files::FolderOf(paths::AbstractPath(path)));
  return BuildTree(ReadGMF(path, 0), path);
}

Ref<TMesh> LoadGMF(Stream& stream, const std::string& folder) {
  gLoad = LoadState{};
  gLoad.folder = folder;
  return BuildTree(ReadGMF(stream, 0), "(stream)");
}

}  // namespace engine
