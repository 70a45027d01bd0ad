/*
 * Binds engine objects and value classes to Lua. Natives, field accessors and constructors are
 * registered into one process-wide table, and InitState copies them into each new state: globals,
 * constructor closures, and class tables in the registry keyed by ClassInfo address. It also adds
 * one shared metatable and a weak-valued cache from object address to userdata. Every userdata the
 * binding makes is a Box holding a retained object, a value copy stored after it, or a reference
 * into another value. __index and __newindex search the class tables along the base chain, and
 * __gc releases what the box holds. A registration shows only in states created after it.
 */
#include "engine/script/script_binding.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <set>
#include <tuple>
#include <utility>

#include "engine/core/startup.h"
#include "engine/script/binding_internal.h"

namespace engine::script {
namespace {

// ---- The registration table ----

enum class NodeKind { kNative, kAccess };

struct Node {
  NodeKind kind;
  const ClassInfo* cls;  // null for globals
  std::string name;
  NativeFunction native = nullptr;  // kNative
  FieldReader read = nullptr;  // kAccess
  FieldWriter write = nullptr;  // kAccess; null when read-only
};

struct CtorNode {
  const ClassInfo* cls;
  std::string name;  // the whole global name
  Object* (*make)() = nullptr;
};

struct Table {
  std::deque<Node> nodes;  // registration order; addresses stay put
  // Each (kind, class, name, function) is stored once; the same name with another function adds a
  // second node.
  std::set<std::tuple<int, const ClassInfo*, std::string, const void*>> seen;
  // A deque as well, since constructor closures carry these addresses as light userdata.
  std::deque<CtorNode> ctors;
};
Table& Reg() {
  static auto* t = new Table;  // lives for the whole process
  return *t;
}

bool FirstTime(NodeKind kind, const ClassInfo* cls, std::string_view name, const void* what) {
  return Reg().seen.emplace(static_cast<int>(kind), cls, std::string(name), what).second;
}

// Keys of the binding's entries in each state's registry.
char kCacheKey;
// Only their addresses matter: each gives a distinct light userdata key in the registry.
char kMetaKey;

constexpr const char* kBadKey = "Index for object is not a valid field or method.";

constexpr std::size_t kStorageAlign = 16;

void PushRegistry(lua_State* L, const void* key) {
  lua_pushlightuserdata(L, const_cast<void*>(key));
  lua_rawget(L, LUA_REGISTRYINDEX);
}

Box* NewBox(lua_State* L, BoxKind kind, std::size_t storage) {
  // The storage gets kStorageAlign spare bytes so AlignedStorage can round up and still fit; 12
  // bytes of storage ask for sizeof(Box) + 28.
  const std::size_t bytes = sizeof(Box) + (storage ? storage + kStorageAlign : 0);
  auto* b = static_cast<Box*>(lua_newuserdata(L, bytes));
  *b = Box{BoxKind::kDead, nullptr, nullptr, nullptr};
  // The box reads as kDead, which Collect skips, until the metatable is set and the kind written.
  PushRegistry(L, &kMetaKey);
  lua_setmetatable(L, -2);
  b->kind = kind;
  return b;
}

void* AlignedStorage(Box* b) {
  auto at = reinterpret_cast<std::uintptr_t>(b + 1);
  // Rounds up to a multiple of 16: an address ending 0x1008 becomes 0x1010, and 0x1010 stays.
  at = (at + kStorageAlign - 1) & ~(kStorageAlign - 1);
  return reinterpret_cast<void*>(at);
}

// The class tables to search for a target, most derived first; values end
// with the root object class's table.
template <class F>
bool ForChain(const ClassInfo* cls, F&& visit) {
  bool rootSeen = false;
  for (const ClassInfo* c = cls; c; c = c->base) {
    if (c == &Object::StaticClass()) rootSeen = true;
    if (visit(c)) return true;
  }
  // A chain that never reaches Object, as a value class's may, still has the root table searched
  // last.
  return !rootSeen && visit(&Object::StaticClass());
}

bool PushClassTable(lua_State* L, const ClassInfo* cls) {
  PushRegistry(L, cls);
  if (lua_istable(L, -1)) return true;
  lua_pop(L, 1);
  return false;
}

// ---- Comparison and text ----

int CompareTargets(const Target& a, const Target& b) {
  const ClassInfo* hookClass = nullptr;
  ForChain(a.cls, [&](const ClassInfo* c) {
    if (!c->compare) return false;
    hookClass = c;
    return true;
  });
  // The most derived compare hook on a's chain decides, but only when b is of that class too;
  // otherwise the targets compare by address.
  if (hookClass && b.cls->DerivesFrom(*hookClass)) return hookClass->compare(a.self, b.self);
  if (a.self == b.self) return 0;
  return std::less<const void*>()(a.self, b.self) ? -1 : 1;
}

std::string TextOf(const Target& t) {
  std::string text = t.cls->name;
  ForChain(t.cls, [&](const ClassInfo* c) {
    if (!c->toString) return false;
    // The most derived toString wins; with none, the text is the class name.
    text = c->toString(t.self);
    return true;
  });
  return text;
}

// ---- Metamethods and root methods ----

int IndexBody(lua_State* L) {
  // Only string keys name fields or methods; any other key fails with kBadKey.
  if (lua_type(L, 2) != LUA_TSTRING) Fail(kBadKey);
  const Target t = TargetAt(L, 1);
  int found = 0;  // 1 field, 2 function
  const Node* field = nullptr;
  ForChain(t.cls, [&](const ClassInfo* c) {
    if (!PushClassTable(L, c)) return false;
    lua_pushvalue(L, 2);
    lua_rawget(L, -2);
    // Fields are stored as light userdata pointing at their Node, methods as functions.
    if (lua_islightuserdata(L, -1)) {
      field = static_cast<const Node*>(lua_touserdata(L, -1));
      found = 1;
      return true;
    }
    if (lua_isfunction(L, -1)) {
      found = 2;
      return true;
    }
    lua_pop(L, 2);
    return false;
  });
  // The method is on top, above its class table, and is returned as it stands.
  if (found == 2) return 1;
  if (found == 0) Fail(kBadKey);
  // Drops the class table and the node pointer, so the value the reader pushes is the result.
  lua_settop(L, 2);
  field->read(L, 1, t.self);
  return 1;
}

int NewIndexBody(lua_State* L) {
  if (lua_type(L, 2) != LUA_TSTRING) Fail(kBadKey);
  const Target t = TargetAt(L, 1);
  const Node* field = nullptr;
  ForChain(t.cls, [&](const ClassInfo* c) {
    if (!PushClassTable(L, c)) return false;
    lua_pushvalue(L, 2);
    lua_rawget(L, -2);
    if (lua_islightuserdata(L, -1)) field = static_cast<const Node*>(lua_touserdata(L, -1));
    lua_pop(L, 2);
    return field != nullptr;
  });
  if (!field) Fail(kBadKey);
  // Pads a missing value with nil, so a writer always finds index 3.
  if (lua::Top(L) < 3) lua_settop(L, 3);
  if (!field->write) Fail("Field " + field->name + " of " + field->cls->name + " is read-only.");
  field->write(L, 3, t.self);
  return 0;
}

int Collect(lua_State* L) {
  auto* b = static_cast<Box*>(lua_touserdata(L, 1));
  if (!b) return 0;
  switch (b->kind) {
    case BoxKind::kObject:
    case BoxKind::kValueRef:
      // exchange clears the pointer before Release, so each box releases its object once; for a
      // reference this is the owner.
      if (Object* o = std::exchange(b->object, nullptr)) o->Release();
      break;
    case BoxKind::kValueCopy:
      if (b->value && b->cls && b->cls->destroy) b->cls->destroy(b->value);
      break;
    case BoxKind::kDead:
      break;
  }
  // From here the box reads as released: TargetAt and ToObject fail on it.
  b->value = nullptr;
  b->kind = BoxKind::kDead;
  return 0;
}

int EqBody(lua_State* L) {
  // Equality and both orderings go through CompareTargets, so they agree with each other and with
  // Compare.
  lua_pushboolean(L, CompareTargets(TargetAt(L, 1), TargetAt(L, 2)) == 0);
  return 1;
}
int LtBody(lua_State* L) {
  lua_pushboolean(L, CompareTargets(TargetAt(L, 1), TargetAt(L, 2)) < 0);
  return 1;
}
int LeBody(lua_State* L) {
  lua_pushboolean(L, CompareTargets(TargetAt(L, 1), TargetAt(L, 2)) <= 0);
  return 1;
}

int ToStringBody(lua_State* L) {
  const int n = lua::Top(L);
  // The object itself is the one value; any further argument is too many.
  if (n == 0) Fail("No instance for call to Object#ToString");
  if (n > 1) Fail("Too many arguments (" + std::to_string(n - 1) + " for 0) to Object#ToString");
  const std::string text = TextOf(TargetAt(L, 1));
  lua_pushlstring(L, text.data(), text.size());
  return 1;
}

int CompareBody(lua_State* L) {
  const int n = lua::Top(L);
  if (n == 0) Fail("No instance for call to Object#Compare");
  if (n == 1) Fail("Too few arguments (0 for 1) for Object#Compare");
  if (n > 2) Fail("Too many arguments (" + std::to_string(n - 1) + " for 1) for Object#Compare");
  lua_pushinteger(L, CompareTargets(TargetAt(L, 1), TargetAt(L, 2)));
  return 1;
}

// Accepts the object, a message of any kind and a context, delivers nothing
// and returns the message.
int SendMessageBody(lua_State* L) {
  const int n = lua::Top(L);
  if (n == 0) Fail("No instance for call to Object#SendMessage");
  if (n > 3) Fail("Too many arguments (" + std::to_string(n - 1) + " for 2) to Object#SendMessage");
  TargetAt(L, 1);
  // Keeps the message (nil when none was given) as the result; the context is dropped.
  lua_settop(L, 2);
  return 1;
}

// ---- Natives and constructors ----

std::string Qualified(const Node& m) { return (m.cls ? m.cls->name + "#" : std::string()) + m.name; }

int NativeBody(lua_State* L) {
  // The closure's one upvalue is the Node address set by PushNodeFunction.
  const auto& m = *static_cast<const Node*>(lua_touserdata(L, lua_upvalueindex(1)));
  try {
    return m.native(L);
  } catch (const ArgumentError& e) {
    // A wrong argument that the engine found: the script's error, named
    // after the function it called.
    Fail(Qualified(m) + ": " + e.what());
  }
}

void Construct(lua_State* L, const ClassInfo& cls, Object* (*make)()) {
  // A value class gets a default-constructed copy; make is not used for it.
  if (cls.isValue) {
    PushValue(L, cls, nullptr);
    return;
  }
  // Without a registered maker, the class's own create is used; a null from either fails.
  if (!make) make = cls.create;
  Object* o = make ? make() : nullptr;
  if (!o) Fail(cls.name + " cannot be created");
  PushObject(L, o);
}

int ConstructBody(lua_State* L) {
  Construct(L, *static_cast<const ClassInfo*>(lua_touserdata(L, lua_upvalueindex(1))), nullptr);
  return 1;
}

int ConstructNodeBody(lua_State* L) {
  const auto& c = *static_cast<const CtorNode*>(lua_touserdata(L, lua_upvalueindex(1)));
  Construct(L, *c.cls, c.make);
  return 1;
}

void PushNodeFunction(lua_State* L, const Node& n) {
  lua_pushlightuserdata(L, const_cast<Node*>(&n));
  // The Node's address stays valid because the deque never moves its nodes.
  lua_pushcclosure(L, &Protect<NativeBody>, 1);
}

void SetFunction(lua_State* L, const char* name, lua_CFunction fn) {
  lua_pushcfunction(L, fn);
  lua_setfield(L, -2, name);
}

std::string ConstructorName(const ClassInfo& cls, std::string_view scriptName) {
  std::string name(scriptName.empty() ? std::string_view(cls.name) : scriptName);
  // Only an ASCII lower-case first letter is raised: "vec" gives "NewVec", and an empty script
  // name uses the class name.
  if (!name.empty() && name[0] >= 'a' && name[0] <= 'z') name[0] = static_cast<char>(name[0] - 'a' + 'A');
  return "New" + name;
}

}  // namespace

// ---- Userdata ----

std::string At(int index) {
  std::string s = "(";
  s += std::to_string(index);
  s += ')';
  return s;
}

Box* ToBox(lua_State* L, int index) {
  void* p = lua_touserdata(L, index);
  // Light userdata has an address but no metatable of its own; only full userdata carrying the
  // binding's metatable is a Box.
  if (!p || lua_islightuserdata(L, index) || !lua_getmetatable(L, index)) return nullptr;
  PushRegistry(L, &kMetaKey);
  const bool ours = lua_rawequal(L, -1, -2);
  // Pops the metatable and the registry entry on both outcomes.
  lua_pop(L, 2);
  return ours ? static_cast<Box*>(p) : nullptr;
}

Target TargetAt(lua_State* L, int index) {
  Box* b = ToBox(L, index);
  if (!b) Fail("Value at index " + At(index) + " is not an object.");
  if (b->kind == BoxKind::kObject && b->object) return {b, &b->object->Class(), static_cast<void*>(b->object)};
  if ((b->kind == BoxKind::kValueCopy || b->kind == BoxKind::kValueRef) && b->value) return {b, b->cls, b->value};
  Fail("Value at index " + At(index) + " has been released.");
}

void PushValueRef(lua_State* L, const ClassInfo& cls, void* address, Object* owner, int anchorIndex) {
  Box* b = NewBox(L, BoxKind::kValueRef, 0);
  b->cls = &cls;
  b->value = address;
  // An owner is retained for the reference's life and released by Collect. Without one, the value
  // at anchorIndex is kept alive through the userdata's environment table; a negative anchorIndex
  // is read after the box and that table were pushed.
  if (owner) {
    owner->Retain();
    b->object = owner;
  } else {
    lua_createtable(L, 1, 0);
    lua_pushvalue(L, anchorIndex);
    lua_rawseti(L, -2, 1);
    lua_setfenv(L, -2);
  }
}

// ---- Registration ----

void RegisterNative(const ClassInfo* cls, std::string_view scriptName, NativeFunction native) {
  if (!native) RuntimeError("RegisterNative: no function for " + std::string(scriptName));
  // A repeat of the same registration is ignored.
  if (!FirstTime(NodeKind::kNative, cls, scriptName, reinterpret_cast<const void*>(native))) return;
  Node n{NodeKind::kNative, cls, std::string(scriptName)};
  n.native = native;
  Reg().nodes.push_back(std::move(n));
}

void RegisterFieldAccess(const ClassInfo& cls, std::string_view scriptName, FieldReader read, FieldWriter write) {
  if (!read) RuntimeError("RegisterFieldAccess: no reader for " + std::string(scriptName));
  if (!FirstTime(NodeKind::kAccess, &cls, scriptName, reinterpret_cast<const void*>(read))) return;
  Node n{NodeKind::kAccess, &cls, std::string(scriptName)};
  n.read = read;
  n.write = write;
  Reg().nodes.push_back(std::move(n));
}

void RegisterConstructor(const ClassInfo& cls, std::string_view scriptName, Object* (*make)()) {
  RegisterConstructorGlobal(cls, ConstructorName(cls, scriptName), make);
}

void RegisterConstructorGlobal(const ClassInfo& cls, std::string_view globalName, Object* (*make)()) {
  // The same class and global name again is ignored. The same name for another class adds an
  // entry, and InitState's reverse pass lets the earlier one win.
  for (const CtorNode& c : Reg().ctors)
    if (c.cls == &cls && c.name == globalName) return;
  Reg().ctors.push_back({&cls, std::string(globalName), make});
}

void SetConstructor(lua_State* L, const ClassInfo& cls, std::string_view scriptName) {
  const std::string name = ConstructorName(cls, scriptName);
  lua_pushlstring(L, name.data(), name.size());
  lua_pushlightuserdata(L, const_cast<ClassInfo*>(&cls));
  lua_pushcclosure(L, &Protect<ConstructBody>, 1);
  lua_rawset(L, LUA_GLOBALSINDEX);
}

void InitState(lua_State* L) {
  const int top = lua::Top(L);
  script_init::RunPre(L);

  // The object cache: object address to userdata, values weak.
  PushRegistry(L, &kCacheKey);
  const bool haveCache = lua_istable(L, -1);
  lua_pop(L, 1);
  // The cache, the root table and the metatable are made only when the registry lacks them, so a
  // second InitState on a state does not replace them.
  if (!haveCache) {
    lua_pushlightuserdata(L, &kCacheKey);
    lua_newtable(L);
    lua_createtable(L, 0, 1);
    // Weak values let an unused userdata be collected; PushObject then makes a new one for that
    // object.
    lua_pushliteral(L, "v");
    lua_setfield(L, -2, "__mode");
    lua_setmetatable(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
  }

  // The root class table with the three root methods.
  const ClassInfo* root = &Object::StaticClass();
  if (!PushClassTable(L, root)) {
    lua_pushlightuserdata(L, const_cast<ClassInfo*>(root));
    lua_newtable(L);
    SetFunction(L, "SendMessage", &Protect<SendMessageBody>);
    SetFunction(L, "ToString", &Protect<ToStringBody>);
    SetFunction(L, "Compare", &Protect<CompareBody>);
    lua_rawset(L, LUA_REGISTRYINDEX);
  } else {
    lua_pop(L, 1);
  }

  // The registrations, newest first, so the first registration of a name wins.
  const auto& nodes = Reg().nodes;
  for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
    const Node& n = *it;
    if (n.cls) {
      if (!PushClassTable(L, n.cls)) {
        lua_pushlightuserdata(L, const_cast<ClassInfo*>(n.cls));
        lua_newtable(L);
        lua_rawset(L, LUA_REGISTRYINDEX);
        // Pushes the table just stored, so the class table is on top on both paths.
        PushClassTable(L, n.cls);
      }
    } else {
      // Class-less registrations go into the globals table.
      lua_pushvalue(L, LUA_GLOBALSINDEX);
    }
    lua_pushlstring(L, n.name.data(), n.name.size());
    if (n.kind == NodeKind::kAccess)
      lua_pushlightuserdata(L, const_cast<Node*>(&n));
    else
      PushNodeFunction(L, n);
    // The target table sits below the name and the value.
    lua_rawset(L, -3);
    lua_pop(L, 1);
  }

  // The one metatable of every userdata the binding makes.
  PushRegistry(L, &kMetaKey);
  const bool haveMeta = lua_istable(L, -1);
  lua_pop(L, 1);
  if (!haveMeta) {
    lua_pushlightuserdata(L, &kMetaKey);
    lua_createtable(L, 0, 6);
    SetFunction(L, "__le", &Protect<LeBody>);
    SetFunction(L, "__lt", &Protect<LtBody>);
    SetFunction(L, "__eq", &Protect<EqBody>);
    SetFunction(L, "__index", &Protect<IndexBody>);
    SetFunction(L, "__newindex", &Protect<NewIndexBody>);
    // __gc is the only entry not wrapped by Protect.
    SetFunction(L, "__gc", &Collect);
    lua_rawset(L, LUA_REGISTRYINDEX);
  }

  // Constructor globals, the first of a name staying.
  const auto& ctors = Reg().ctors;
  for (auto it = ctors.rbegin(); it != ctors.rend(); ++it) {
    lua_pushlstring(L, it->name.data(), it->name.size());
    lua_pushlightuserdata(L, const_cast<CtorNode*>(&*it));
    lua_pushcclosure(L, &Protect<ConstructNodeBody>, 1);
    lua_rawset(L, LUA_GLOBALSINDEX);
  }
  // Restores the caller's stack before the post-initialisation hooks run.
  lua_settop(L, top);
  script_init::RunPost(L);
}

// ---- Conversions ----

void PushObject(lua_State* L, Object* o) {
  if (!o) {
    lua_pushnil(L);
    return;
  }
  PushRegistry(L, &kCacheKey);
  lua_pushlightuserdata(L, o);
  lua_rawget(L, -2);
  // A cached userdata is reused only while its box still holds this object; otherwise a new box
  // replaces the cache entry.
  if (Box* b = ToBox(L, -1); b && b->kind == BoxKind::kObject && b->object == o) {
    lua_remove(L, -2);
    return;
  }
  lua_pop(L, 1);
  Box* b = NewBox(L, BoxKind::kObject, 0);
  // One reference per box, which Collect gives back.
  o->Retain();
  b->object = o;
  lua_pushlightuserdata(L, o);
  lua_pushvalue(L, -2);
  // The stack holds cache, box, key and box copy, so the cache is at -4.
  lua_rawset(L, -4);
  // Leaves only the box, above what the caller had.
  lua_remove(L, -2);
}

Object* ToObject(lua_State* L, int index) {
  switch (lua_type(L, index)) {
    case LUA_TNONE:
      // LUA_TNONE means the index lies beyond the top of the stack.
      Fail("Invalid index " + At(index));
    case LUA_TNIL:
      return nullptr;
    default:
      break;
  }
  Box* b = ToBox(L, index);
  if (!b || b->kind != BoxKind::kObject) Fail("Value at index " + At(index) + " is not an object.");
  if (!b->object) Fail("Value at index " + At(index) + " has been released.");
  return b->object;
}

void PushValue(lua_State* L, const ClassInfo& cls, const void* value) {
  if (!cls.isValue || !cls.construct || !cls.copy) Fail(cls.name + " is not a value class");
  // The box stays kDead until construct has run, so a collection before then destroys nothing.
  Box* b = NewBox(L, BoxKind::kDead, cls.size);
  void* storage = AlignedStorage(b);
  cls.construct(storage);
  b->cls = &cls;
  b->value = storage;
  b->kind = BoxKind::kValueCopy;
  // A null value leaves the default-constructed copy.
  if (value) cls.copy(storage, value);
}

void* ToValue(lua_State* L, int index, const ClassInfo& cls) {
  const int type = lua_type(L, index);
  if (type == LUA_TNONE || type == LUA_TNIL) return nullptr;
  Box* b = ToBox(L, index);
  // Copies and references both pass when their class derives from cls; nil or an absent index
  // gives null.
  if (!b || (b->kind != BoxKind::kValueCopy && b->kind != BoxKind::kValueRef) || !b->value ||
      !b->cls->DerivesFrom(cls))
    Fail("Value at index " + At(index) + " is not a " + cls.name + ".");
  return b->value;
}

}  // namespace engine::script
