// Calls from the engine into scripts, on the engine's state (EngineLuaState).
// Each keeps the call convention: the stack size is taken first and restored
// on every way out; a script that fails has been logged ("Lua error: ...")
// and recorded by the state before the result comes back.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/object.h"

struct lua_State;

namespace engine::script {

enum class CallResult {
  kMissing,  // no state, or no such function: nothing ran
  kFailed,   // the script raised an error
  kDone,
};

// The global function `name` with the object (nil for null) as its one
// argument; no results kept. The world update's "UpdatePhysicsHook" and
// "UpdateWorldHook" go through here.
CallResult CallGlobalHook(std::string_view name, Object* argument);

// table[key][function](table[key]) for a global table such as "objecttable"
// or "classtable": the entry keyed by the object's script value must be a
// table whose field `function` is a function; it is called with that entry
// as self.
CallResult CallTableFunction(std::string_view table, Object* key, std::string_view function);

// The flip hook: the global "FlipHook" without arguments, when the engine's
// state exists and that global is a function.
void RunFlipHook();

// What the host's script exports do, on any state the engine made.
namespace host {
lua_State* EngineState();  // null before the engine's state exists
int StackSize(lua_State* L);
void PushObject(lua_State* L, Object* o);
void Pop(lua_State* L, int count);  // at most what is there
// Pops the top value into the global of that name; an engine error when the
// stack is empty.
void SetGlobal(lua_State* L, const std::string& name);
}  // namespace host

}  // namespace engine::script
