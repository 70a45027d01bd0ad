#include "engine/core/pinned.h"

#include <map>
#include <unordered_map>

namespace engine::pinned {
namespace {

struct Table {
  std::unordered_map<std::uintptr_t, std::uint64_t> order;  // pointer -> sequence
  std::map<std::uint64_t, Ref<Object>> objects;             // sequence -> object
  std::uint64_t next = 0;
};
Table& T() {
  static auto* t = new Table;
  return *t;
}
std::uintptr_t Key(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

}  // namespace

void Pin(Object* o) {
  if (!o) return;
  auto& t = T();
  auto [it, inserted] = t.order.emplace(Key(o), t.next);
  if (!inserted) return;
  t.objects.emplace(t.next++, Ref<Object>(o));
}

void Unpin(Object* o) {
  auto& t = T();
  auto it = t.order.find(Key(o));
  if (it == t.order.end()) return;
  auto seq = it->second;
  t.order.erase(it);
  t.objects.erase(seq);  // may orphan the object: reclaimed at the next collection
}

bool IsPinned(const void* p) { return p && T().order.count(Key(p)) != 0; }

std::vector<Ref<Object>> All() {
  std::vector<Ref<Object>> out;
  out.reserve(T().objects.size());
  for (auto& [seq, o] : T().objects) out.push_back(o);
  return out;
}

void Clear() {
  auto& t = T();
  auto objects = std::move(t.objects);
  t.objects.clear();
  t.order.clear();
}

}  // namespace engine::pinned
