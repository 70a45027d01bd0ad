/*
 * Defines the root Object descriptor, field and ancestry searches along base chains, and a
 * process-wide registry that keeps descriptors in registration order with a name index.
 */
#include "engine/core/class_registry.h"

#include <unordered_map>

namespace engine {

const ClassInfo& Object::StaticClass() {
  static const ClassInfo* info = [] {
    auto* ci = new ClassInfo;
    ci->name = "Object";
    return ci;
  }();
  return *info;
}

const ClassInfo& Object::Class() const { return StaticClass(); }

const FieldInfo* ClassInfo::FindField(std::string_view n) const {
  // Nearest class first, so a derived field hides a base field of the same name.
  for (const ClassInfo* c = this; c; c = c->base)
    for (const FieldInfo& f : c->fields)
      if (f.name == n) return &f;
  return nullptr;
}

bool ClassInfo::DerivesFrom(const ClassInfo& other) const noexcept {
  for (const ClassInfo* c = this; c; c = c->base)
    if (c == &other) return true;
  return false;
}

namespace class_registry {
namespace {
struct Registry {
  std::vector<const ClassInfo*> ordered;
  std::unordered_map<std::string_view, const ClassInfo*> byName;
};
Registry& Reg() {
  // Allocated and never freed, so it is never destroyed at exit.
  static auto* r = new Registry;
  return *r;
}
}  // namespace

void Register(const ClassInfo& info) {
  auto& r = Reg();
  // A duplicate name returns before the push, so All() lists each name once.
  if (!r.byName.emplace(info.name, &info).second) return;
  r.ordered.push_back(&info);
}

const ClassInfo* Find(std::string_view name) {
  auto& r = Reg();
  auto it = r.byName.find(name);
  return it == r.byName.end() ? nullptr : it->second;
}

const std::vector<const ClassInfo*>& All() { return Reg().ordered; }

}  // namespace class_registry
}  // namespace engine
