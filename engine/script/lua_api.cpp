#include "engine/script/lua_api.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/core/class_registry.h"
#include "engine/core/error.h"
#include "engine/core/log.h"
#include "engine/core/path_text.h"
#include "engine/script/lua_state.h"

namespace engine::script {
namespace {

using GetTopFn = int (*)(lua_State*);

[[noreturn]] void Broken(const char* what) {
  log::Flush();
  std::fprintf(stderr, "%s\n", what);
  std::fflush(stderr);
  std::_Exit(-1);
}

// LuaJIT's own lua_gettop, found in the shared object that holds LuaJIT's
// other functions. Looking it up by name there (and not through the global
// symbol scope) skips our export of the same name.
GetTopFn FindLuaJitTop() {
  Dl_info luajit{}, self{};
  if (!dladdr(reinterpret_cast<void*>(&lua_settop), &luajit) || !luajit.dli_fname)
    Broken("Cannot locate the LuaJIT library");
  if (!dladdr(reinterpret_cast<void*>(&FindLuaJitTop), &self) || (self.dli_fname && luajit.dli_fbase == self.dli_fbase))
    Broken("LuaJIT must be linked as a shared library");
  void* handle = dlopen(luajit.dli_fname, RTLD_LAZY | RTLD_NOLOAD);
  if (!handle) Broken("Cannot open the loaded LuaJIT library");
  auto top = reinterpret_cast<GetTopFn>(dlsym(handle, "lua_gettop"));
  dlclose(handle);
  if (!top) Broken("LuaJIT has no lua_gettop");
  return top;
}

// The unqualified function name of a source location ("IndexObject").
std::string ShortFunction(const char* full) {
  std::string s(full);
  s = s.substr(0, s.find('('));
  auto cut = s.find_last_of(": ");
  return cut == std::string::npos ? s : s.substr(cut + 1);
}

void CopyText(char* buffer, std::size_t size, const char* text) {
  std::snprintf(buffer, size, "%s", text);
}

bool& EngineErrorsEnd() {
  static bool on = true;
  return on;
}

}  // namespace

int lua::Top(lua_State* L) {
  static const GetTopFn top = FindLuaJitTop();
  return top(L);
}

void Fail(const std::string& message, std::source_location at) {
  throw ScriptError(files::NameOf(at.file_name()) + "(" + std::to_string(at.line()) + ") " +
                    ShortFunction(at.function_name()) + ": " + message);
}

Caught CatchInto(char* buffer, std::size_t size) {
  try {
    throw;
  } catch (const ScriptError& e) {
    CopyText(buffer, size, e.what());
  } catch (const ArgumentError& e) {
    CopyText(buffer, size, e.what());
  } catch (const StreamError& e) {
    // Reading past the end of a script's stream is the script's mistake.
    CopyText(buffer, size, e.what());
  } catch (const EngineError& e) {
    CopyText(buffer, size, e.what());
    return Caught::kEngine;
  } catch (const std::exception& e) {
    // Not an error the engine raised: a fault of its own (a failed
    // allocation, a standard library's range check).
    CopyText(buffer, size, e.what());
    return Caught::kFault;
  }
  return Caught::kScript;
}

void SetEngineErrorsEndProcess(bool on) { EngineErrorsEnd() = on; }

int RaiseCaught(lua_State* L, Caught kind, const char* text) {
  if ((kind == Caught::kEngine || kind == Caught::kFault) && EngineErrorsEnd()) EngineFailure(L, text);
  if (kind == Caught::kFault) {
    std::fprintf(stderr, "Engine fault inside a script call: %s\n", text);
    std::abort();
  }
  luaL_where(L, 1);
  lua_pushstring(L, text);
  lua_concat(L, 2);
  return lua_error(L);
}

void EngineFailure(lua_State* L, const char* what) {
  // The traceback is whatever function the scripts left in debug.traceback:
  // one that fails in the engine again ends the process from here, without
  // asking for another.
  static bool reporting = false;
  const bool first = !reporting;
  reporting = true;
  std::string report = "No Lua debugger found.";
  lua_pushliteral(L, "debug");
  lua_rawget(L, LUA_GLOBALSINDEX);
  if (first && lua_istable(L, -1)) {
    lua_pushliteral(L, "traceback");
    lua_rawget(L, -2);
    if (lua_isfunction(L, -1) && lua_pcall(L, 0, 1, 0) == 0 && lua_type(L, -1) == LUA_TSTRING)
      report = lua_tostring(L, -1);
  }
  log::Print(what);
  log::Print(report);
  Broken((std::string(what) + "\n" + report).c_str());
}

}  // namespace engine::script
