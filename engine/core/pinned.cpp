/*
 * Keeps the pin table as two indexes over the same entries. order maps a pointer value to its
 * sequence number for lookups. objects maps sequence numbers to the Refs that keep the objects
 * alive, so walking it gives insertion order.
 */
#include "engine/core/pinned.h"

#include <map>
#include <unordered_map>

namespace engine::pinned {
namespace {

struct PinTable {
  std::unordered_map<std::uintptr_t, std::uint64_t> order;  // pointer -> sequence
  std::map<std::uint64_t, Ref<Object>> objects;             // sequence -> object
  std::uint64_t next = 0;
};
PinTable& Pins() {
  // The table is never deleted, so static destruction never releases its Refs.
  static auto* t = new PinTable;
  return *t;
}
std::uintptr_t PinKey(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

}  // namespace

void Pin(Object* o) {
  if (!o) return;
  auto& t = Pins();
  auto [it, inserted] = t.order.emplace(PinKey(o), t.next);
  // An object already present keeps its first sequence number, and next is not advanced.
  if (!inserted) return;
  t.objects.emplace(t.next++, Ref<Object>(o));
}

void Unpin(Object* o) {
  auto& t = Pins();
  auto it = t.order.find(PinKey(o));
  if (it == t.order.end()) return;
  auto seq = it->second;
  t.order.erase(it);
  t.objects.erase(seq);  // may orphan the object: reclaimed at the next collection
}

bool IsPinned(const void* p) { return p && Pins().order.count(PinKey(p)) != 0; }

std::vector<Ref<Object>> All() {
  std::vector<Ref<Object>> out;
  out.reserve(Pins().objects.size());
  for (auto& [seq, o] : Pins().objects) out.push_back(o);
  return out;
}

void Clear() {
  auto& t = Pins();
  // The Refs move into a local and are released when it ends, after both maps are already empty.
  auto objects = std::move(t.objects);
  t.objects.clear();
  t.order.clear();
}

}  // namespace engine::pinned
