// Rules every exported function follows: string arguments are copied at the
// call (null is ""), returned strings live in one buffer until the next
// string-returning export, objects cross as plain pointers (0 for none),
// vectors and matrices cross as float arrays read at the call and written
// into the caller's array, and an engine error that escapes ends the process
// with a non-zero status. A null where an argument is required is such an
// error, naming the argument: never a crash.
#pragma once

#include <algorithm>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/aabb.h"
#include "engine/core/class_registry.h"
#include "engine/core/error.h"
#include "engine/core/mat4.h"
#include "engine/core/object.h"
#include "engine/core/plane.h"
#include "engine/core/quat.h"
#include "engine/core/vec2.h"
#include "engine/core/vec3.h"
#include "engine/core/vec4.h"
#include "include/engine.h"

// Defines an export declared in include/engine.h. The C linkage makes a
// definition whose signature drifts from the declaration a compile error.
#define ENGINE_EXPORT extern "C"

namespace engine::exports {

// ---- strings -------------------------------------------------------------

// Copies a string argument; null is the empty string.
inline std::string Str(const char* s) { return s ? std::string(s) : std::string(); }

// Stores a result in the returned-string buffer and returns its address.
const char* ReturnString(std::string_view s);

// ---- the frame -------------------------------------------------------------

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

// The engine error for a required argument the host passed as null:
// "<what> is null".
[[noreturn]] void NullArgument(const char* what);

// ---- handles -------------------------------------------------------------

// The object behind a handle the host passed in, or null for 0.
inline Object* ToObject(void* handle) noexcept { return static_cast<Object*>(handle); }

// The handle of an object, 0 for none.
inline void* ToHandle(const Object* o) noexcept { return const_cast<Object*>(o); }
template <class T>
void* ToHandle(const Ref<T>& o) noexcept {
  return ToHandle(o.get());
}

// The object behind a handle, checked to be of class T; a null handle or an
// object of another class is an engine error naming the argument.
template <class T>
T& Arg(void* handle, const char* what) {
  Object* o = ToObject(handle);
  if (!o) NullArgument(what);
  if (!o->IsA(T::StaticClass()))
    RuntimeError(std::string(what) + " is a " + o->Class().name + ", not a " + T::StaticClass().name);
  return static_cast<T&>(*o);
}

// Like Arg, but 0 is allowed and gives null.
template <class T>
T* OptArg(void* handle, const char* what) {
  return handle ? &Arg<T>(handle, what) : nullptr;
}

// Pins an object for the host and returns its handle (0 for none); the
// family's Free export (Unpin) lets it go again.
void* Pinned(Object* o);
template <class T>
void* Pinned(const Ref<T>& o) {
  return Pinned(static_cast<Object*>(o.get()));
}

// The plain Free export: unpins the object. Membership is decided by the
// pointer's value alone, so a handle already freed is never dereferenced.
int Unpin(void* handle) noexcept;

// ---- vectors -------------------------------------------------------------
// T is one of TVec2, TVec3, TVec4, TQuat (x, y, z, w), TPlane (nx, ny, nz,
// d), TMat4 (16 floats in memory order) or TAABB (x0, y0, z0, x1, y1, z1).

namespace detail {
template <class T>
T Read(const float* v);
template <>
inline TVec2 Read(const float* v) { return {v[0], v[1]}; }
template <>
inline TVec3 Read(const float* v) { return {v[0], v[1], v[2]}; }
template <>
inline TVec4 Read(const float* v) { return {v[0], v[1], v[2], v[3]}; }
template <>
inline TQuat Read(const float* v) { return Quat(v[0], v[1], v[2], v[3]); }
template <>
inline TPlane Read(const float* v) { return Plane(v[0], v[1], v[2], v[3]); }
template <>
inline TMat4 Read(const float* v) {
  TMat4::Array a;
  std::copy_n(v, a.size(), a.begin());
  return TMat4::FromArray(a);
}
template <>
inline TAABB Read(const float* v) {
  TAABB b;
  b.x0 = v[0], b.y0 = v[1], b.z0 = v[2];
  b.x1 = v[3], b.y1 = v[4], b.z1 = v[5];
  b.Update();
  return b;
}

inline TVec2 Make(const TVec2& v) { return Vec2(v.x, v.y); }
inline TVec3 Make(const TVec3& v) { return Vec3(v.x, v.y, v.z); }
inline TVec4 Make(const TVec4& v) { return Vec4(v.x, v.y, v.z, v.w); }

inline void Write(const TVec2& v, float* out) { out[0] = v.x, out[1] = v.y; }
inline void Write(const TVec3& v, float* out) { out[0] = v.x, out[1] = v.y, out[2] = v.z; }
inline void Write(const TVec4& v, float* out) { out[0] = v.x, out[1] = v.y, out[2] = v.z, out[3] = v.w; }
inline void Write(const TQuat& q, float* out) { out[0] = q.x, out[1] = q.y, out[2] = q.z, out[3] = q.w; }
inline void Write(const TPlane& p, float* out) { out[0] = p.nx, out[1] = p.ny, out[2] = p.nz, out[3] = p.d; }
inline void Write(const TMat4& m, float* out) { std::copy_n(m.Pointer(), 16, out); }
inline void Write(const TAABB& b, float* out) {
  out[0] = b.x0, out[1] = b.y0, out[2] = b.z0, out[3] = b.x1, out[4] = b.y1, out[5] = b.z1;
}
}  // namespace detail

// A vector argument, its floats taken as given (a NaN stays a NaN); null is
// an engine error naming the argument.
template <class T>
T VecArg(const float* v, const char* what) {
  if (!v) NullArgument(what);
  return detail::Read<T>(v);
}

// A vector argument made by the engine's vector maker (TVec2, TVec3, TVec4
// only): a missing (NaN) component takes the resolved one before it. Null
// is an engine error naming the argument.
template <class T>
T MadeVecArg(const float* v, const char* what) {
  return detail::Make(VecArg<T>(v, what));
}

// Like VecArg and MadeVecArg, for an argument the host may leave out: null
// gives no value.
template <class T>
std::optional<T> OptVecArg(const float* v, const char* what) {
  return v ? std::optional<T>(VecArg<T>(v, what)) : std::nullopt;
}
template <class T>
std::optional<T> OptMadeVecArg(const float* v, const char* what) {
  return v ? std::optional<T>(MadeVecArg<T>(v, what)) : std::nullopt;
}

// Writes a result into the caller's array; null is an engine error naming
// the argument.
template <class T>
void VecOut(const T& v, float* out, const char* what) {
  if (!out) NullArgument(what);
  detail::Write(v, out);
}

// The host's array of count elements (counted in its own units). Null is
// allowed only when count is not positive, since then nothing is read.
template <class T>
const T* ArrayArg(const T* values, int count, const char* what) {
  if (!values && count > 0) NullArgument(what);
  return values;
}

}  // namespace engine::exports
