/*
 * Runs Lua on the engine's state: files and source strings under one nesting bound shared by all
 * states, failures recorded as TLuaError, plus stack helpers and access to globals. Process-wide
 * data (the engine's state, the last error, the nesting count) lives in one ScriptGlobals reached
 * through G(). Every run goes through Run, which counts the nesting around lua_pcall and passes
 * failures to HandleError. Require, RunScript and RunScriptFolder sit on top of DoFile.
 * EngineLuaState is null until CreateLuaState and again after CloseEngineLuaState.
 */
#include "engine/script/lua_state.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <utility>
#include <vector>

#include "engine/core/abstract_path.h"
#include "engine/core/file_lookup.h"
#include "engine/core/log.h"
#include "engine/core/path_text.h"
#include "engine/core/startup.h"
#include "engine/core/stream.h"
#include "engine/script/binding_internal.h"

namespace engine::script {
namespace {

struct ScriptGlobals {
  Ref<TLuaState> engineState;
  Ref<TLuaError> lastError;
  int nesting = 0;  // script runs under way (TLuaState::Run)
};
ScriptGlobals& G() {
  // Never deleted, so the globals stay reachable even while static objects are being destroyed.
  static auto* g = new ScriptGlobals;  // never destroyed
  return *g;
}

void PushGlobal(lua_State* L, const std::string& name) {
  lua_pushlstring(L, name.data(), name.size());
  // A raw get, so any metatable on the globals table is bypassed.
  lua_rawget(L, LUA_GLOBALSINDEX);
}

// Pops the top value into the global of that name.
void StoreGlobal(lua_State* L, const std::string& name) {
  lua_pushlstring(L, name.data(), name.size());
  // Moves the name below the value so that rawset finds the key and then the value.
  lua_insert(L, -2);
  lua_rawset(L, LUA_GLOBALSINDEX);
}

// The one place where script names meet the abstract path table.
std::string ResolveScriptPath(const std::string& candidate) { return paths::AbstractPath(candidate); }

}  // namespace

const ClassInfo& TLuaState::StaticClass() {
  return DescribeClass<TLuaState, Object>("TLuaState");
}

TLuaState::TLuaState() {
  L = luaL_newstate();
  if (!L) RuntimeError("Cannot create a Lua state");
  luaL_openlibs(L);
  // A throwing constructor runs no destructor, so a failed binding set-up closes the half-made
  // state here before rethrowing.
  try {
    InitState(L);
  } catch (...) {
    lua_close(L);
    L = nullptr;
    throw;
  }
}

TLuaState::~TLuaState() { Close(); }

void TLuaState::Close() {
  // exchange makes Close repeatable: a second call, or the destructor after Close, finds L null.
  if (lua_State* l = std::exchange(L, nullptr)) lua_close(l);
}

// ---- Paths and running ----

std::string TLuaState::StripProtocol(const std::string& path) {
  const auto at = path.find("::");
  return at == std::string::npos ? path : path.substr(at + 2);
}

std::string TLuaState::ExtractProtocol(const std::string& path) {
  const auto at = path.find("::");
  return at == std::string::npos ? std::string() : files::Lower(path.substr(0, at));
}

std::string TLuaState::DeterminePath(const std::string& name) {
  const std::string protocol = ExtractProtocol(name);
  // For example "Data::Foo" gives protocol "data" and base "Foo", so the first candidate is
  // "data::foo.lua".
  const std::string base = files::WithoutExtension(StripProtocol(name));
  for (const char* extension : {".lua", ".luac"}) {
    std::string candidate = files::Lower(files::Slashes(base + extension));
    if (!protocol.empty()) candidate = protocol + "::" + candidate;
    const std::string resolved = ResolveScriptPath(candidate);
    if (resolved.empty()) continue;
    // A path counts only if it opens for reading; the probe stream is closed at once.
    if (Ref<Stream> s = streams::OpenRead(resolved)) {
      s->Close();
      return resolved;
    }
  }
  return {};
}

void TLuaState::NoteCannotOpen(const std::string& what) {
  Ref<TLuaError> e = New<TLuaError>();
  e->fulltext = e->text = "cannot open " + what;
  SetLastLuaError(e);
}

int TLuaState::Require(const std::string& name) {
  const std::string path = DeterminePath(name);
  if (path.empty()) {
    // An error already recorded is kept and not overwritten by the cannot-open note.
    if (!LastLuaError()) {
      NoteCannotOpen(name);
      Notify("can't open " + name, false);
    }
    return 0;
  }
  // The keys are resolved paths, so two names that resolve to one file run it once.
  if (executedfiles.count(path)) return 1;
  executedfiles[path] = path;  // before running: a script that fails is not run again
  return DoFile(path, 0);
}

bool TLuaState::ReadScript(const std::string& path, std::string& source) {
  Ref<Stream> s = streams::OpenRead(path);
  if (!s) return false;
  const std::vector<std::uint8_t> bytes = s->ReadAll();
  s->Close();
  source.assign(bytes.begin(), bytes.end());
  return true;
}

int TLuaState::DoFile(const std::string& path, int nargs) {
  std::string source;
  if (!ReadScript(path, source)) {
    if (!LastLuaError()) NoteCannotOpen(path);
    log::Print("Lua error: cannot open " + path);
    return 0;
  }
  // The clamp keeps the insert below inside the stack when the caller claims more arguments than
  // there are values.
  nargs = std::clamp(nargs, 0, StackSize());
  if (luaL_loadbuffer(L, source.data(), source.size(), path.c_str()) != 0) return HandleError();
  // Moves the compiled chunk below its nargs arguments, the order lua_pcall needs.
  lua_insert(L, -(nargs + 1));
  return Run(nargs, LUA_MULTRET);
}

int TLuaState::DoString(const std::string& source) {
  // The source text itself is the chunk name, so its errors come as "[string ...]:line:", which
  // TLuaError::Create takes apart.
  if (luaL_loadbuffer(L, source.data(), source.size(), source.c_str()) != 0) return HandleError();
  return Run(0, LUA_MULTRET);
}

int TLuaState::LoadFile(const std::string& path, int) {
  std::string source;
  if (!ReadScript(path, source)) {
    // Pushed so that HandleError records it like a Lua error; as with any failure it stays on the
    // stack.
    const std::string text = "cannot open " + path;
    lua_pushlstring(L, text.data(), text.size());
    return HandleError();
  }
  if (luaL_loadbuffer(L, source.data(), source.size(), path.c_str()) != 0) return HandleError();
  return 1;
}

int TLuaState::Invoke(int nargs, int nresults) {
  // The function sits below its nargs arguments, so the stack must hold at least nargs+1 values.
  if (nargs < 0 || nargs >= StackSize())
    throw ArgumentError("Invoke: no function below " + std::to_string(nargs) + " arguments");
  return Run(nargs, nresults < 0 ? LUA_MULTRET : nresults);
}

int TLuaState::Run(int nargs, int nresults) {
  int& nesting = G().nesting;
  if (nesting >= kMaxScriptNesting) {
    // As Lua does past its own bound: the call fails where it was made.
    lua_pop(L, nargs + 1);
    luaL_where(L, 1);
    lua_pushfstring(L, "script calls nested too deeply (more than %d)", kMaxScriptNesting);
    lua_concat(L, 2);
    return HandleError();
  }
  // The counter lives in G(), so runs on every state count together.
  ++nesting;
  const int status = lua_pcall(L, nargs, nresults, 0);
  --nesting;
  return status == 0 ? 1 : HandleError();
}

int TLuaState::HandleError() {
  std::string text;
  const int type = lua_type(L, -1);
  // Only strings and numbers convert; any other error value gives an empty text, and so a record
  // with no file or line.
  if (type == LUA_TSTRING || type == LUA_TNUMBER) {
    std::size_t n = 0;
    const char* s = lua_tolstring(L, -1, &n);
    text.assign(s, n);
  }
  Ref<TLuaError> e = TLuaError::Create(text);
  SetLastLuaError(e);
  log::Print("Lua error: " + e->fulltext);
  return 0;
}

void TLuaState::HandleException(const std::string& what) { EngineFailure(L, what.c_str()); }

// ---- The stack ----

int TLuaState::CollectGarbage() {
  lua_gc(L, LUA_GCCOLLECT, 0);
  return 0;
}

int TLuaState::StackSize() { return lua::Top(L); }

int TLuaState::Pop(int count) {
  // A negative settop index pops that many: count 5 on 3 values gives settop(-4), an empty stack.
  if (count > 0) lua_settop(L, -std::min(count, StackSize()) - 1);
  return 0;
}

int TLuaState::SetStackSize(int size) {
  // Only shrinks: a size at or above the current one, or below zero, changes nothing.
  if (size >= 0 && size < StackSize()) lua_settop(L, size);
  return 0;
}

int TLuaState::ClearStack() { return SetStackSize(0); }

int TLuaState::PushInt(int value) {
  lua_pushinteger(L, value);
  return 0;
}

int TLuaState::PushFloat(double value) {
  lua_pushnumber(L, value);
  return 0;
}

int TLuaState::PushString(const std::string& value) {
  lua_pushlstring(L, value.data(), value.size());
  return 0;
}

int TLuaState::PushObject(Object* value) {
  script::PushObject(L, value);
  return 0;
}

int TLuaState::PopInt() {
  // A 0 result does not tell a missing or non-number value from a stored 0.
  if (StackSize() == 0 || lua_type(L, -1) != LUA_TNUMBER) return 0;
  const int v = ToInt(L, -1, false);
  lua_pop(L, 1);
  return v;
}

float TLuaState::PopFloat() {
  if (StackSize() == 0 || lua_type(L, -1) != LUA_TNUMBER) return 0;
  const auto v = static_cast<float>(lua_tonumber(L, -1));
  lua_pop(L, 1);
  return v;
}

std::string TLuaState::PopString() {
  if (StackSize() == 0) return {};
  const int type = lua_type(L, -1);
  if (type != LUA_TSTRING && type != LUA_TNUMBER) return {};
  std::string v = ToText(L, -1, false);
  lua_pop(L, 1);
  return v;
}

Ref<Object> TLuaState::PopObject() {
  if (StackSize() == 0) Fail("Invalid index (-1)");
  Ref<Object> o;
  try {
    // The value is popped even when it is no object, so the stack does not keep it while the error
    // goes up.
    o = ToObject(L, -1);
  } catch (const ScriptError&) {
    lua_pop(L, 1);
    throw;
  }
  lua_pop(L, 1);
  return o;
}

int TLuaState::SetFunction(const std::string& name) {
  PushGlobal(L, name);
  if (lua_isfunction(L, -1)) return 1;
  lua_pop(L, 1);
  return 0;
}

int TLuaState::SetInt(const std::string& name, int value) {
  PushInt(value);
  StoreGlobal(L, name);
  return 0;
}

int TLuaState::SetFloat(const std::string& name, float value) {
  PushFloat(value);
  StoreGlobal(L, name);
  return 0;
}

int TLuaState::SetString(const std::string& name, const std::string& value) {
  PushString(value);
  StoreGlobal(L, name);
  return 0;
}

int TLuaState::SetObject(const std::string& name, Object* value) {
  PushObject(value);
  StoreGlobal(L, name);
  return 0;
}

int TLuaState::GetInt(const std::string& name) {
  // The keeper also pops the global when PopInt left it in place because it was no number.
  LuaStackKeeper keep(*this);
  PushGlobal(L, name);
  return PopInt();
}

float TLuaState::GetFloat(const std::string& name) {
  LuaStackKeeper keep(*this);
  PushGlobal(L, name);
  return PopFloat();
}

std::string TLuaState::GetString(const std::string& name) {
  LuaStackKeeper keep(*this);
  PushGlobal(L, name);
  return PopString();
}

Ref<Object> TLuaState::GetObject(const std::string& name) {
  // No keeper is needed: PopObject pops the value on every way out.
  PushGlobal(L, name);
  return PopObject();
}

// ---- Module functions ----

int ScriptNesting() { return G().nesting; }

TLuaState* EngineLuaState() { return G().engineState.get(); }
TLuaError* LastLuaError() { return G().lastError.get(); }
void SetLastLuaError(Ref<TLuaError> e) { G().lastError = std::move(e); }

TLuaState* CreateLuaState(int runStartScripts) {
  // The assignment drops the reference to any previous state.
  G().engineState = New<TLuaState>();
  if (runStartScripts) RunScriptFolder(*G().engineState, startup::ApplicationFolder() + "/Scripts/start");
  return G().engineState.get();
}

void CloseEngineLuaState() {
  // The state is taken out of the globals first, so EngineLuaState is already null while Close
  // lets go of script objects.
  Ref<TLuaState> state = std::move(G().engineState);
  G().lastError.reset();
  if (state) state->Close();
}

void RunScriptFolder(TLuaState& state, const std::string& folder) {
  namespace fs = std::filesystem;
  // A folder that does not resolve runs nothing.
  const std::optional<std::string> real = files::Resolve(folder);
  if (!real) return;
  std::vector<std::string> names;
  std::error_code ec;
  // The listing stops at the first directory error; entries whose type cannot be read are skipped.
  for (fs::directory_iterator it(*real, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code typeError;
    if (!it->is_regular_file(typeError)) continue;
    const std::string name = it->path().filename().string();
    if (files::LowerExtension(name) == "lua") names.push_back(name);
  }
  // Sorting makes the run order independent of the order the directory lists.
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    log::AppLog("Invoking script " + folder + "/\"" + name + "\"...", 0);
    // Each script starts from and leaves the same stack size, whatever it returns.
    LuaStackKeeper keep(state);
    if (!state.DoFile(*real + "/" + name, 0) && LastLuaError()) {
      Notify(LastLuaError()->text, true);
      log::Print(LastLuaError()->fulltext);
      // Clearing the record lets the next script's failure be reported, since DoFile records a
      // cannot-open note only when no error is recorded.
      SetLastLuaError(nullptr);
    }
  }
}

int RunScript(const std::string& path, int once) {
  TLuaState* state = EngineLuaState();
  if (!state) return 0;
  return once ? state->Require(path) : state->DoFile(path, 0);
}

void Notify(const std::string& text, bool serious) {
  log::Print(text);
  std::fprintf(stderr, "%s%s\n", serious ? "Error: " : "", text.c_str());
  std::fflush(stderr);
}

}  // namespace engine::script
