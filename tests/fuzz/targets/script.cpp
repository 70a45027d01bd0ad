// Scripts calling the engine: each input is a list of calls (script_input.h)
// of the script interface's global functions and of the methods and fields
// of objects that earlier calls made, with hostile arguments (huge, negative
// and non-finite numbers, nil, objects and values of the wrong class, long
// strings, tables, functions), each a protected call on a fresh script
// state, in a fresh world. Where the engine's marks give a parameter's kind
// (script_calls.h), most arguments are of that kind: numbers for numbers,
// and for an object an object of its class, taken from what earlier calls
// made or made for it by a call that answers one. Every number and int
// parameter is often an extreme (int's ends, -1, 0, numbers beyond int's
// range, infinities, NaN), and a record may repeat the previous call with
// new arguments, so a setter meets the value it set before.
//
// An engine error inside a script call ends the process by design; here it
// is raised in the calling script instead (SetEngineErrorsEndProcess), so
// the input goes on after the engine code unwound, and any exception that
// is no engine error aborts as a fault. After each input the state closes,
// and every world, framework and buffer the input made is let go.
//
// The number of calls made is printed when the process ends
// ("fuzz_script: N calls in M inputs"); with FUZZ_SCRIPT_TRACE set in the
// environment, every call is printed before it is made.
#include <unistd.h>

#include <lua.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/line.h"
#include "engine/core/mat4.h"
#include "engine/core/object.h"
#include "engine/core/plane.h"
#include "engine/core/quat.h"
#include "engine/core/stream.h"
#include "engine/core/vec2.h"
#include "engine/core/vec3.h"
#include "engine/core/vec4.h"
#include "engine/material/material.h"
#include "engine/material/shader.h"
#include "engine/material/shader_reference.h"
#include "engine/mesh/mesh_loading.h"
#include "engine/mesh/primitives.h"
#include "engine/platform/apptime.h"
#include "engine/render/buffer.h"
#include "engine/render/directional_light.h"
#include "engine/render/framework.h"
#include "engine/render/framework_commands.h"
#include "engine/render/point_light.h"
#include "engine/render/renderer.h"
#include "engine/render/spot_light.h"
#include "engine/scene/world.h"
#include "engine/scene/world_commands.h"
#include "engine/script/lua_state.h"
#include "engine/script/script_binding.h"
#include "engine/texture/texture_commands.h"
#include "fuzz_support.h"
#include "script_calls.h"
#include "script_input.h"

namespace {

using namespace engine;
using namespace fuzz::script;

// Left out of the calls: what waits for a person or starts other programs,
// what rewrites the process's file table, what moves the display's pointer
// (other programs on the display, the game's end-to-end runs among them,
// read it), and what makes the software rasteriser of the runs take minutes
// a frame.
const std::set<std::string> kLeftOut = {
    "Input",              // reads a line from standard input
    "MakeFPSGame",        // opens a web page in the user's browser
    "ConvertFBXToGMF",    // starts the converter programs
    "ConvertDAEToGMF",
    "RegisterAbstractPath",  // scans any folder named ("/": the whole disk)
    "ClearAbstractPaths",    // the engine's data would be gone for later inputs
    "AFilter",               // anisotropic filtering on every texture bound from then on
    "MoveMouse",             // the pointer of the whole display
};

constexpr int kMaxCalls = 128;
constexpr int kMakeDepth = 2;  // calls that make an argument for a call that makes one

std::vector<std::string> Layers() {
  std::vector<std::string> out;
  std::istringstream in(ENGINE_GLUE_LAYERS);
  for (std::string layer; std::getline(in, layer, ',');) out.push_back(layer);
  return out;
}

// ---- hostile values -----------------------------------------------------------

// The number table is part of the input form (script_input.h).

// Relative names land in the input's own folder; the other entries only read.
const std::string_view kStrings[] = {
    "", " ", "a", "0", "1", "-1", "1e400", "nan", "inf", "0x7fffffff", "4294967296", " 12 ",
    "abstract::", "abstract::default.mat", "abstract::mesh.vert", "abstract::nothing.gmf", "incbin::",
    "incbin::Arial9.ini", "zip::", "zip::t.pak::t.txt", "http::127.0.0.1/list", "..", ".", "t.dds", "t.png",
    "t.jpg", "t.bmp", "t.tga", "t.gmf", "t.mat", "t.lua", "t.phy", "t.srf", "t.raw", "t.wav", "t.ogg", "t.zne",
    "t.txt", "t.pak", "%s%s%s%s%n", std::string_view("x\0y", 3), "\xff\xfe\xfd", "\xc3\x84\xc3\xb6\xc3\x9f",
    "TEntity", "TWorld", "TBody", "name", "class", "mass", "position", "Arial9", "default", "\r\n",
    "Scripts/start", "CreateWorld", "objecttable", "FlipHook"};
constexpr int kStringCount = sizeof kStrings / sizeof kStrings[0];

const char* const kVectors[] = {"Vec2", "Vec3", "Vec4", "Quat", "Plane", "Line"};
const int kVectorParts[] = {2, 3, 4, 4, 4, 6};

// ---- the process's state ------------------------------------------------------

struct State {
  std::unique_ptr<Calls> calls;
  std::vector<const ClassInfo*> valueClasses;
  std::set<const void*> kept;  // programs and materials kept (KeepPrograms)
  unsigned long long made = 0, inputs = 0;  // calls made, inputs run
  bool trace = std::getenv("FUZZ_SCRIPT_TRACE") != nullptr;
};
State& S() {
  static auto* s = new State;
  return *s;
}

void PrintCount() { std::printf("fuzz_script: %llu calls in %llu inputs\n", S().made, S().inputs); }

// The http protocol would reach out to the network: here it opens nothing.
Ref<Stream> NoHttp(std::string_view, bool) { return nullptr; }

// ---- one input ----------------------------------------------------------------

class Run {
 public:
  Run(const std::uint8_t* data, std::size_t size, script::TLuaState& state)
      : data_(data), size_(size), state_(state), L(state.L) {
    lua_createtable(L, kSlots, 0);
    pool_ = luaL_ref(L, LUA_REGISTRYINDEX);
  }

