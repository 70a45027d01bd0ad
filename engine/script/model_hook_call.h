// The calls a model class script receives, on the engine's state: methods of
// the script tables the scripts keep per template and per instance
// ("classtable", "objecttable") with arguments and one result, and the
// compiling of a class script into a global without running it. Each keeps
// the call convention of script_calls.h: the stack is as it was on every way
// out, and a failing script has been logged and recorded by the state.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "engine/core/class_registry.h"
#include "engine/script/script_calls.h"

namespace engine::script {

// One argument of a script call.
class HookArg {
 public:
  enum class Kind { kObject, kNumber, kString, kValue };

  // An engine object as its script object (nil for null).
  static HookArg Of(Object* o) {
    HookArg a(Kind::kObject);
    a.object_ = o;
    return a;
  }
  static HookArg Number(double n) {
    HookArg a(Kind::kNumber);
    a.number_ = n;
    return a;
  }
  // The text is not copied: it must outlive the call.
  static HookArg String(std::string_view s) {
    HookArg a(Kind::kString);
    a.text_ = s;
    return a;
  }
  // A copy of a value of a value class (TVec3, ...), passed by the script's
  // own copy.
  template <class T>
  static HookArg Value(const T& v) {
    HookArg a(Kind::kValue);
    a.cls_ = &T::StaticClass();
    a.value_ = &v;
    return a;
  }

  Kind kind() const { return kind_; }
  Object* object() const { return object_; }
  double number() const { return number_; }
  std::string_view text() const { return text_; }
  const ClassInfo* cls() const { return cls_; }
  const void* value() const { return value_; }

 private:
  explicit HookArg(Kind k) : kind_(k) {}
  Kind kind_;
  Object* object_ = nullptr;
  double number_ = 0;
  std::string_view text_;
  const ClassInfo* cls_ = nullptr;
  const void* value_ = nullptr;
};

// The one result of a script call.
struct HookResult {
  enum class Type { kNone, kNil, kNumber, kString, kOther };
  Type type = Type::kNone;  // kNone until a call succeeded
  // The value read as a number (numbers, and strings that read as one); 0
  // otherwise. `convertible` tells which.
  double number = 0;
  bool convertible = false;
  // Strings and numbers as text; "" for anything else.
  std::string text;
};

// entry = table[key] (a global table keyed by the object's script value);
// calls entry[function](entry, args...) when the global is a table, the
// entry a table and its field a function. With a result, one result is kept
// and read into it.
CallResult CallTableMethod(std::string_view table, Object* key, std::string_view function,
                           std::span<const HookArg> args = {}, HookResult* result = nullptr);

// Compiles a script file without running it and stores the chunk in the
// global `name`. False (the state has reported why) when there is no state,
// the file does not read or it does not compile; the global is then left
// as it was.
bool CompileToGlobal(const std::string& path, const std::string& name);

}  // namespace engine::script
