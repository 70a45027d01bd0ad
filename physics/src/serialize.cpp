// The collision record: our own versioned, length-checked byte format.
//
// record  := magic "TBCL", u16 version (1), u16 kind, u32 payload length,
//            u32 FNV-1a checksum of the payload, payload
// payload := u32 user id, u8 has-offset, [16 f32 offset matrix], then by kind:
//   null: nothing          box, sphere: 3 f32       cylinder, chamfer, capsule, cone: 2 f32
//   hull: f32 tolerance, u32 n, n × 3 f32
//   compound: u32 n, n records
//   tree: u32 v, v × 3 f32, u32 t, t × 3 u32 indices, t × i32 attributes
//   height field: u32 width, u32 height, u8 diagonals, f32 horizontal, f32 vertical scale,
//                 width × height u16 samples, width × height u8 attributes
//   scene: u32 n, n × (16 f32 matrix, record)
// All little-endian. Anything that does not parse exactly gives no collision.
#include <cmath>
#include <cstring>

#include "physics/src/height_field_shape.h"
#include "physics/src/internal.h"

namespace physics {
namespace {

// ParseHeader checks these four bytes one at a time and gives up at the first one that differs.
constexpr char kMagic[4] = {'T', 'B', 'C', 'L'};
constexpr uint16_t kVersion = 1;
// The header takes 16 bytes: 4 magic, 2 version, 2 kind, 4 length and 4 checksum. Any nested
// record therefore takes at least this many bytes, and the compound and scene counts use that as
// their per-item minimum.
constexpr size_t kHeader = 16;
// ParseHeader rejects any claimed payload above this 1 GiB cap before a byte of the payload is
// read.
constexpr uint32_t kMaxPayload = 1u << 30;
// The top-level record is depth 0, and each compound or scene member adds one. ParseRecord refuses
// anything deeper, so at most nine levels nest.
constexpr int kMaxDepth = 8;

// 32-bit FNV-1a: each byte is XORed into the hash, and the hash is then multiplied by the FNV
// prime. The sum covers only the payload, never the header.
uint32_t Checksum(const uint8_t* p, size_t n) {
  uint32_t h = 2166136261u;
  for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 16777619u;
  return h;
}

// Every value is appended low byte first, so U32(0x01020304) writes 04 03 02 01. This matches
// Reader, which reassembles values in the same order.
class Writer {
 public:
  std::vector<uint8_t> bytes;
  void U8(uint8_t v) { bytes.push_back(v); }
  void U16(uint16_t v) { U8(uint8_t(v)), U8(uint8_t(v >> 8)); }
  void U32(uint32_t v) { U16(uint16_t(v)), U16(uint16_t(v >> 16)); }
  // The float's bits are copied unchanged, so the value reads back exactly.
  void F32(float v) {
    uint32_t u;
    std::memcpy(&u, &v, 4);
    U32(u);
  }
  void Vec(const btVector3& v) { F32(v.x()), F32(v.y()), F32(v.z()); }
  // A matrix is 16 floats, or 64 bytes, which is the 64 in the scene's per-proxy minimum.
  void Matrix(const btTransform& t) {
    float m[16];
    FromTransform(t, m);
    for (float f : m) F32(f);
  }
  void Bytes(const std::vector<uint8_t>& b) { bytes.insert(bytes.end(), b.begin(), b.end()); }
};

// Failure is sticky. Once ok_ is false, every read returns 0 and every Skip fails, so a parser can
// read several fields and test ok() once afterwards.
class Reader {
 public:
  Reader(const uint8_t* p, size_t n) : p_(p), n_(n) {}
  bool ok() const { return ok_; }
  size_t left() const { return n_ - at_; }
  const uint8_t* here() const { return p_ + at_; }
  // The bound is checked against left() before advancing, so at_ never passes n_. The return
  // statement both clears ok_ and yields false.
  bool Skip(size_t n) {
    if (!ok_ || n > left()) return ok_ = false;
    at_ += n;
    return true;
  }
  uint8_t U8() {
    if (!Skip(1)) return 0;
    return p_[at_ - 1];
  }
  // The low half is read in its own statement because C++ leaves unspecified the order in which
  // operands of one expression are evaluated. U32 and Vec name their earlier reads for the same
  // reason.
  uint16_t U16() {
    uint16_t lo = U8();
    return uint16_t(lo | (uint16_t(U8()) << 8));
  }
  uint32_t U32() {
    uint32_t lo = U16();
    return lo | (uint32_t(U16()) << 16);
  }
  // NaN and infinity mark the reader failed, so no shape is ever built from a non-finite size,
  // point or matrix entry.
  float F32() {
    uint32_t u = U32();
    float f;
    std::memcpy(&f, &u, 4);
    if (!std::isfinite(f)) ok_ = false;
    return f;
  }
  btVector3 Vec() {
    float x = F32(), y = F32();
    return btVector3(x, y, F32());
  }
  // Returns false only when the 16 floats could not be read. A matrix that is not rigid still
  // succeeds after being converted.
  bool Matrix(btTransform& t) {
    float m[16];
    for (float& f : m) f = F32();
    if (!ok_) return false;
    // Our own records hold rigid matrices: keep them bit for bit, so that a
    // collision reads back exactly; anything else is made rigid.
    btTransform raw;
    raw.setFromOpenGLMatrix(m);
    const btMatrix3x3& b = raw.getBasis();
    btMatrix3x3 e = b * b.transpose();
    // A positive determinant rules out reflections, which would otherwise pass the orthogonality
    // test on B times its transpose.
    bool rigid = b.determinant() > 0;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) rigid = rigid && std::fabs(e[i][j] - (i == j ? 1.0f : 0.0f)) < 1e-4f;
    t = rigid ? raw : ToTransform(m);
    return true;
  }
  // A count of items of the given size that must fit in what is left.
  uint32_t Count(size_t itemSize) {
    uint32_t n = U32();
    if (ok_ && itemSize && n > left() / itemSize) ok_ = false;
    return ok_ ? n : 0;
  }