  // Keeps the object or value at index in the next slot; anything else is
  // not kept.
  void Keep(int index) {
    if (lua_type(L, index) != LUA_TUSERDATA) return;
    const int slot = next_++ % kSlots;
    classes_[slot] = ClassOf(index);
    lua_rawgeti(L, LUA_REGISTRYINDEX, pool_);
    lua_pushvalue(L, index < 0 ? index - 1 : index);
    lua_rawseti(L, -2, slot + 1);
    lua_pop(L, 1);
    last_ = slot;
  }

  void Go() {
    for (int records = 0; at_ < size_ && records < kMaxCalls; ++records) {
      const int base = state_.StackSize();
      Record();
      state_.SetStackSize(base);
    }
  }

 private:
  std::uint8_t U8() { return at_ < size_ ? data_[at_++] : 0; }
  std::uint16_t U16() { return static_cast<std::uint16_t>(U8() | U8() << 8); }
  std::uint32_t U32() { return static_cast<std::uint32_t>(U16() | static_cast<std::uint32_t>(U16()) << 16); }

  // The class name of the object or value at index ("" for anything else).
  std::string ClassOf(int index) {
    try {
      if (Object* o = script::ToObject(L, index)) {
        for (const ClassInfo* c = &o->Class(); c; c = c->base)
          if (S().calls->Known(c->name)) return c->name;
        return {};
      }
    } catch (const script::ScriptError&) {
      for (const ClassInfo* c : S().valueClasses) {
        try {
          if (script::ToValue(L, index, *c)) return c->name;
        } catch (const script::ScriptError&) {
        }
      }
    }
    return {};
  }

