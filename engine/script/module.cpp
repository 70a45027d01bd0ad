#include "engine/script/module.h"

#include "engine/core/startup.h"
#include "engine/platform/graphics.h"
#include "engine/script/list_enum_wrapper.h"
#include "engine/script/lua_error.h"
#include "engine/script/lua_state.h"
#include "engine/script/lua_stream.h"
#include "engine/script/script_binding.h"
#include "engine/script/script_calls.h"

namespace engine::script {
namespace {

// The script functions of the script state and of list enumeration.
void RegisterScriptGlobals() {
  RegisterMethod(nullptr, "ListEnum",
                 [](void*, MethodCall& c) { c.ReturnObject(ListEnum(c.ObjectArg(0)).get()); });
  RegisterMethod(nullptr, "RunScript", [](void*, MethodCall& c) {
    c.ReturnNumber(RunScript(c.StringArg(0), static_cast<int>(c.NumberArg(1))));
  });
  RegisterMethod(nullptr, "dofile", [](void*, MethodCall& c) { c.ReturnNumber(RunScript(c.StringArg(0), 0)); });
  RegisterMethod(nullptr, "require", [](void*, MethodCall& c) { c.ReturnNumber(RunScript(c.StringArg(0), 1)); });
}

}  // namespace

void InitModule() {
  if (!startup::Once("script")) return;
  class_registry::Register(TLuaState::StaticClass());
  class_registry::Register(TLuaError::StaticClass());
  class_registry::Register(TLuaStream::StaticClass());
  class_registry::Register(TListEnumWrapper::StaticClass());

  ExposeClass(TLuaStream::StaticClass());
  ExposeClass(TLuaState::StaticClass());
  ExposeClass(TListEnumWrapper::StaticClass(), "TListEnum");
  RegisterScriptGlobals();

  platform::AddFlipHook(0, [](void*) { RunFlipHook(); }, nullptr);
}

}  // namespace engine::script
