// The script subsystem's private view of LuaJIT. Only .cpp files of
// engine/script include this header, and never together with
// include/engine.h: the library exports functions named lua_gettop, lua_pop,
// lua_setglobal and lua_pushobject for the host, and LuaJIT's header declares
// or defines some of those names differently.
//
// Our lua_gettop export is a real symbol that can take the place of LuaJIT's
// own (the dynamic linker binds LuaJIT's internal calls to the first
// definition it finds, which may be ours). It therefore forwards to LuaJIT's
// code through lua::Top, and the engine itself calls lua::Top only: the name
// lua_gettop is poisoned below so no engine code can reach our export, or
// itself, by accident.
#pragma once

#include <cstddef>

#include <lua.hpp>

#include "engine/script/script_binding.h"

namespace engine::script {

namespace lua {
// The number of values on the stack: LuaJIT's own lua_gettop.
int Top(lua_State* L);
}  // namespace lua

// The C function boundary. Body runs with C++ semantics; whatever it throws
// is caught here and, once every C++ object of the call is gone, raised as
// a Lua error (script errors, argument errors, stream errors) or handed to
// the engine's exception handling (any other engine error, and any other
// exception, ends the process after the script traceback; see
// SetEngineErrorsEndProcess). Lua errors never cross a C++ frame that has
// live destructors.
enum class Caught { kNone, kScript, kEngine, kFault };
Caught CatchInto(char* buffer, std::size_t size);  // inside a catch block only
int RaiseCaught(lua_State* L, Caught kind, const char* text);

template <int (*Body)(lua_State*)>
int Protect(lua_State* L) {
  char text[1024];
  Caught kind = Caught::kNone;
  try {
    return Body(L);
  } catch (const std::exception&) {
    kind = CatchInto(text, sizeof text);
  }
  return RaiseCaught(L, kind, text);
}

// Reports an engine error raised inside a script call: the script traceback
// (or "No Lua debugger found.") goes to the log, the error text to stderr,
// and the process ends with a non-zero status.
[[noreturn]] void EngineFailure(lua_State* L, const char* what);

}  // namespace engine::script

#pragma GCC poison lua_gettop