  void PushSlot(int slot) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, pool_);
    lua_rawgeti(L, -1, slot % kSlots + 1);
    lua_remove(L, -2);
  }

  // No folders: whatever a call writes stays in the input's folder.
  static std::string WithoutFolders(std::string s) {
    std::replace_if(s.begin(), s.end(), [](char c) { return c == '/' || c == '\\'; }, '_');
    return s;
  }

  std::string Bytes(std::size_t n) {
    std::string s;
    for (std::size_t i = 0; i < n && at_ < size_; ++i) s += static_cast<char>(U8());
    return WithoutFolders(std::move(s));
  }

  // Runs the function below n arguments, protected, and counts the call;
  // leaves what it answers (nil when it failed) and keeps it. With
  // FUZZ_SCRIPT_TRACE set, each call is printed first.
  void Invoke(int n, const std::string& name, int hidden = 0) {
    if (S().trace) Trace(n - hidden, name);
    ++S().made;
    if (lua_pcall(L, n, 1, 0) == 0) {
      Keep(-1);
      return;
    }
    if (S().trace) std::fprintf(stderr, "  error: %s\n", lua_tostring(L, -1) ? lua_tostring(L, -1) : "?");
    lua_pop(L, 1);
    lua_pushnil(L);
  }

  void Trace(int n, const std::string& name) {
    std::string line = std::string(depth_ * 2, ' ') + name + "(";
    for (int i = -n; i < 0; ++i) {
      const int t = lua_type(L, i);
      if (i > -n) line += ", ";
      if (t == LUA_TNUMBER) {
        char number[32];
        std::snprintf(number, sizeof number, "%.17g", lua_tonumber(L, i));
        line += number;
      } else if (t == LUA_TSTRING) {
        std::size_t length = 0;
        const char* text = lua_tolstring(L, i, &length);
        line += length > 40 ? "<" + std::to_string(length) + " bytes>" : "\"" + std::string(text, length) + "\"";
      } else if (t == LUA_TUSERDATA) {
        line += ClassOf(i);
      } else {
        line += lua_typename(L, t);
      }
    }
    std::fprintf(stderr, "%s)\n", line.c_str());
  }

  // ---- arguments of any kind ----

  // A call that makes a vector with hostile parts; nil when it fails.
  void PushVector(int kind) {
    lua_getfield(L, LUA_GLOBALSINDEX, kVectors[kind]);
    for (int i = 0; i < kVectorParts[kind]; ++i) {
      const std::uint8_t b = U8();
      lua_pushnumber(L, b < 0x80 ? b - 64.0 : kNumbers[(b & 0x7F) % kNumberCount]);
    }
    Invoke(kVectorParts[kind], kVectors[kind]);
  }

  void PushArgument(int tag) {
    switch (tag % 16) {
      case kNil: lua_pushnil(L); break;
      case kSmallInt: lua_pushnumber(L, static_cast<std::int8_t>(U8())); break;
      case kInt32: lua_pushnumber(L, static_cast<std::int32_t>(U32())); break;
      case kSpecialNumber: lua_pushnumber(L, kNumbers[U8() % kNumberCount]); break;
      case kDouble: {
        const std::uint64_t bits = U32() | static_cast<std::uint64_t>(U32()) << 32;
        double d;
        std::memcpy(&d, &bits, sizeof d);
        lua_pushnumber(L, d);
        break;
      }
      case kShortString: {
        const std::string s = Bytes(U8());
        lua_pushlstring(L, s.data(), s.size());
        break;
      }
      case kSpecialString: {
        const std::string_view s = kStrings[U8() % kStringCount];
        lua_pushlstring(L, s.data(), s.size());
        break;
      }
      case kLongString: {
        const std::size_t n = std::size_t{1} << (8 + U8() % 13);
        const std::string s = WithoutFolders(std::string(n, static_cast<char>(U8())));
        lua_pushlstring(L, s.data(), s.size());
        break;
      }
      case kBoolean: lua_pushboolean(L, U8() & 1); break;
      case kSlotValue: PushSlot(U8()); break;
      case kVector: PushVector(U8() % 6); break;
      case kTable: {
        const int n = U8() % 9;
        lua_createtable(L, n, 0);
        for (int i = 1; i <= n; ++i) {
          const std::uint8_t b = U8();
          if (b < 0x80)
            lua_pushnumber(L, b - 64.0);
          else
            PushSlot(b);
          lua_rawseti(L, -2, i);
        }
        break;
      }
      case kLastResult: PushSlot(last_); break;
      case kFunction: lua_getfield(L, LUA_GLOBALSINDEX, "tostring"); break;
      case kThread: lua_newthread(L); break;
      case kWideInt: lua_pushnumber(L, static_cast<std::int16_t>(U16())); break;
    }
  }

  int PushArguments() {
    const int n = U8() % 8;
    for (int i = 0; i < n; ++i) PushArgument(U8());
    return n;
  }

  // ---- arguments of a parameter's kind ----

  // An object or value of class cls: one that an earlier call made, or a
  // new one from a call that answers one (or the class's constructor
  // global); nil when there is none.
  void PushObjectOf(const std::string& cls, bool fresh) {
    Calls& calls = *S().calls;
    std::vector<int> slots;
    for (int i = 0; i < kSlots; ++i)
      if (!classes_[i].empty() && calls.DerivesFrom(classes_[i], cls)) slots.push_back(i);
    const std::uint8_t pick = U8();
    if (!slots.empty() && !fresh) return PushSlot(slots[pick % slots.size()]);
    // Mostly a Create function (a Load function rarely finds its file).
    const std::vector<const Callable*>& producers = calls.Producers(cls, pick & 0x80);
    if (depth_ < kMakeDepth && !producers.empty()) return CallTyped(*producers[pick % producers.size()], true);
    if (const std::string ctor = calls.Constructor(cls); !ctor.empty() && depth_ < kMakeDepth) {
      lua_getfield(L, LUA_GLOBALSINDEX, ctor.c_str());
      return Invoke(0, ctor);
    }
    lua_pushnil(L);
  }

  // An argument for a parameter: mostly of its kind (tame ones for calls
  // that make an argument), now and then of any kind. Numbers and ints are
  // an extreme one time in five (the head of the number table).
  void PushFor(const Param& p, bool tame) {
    const std::uint8_t select = U8();
    if (!tame && select >= 0xE0) return PushArgument(select);
    switch (p.kind) {
      case Kind::kInt:
        if (tame) return lua_pushnumber(L, 1 + select % 16);
        switch (select % 5) {
          case 0: return lua_pushnumber(L, U8() % 18 - 1);
          case 1: return PushArgument(kSpecialNumber);
          case 2: return PushArgument(kInt32);
          case 3: return PushArgument(kWideInt);
          default: return lua_pushnumber(L, kNumbers[U8() % kExtremes]);
        }
      case Kind::kNumber:
        if (tame) return lua_pushnumber(L, 1 + select % 8);
        switch (select % 5) {
          case 0: return lua_pushnumber(L, (U8() - 128) / 8.0);
          case 1: return PushArgument(kSpecialNumber);
          case 2: return PushArgument(kDouble);
          case 3: return PushArgument(kSmallInt);
          default: return lua_pushnumber(L, kNumbers[U8() % kExtremes]);
        }
      case Kind::kText:
      case Kind::kSource:
        if (tame || select % 4 < 2) return PushArgument(kSpecialString);
        if (p.kind == Kind::kSource && select % 4 == 3) return PushArgument(kSlotValue);
        return PushArgument(select % 8 == 2 ? kShortString : kLongString);
      case Kind::kObject:
      case Kind::kMaybeObject:
        if (tame) return p.kind == Kind::kMaybeObject ? lua_pushnil(L) : PushObjectOf(p.cls, false);
        switch (select % 8) {
          case 5: return lua_pushnil(L);
          case 6: return PushArgument(kSlotValue);
          case 7: return PushObjectOf(p.cls, true);
          default: return PushObjectOf(p.cls, false);
        }
      case Kind::kArray: {
        const int n = tame ? 0 : select % 5;
        lua_createtable(L, n, 0);
        Param element{p.element, p.cls, p.element};
        for (int i = 1; i <= n; ++i) {
          PushFor(element, false);
          lua_rawseti(L, -2, i);
        }
        return;
      }
    }
  }

  // Calls a global function with arguments of its parameters' kinds (or of
  // any kind and number when its parameters are not known).
  void CallTyped(const Callable& c, bool tame) {
    ++depth_;
    lua_getfield(L, LUA_GLOBALSINDEX, c.name.c_str());
    int n = 0;
    if (c.typed) {
      for (const Param& p : c.params) PushFor(p, tame);
      n = static_cast<int>(c.params.size());
    } else {
      n = tame ? 0 : PushArguments();
    }
    --depth_;
    Invoke(n, c.name);
  }

  // Finds a method by name on one object and calls it on a receiver. Takes
  // the argument count, the object, the method's name and the receiver,
  // then the arguments.
  static int MethodBody(lua_State* L) {
    const int n = static_cast<int>(lua_tonumber(L, 1));
    lua_pushvalue(L, 3);
    lua_gettable(L, 2);
    lua_replace(L, 3);
    lua_remove(L, 1);
    lua_remove(L, 1);
    lua_call(L, n + 1, 1);
    return 1;
  }
  static int GetField(lua_State* L) {
    lua_gettable(L, 1);
    return 1;
  }
  static int SetField(lua_State* L) {
    lua_settable(L, 1);
    return 0;
  }

  // Reads a field of the object in a slot, or writes it with an argument of
  // any kind.
  void Field(int slot, const std::string& name, bool write) {
    lua_pushcfunction(L, write ? &Run::SetField : &Run::GetField);
    PushSlot(slot);
    lua_pushlstring(L, name.data(), name.size());
    if (write) PushArgument(U8());
    Invoke(write ? 3 : 2, write ? "set field" : "field");
  }

  // A method looked up on the object in a slot, called on a receiver (the
  // same object, another slot's, or nil for kGlobalSlot).
  void CallMethod(int slot, const std::string& name, int receiver, const Callable* typed) {
    lua_pushcfunction(L, &Run::MethodBody);
    lua_pushnumber(L, 0);  // the count, once known
    PushSlot(slot);
    lua_pushlstring(L, name.data(), name.size());
    if (receiver < 0)
      PushSlot(slot);
    else if (receiver == kGlobalSlot)
      lua_pushnil(L);
    else
      PushSlot(receiver);
    int n = 0;
    if (typed && typed->typed) {
      for (const Param& p : typed->params) PushFor(p, false);
      n = static_cast<int>(typed->params.size());
    } else {
      n = PushArguments();
    }
    lua_pushnumber(L, n);
    lua_replace(L, -(n + 5));
    Invoke(n + 4, "method " + name, 3);
  }

  // What a record calls: a global function (slot kGlobalSlot), or a method
  // looked up on the object in a slot and called on a receiver (-1: the
  // same object); with parameters of its kinds where they are known
  // (typed), else with arguments of any kind.
  struct Target {
    std::string name;
    int slot = kGlobalSlot;
    int receiver = -1;
    const Callable* typed = nullptr;
  };

  void Call(const Target& t) {
    if (t.slot != kGlobalSlot) return CallMethod(t.slot, t.name, t.receiver, t.typed);
    if (t.typed) return CallTyped(*t.typed, false);
    lua_getfield(L, LUA_GLOBALSINDEX, t.name.c_str());
    Invoke(PushArguments(), t.name);
  }

  void Record() {
    const std::uint8_t op = U8();
    if (op % 8 == 7) return Other(op);
    Calls& calls = *S().calls;
    Target target, again;
    switch (op % 8) {
      case 0: case 1: case 2: case 3: {
        const Callable& c = calls.Globals()[U16() % calls.Globals().size()];
        target = {c.name, kGlobalSlot, -1, &c};
        break;
      }
      case 4: case 5: {
        const int slot = U8() % kSlots;
        const std::vector<const Callable*>& methods = calls.MethodsOf(classes_[slot]);
        const std::uint16_t index = U16();
        const int receiver = op & 0x80 ? U8() : -1;
        if (methods.empty()) return;
        const Callable& m = *methods[index % methods.size()];
        target = {m.name, slot, receiver == 0xFF ? kGlobalSlot : receiver, &m};
        break;
      }
      default: {
        // By name, with arguments of any kind: the form of the seeds; made
        // again, with parameters of the function's kinds.
        const std::uint8_t slot = U8();
        const std::string name = Bytes(U8());
        if (slot == kGlobalSlot && kLeftOut.count(name)) return;
        target = {name, slot == kGlobalSlot ? kGlobalSlot : slot % kSlots, -1, nullptr};
        again = target;
        again.typed = slot == kGlobalSlot ? calls.Global(name) : calls.Method(classes_[slot % kSlots], name);
        break;
      }
    }
    Call(target);
    // Made again at once with new parameters: a setter meets the value it
    // set. A call by name is made again with parameters of its kinds.
    if (op & kAgain) Call(op % 8 == 6 ? again : target);
  }

  // Collections, field reads and writes.
  void Other(std::uint8_t op) {
    Calls& calls = *S().calls;
    switch (op / 8 % 4) {
      case 0:
        lua_gc(L, LUA_GCCOLLECT, 0);
        Collector::Collect();
        return;
      case 1: case 2: {
        const int slot = U8() % kSlots;
        const std::vector<std::string>& fields = calls.FieldsOf(classes_[slot]);
        const std::uint16_t index = U16();
        const bool write = op / 8 % 4 == 2;
        if (fields.empty()) return;
        return Field(slot, fields[index % fields.size()], write);
      }
      default: {
        // A write by name: the form of the regression inputs.
        const int slot = U8() % kSlots;
        return Field(slot, Bytes(U8()), true);
      }
    }
  }

  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
  script::TLuaState& state_;
  lua_State* L;
  int pool_ = LUA_NOREF;
  std::string classes_[kSlots];
  int next_ = 0, last_ = 0;
  int depth_ = 0;  // calls making arguments for the call being made
};