 private:
  const uint8_t* p_;
  size_t n_, at_ = 0;
  bool ok_ = true;
};

// Declared ahead because Payload and WriteRecord call each other for compound and scene members.
void WriteRecord(Writer& out, const Collision* c);

// The payload is built in its own buffer because the header needs its length and checksum written
// before it.
std::vector<uint8_t> Payload(const Collision* c) {
  Writer w;
  w.U32(c->userId);
  w.U8(c->hasOffset ? 1 : 0);
  // The has-offset byte decides whether the 16 matrix floats follow; ParsePayload reads the same
  // flag.
  if (c->hasOffset) w.Matrix(c->offset);
  switch (c->kind) {
    case NEWTON_COLLISION_BOX:
    case NEWTON_COLLISION_SPHERE:
      for (int i = 0; i < 3; ++i) w.F32(c->dims[i]);
      break;
    case NEWTON_COLLISION_CYLINDER:
    case NEWTON_COLLISION_CHAMFER_CYLINDER:
    case NEWTON_COLLISION_CAPSULE:
    case NEWTON_COLLISION_CONE:
      w.F32(c->dims[0]), w.F32(c->dims[1]);
      break;
    case NEWTON_COLLISION_CONVEX_HULL:
      w.F32(c->tolerance);
      w.U32(uint32_t(c->hullPoints.size()));
      for (const btVector3& p : c->hullPoints) w.Vec(p);
      break;
    case NEWTON_COLLISION_COMPOUND:
      w.U32(uint32_t(c->children.size()));
      for (const Collision* child : c->children) WriteRecord(w, child);
      break;
    case NEWTON_COLLISION_TREE: {
      const TreeData& t = *c->tree;
      // Vertices are stored flat, three floats each, so size / 3 is the vertex count. The triangle
      // count comes from attributes, which has one entry per triangle, while indices hold three
      // per triangle.
      w.U32(uint32_t(t.vertices.size() / 3));
      for (float f : t.vertices) w.F32(f);
      w.U32(uint32_t(t.attributes.size()));
      for (int i : t.indices) w.U32(uint32_t(i));
      // Attributes come after all the indices. The reader expects this order and casts each one
      // back to int.
      for (int a : t.attributes) w.U32(uint32_t(a));
      break;
    }
    case NEWTON_COLLISION_HEIGHT_FIELD: {
      const HeightFieldShape& h = *c->heightField;
      // After the scalar fields come one u16 per sample and then one byte per sample. The tail is
      // thus exactly 3 bytes per sample, which the reader requires.
      w.U32(uint32_t(h.width())), w.U32(uint32_t(h.height()));
      w.U8(uint8_t(h.diagonals()));
      w.F32(h.horizontalScale()), w.F32(h.verticalScale());
      for (uint16_t s : h.elevation()) w.U16(s);
      w.bytes.insert(w.bytes.end(), h.attributes().begin(), h.attributes().end());
      break;
    }
    case NEWTON_COLLISION_SCENE:
      // Each proxy is written as its matrix followed by the member's full record, so a member
      // shared by several proxies is written once per proxy.
      w.U32(uint32_t(c->scene->proxies.size()));
      for (const SceneProxy* p : c->scene->proxies) {
        w.Matrix(p->matrix);
        WriteRecord(w, p->member);
      }
      break;
  }
  return std::move(w.bytes);
}

// The kind is narrowed to u16, and the length and checksum describe the payload that follows.
void WriteRecord(Writer& out, const Collision* c) {
  std::vector<uint8_t> payload = Payload(c);
  for (char m : kMagic) out.U8(uint8_t(m));
  out.U16(kVersion);
  out.U16(uint16_t(c->kind));
  out.U32(uint32_t(payload.size()));
  out.U32(Checksum(payload.data(), payload.size()));
  out.Bytes(payload);
}

struct Header {
  int kind = 0;
  uint32_t length = 0, checksum = 0;
};

// Input that is too short fails through r.ok(). The kind must lie between NEWTON_COLLISION_NULL
// and NEWTON_COLLISION_SCENE, and whether the length fits the bytes at hand is left to the caller.
bool ParseHeader(Reader& r, Header& h) {
  for (char m : kMagic)
    if (r.U8() != uint8_t(m)) return false;
  if (r.U16() != kVersion) return false;
  h.kind = r.U16();
  h.length = r.U32();
  h.checksum = r.U32();
  return r.ok() && h.kind >= NEWTON_COLLISION_NULL && h.kind <= NEWTON_COLLISION_SCENE && h.length <= kMaxPayload;
}

Collision* ParsePayload(int kind, Reader& r, int depth);

// A nested record: header, then exactly its payload.
Collision* ParseRecord(Reader& r, int depth) {
  Header h;
  // The depth check comes first, so an overly deep nesting fails before its header is read.
  if (depth > kMaxDepth || !ParseHeader(r, h) || h.length > r.left()) return nullptr;
  const uint8_t* start = r.here();
  // This cannot fail, because the length was already checked against left().
  r.Skip(h.length);
  if (Checksum(start, h.length) != h.checksum) return nullptr;
  Reader inner(start, h.length);
  Collision* c = ParsePayload(h.kind, inner, depth);
  if (c && (!inner.ok() || inner.left() != 0)) {
    delete c;  // not yet published: no handle, one reference
    return nullptr;
  }
  Publish(c);
  return c;
}

// Every kind starts with the user id and an offset flag; any non-zero flag byte means an offset
// matrix follows.
Collision* ParsePayload(int kind, Reader& r, int depth) {
  unsigned id = r.U32();
  btTransform offset = btTransform::getIdentity();
  if (r.U8() && !r.Matrix(offset)) return nullptr;
  // This catches a payload too short for the id or the flag.
  if (!r.ok()) return nullptr;
  Collision* c = nullptr;
  switch (kind) {
    case NEWTON_COLLISION_NULL: c = MakeNull(); break;
    case NEWTON_COLLISION_BOX: {
      btVector3 d = r.Vec();
      if (r.ok()) c = MakeBox(d.x(), d.y(), d.z(), int(id), &offset);
      break;
    }
    case NEWTON_COLLISION_SPHERE: {
      btVector3 d = r.Vec();
      if (r.ok()) c = MakeSphere(d.x(), d.y(), d.z(), int(id), &offset);
      break;
    }
    case NEWTON_COLLISION_CYLINDER:
    case NEWTON_COLLISION_CHAMFER_CYLINDER:
    case NEWTON_COLLISION_CAPSULE:
    case NEWTON_COLLISION_CONE: {
      float radius = r.F32(), height = r.F32();
      if (r.ok()) c = MakeRound(kind, radius, height, int(id), &offset);
      break;
    }
    case NEWTON_COLLISION_CONVEX_HULL: {
      float tolerance = r.F32();
      // Each point is three floats, or 12 bytes.
      uint32_t n = r.Count(12);
      std::vector<btVector3> points;
      for (uint32_t i = 0; i < n && r.ok(); ++i) points.push_back(r.Vec());
      if (r.ok()) c = MakeHull(points, tolerance, int(id), &offset);
      break;
    }
    case NEWTON_COLLISION_COMPOUND: {
      uint32_t n = r.Count(kHeader);
      std::vector<Collision*> members;
      bool good = r.ok();
      for (uint32_t i = 0; i < n && good; ++i) {
        Collision* m = ParseRecord(r, depth + 1);
        // Only convex members are accepted. Any other member, or a member that fails to parse,
        // fails the whole compound.
        if (m && m->IsConvex())
          members.push_back(m);
        else {
          if (m) Release(m);
          good = false;
        }
      }
      if (good) c = MakeCompound(members, int(id));
      // The parser drops its own reference to each parsed member whether or not the compound was
      // made.
      for (Collision* m : members) Release(m);
      break;
    }
    case NEWTON_COLLISION_TREE: {
      uint32_t nv = r.Count(12);
      std::vector<btVector3> v;
      for (uint32_t i = 0; i < nv && r.ok(); ++i) v.push_back(r.Vec());
      // Each triangle takes 16 bytes: three u32 indices and one i32 attribute.
      uint32_t nt = r.Count(16);
      std::vector<uint32_t> idx;
      for (uint32_t i = 0; i < 3 * nt && r.ok(); ++i) {
        idx.push_back(r.U32());
        // Every index is checked against the vertex count before any triangle is built, so the
        // v[...] lookups below stay in range.
        if (idx.back() >= nv) return nullptr;
      }
      if (!r.ok()) return nullptr;
      c = MakeTree(int(id));
      TreeBegin(c);
      for (uint32_t t = 0; t < nt; ++t)
        TreeAddTriangle(c, v[idx[3 * t]], v[idx[3 * t + 1]], v[idx[3 * t + 2]], int(r.U32()));
      TreeEnd(c);
      break;
    }
    case NEWTON_COLLISION_HEIGHT_FIELD: {
      uint32_t width = r.U32(), height = r.U32();
      int diagonals = r.U8();
      float hs = r.F32(), vs = r.F32();
      // Each side must be between 2 and 16384 samples.
      if (!r.ok() || width < 2 || height < 2 || width > (1u << 14) || height > (1u << 14)) return nullptr;
      size_t n = size_t(width) * height;
      // The rest must be exactly 3 bytes per sample; for example, a 3 × 4 grid is 12 samples and
      // needs 36 bytes. Because the size is exact, the sample and attribute reads below cannot run
      // short.
      if (n * 3 != r.left()) return nullptr;
      std::vector<uint16_t> samples(n);
      for (uint16_t& s : samples) s = r.U16();
      std::vector<uint8_t> attributes(r.here(), r.here() + n);
      r.Skip(n);
      if (r.ok()) c = MakeHeightField(int(width), int(height), diagonals, samples.data(), attributes.data(), hs, vs, int(id));
      break;
    }
    case NEWTON_COLLISION_SCENE: {
      // Each proxy takes at least a 64-byte matrix plus a 16-byte nested header, or 80 bytes.
      uint32_t n = r.Count(64 + kHeader);
      // The members are read first and placed together, so that the scene's
      // search tree is built once.
      std::vector<Collision*> members;
      std::vector<btTransform> matrices;
      bool good = r.ok();
      for (uint32_t i = 0; i < n && good; ++i) {
        btTransform m;
        Collision* member = r.Matrix(m) ? ParseRecord(r, depth + 1) : nullptr;
        // A scene may not be a member of a scene, the same rule NewtonSceneCollisionCreateProxy
        // enforces.
        if (member && member->kind != NEWTON_COLLISION_SCENE) {
          members.push_back(member);
          matrices.push_back(m);
        } else {
          if (member) Release(member);
          good = false;
        }
      }
      if (good) {
        c = MakeScene(int(id));
        // All members go in with a single call once every one has parsed, so a failure part way
        // leaves no scene behind.
        AddProxies(c, members, matrices);
      }
      for (Collision* m : members) Release(m);
      break;
    }
  }
  return c;
}

}  // namespace
}  // namespace physics

