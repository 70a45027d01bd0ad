// TLuaState: the engine's Lua state. One LuaJIT state with every standard
// library and the object binding, running script files and source strings,
// running a script once per resolved path, reading and writing globals, and
// the engine-to-script call convention:
//
//   LuaStackKeeper keep(*state);             // the stack's size back on every way out
//   if (state->SetFunction("Hook")) {        // or push a function otherwise
//     state->PushObject(world);              // the arguments
//     if (state->Invoke(1, 0)) { ... }       // 0: the script failed (logged)
//   }
//
// Failed script calls record a TLuaError (LastLuaError) and print "Lua
// error: " and the error text as a log line; the caller carries on. An engine
// error raised by engine code that a script called ends the process after
// the script traceback.
//
// Every script the engine runs (DoFile, DoString, Invoke: start-up scripts,
// RunScript, hooks, a state's methods called from another script) counts
// against one bound on nesting, as Lua's own bound on nested C calls does: a
// script that calls the engine, which runs a script again, is one level
// deeper on the C stack each time. A call past kMaxScriptNesting runs
// nothing and fails as a script error ("...: script calls nested too
// deeply"); the engine code that made it carries on as after any failed
// script.
#pragma once

#include <map>
#include <string>

#include "engine/core/class_registry.h"
#include "engine/script/lua_error.h"

struct lua_State;

namespace engine::script {

//@lua class
class TLuaState : public Object {
  ENGINE_CLASS(TLuaState)
 public:
  // Opens a new state with all standard libraries and sets up the binding.
  TLuaState();
  ~TLuaState() override;  // closes the state
  // Closes the state now: every object a script value held is let go. Only
  // destruction may follow.
  void Close();

  lua_State* L = nullptr;
  //@lua field readonly
  std::map<std::string, std::string> executedfiles;  // resolved paths Require has run
  //@lua field readonly
  std::map<std::string, std::string> runscripts;     // kept for scripts; never filled

  // Runs a script once per resolved path: 1 when it ran now without error
  // or had run before, 0 otherwise.
  int Require(const std::string& name);
  // The readable ".lua" (else ".luac") file for a name, lower case, found
  // through the abstract path table; "" when none opens.
  std::string DeterminePath(const std::string& name);
  //@lua int CollectGarbage()
  int CollectGarbage();
  //@lua int Pop(int count)
  int Pop(int count);               // pops count values (at most all of them)
  //@lua int StackSize()
  int StackSize();
  int SetStackSize(int size);       // pops down to size; never pushes
  //@lua int ClearStack()
  int ClearStack();
  // Pushes the global of that name and returns 1 when it is a function;
  // otherwise leaves the stack as it was and returns 0.
  //@lua int SetFunction(string name)
  int SetFunction(const std::string& name);
  //@lua int SetInt(string name, int value)
  int SetInt(const std::string& name, int value);
  //@lua int SetFloat(string name, float value)
  int SetFloat(const std::string& name, float value);
  //@lua int SetString(string name, string value)
  int SetString(const std::string& name, const std::string& value);
  //@lua int SetObject(string name, Object* value)
  int SetObject(const std::string& name, Object* value);
  //@lua int GetInt(string name)
  int GetInt(const std::string& name);
  //@lua float GetFloat(string name)
  float GetFloat(const std::string& name);
  //@lua string GetString(string name)
  std::string GetString(const std::string& name);
  // Raises ScriptError when the global holds something that is no object.
  //@lua Object GetObject(string name)
  Ref<Object> GetObject(const std::string& name);
  //@lua int PushInt(int value)
  int PushInt(int value);
  //@lua int PushFloat(double value)
  int PushFloat(double value);
  //@lua int PushString(string value)
  int PushString(const std::string& value);
  //@lua int PushObject(Object* value)
  int PushObject(Object* value);  // nil for null
  //@lua int PopInt()
  int PopInt();                   // a number on top: popped; else 0, nothing popped
  //@lua float PopFloat()
  float PopFloat();
  //@lua string PopString()
  std::string PopString();        // a string or number on top: popped; else ""
  // Pops one value; raises ScriptError (after the pop) when it is no object.
  //@lua Object PopObject()
  Ref<Object> PopObject();
  //@lua int DoString(string source)
  int DoString(const std::string& source);
  // An engine error inside a script call: the traceback and the end.
  [[noreturn]] void HandleException(const std::string& what);
  //@lua int DoFile(string path, int nargs)
  int DoFile(const std::string& path, int nargs);
  // Compiles a file and leaves the chunk on the stack; the flag is ignored.
  //@lua int LoadFile(string path, int flag)
  int LoadFile(const std::string& path, int flag);
  //@lua int Invoke(int nargs, int nresults)
  int Invoke(int nargs, int nresults);
  // Records and prints the error at the top of the stack (left there).
  int HandleError();

