// Inside the object binding: the userdata layout and the field conversions
// shared by the binding's source files. Private to engine/script.
#pragma once

#include <cstdint>
#include <string>

#include "engine/script/lua_api.h"

namespace engine::script {

enum class BoxKind : std::uint32_t { kObject = 0x7442'4F31, kValueCopy, kValueRef, kDead };

// The payload of every userdata the binding makes.
struct Box {
  BoxKind kind;
  const ClassInfo* cls;  // the value class of a value; null for objects
  Object* object;        // the object, or the owner of a referenced value: one counted reference
  void* value;           // the value's address (inside the userdata for copies)
};

// What a userdata stands for.
struct Target {
  Box* box;
  const ClassInfo* cls;
  void* self;  // the Object* of an object, the address of a value
  bool IsObject() const { return box->kind == BoxKind::kObject; }
};

// The box at index when the value there is one of the binding's userdata.
Box* ToBox(lua_State* L, int index);
// The live object or value at index; an error for anything else.
Target TargetAt(lua_State* L, int index);
// Pushes a reference to a value inside an object (owner, kept alive by a
// counted reference) or inside the userdata at anchorIndex (kept alive by
// the new userdata's environment).
void PushValueRef(lua_State* L, const ClassInfo& cls, void* address, Object* owner, int anchorIndex);

// "(index)" for error texts.
std::string At(int index);

// Conversions by the rules that fields and method arguments share.
int ToInt(lua_State* L, int index, bool strict);        // numbers, numeric strings, booleans
double ToNumber(lua_State* L, int index, bool strict);  // numbers, numeric strings
std::string ToText(lua_State* L, int index, bool strict);  // strings, numbers, booleans; nil is ""

}  // namespace engine::script
