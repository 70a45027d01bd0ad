// Fields of engine objects and values read and written from Lua, by the
// class registry's accessors and type tags. Arrays cross as 1-based tables.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/script/binding_internal.h"

namespace engine::script {
namespace {

// The low 32 bits of a number's integer part (0 for what has none).
int WrapInt(double d) {
  if (!std::isfinite(d) || std::fabs(d) >= 9.2e18) return 0;
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::int64_t>(d)));
}

bool IsNumber(lua_State* L, int index) { return lua_isnumber(L, index) != 0; }

const ClassInfo* ValueClassOf(const FieldInfo& f) {
  const ClassInfo* c = f.ObjectClass();
  return c && c->isValue ? c : nullptr;
}

void PushIntArray(lua_State* L, const std::vector<int>& v) {
  lua_createtable(L, static_cast<int>(v.size()), 0);
  for (std::size_t i = 0; i < v.size(); ++i) {
    lua_pushinteger(L, v[i]);
    lua_rawseti(L, -2, static_cast<int>(i + 1));
  }
}

void PushFloatArray(lua_State* L, const std::vector<float>& v) {
  lua_createtable(L, static_cast<int>(v.size()), 0);
  for (std::size_t i = 0; i < v.size(); ++i) {
    lua_pushnumber(L, v[i]);
    lua_rawseti(L, -2, static_cast<int>(i + 1));
  }
}

void PushObjectArray(lua_State* L, const std::vector<Object*>& v) {
  lua_createtable(L, static_cast<int>(v.size()), 0);
  for (std::size_t i = 0; i < v.size(); ++i) {
    PushObject(L, v[i]);
    lua_rawseti(L, -2, static_cast<int>(i + 1));
  }
}

// The length of the table at index; nil is an empty table.
int TableLength(lua_State* L, int index) {
  if (lua_isnil(L, index)) return 0;
  if (!lua_istable(L, index)) Fail("Value at index " + At(index) + " is not a table.");
  return static_cast<int>(lua_objlen(L, index));
}

std::string ElementText(int i, int index) {
  return "Element " + std::to_string(i) + " of the table at index " + At(index);
}

template <class T, class Convert>
std::vector<T> TableToVector(lua_State* L, int index, Convert convert) {
  const int n = TableLength(L, index);
  std::vector<T> out;
  out.reserve(static_cast<std::size_t>(n));
  for (int i = 1; i <= n; ++i) {
    lua_rawgeti(L, index, i);
    out.push_back(convert(i));
    lua_pop(L, 1);
  }
  return out;
}

}  // namespace

int ToInt(lua_State* L, int index, bool strict) {
  if (lua_isboolean(L, index)) return lua_toboolean(L, index) ? 1 : 0;
  if (IsNumber(L, index)) return WrapInt(lua_tonumber(L, index));
  if (strict) Fail("Value at index " + At(index) + " is not a number.");
  return 0;
}

double ToNumber(lua_State* L, int index, bool strict) {
  if (IsNumber(L, index)) return lua_tonumber(L, index);
  if (strict) Fail("Value at index " + At(index) + " is not a number.");
  return 0;
}

std::string ToText(lua_State* L, int index, bool strict) {
  switch (lua_type(L, index)) {
    case LUA_TNONE:
    case LUA_TNIL:
      return {};
    case LUA_TBOOLEAN:
      return lua_toboolean(L, index) ? "true" : "false";
    case LUA_TSTRING:
    case LUA_TNUMBER: {
      std::size_t n = 0;
      const char* s = lua_tolstring(L, index, &n);
      return std::string(s, n);
    }
    default:
      if (strict) Fail("Value at index " + At(index) + " is not a string.");
      return {};
  }
}

