// Rules every exported function follows: string arguments are copied at the
// call (null is ""), returned strings live in one buffer until the next
// string-returning export, objects cross as plain pointers (0 for none), and
// an engine error that escapes ends the process with a non-zero status.
#pragma once

#include <exception>
#include <string>
#include <string_view>

#include "engine/core/class_registry.h"
#include "engine/core/error.h"
#include "engine/core/object.h"
#include "include/engine.h"

// Defines an export declared in include/engine.h. The C linkage makes a
// definition whose signature drifts from the declaration a compile error.
#define ENGINE_EXPORT extern "C"

namespace engine::exports {

// Copies a string argument; null is the empty string.
inline std::string Str(const char* s) { return s ? std::string(s) : std::string(); }

// Stores a result in the returned-string buffer and returns its address.
const char* ReturnString(std::string_view s);

// Writes the error to stderr, flushes the log and ends the process with
// status -1 without running static destructors.
[[noreturn]] void Fatal(std::string_view what) noexcept;

// Runs an export body; an escaping error is fatal.
template <class F>
auto Guard(F&& body) noexcept -> decltype(body()) {
  try {
    return body();
  } catch (const std::exception& e) {
    Fatal(e.what());
  } catch (...) {
    Fatal("Unknown engine error");
  }
}

// Runs an export body that has no result of its own; the export returns 0.
template <class F>
int Do(F&& body) noexcept {
  return Guard([&] {
    body();
    return 0;
  });
}

// The object behind a handle the host passed in, or null for 0.
inline Object* ToObject(void* handle) noexcept { return static_cast<Object*>(handle); }

// The handle of an object, 0 for none.
inline void* ToHandle(const Object* o) noexcept { return const_cast<Object*>(o); }

// The object behind a handle, checked to be of class T; a null handle or an
// object of another class is an engine error naming the argument.
template <class T>
T& Arg(void* handle, const char* what) {
  Object* o = ToObject(handle);
  if (!o) RuntimeError(std::string(what) + " is null");
  if (!o->IsA(T::StaticClass()))
    RuntimeError(std::string(what) + " is a " + o->Class().name + ", not a " + T::StaticClass().name);
  return static_cast<T&>(*o);
}

// The plain Free export: unpins the object. Membership is decided by the
// pointer's value alone, so a handle already freed is never dereferenced.
int Unpin(void* handle) noexcept;

// Like Arg, but 0 is allowed and gives null.
template <class T>
T* OptArg(void* handle, const char* what) {
  return handle ? &Arg<T>(handle, what) : nullptr;
}

}  // namespace engine::exports
