// The argument and result channel of a reflected call made from Lua: the
// arguments are the Lua values from `first` on, the one result is pushed.
#pragma once

#include "engine/script/lua_api.h"

namespace engine::script {

class LuaCall final : public MethodCall {
 public:
  // first: the stack index of argument 0 (2 for methods, after the receiver).
  LuaCall(lua_State* L, int first);

  int ArgCount() const override;
  // Booleans as 1 or 0, numbers and numeric strings as numbers, else 0.
  double NumberArg(int i) const override;
  // Strings, numbers and booleans as text, else "".
  std::string StringArg(int i) const override;
  // Nil or no value gives null; anything but an object is an error.
  Object* ObjectArg(int i) const override;
  void* ValueArg(int i, const ClassInfo& cls) const override;

  // The last result given wins.
  void ReturnNumber(double v) override;
  void ReturnString(const std::string& v) override;
  void ReturnObject(Object* o) override;
  void ReturnValue(const ClassInfo& cls, const void* value) override;

  // Pushes the integer 0 when the call gave no result.
  void Finish();

 private:
  int Index(int i) const { return first_ + i; }
  bool Present(int i) const { return i >= 0 && Index(i) <= top_; }
  void Result();

  lua_State* L_;
  int first_;
  int top_;
  bool returned_ = false;
};

}  // namespace engine::script