void ReadField(lua_State* L, const Target& t, int targetIndex, const FieldInfo& f) {
  if (const ClassInfo* vc = ValueClassOf(f)) {
    // A reference into the object (or value) the field belongs to.
    void* address = f.address(t.self);
    Object* owner = t.IsObject() ? t.box->object : t.box->kind == BoxKind::kValueRef ? t.box->object : nullptr;
    PushValueRef(L, *vc, address, owner, targetIndex);
    return;
  }
  switch (f.type) {
    case FieldType::Int:
      lua_pushinteger(L, f.Get<int>(t.self));
      return;
    case FieldType::Float:
      lua_pushnumber(L, f.Get<float>(t.self));
      return;
    case FieldType::Double:
      lua_pushnumber(L, f.Get<double>(t.self));
      return;
    case FieldType::String: {
      const std::string& s = f.Get<std::string>(t.self);
      lua_pushlstring(L, s.data(), s.size());
      return;
    }
    case FieldType::Object:
      PushObject(L, f.getObject ? f.getObject(t.self) : nullptr);
      return;
    case FieldType::Pointer:
      if (void* p = f.Get<void*>(t.self))
        lua_pushlightuserdata(L, p);
      else
        lua_pushnil(L);
      return;
    case FieldType::IntArray:
      PushIntArray(L, f.Get<std::vector<int>>(t.self));
      return;
    case FieldType::FloatArray:
      PushFloatArray(L, f.Get<std::vector<float>>(t.self));
      return;
    case FieldType::ObjectArray:
      if (!f.getObjects) break;
      PushObjectArray(L, f.getObjects(t.self));
      return;
    default:
      break;
  }
  Fail("Unrecognized field type (" + std::to_string(static_cast<int>(f.type)) + ").");
}

void WriteField(lua_State* L, const Target& t, int valueIndex, const FieldInfo& f) {
  if (const ClassInfo* vc = ValueClassOf(f)) {
    const void* from = ToValue(L, valueIndex, *vc);
    if (!from) Fail("Value at index " + At(valueIndex) + " is not a " + vc->name + ".");
    vc->copy(f.address(t.self), from);
    return;
  }
  switch (f.type) {
    case FieldType::Int:
      f.Get<int>(t.self) = ToInt(L, valueIndex, true);
      return;
    case FieldType::Float:
      f.Get<float>(t.self) = static_cast<float>(ToNumber(L, valueIndex, true));
      return;
    case FieldType::Double:
      f.Get<double>(t.self) = ToNumber(L, valueIndex, true);
      return;
    case FieldType::String: {
      // 8-bit text up to its first zero byte.
      std::string s = ToText(L, valueIndex, true);
      s.resize(std::strlen(s.c_str()));
      f.Get<std::string>(t.self) = std::move(s);
      return;
    }
    case FieldType::Object: {
      if (!f.setObject) break;
      Object* o = ToObject(L, valueIndex);
      const ClassInfo* want = f.ObjectClass();
      if (o && want && !o->IsA(*want))
        Fail("Value at index " + At(valueIndex) + " is a " + o->Class().name + ", not a " + want->name + ".");
      f.setObject(t.self, o);
      return;
    }
    case FieldType::Pointer:
      if (lua_isnil(L, valueIndex))
        f.Get<void*>(t.self) = nullptr;
      else if (lua_islightuserdata(L, valueIndex))
        f.Get<void*>(t.self) = lua_touserdata(L, valueIndex);
      else
        Fail("Value at index " + At(valueIndex) + " is not a pointer.");
      return;
    case FieldType::IntArray:
      f.Get<std::vector<int>>(t.self) = TableToVector<int>(L, valueIndex, [&](int i) {
        if (!lua_isboolean(L, -1) && !IsNumber(L, -1)) Fail(ElementText(i, valueIndex) + " is not a number.");
        return ToInt(L, -1, false);
      });
      return;
    case FieldType::FloatArray:
      f.Get<std::vector<float>>(t.self) = TableToVector<float>(L, valueIndex, [&](int i) {
        if (!IsNumber(L, -1)) Fail(ElementText(i, valueIndex) + " is not a number.");
        return static_cast<float>(lua_tonumber(L, -1));
      });
      return;
    case FieldType::ObjectArray: {
      if (!f.setObjects) break;
      const ClassInfo* want = f.ObjectClass();
      f.setObjects(t.self, TableToVector<Object*>(L, valueIndex, [&](int i) -> Object* {
        Box* b = lua_isnil(L, -1) ? nullptr : ToBox(L, -1);
        if (!lua_isnil(L, -1) && (!b || b->kind != BoxKind::kObject || !b->object))
          Fail(ElementText(i, valueIndex) + " is not an object.");
        Object* o = b ? b->object : nullptr;
        if (o && want && !o->IsA(*want))
          Fail(ElementText(i, valueIndex) + " is a " + o->Class().name + ", not a " + want->name + ".");
        return o;
      }));
      return;
    }
    default:
      break;
  }
  Fail("Unrecognized field type (" + std::to_string(static_cast<int>(f.type)) + ").");
}

}  // namespace engine::script
