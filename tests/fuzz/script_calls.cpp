/*
 * Builds the script fuzz target's table of callables from two sources. Marks read from the engine
 * headers give parameter kinds and result classes, keyed by Lua name. A line-based interface file
 * gives the globals, classes, bases, constructors, methods and fields that exist. An interface
 * entry without a matching mark stays untyped. Per-class lists of methods, fields and producers
 * are built on first request by walking base chains, then cached as pointers into globals_ and
 * methods_, which the constructor alone fills.
 */
#include "script_calls.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "tools/luaglue/marks.h"

namespace fuzz::script {
namespace {

// Float and double both become a number, the array kinds become kArray with their element kind,
// and any kind not listed becomes kInt.
Param ParamOf(const luaglue::Type& t) {
  using luaglue::TypeKind;
  Param p;
  p.cls = t.cls;
  switch (t.kind) {
    case TypeKind::kFloat:
    case TypeKind::kDouble: p.kind = Kind::kNumber; break;
    case TypeKind::kText: p.kind = Kind::kText; break;
    case TypeKind::kRef: p.kind = Kind::kObject; break;
    case TypeKind::kPtr: p.kind = Kind::kMaybeObject; break;
    case TypeKind::kSource: p.kind = Kind::kSource; break;
    case TypeKind::kIntArray: p.kind = Kind::kArray; p.element = Kind::kInt; break;
    case TypeKind::kFloatArray: p.kind = Kind::kArray; p.element = Kind::kNumber; break;
    case TypeKind::kTextArray: p.kind = Kind::kArray; p.element = Kind::kText; break;
    case TypeKind::kObjectArray: p.kind = Kind::kArray; p.element = Kind::kMaybeObject; break;
    default: p.kind = Kind::kInt; break;
  }
  return p;
}

Callable CallableOf(const std::string& name, const luaglue::MethodMark* m) {
  Callable c;
  c.name = name;
  // With no mark the callable stays untyped with no params.
  if (!m) return c;
  c.typed = true;
  for (const luaglue::Param& p : m->params) c.params.push_back(ParamOf(p.type));
  c.result = m->result.cls;
  return c;
}

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "fuzz_script: %s\n", what.c_str());
  std::exit(2);
}

}  // namespace

Calls::Calls(const std::string& interfaceFile, const std::string& source, const std::vector<std::string>& layers,
             const std::set<std::string>& leftOut) {
  luaglue::Interface marks;
  try {
    marks.ReadLayers(source, layers);
    marks.Resolve();
  } catch (const luaglue::MarkError& e) {
    // Fail ends the process, so a mark error never yields a partly built table.
    Fail(e.what());
  }
  std::map<std::string, const luaglue::MethodMark*> globalMarks;
  std::map<std::pair<std::string, std::string>, const luaglue::MethodMark*> methodMarks;
  for (const auto& m : marks.Globals())
    if (!m->left) globalMarks[m->luaName] = m.get();
  for (const auto& c : marks.Classes())
    for (const auto& m : c->methods) {
      if (m->left) continue;
      // Methods of a class whose Globals() is true are filed as globals under their Lua name.
      if (c->Globals())
        globalMarks[m->luaName] = m.get();
      else
        methodMarks[{c->name, m->luaName}] = m.get();
    }

  std::ifstream file(interfaceFile);
  std::string line;
  while (std::getline(file, line)) {
    std::istringstream words(line);
    std::string kind, a, b, c;
    // Missing words stay empty. For example, "class TFoo TBase NewTFoo" records base TBase and
    // constructor NewTFoo, while "-" in the last place means no constructor.
    words >> kind >> a >> b >> c;
    if (kind == "global" && !leftOut.count(a)) {
      auto m = globalMarks.find(a);
      globals_.push_back(CallableOf(a, m == globalMarks.end() ? nullptr : m->second));
    } else if (kind == "class") {
      bases_[a] = b;
      if (c != "-") constructors_[a] = c;
    } else if (kind == "method") {
      auto m = methodMarks.find({a, b});
      methods_[a].push_back(CallableOf(b, m == methodMarks.end() ? nullptr : m->second));
    } else if (kind == "field") {
      fields_[a].push_back(b);
    }
  }
  // An interface file that is missing or unreadable also ends here.
  if (globals_.empty()) Fail("no global functions in " + interfaceFile);
}

const Callable* Calls::Global(const std::string& name) const {
  for (const Callable& c : globals_)
    if (c.name == name) return &c;
  return nullptr;
}

std::string Calls::Constructor(const std::string& cls) const {
  auto it = constructors_.find(cls);
  return it == constructors_.end() ? std::string() : it->second;
}

bool Calls::DerivesFrom(std::string cls, const std::string& base) const {
  // The depth bound of 64 ends the walk even if the base table loops. A class with no recorded
  // base turns into "", which stops the loop.
  for (int depth = 0; !cls.empty() && depth < 64; ++depth) {
    // A class counts as deriving from itself.
    if (cls == base) return true;
    auto it = bases_.find(cls);
    cls = it == bases_.end() ? std::string() : it->second;
  }
  return false;
}

const std::vector<const Callable*>& Calls::MethodsOf(const std::string& cls) {
  if (auto it = methodChains_.find(cls); it != methodChains_.end()) return it->second;
  std::vector<const Callable*> all;
  // methods_ is ordered by owner name, so Method returns the first match in that order, not the
  // nearest base's method.
  for (auto& [owner, own] : methods_)
    if (DerivesFrom(cls, owner))
      for (const Callable& c : own) all.push_back(&c);
  // Cached per class name, and the returned reference stays valid because map entries do not move.
  return methodChains_[cls] = std::move(all);
}

const Callable* Calls::Method(const std::string& cls, const std::string& name) {
  for (const Callable* c : MethodsOf(cls))
    if (c->name == name) return c;
  return nullptr;
}

const std::vector<std::string>& Calls::FieldsOf(const std::string& cls) {
  if (auto it = fieldChains_.find(cls); it != fieldChains_.end()) return it->second;
  std::vector<std::string> all;
  for (auto& [owner, own] : fields_)
    if (DerivesFrom(cls, owner)) all.insert(all.end(), own.begin(), own.end());
  return fieldChains_[cls] = std::move(all);
}

const std::vector<const Callable*>& Calls::Producers(const std::string& cls, bool createOnly) {
  if (auto it = producers_.find(cls); it == producers_.end()) {
    std::vector<const Callable*> all, creators;
    for (const Callable& c : globals_) {
      // Skips untyped globals, globals without an object result, and results not derived from cls.
      if (!c.typed || c.result.empty() || !DerivesFrom(c.result, cls)) continue;
      bool needsObject = false;
      // A required object parameter excludes the global, but kMaybeObject parameters do not.
      for (const Param& p : c.params) needsObject |= p.kind == Kind::kObject;
      if (needsObject) continue;
      all.push_back(&c);
      // rfind at position 0 is a prefix test for "Create".
      if (c.name.rfind("Create", 0) == 0) creators.push_back(&c);
    }
    // With no Create-prefixed producer, the creators list falls back to all producers.
    creators_[cls] = creators.empty() ? all : creators;
    producers_[cls] = std::move(all);
  }
  // Both maps were filled together above, so operator[] here only finds and never inserts.
  return createOnly ? creators_[cls] : producers_[cls];
}

}  // namespace fuzz::script
