/*
 * Implements TShape, which owns one library collision stamped with the shape-world generation it
 * was made under. Every use and release checks that this generation is still live, so a collision
 * lost with an unloaded library is only dropped. Shape files are the int32 header followed by the
 * library's serialisation. Two callbacks stream that record and park any stream exception in a
 * StreamHandle until the library returns.
 */
#include "engine/physics/shape.h"

#include <exception>

#include "engine/core/error.h"
#include "engine/core/log.h"
#include "engine/core/stream.h"
#include "engine/physics/physics_binding.h"
#include "engine/physics/shape_world.h"

namespace engine {

namespace {

// The serialisation callbacks run inside the physics library: no exception
// may cross it, so a failing stream is noted and raised again afterwards.
struct StreamHandle {
  Stream* stream = nullptr;
  std::exception_ptr error;
};

int ReadCallback(void* handle, void* buffer, int size) {
  auto* h = static_cast<StreamHandle*>(handle);
  // Once an error is noted, every later read reports 0 bytes, so the library sees the record end
  // instead of reading on.
  if (size <= 0 || h->error) return 0;
  try {
    std::size_t got = 0;
    auto* out = static_cast<char*>(buffer);
    // ReadSome may return fewer bytes than asked, so the loop fills the request; a 0 read (end of
    // stream) returns the short count.
    while (got < static_cast<std::size_t>(size)) {
      const std::size_t r = h->stream->ReadSome(out + got, static_cast<std::size_t>(size) - got);
      if (r == 0) break;
      got += r;
    }
    return static_cast<int>(got);
  } catch (...) {
    h->error = std::current_exception();
    return 0;
  }
}

void WriteCallback(void* handle, const void* buffer, int size) {
  auto* h = static_cast<StreamHandle*>(handle);
  if (size <= 0 || h->error) return;
  try {
    h->stream->WriteBytes(buffer, static_cast<std::size_t>(size));
  } catch (...) {
    h->error = std::current_exception();
  }
}

}  // namespace

const ClassInfo& TShape::StaticClass() {
  return DescribeClass<TShape, Object>("TShape", [](auto&) {});
}

// Constructing a shape is what brings the shape world into being, so Build's later Existing()
// finds it.
TShape::TShape() { shapes::World(); }

TShape::~TShape() { Free(); }

void TShape::Adopt(NewtonCollision* collision) {
  Free();
  newtonCollision = collision;
  // The current generation is stamped here, so Adopt must directly follow the collision's
  // creation, with no library reload in between.
  generation = shapes::Generation();
}

NewtonCollision* TShape::TakeCollision() noexcept {
  NewtonCollision* c = newtonCollision;
  newtonCollision = nullptr;
  return c;
}

int TShape::MakeUnique() {
  if (newtonCollision && shapes::Live(generation))
    physics::NewtonCollisionMakeUnique(shapes::Existing(), newtonCollision);
  return 0;
}

int TShape::Free() {
  if (newtonCollision) shapes::Release(newtonCollision, generation);
  newtonCollision = nullptr;
  return 0;
}

Ref<TShape> TShape::Load(Stream& source) {
  // A file too short for its header is no shape file.
  std::int32_t header = 0;
  try {
    header = source.ReadInt();
  } catch (const StreamError&) {
    return nullptr;
  }
  // The version is checked before World(), so a file with another header never causes the physics
  // library to load.
  if (header != NEWTONSERIALIZATIONVERSION) return nullptr;
  NewtonWorld* world = shapes::World();
  if (!world) return nullptr;
  auto shape = New<TShape>();
  StreamHandle handle{&source, nullptr};
  NewtonCollision* collision = nullptr;
  {
    CollectorHold hold;
    collision = physics::NewtonCreateCollisionFromSerialization(world, &ReadCallback, &handle);
  }
  if (handle.error) {
    // A collision the library returned despite a failed read is released before the stream's
    // exception is raised again.
    if (collision) physics::NewtonReleaseCollision(world, collision);
    std::rethrow_exception(handle.error);
  }
  // A record the library does not read back gives no shape at all: a shape
  // without a collision would only fail later in every body built on it.
  if (!collision) {
    log::Warning("Failed to read collision from shape file.");
    return nullptr;
  }
  shape->Adopt(collision);
  shape->MakeUnique();
  return shape;
}

Ref<TShape> TShape::Load(std::string_view path) {
  Ref<Stream> stream = streams::OpenRead(path);
  if (!stream) return nullptr;
  struct Closer {
    Stream& s;
    ~Closer() { s.Close(); }
  } closer{*stream};
  return Load(*stream);
}

int TShape::Save(Stream& target) {
  target.WriteInt(NEWTONSERIALIZATIONVERSION);
  // Without a live collision only the header is written, and the result is still 1.
  if (!newtonCollision || !shapes::Live(generation)) return 1;
  StreamHandle handle{&target, nullptr};
  {
    CollectorHold hold;
    physics::NewtonCollisionSerialize(shapes::Existing(), newtonCollision, &WriteCallback, &handle);
  }
  if (handle.error) std::rethrow_exception(handle.error);
  return 1;
}

int TShape::Save(std::string_view path) {
  Ref<Stream> stream = streams::OpenWrite(path);
  if (!stream) return 0;
  struct Closer {
    Stream& s;
    ~Closer() { s.Close(); }
  } closer{*stream};
  return Save(*stream);
}

}  // namespace engine
