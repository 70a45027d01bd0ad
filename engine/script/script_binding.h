// The object binding: engine objects and values as Lua values.
//
// Every engine object that crosses into a Lua state becomes one full
// userdata per object and state (found again through a weak cache), holding
// one counted reference on the object until Lua collects it. Value types
// (vectors, matrices, ...) cross as userdata too: a copy of their own, or a
// reference into the object field they were read from. All of them share one
// metatable. Reading or writing a key looks the key up along the class
// chain in per-class tables of fields and methods; methods are called with
// the object as the first argument (obj:Method(...)).
//
// What scripts see is a process-wide registration table filled through the
// functions below, at module start-up or from the pre routines of
// engine::script_init, which run when a state is set up and receive its
// lua_State* (as do the post routines, which run after the table is
// installed). The engine's own interface is the table that tools/luaglue
// generates from the //@lua marks of its headers (engine/glue registers it
// from a pre routine, through glue_support.h). Each Lua state copies the
// table when it is created. When one name is registered twice for a class
// (or as a global) the first registration stays; registering the same thing
// again changes nothing.
#pragma once

#include <source_location>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/core/class_registry.h"

struct lua_State;

namespace engine::script {

// A Lua C function. Registered natives run behind the binding's C function
// boundary: they may throw engine errors but must not raise Lua errors while
// C++ objects with destructors are alive in their frame. An ArgumentError
// becomes a script error named after the function.
using NativeFunction = int (*)(lua_State* L);

// A method of `cls`, or a global function when `cls` is null.
void RegisterNative(const ClassInfo* cls, std::string_view scriptName, NativeFunction native);
// A field read and written through functions (the generated table's form):
// the reader pushes the field of the object at selfIndex, the writer stores
// the value at valueIndex. A field without a writer is read-only: writing it
// is a script error.
using FieldReader = void (*)(lua_State* L, int selfIndex, void* self);
using FieldWriter = void (*)(lua_State* L, int valueIndex, void* self);
void RegisterFieldAccess(const ClassInfo& cls, std::string_view scriptName, FieldReader read, FieldWriter write);
// The constructor global "New" + scriptName: a new instance with default
// field values, no arguments read. `make` makes an object of the class in
// place of the class's own creation function.
void RegisterConstructor(const ClassInfo& cls, std::string_view scriptName, Object* (*make)() = nullptr);
// The same under a whole global name.
void RegisterConstructorGlobal(const ClassInfo& cls, std::string_view globalName, Object* (*make)() = nullptr);

// The binding set-up of one new state: the script_init pre routines, the
// object cache, class tables, globals and metatable, the constructor
// globals, then the script_init post routines.
void InitState(lua_State* L);
// Sets the constructor global of `cls` on one state (for post routines).
void SetConstructor(lua_State* L, const ClassInfo& cls, std::string_view scriptName);

// Conversions on any state that InitState set up (the functions that can
// fail raise ScriptError; use them behind the C function boundary or catch).
// Pushes nil for null, else the object's one userdata.
void PushObject(lua_State* L, Object* o);
// Nil or no value gives null; an object's userdata its object; anything
// else is an error. The object stays alive while the value is on the stack.
Object* ToObject(lua_State* L, int index);
// Pushes a copy of a value of value class `cls` (a default value for null).
void PushValue(lua_State* L, const ClassInfo& cls, const void* value);
// The address of the value at index when it is of class `cls`; null for nil
// or no value; anything else is an error.
void* ToValue(lua_State* L, int index, const ClassInfo& cls);

// An error of the script's own making raised by binding code (an unknown
// field, a value of the wrong kind). The C function boundary turns it into a
// Lua error in the calling script; its text already carries the location tag.
class ScriptError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Raises a ScriptError whose text starts with the binding's location tag:
// source file, line and function, then ": ".
[[noreturn]] void Fail(const std::string& message, std::source_location at = std::source_location::current());

}  // namespace engine::script
