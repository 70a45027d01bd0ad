/*
 * Keeps the named globals in one process-wide map from name to a TGlobalVar entry. Every setter
 * goes through Update, which creates the entry on demand and erases it once its number, string and
 * object are all empty again, so Exists is true only for a name that still holds some non-empty
 * value. The getters never create an entry and give 0, an empty string or null for a name that has
 * none.
 */
#include "engine/core/globals.h"

#include <map>

namespace engine {

const ClassInfo& TGlobalVar::StaticClass() {
  return DescribeClass<TGlobalVar, Object>("TGlobalVar");
}

namespace globals {
namespace {

// The map is made once with new and never deleted, so it stays usable even while other statics are
// being destroyed.
std::map<std::string, Ref<TGlobalVar>>& Store() {
  static auto* m = new std::map<std::string, Ref<TGlobalVar>>;
  return *m;
}

TGlobalVar* Find(const std::string& name) {
  auto it = Store().find(name);
  return it == Store().end() ? nullptr : it->second.get();
}

// Finds or makes the entry, applies `set`, and drops the entry once all
// three values are empty again.
template <class F>
void Update(const std::string& name, F set) {
  auto& store = Store();
  auto it = store.find(name);
  // A new entry starts with all three values empty; the check after `set` erases it again if the
  // value set was empty too.
  if (it == store.end()) it = store.emplace(name, New<TGlobalVar>()).first;
  TGlobalVar& v = *it->second;
  set(v);
  // Example: SetNumber("a", 3) then SetNumber("a", 0) leaves no entry, so Exists("a") turns false;
  // an entry that still holds a string or an object stays.
  if (v.i == 0 && v.s.empty() && !v.o) store.erase(it);
}

}  // namespace

void SetNumber(const std::string& name, float value) {
  Update(name, [&](TGlobalVar& v) { v.i = value; });
}
float GetNumber(const std::string& name) {
  auto* v = Find(name);
  return v ? v->i : 0.0f;
}
void SetString(const std::string& name, const std::string& value) {
  Update(name, [&](TGlobalVar& v) { v.s = value; });
}
std::string GetString(const std::string& name) {
  auto* v = Find(name);
  return v ? v->s : std::string();
}
void SetObject(const std::string& name, Object* value) {
  Update(name, [&](TGlobalVar& v) { v.o = value; });
}
Object* GetObject(const std::string& name) {
  auto* v = Find(name);
  return v ? v->o.get() : nullptr;
}
bool Exists(const std::string& name) { return Find(name) != nullptr; }

}  // namespace globals
}  // namespace engine