  // The text after the first "::" (all of it when there is none).
  static std::string StripProtocol(const std::string& path);
  // The lower-cased text before the first "::" ("" when there is none).
  static std::string ExtractProtocol(const std::string& path);

 private:
  // Reads a whole file (path as given) into memory; false when it cannot.
  bool ReadScript(const std::string& path, std::string& source);
  // The one way the engine runs script code: lua_pcall of the function below
  // nargs arguments, within the nesting bound. 1 when it ran without error;
  // otherwise 0 with the error recorded and left on the stack.
  int Run(int nargs, int nresults);
  void NoteCannotOpen(const std::string& what);
};

// Keeps a state's stack size for a scope: whatever the scope pushed is
// popped when it ends, on every way out. It never pushes (SetStackSize).
class LuaStackKeeper {
 public:
  explicit LuaStackKeeper(TLuaState& s) : s_(s), size_(s.StackSize()) {}
  ~LuaStackKeeper() { s_.SetStackSize(size_); }
  LuaStackKeeper(const LuaStackKeeper&) = delete;
  LuaStackKeeper& operator=(const LuaStackKeeper&) = delete;

 private:
  TLuaState& s_;
  int size_;
};

// The most script runs that may be under way at once, on every state
// together. Each level of a script re-entering the engine costs the C stack
// the engine code between and LuaJIT's own frames: up to about 4 KB in the
// usual build and 9 KB in the sanitizer build on the deepest paths (a Draw
// hook rendering a framework, a CreateObject hook loading its model again).
// All levels together stay under a megabyte, far from the end of the 8 MB
// stack of the thread that runs scripts.
inline constexpr int kMaxScriptNesting = 100;
// The script runs under way now (0 outside any).
int ScriptNesting();

// The engine's one state, null until created.
TLuaState* EngineLuaState();
// The last recorded script error, or null.
TLuaError* LastLuaError();
void SetLastLuaError(Ref<TLuaError> e);

// What an engine error raised inside a script call does: by default it ends
// the process after the script traceback (HandleException). A program that
// must go on (the script fuzz target, which calls everything with hostile
// arguments) turns that off: the error is then raised in the calling script
// as a Lua error once the engine code has unwound, and an exception that is
// no engine error (a fault of the engine's own) aborts.
void SetEngineErrorsEndProcess(bool on);

// Replaces the engine's state with a new one (the old one closes when its
// last reference goes); with runStartScripts the application folder's
// "Scripts/start" folder runs on it.
TLuaState* CreateLuaState(int runStartScripts);
// EndRender's step: the engine's state closes (EngineLuaState is null from
// then on) and the last error record goes.
void CloseEngineLuaState();
// Runs every ".lua" file of a folder, in name order, on a state. A failing
// script is reported (a log line with its full text) and the next one runs.
void RunScriptFolder(TLuaState& state, const std::string& folder);
// Require (once) or DoFile on the engine's state; 0 when there is none.
//@lua global int RunScript(string path, int once)
//@lua global int dofile(string path) = RunScript(path, 0)
//@lua global int require(string name) = RunScript(name, 1)
int RunScript(const std::string& path, int once);

// A message box of the original: a log line and a line on stderr; nothing
// waits for a person.
void Notify(const std::string& text, bool serious);

}  // namespace engine::script
