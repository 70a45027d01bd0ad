// TSurface: the surface file. Version 1, the flags of the arrays present,
// the vertex count, the arrays in flag order, the index count and 16-bit
// indices, and with flag 0x200 a collision record as in the shape file.
#include <string>

#include "engine/core/error.h"
#include "engine/core/log.h"
#include "engine/core/stream.h"
#include "engine/physics/physics_binding.h"
#include "engine/physics/shape.h"
#include "engine/surface/surface.h"
#include "engine/surface/surface_arrays.h"

namespace engine {

namespace {

constexpr int kVersion = 1;
constexpr int kCollisionRecord = 0x200;
constexpr int kKnownFlags = 0x3FF;

// The array behind each file flag, in flag order.
Ref<TVertexArray>& ArrayOf(TSurface& s, int kind) {
  switch (kind) {
    case surface_arrays::kPosition: return s.vertexarray;
    case surface_arrays::kNormal: return s.normalarray;
    case surface_arrays::kTexCoords0: return s.texcoordarray[0];
    case surface_arrays::kTexCoords1: return s.texcoordarray[1];
    case surface_arrays::kColor: return s.colorarray;
    case surface_arrays::kBinormal: return s.binormalarray;
    case surface_arrays::kTangent: return s.tangentarray;
    case surface_arrays::kBoneIndices: return s.boneindicearray;
    default: return s.boneweightarray;
  }
}

struct Closer {
  Ref<Stream> stream;
  ~Closer() {
    if (stream) stream->Close();
  }
};

[[noreturn]] void Corrupt(const std::string& why) { throw StreamError("Surface file is corrupt: " + why); }

// Takes over the collision of a shape record; a record that does not read
// leaves the tree to be built from the triangles on first need.
void ReadCollision(Stream& source, TSurface& s) {
  Ref<TShape> shape = TShape::Load(source);
  NewtonCollisionInfoRecord info{};
  if (shape && shape->newtonCollision) physics::NewtonCollisionGetInfo(shape->newtonCollision, &info);
  if (!shape || !shape->newtonCollision || info.collisionType != NEWTON_COLLISION_TREE) {
    log::Warning("The collision record of a surface file was not read; the surface builds its own");
    return;
  }
  s.collisionGeneration = shape->generation;
  s.newtonCollision = shape->TakeCollision();
  s.updateCollisionNeeded = 0;
}

// What the file cannot hold is refused before anything is written.
void CheckSavable(const TSurface& s) {
  if (!s.Check()) RuntimeError("Cannot save an inconsistent surface: an array or an index does not fit its vertices");
  const int m = s.CountIndices();
  for (int k = 0; k < m; ++k)
    if (s.IndiceVertex(k) > 0xFFFF)
      RuntimeError("Cannot save a surface with vertex " + std::to_string(s.IndiceVertex(k)) +
                   " in its triangles: the surface file holds 16-bit indices");
}

}  // namespace

Ref<TSurface> TSurface::Load(Stream& source) {
  if (source.ReadInt() != kVersion) return nullptr;
  const int flags = source.ReadInt();
  if (flags & ~kKnownFlags) Corrupt("unknown array flags " + std::to_string(flags));
  int bytesPerVertex = 0;
  for (int kind = 0; kind < surface_arrays::kKindCount; ++kind)
    if (flags & (1 << kind)) bytesPerVertex += surface_arrays::BytesOf(kind);
  const int n = source.ReadCount(static_cast<std::size_t>(bytesPerVertex));

  // The surface is built aside and handed out only once the whole file has
  // been read and checked.
  auto s = New<TSurface>();
  if (n != 0) {
    for (int kind = 0; kind < surface_arrays::kKindCount; ++kind) {
      if (!(flags & (1 << kind))) continue;
      Ref<TVertexArray> array = surface_arrays::Make(kind);
      array->data.Resize(static_cast<std::size_t>(n) * static_cast<std::size_t>(surface_arrays::BytesOf(kind)));
      source.Read(array->data.Data(), array->data.Size());
      ArrayOf(*s, kind) = array;
    }
  }
  const int m = source.ReadCount(2);
  if (m != 0) {
    auto indices = TElementArray::Create(s->Mode, TElementArray::kUnsignedShort);
    indices->data.Resize(static_cast<std::size_t>(m) * 2);
    source.Read(indices->data.Data(), indices->data.Size());
    s->indicearray = indices;
  }
  if (!s->Check()) Corrupt("a triangle names a vertex beyond the " + std::to_string(n) + " it holds");
  if (flags & kCollisionRecord) ReadCollision(source, *s);
  s->Lock();
  s->UpdateAABB();
  return s;
}

Ref<TSurface> TSurface::Load(std::string_view path) {
  Closer c{streams::OpenRead(path)};
  if (!c.stream) return nullptr;
  return Load(*c.stream);
}

int TSurface::Save(Stream& destination) {
  const int n = CountVertices();
  const int m = CountIndices();
  CheckSavable(*this);
  int flags = 0;
  for (int kind = 0; kind < surface_arrays::kKindCount; ++kind)
    if (ArrayOf(*this, kind)) flags |= 1 << kind;
  destination.WriteInt(kVersion);
  destination.WriteInt(flags);
  destination.WriteInt(n);
  if (n != 0) {
    for (int kind = 0; kind < surface_arrays::kKindCount; ++kind) {
      const Ref<TVertexArray>& array = ArrayOf(*this, kind);
      if (!array) continue;
      if (kind == surface_arrays::kPosition && array->coordinates != 3) {
        for (int v = 0; v < n; ++v) {
          const TVec3 p = GetVertexPosition(v);
          destination.Write(&p.x, 12);
        }
      } else {
        destination.Write(array->data.Data(), static_cast<std::size_t>(n) * surface_arrays::BytesOf(kind));
      }
    }
  }
  destination.WriteInt(m);
  for (int k = 0; k < m; ++k) destination.WriteShort(static_cast<std::uint16_t>(IndiceVertex(k)));
  UpdateAABB();
  return 1;
}

int TSurface::Save(std::string_view path) {
  CheckSavable(*this);
  Closer c{streams::OpenWrite(path)};
  if (!c.stream) return 0;
  return Save(*c.stream);
}

}  // namespace engine
