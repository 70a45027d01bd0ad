#include "physics/src/handles.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace physics {
namespace {

struct Slot {
  void* object = nullptr;
  uint32_t generation = 0;
  Kind kind = Kind::kWorld;
};

struct Table {
  std::vector<Slot> slots;
  std::vector<uint32_t> free;
};

// The table goes with the library: the engine unloads it at EndRender and
// may load it again, and a table left behind would be lost with each load.
// So do the objects still live then (collisions of shapes the host never
// freed, worlds kept to the end of the process): they are reached only
// through the table, and nothing can release them once the library is gone.
// At exit the unload step runs after every exit handler that might still
// look up a handle; a later look-up finds a fresh, empty table.
Table* g_table = nullptr;

Table& T() {
  if (!g_table) g_table = new Table;
  return *g_table;
}

__attribute__((destructor)) void FreeTable() {
  if (!g_table) return;
  FreeLiveObjects();
  if (g_table->free.size() != g_table->slots.size()) return;
  delete g_table;
  g_table = nullptr;
}

constexpr uint64_t kIndexMask = 0xFFFFFFFFull;
constexpr uint64_t kGenerationMask = 0xFFFFFFull;

uint64_t Encode(Kind kind, uint32_t generation, uint32_t index) {
  return (uint64_t(kind) << 56) | ((generation & kGenerationMask) << 32) | (uint64_t(index) + 1);
}

const Slot* Decode(const void* handle, uint32_t* indexOut) {
  uint64_t h = reinterpret_cast<uintptr_t>(handle);
  uint64_t low = h & kIndexMask;
  if (low == 0) return nullptr;
  uint32_t index = uint32_t(low - 1);
  Table& t = T();
  if (index >= t.slots.size()) return nullptr;
  const Slot& s = t.slots[index];
  if (!s.object || uint64_t(s.kind) != (h >> 56) || (s.generation & kGenerationMask) != ((h >> 32) & kGenerationMask))
    return nullptr;
  if (indexOut) *indexOut = index;
  return &s;
}

const char* KindName(Kind k) {
  switch (k) {
    case Kind::kWorld: return "world";
    case Kind::kBody: return "body";
    case Kind::kCollision: return "collision";
    case Kind::kJoint: return "joint";
    case Kind::kProxy: return "scene proxy";
  }
  return "object";
}

int g_lines = 0;
constexpr int kMaxLines = 1000;

}  // namespace

void* AddHandle(Kind kind, void* object) {
  Table& t = T();
  uint32_t index;
  if (!t.free.empty()) {
    index = t.free.back();
    t.free.pop_back();
  } else {
    index = uint32_t(t.slots.size());
    t.slots.emplace_back();
  }
  Slot& s = t.slots[index];
  s.object = object;
  s.kind = kind;
  return reinterpret_cast<void*>(uintptr_t(Encode(kind, s.generation, index)));
}

std::vector<void*> LiveObjects(Kind kind) {
  std::vector<void*> live;
  for (const Slot& s : T().slots)
    if (s.object && s.kind == kind) live.push_back(s.object);
  return live;
}

void* FindHandle(Kind kind, const void* handle) {
  const Slot* s = Decode(handle, nullptr);
  return s && s->kind == kind ? s->object : nullptr;
}

void RemoveHandle(const void* handle) {
  uint32_t index;
  if (!Decode(handle, &index)) return;
  Table& t = T();
  Slot& s = t.slots[index];
  s.object = nullptr;
  ++s.generation;
  t.free.push_back(index);
}

void* LookUp(Kind kind, const void* handle, const char* fn) {
  if (!handle) {
    Log("%s: null %s handle ignored", fn, KindName(kind));
    return nullptr;
  }
  void* o = FindHandle(kind, handle);
  if (!o) Log("%s: stale or invalid %s handle %p ignored", fn, KindName(kind), handle);
  return o;
}

void Log(const char* format, ...) {
  if (g_lines > kMaxLines) return;
  if (g_lines++ == kMaxLines) {
    std::fputs("physics: further messages suppressed\n", stderr);
    return;
  }
  std::va_list args;
  va_start(args, format);
  std::fputs("physics: ", stderr);
  std::vfprintf(stderr, format, args);
  std::fputc('\n', stderr);
  va_end(args);
}

}  // namespace physics
