#include "engine/core/object.h"

#include <algorithm>

#include "engine/core/class_registry.h"

namespace engine {
namespace {

// Library-wide state is never destroyed, so no static destructor can run
// into a collector that is already gone.
struct CollectorState {
  std::vector<Object*> pending;
  int hold = 0;
};
CollectorState& CollectorS() {
  static auto* s = new CollectorState;
  return *s;
}

}  // namespace

Object::Object() noexcept { Collector::Pend(this); }

Object::~Object() {
  if (pending_) Collector::Forget(this);
}

void Object::Orphaned() noexcept { Collector::Pend(this); }

bool Object::IsA(const ClassInfo& info) const noexcept { return Class().DerivesFrom(info); }

void Collector::Pend(Object* o) noexcept {
  if (o->pending_) return;
  o->pending_ = true;
  CollectorS().pending.push_back(o);
}

void Collector::Forget(Object* o) noexcept {
  auto& p = CollectorS().pending;
  auto it = std::find(p.rbegin(), p.rend(), o);
  if (it != p.rend()) *it = nullptr;
  o->pending_ = false;
}

void Collector::Collect() {
  auto& s = CollectorS();
  if (s.hold > 0) return;
  CollectorHold hold;
  // Destroying an object may orphan others; they join the list and are
  // handled in the next round.
  while (!s.pending.empty()) {
    std::vector<Object*> batch;
    batch.swap(s.pending);
    for (Object*& o : batch) {
      if (!o) continue;
      Object* obj = std::exchange(o, nullptr);
      obj->pending_ = false;
      if (obj->refs_ == 0) delete obj;
    }
  }
}

int Collector::HoldCount() noexcept { return CollectorS().hold; }
std::size_t Collector::PendingCount() noexcept {
  auto& p = CollectorS().pending;
  return static_cast<std::size_t>(std::count_if(p.begin(), p.end(), [](Object* o) { return o != nullptr; }));
}
void Collector::Hold() noexcept { ++CollectorS().hold; }
void Collector::Unhold() noexcept { --CollectorS().hold; }

}  // namespace engine
