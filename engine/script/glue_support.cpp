/*
 * Converts Lua stack values into receivers, arguments and field values for the binding's native
 * functions, and pushes their results back. The argument readers go through ArgBox and Elements,
 * which fail with texts that name the argument through its ArgSite. The field readers use the
 * strict conversions with kFieldValue as their site. The pushers that return int return 1, the
 * result count of a native. Method, Global and Field register natives and field accessors.
 */
#include "engine/script/glue_support.h"

#include <cstring>

#include "engine/script/binding_internal.h"

namespace engine::script::glue {
namespace {

// The value written to a field, for its error texts.
const ArgSite kFieldValue{"a field", 1, "value"};

// The text has the form "Argument <number> (<name>) of <site>".
std::string Where(const ArgSite& at) {
  return "Argument " + std::to_string(at.number) + " (" + at.name + ") of " + at.site;
}

// The object or value box at index, with the class check of an argument.
Box* ArgBox(lua_State* L, int index, bool value, const ClassInfo& cls, bool required, const ArgSite& at) {
  const int type = lua_type(L, index);
  // An absent or nil argument fails only when it is required; otherwise the caller gets null.
  if (type == LUA_TNONE || type == LUA_TNIL) {
    if (required) Fail(Where(at) + " is nil, not a " + cls.name + ".");
    return nullptr;
  }
  Box* b = ToBox(L, index);
  if (!b) Fail("Value at index " + At(index) + " is not an object.");
  const Target t = TargetAt(L, index);
  // `value` chooses the box kind. ObjectAt passes false, so a value box fails here, and ValueAt
  // passes true, so an object box fails. The class must also derive from cls.
  if (t.IsObject() == value || !t.cls->DerivesFrom(cls))
    Fail(Where(at) + " is a " + t.cls->name + ", not a " + cls.name + ".");
  return b;
}

template <class T, class Convert>
std::vector<T> Elements(lua_State* L, int index, const ArgSite& at, Convert convert) {
  std::vector<T> out;
  const int type = lua_type(L, index);
  // Nil or absent gives an empty vector. A table is read from 1 to its length with raw gets, so
  // metamethods play no part. convert receives the stack index of the pushed element, and it may
  // fail partway through.
  if (type == LUA_TNONE || type == LUA_TNIL) return out;
  if (type != LUA_TTABLE) Fail(Where(at) + ": value at index " + At(index) + " is not a table.");
  const int n = static_cast<int>(lua_objlen(L, index));
  out.reserve(static_cast<std::size_t>(n));
  for (int i = 1; i <= n; ++i) {
    lua_rawgeti(L, index, i);
    out.push_back(convert(lua::Top(L)));
    lua_pop(L, 1);
  }
  return out;
}

}  // namespace

void* ReceiverAt(lua_State* L, const ClassInfo& cls, const char* site) {
  // The receiver is at index 1. cls.isValue decides whether an object box or a value box is
  // required.
  if (lua::Top(L) < 1 || lua_isnil(L, 1)) Fail(std::string("No instance for call to ") + site);
  if (!ToBox(L, 1))
    Fail(std::string("Receiver of ") + site + " is a " + luaL_typename(L, 1) + ", not a " + cls.name);
  const Target t = TargetAt(L, 1);
  if (t.IsObject() == cls.isValue || !t.cls->DerivesFrom(cls))
    Fail(std::string("Receiver of ") + site + " is a " + t.cls->name + ", not a " + cls.name);
  return t.self;
}

// Only Int turns an absent index into 0; Number and Text pass it to the conversion.
int Int(lua_State* L, int index) { return lua_type(L, index) == LUA_TNONE ? 0 : ToInt(L, index, false); }

double Number(lua_State* L, int index) { return ToNumber(L, index, false); }

std::string Text(lua_State* L, int index) { return ToText(L, index, false); }

Object* ObjectAt(lua_State* L, int index, const ClassInfo& cls, bool required, const ArgSite& at) {
  Box* b = ArgBox(L, index, false, cls, required, at);
  return b ? b->object : nullptr;
}

void* ValueAt(lua_State* L, int index, const ClassInfo& cls, bool required, const ArgSite& at) {
  Box* b = ArgBox(L, index, true, cls, required, at);
  return b ? b->value : nullptr;
}

StreamOrPath Source(lua_State* L, int index, const ArgSite& at) {
  StreamOrPath s;
  // Strings and numbers become a path. An object becomes the stream only if it is a Stream, and
  // any other object leaves both empty. A non-box or a value box fails in ArgBox.
  if (lua_type(L, index) == LUA_TSTRING || lua_type(L, index) == LUA_TNUMBER) {
    s.path = ToText(L, index, false);
  } else if (Object* o = ObjectAt(L, index, Object::StaticClass(), false, at); o && o->IsA(Stream::StaticClass())) {
    s.stream = static_cast<Stream*>(o);
  }
  return s;
}

std::vector<int> IntArray(lua_State* L, int index, const ArgSite& at) {
  return Elements<int>(L, index, at, [&](int i) { return ToInt(L, i, false); });
}

std::vector<float> FloatArray(lua_State* L, int index, const ArgSite& at) {
  return Elements<float>(L, index, at, [&](int i) { return static_cast<float>(ToNumber(L, i, false)); });
}

std::vector<std::string> TextArray(lua_State* L, int index, const ArgSite& at) {
  return Elements<std::string>(L, index, at, [&](int i) { return ToText(L, i, false); });
}

std::vector<Object*> ObjectArray(lua_State* L, int index, const ClassInfo& cls, const ArgSite& at) {
  // Elements are required, so a nil within the length fails.
  return Elements<Object*>(L, index, at, [&](int i) { return ObjectAt(L, i, cls, true, at); });
}

int Nothing(lua_State* L) {
  lua_pushinteger(L, 0);
  return 1;
}

int PushInt(lua_State* L, double v) {
  // The value is truncated toward zero: 2.7 gives 2 and -2.7 gives -2.
  lua_pushnumber(L, std::trunc(v));
  return 1;
}

int PushBool(lua_State* L, bool v) {
  lua_pushboolean(L, v ? 1 : 0);
  return 1;
}

int PushNumber(lua_State* L, double v) {
  lua_pushnumber(L, v);
  return 1;
}

int PushText(lua_State* L, const std::string& v) {
  lua_pushlstring(L, v.data(), v.size());
  return 1;
}

int PushObjectResult(lua_State* L, Object* o) {
  PushObject(L, o);
  return 1;
}

int PushValueResult(lua_State* L, const ClassInfo& cls, const void* v) {
  if (!v)
    lua_pushnil(L);
  else
    PushValue(L, cls, v);
  return 1;
}

int PushNil(lua_State* L) {
  lua_pushnil(L);
  return 1;
}

// each pushes element i, which is stored at key i + 1. The table stays on the stack and no count
// is returned.
void PushTable(lua_State* L, std::size_t n, void (*each)(lua_State*, const void*, std::size_t), const void* data) {
  lua_createtable(L, static_cast<int>(n), 0);
  for (std::size_t i = 0; i < n; ++i) {
    each(L, data, i);
    lua_rawseti(L, -2, static_cast<int>(i + 1));
  }
}

int PushIntArray(lua_State* L, const std::vector<int>& v) {
  PushSequence(L, v);
  return 1;
}

int PushFloatArray(lua_State* L, const std::vector<float>& v) {
  PushSequence(L, v);
  return 1;
}

int PushObjectArray(lua_State* L, const std::vector<Object*>& v) {
  PushSequence(L, v);
  return 1;
}

// This is the empty result of each kind. Void and int both push the integer 0 through Nothing.
int Zero(lua_State* L, Kind kind) {
  switch (kind) {
    case Kind::kBool:
      return PushBool(L, false);
    case Kind::kText:
      return PushText(L, {});
    case Kind::kObject:
      return PushNil(L);
    case Kind::kArray:
      lua_newtable(L);
      return 1;
    case Kind::kNumber:
      return PushNumber(L, 0);
    case Kind::kVoid:
    case Kind::kInt:
      break;
  }
  return Nothing(L);
}

void PushMemberValue(lua_State* L, int selfIndex, const ClassInfo& cls, void* address, bool copy) {
  if (copy) {
    PushValue(L, cls, address);
    return;
  }
  // A reference into the object (or value) that holds the field.
  const Target t = TargetAt(L, selfIndex);
  // For an object box the owner is its object, and for a value reference it is the owner that box
  // already counts. A value copy has no owner, so the new reference is kept alive through the
  // userdata at selfIndex.
  Object* owner = t.IsObject() ? t.box->object : t.box->kind == BoxKind::kValueRef ? t.box->object : nullptr;
  PushValueRef(L, cls, address, owner, selfIndex);
}

int ToFieldInt(lua_State* L, int index) { return ToInt(L, index, true); }

double ToFieldNumber(lua_State* L, int index) { return ToNumber(L, index, true); }

std::string ToFieldText(lua_State* L, int index) {
  // 8-bit text up to its first zero byte.
  std::string s = ToText(L, index, true);
  // The text is cut at its first zero byte: "ab\0c" becomes "ab".
  s.resize(std::strlen(s.c_str()));
  return s;
}

Object* ToFieldObject(lua_State* L, int index, const ClassInfo* cls) {
  Object* o = ToObject(L, index);
  // A null object passes. A null cls means no class check.
  if (o && cls && !o->IsA(*cls))
    Fail("Value at index " + At(index) + " is a " + o->Class().name + ", not a " + cls->name + ".");
  return o;
}

const void* ToFieldValue(lua_State* L, int index, const ClassInfo& cls) {
  const void* v = ToValue(L, index, cls);
  if (!v) Fail("Value at index " + At(index) + " is not a " + cls.name + ".");
  return v;
}

void PushTextMap(lua_State* L, const std::map<std::string, std::string>& m) {
  lua_createtable(L, 0, static_cast<int>(m.size()));
  for (const auto& [k, v] : m) {
    lua_pushlstring(L, k.data(), k.size());
    lua_pushlstring(L, v.data(), v.size());
    lua_rawset(L, -3);
  }
}

void PushLinkList(lua_State* L, Object* list) { PushObject(L, list); }

namespace {
// An element of a numeric array field: a number or a boolean.
void CheckNumberElement(lua_State* L, int table, int element) {
  // lua_isnumber also accepts numeric strings, so "12" passes here and is then converted.
  if (!lua_isboolean(L, element) && !lua_isnumber(L, element))
    Fail("Value at index " + At(table) + " holds a non-number.");
}
}  // namespace

std::vector<double> ToFieldNumbers(lua_State* L, int index) {
  return Elements<double>(L, index, kFieldValue, [&](int i) {
    CheckNumberElement(L, index, i);
    // Booleans count as 1.0 and 0.0.
    return lua_isboolean(L, i) ? (lua_toboolean(L, i) ? 1.0 : 0.0) : lua_tonumber(L, i);
  });
}

std::vector<int> ToFieldInts(lua_State* L, int index) {
  return Elements<int>(L, index, kFieldValue, [&](int i) {
    CheckNumberElement(L, index, i);
    return ToInt(L, i, false);
  });
}

std::vector<Object*> ToFieldObjects(lua_State* L, int index, const ClassInfo* cls) {
  return Elements<Object*>(L, index, kFieldValue, [&](int i) { return ToFieldObject(L, i, cls); });
}

std::vector<const void*> ToFieldValues(lua_State* L, int index, const ClassInfo& cls) {
  return Elements<const void*>(L, index, kFieldValue, [&](int i) -> const void* { return ToFieldValue(L, i, cls); });
}

// A fixed-length array field rejects any other count, for example 3 elements given for 4.
void CheckFieldLength(int index, std::size_t length, std::size_t fixed) {
  if (length != fixed)
    Fail(Where(kFieldValue) + ": value at index " + At(index) + " holds " + std::to_string(length) +
         " elements, not " + std::to_string(fixed) + ".");
}

void Method(const ClassInfo& cls, const char* name, NativeFunction f) { RegisterNative(&cls, name, f); }

// A null class makes the native a global.
void Global(const char* name, NativeFunction f) { RegisterNative(nullptr, name, f); }

void Field(const ClassInfo& cls, const char* name, FieldReader read, FieldWriter write) {
  RegisterFieldAccess(cls, name, read, write);
}

}  // namespace engine::script::glue