// Keeps a renderer's programs and water materials for the rest of the
// process: later inputs find them in the shared name maps instead of having
// the driver compile them again (seconds a frame under the sanitizers).
void KeepPrograms(const TRenderer& r) {
  std::vector<const Ref<TShader>*> slots;
  const Ref<TShader>* post = &r.filter_post[0][0][0][0][0];
  for (std::size_t i = 0; i < sizeof r.filter_post / sizeof *post; ++i) slots.push_back(post + i);
  for (const Ref<TShader>* slot :
       {&r.filter_bloomblurx, &r.filter_bloomblury, &r.filter_neardofblurx, &r.filter_neardofblury,
        &r.filter_fardofblurx, &r.filter_fardofblury, &r.filter_godrays, &r.filter_antialias,
        &r.filter_underwater, &r.filter_irisadjustmentblend, &r.filter_clearcolor})
    slots.push_back(slot);
  for (const Ref<TShader>& slot : r.filter_ssao) slots.push_back(&slot);
  for (const Ref<TShader>* slot : slots)
    if (*slot && S().kept.insert((*slot)->reference.get()).second) fuzz::Keep(*slot);
  for (const Ref<TMaterial>& m : r.watermaterial)
    if (m && S().kept.insert(m.get()).second) fuzz::Keep(m);
}