using namespace physics;

extern "C" {

// The whole record is built in memory first and then handed out in pieces of at most 1 MiB. For
// example, 2.5 MiB goes out as 1, 1 and 0.5 MiB.
PHYSICS_API void NewtonCollisionSerialize(const NewtonWorld*, const NewtonCollision* collision,
                                          NewtonSerializeFunc serializeFunction, void* serializeHandle) {
  Collision* c = GetCollision(collision, __func__);
  if (!c || !serializeFunction) return;
  Writer w;
  WriteRecord(w, c);
  constexpr size_t kPiece = 1 << 20;
  for (size_t at = 0; at < w.bytes.size(); at += kPiece)
    serializeFunction(serializeHandle, w.bytes.data() + at, int(std::min(kPiece, w.bytes.size() - at)));
}

PHYSICS_API NewtonCollision* NewtonCreateCollisionFromSerialization(const NewtonWorld*,
                                                                    NewtonDeserializeFunc deserializeFunction,
                                                                    void* serializeHandle) {
  // The callback must return the number of bytes it delivered, and any shortfall ends the read.
  // The header is read first to learn the payload length.
  if (!deserializeFunction) return nullptr;
  uint8_t head[kHeader];
  if (deserializeFunction(serializeHandle, head, int(kHeader)) != int(kHeader)) {
    Log("%s: the collision record is truncated", __func__);
    return nullptr;
  }
  Reader hr(head, kHeader);
  Header h;
  if (!ParseHeader(hr, h)) {
    Log("%s: not a collision record of a known version", __func__);
    return nullptr;
  }
  // Read the payload in pieces, so that a lying length costs no more memory
  // than the bytes that really arrive.
  std::vector<uint8_t> record(head, head + kHeader);
  constexpr uint32_t kPiece = 1 << 16;
  // The payload arrives in 64 KiB pieces; a length of 150000 is read as 65536, 65536 and 18928.
  for (uint32_t got = 0; got < h.length;) {
    uint32_t want = std::min(kPiece, h.length - got);
    size_t at = record.size();
    record.resize(at + want);
    if (deserializeFunction(serializeHandle, record.data() + at, int(want)) != int(want)) {
      Log("%s: the collision record is truncated", __func__);
      return nullptr;
    }
    got += want;
  }
  // The buffer starts with the header again, so ParseRecord checks the header once more along with
  // the checksum and the payload.
  Reader r(record.data(), record.size());
  Collision* c = ParseRecord(r, 0);
  if (!c) {
    Log("%s: the collision record is damaged", __func__);
    return nullptr;
  }
  // ParseRecord has already published the collision, so its handle is returned.
  return static_cast<NewtonCollision*>(c->handle);
}

}  // extern "C"