// Draws a frame of a framework with every effect on and lights of each
// kind, before any input's time runs: the programs it needs are compiled
// once and kept (KeepPrograms), so no input waits for them.
void WarmUp() {
  Ref<TFramework> fw = TFramework::Create();
  if (!fw) return;
  CreateCube(nullptr);
  CreatePointLight(10, nullptr);
  CreateSpotLight(10, nullptr);
  CreateDirectionalLight(nullptr);
  for (auto on : {&framework::SetBloom, &framework::SetHDR, &framework::SetSSAO, &framework::SetWater,
                  &framework::SetGodRays, &framework::SetDistanceFog, &framework::SetNearDOF, &framework::SetFarDOF,
                  &framework::SetAntialias})
    on(1);
  fw->Update();
  fw->Render();
  KeepPrograms(*fw->renderer);
  fw->Free();
  Collector::Collect();
}

// Lets go of what the input made: the script state (and with it every value
// it held), the current framework, the worlds made since `before`, the
// buffer left current, the application time and the texture quality it
// set; then reclaims it all.
void LetGo(const std::vector<Ref<TWorld>>& before) {
  script::CloseEngineLuaState();
  if (TFramework* fw = TFramework::Current()) {
    if (fw->renderer) KeepPrograms(*fw->renderer);
    fw->Free();
  }
  std::set<TWorld*> kept;
  for (const Ref<TWorld>& w : before) kept.insert(w.get());
  for (const Ref<TWorld>& w : TWorld::Live())
    if (!kept.count(w.get())) w->Free();
  TWorld::SetCurrent(nullptr);
  SetBuffer(BackBuffer());
  apptime::Reset();  // a time an input set is not the next one's
  SetTextureQuality(1);  // nor a quality the next one's DDS files are read with
  Collector::Collect();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::StartWithWindow();
  MeshLoadingWorld();  // the engine's own, kept from input to input
  WarmUp();
  script::SetEngineErrorsEndProcess(false);
  streams::RegisterProtocol("http", &NoHttp);
  S().calls = std::make_unique<Calls>(ENGINE_SCRIPT_INTERFACE, ENGINE_SOURCE_DIR, Layers(), kLeftOut);
  S().valueClasses = {&TVec2::StaticClass(), &TVec3::StaticClass(), &TVec4::StaticClass(), &TQuat::StaticClass(),
                      &TPlane::StaticClass(), &TLine::StaticClass(),  &TMat4::StaticClass()};
  std::atexit(PrintCount);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ++S().inputs;
  // Files a call names without a folder are the input's own; the folder
  // the run started in is back for the runner between inputs.
  const std::string home = std::filesystem::current_path().string();
  if (chdir(fuzz::FreshFolder().c_str()) != 0) return 0;
  const std::vector<Ref<TWorld>> before = TWorld::Live();
  Ref<TWorld> world = scene::CreateWorld();
  script::TLuaState* state = script::CreateLuaState(0);
  {
    Run run(data, size, *state);
    script::PushObject(state->L, world.get());
    run.Keep(-1);
    lua_pop(state->L, 1);
    world.reset();
    run.Go();
  }
  LetGo(before);
  if (chdir(home.c_str()) != 0) std::abort();
  return 0;
}
