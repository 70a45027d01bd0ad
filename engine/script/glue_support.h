// The wrapper rules of the script interface: what every generated wrapper
// (tools/luaglue writes them from the //@lua marks of the engine's headers)
// does with its receiver, its arguments and its one result, and how a marked
// field is read and written. Generated code uses only this header and never
// LuaJIT's own.
//
//  - The receiver is Lua argument 1 and must be an object (or value) of the
//    member's class or one derived from it; nil, nothing or anything else is
//    a script error naming the member.
//  - Arguments are taken by position; a missing one is the zero of its type
//    (0, 0.0, "", null, an empty array). Integers take true and false as 1
//    and 0, and numbers and numeric strings; any other value is 0. Numbers
//    take numbers and numeric strings, else 0. Strings take the text of
//    strings, numbers and booleans, else "".
//  - An object or value argument must be of the declared class: a value that
//    is no object is "Value at index (n) is not an object.", one of another
//    class or nil where the member needs one (a required argument) is a
//    script error naming the argument.
//  - Exactly one result: integers, numbers, strings, booleans, objects (nil
//    for none) and values (a copy); a member without a result gives 0.
//  - A field is written by its member's type. An array member takes a table:
//    a std::vector any number of elements, a std::array exactly its own
//    number (any other table, and nil, is an error naming the lengths, and
//    the field keeps what it held).
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/class_registry.h"
#include "engine/core/stream.h"
#include "engine/script/script_binding.h"

namespace engine::script::glue {

// ---- receivers --------------------------------------------------------------

// The object or value at argument 1, checked to be of class `cls`; `site`
// names the member for the error texts ("TEntity#SetPosition").
void* ReceiverAt(lua_State* L, const ClassInfo& cls, const char* site);

template <class C>
C* SelfOf(void* self) {
  if constexpr (std::is_base_of_v<Object, C>)
    return static_cast<C*>(static_cast<Object*>(self));
  else
    return static_cast<C*>(self);
}

template <class C>
C* Self(lua_State* L, const char* site) {
  return SelfOf<C>(ReceiverAt(L, C::StaticClass(), site));
}

// ---- plain arguments (index: the Lua stack index) ------------------------------

int Int(lua_State* L, int index);
double Number(lua_State* L, int index);
std::string Text(lua_State* L, int index);

// ---- objects and values --------------------------------------------------------

// Where an argument stands, for its error texts: the member, the argument's
// number (1 for the first after the receiver) and name.
struct ArgSite {
  const char* site;
  int number;
  const char* name;
};

// The object at index, of class `cls`: null for nil or no value unless
// required, which is then an error; any other value is an error.
Object* ObjectAt(lua_State* L, int index, const ClassInfo& cls, bool required, const ArgSite& at);
// The same for values (vectors, matrices, boxes).
void* ValueAt(lua_State* L, int index, const ClassInfo& cls, bool required, const ArgSite& at);

template <class C>
C* Maybe(lua_State* L, int index, const ArgSite& at) {
  if constexpr (std::is_base_of_v<Object, C>)
    return static_cast<C*>(ObjectAt(L, index, C::StaticClass(), false, at));
  else
    return static_cast<C*>(ValueAt(L, index, C::StaticClass(), false, at));
}

template <class C>
C& Need(lua_State* L, int index, const ArgSite& at) {
  if constexpr (std::is_base_of_v<Object, C>)
    return *static_cast<C*>(ObjectAt(L, index, C::StaticClass(), true, at));
  else
    return *static_cast<C*>(ValueAt(L, index, C::StaticClass(), true, at));
}

// A stream object or a path text (any other object is the empty path).
struct StreamOrPath {
  Stream* stream = nullptr;
  std::string path;
};
StreamOrPath Source(lua_State* L, int index, const ArgSite& at);

// Arrays: a Lua table of elements (nil or no value is the empty array).
std::vector<int> IntArray(lua_State* L, int index, const ArgSite& at);
std::vector<float> FloatArray(lua_State* L, int index, const ArgSite& at);
std::vector<std::string> TextArray(lua_State* L, int index, const ArgSite& at);
std::vector<Object*> ObjectArray(lua_State* L, int index, const ClassInfo& cls, const ArgSite& at);

template <class C>
std::vector<Ref<C>> Objects(lua_State* L, int index, const ArgSite& at) {
  std::vector<Ref<C>> out;
  for (Object* o : ObjectArray(L, index, C::StaticClass(), at)) out.emplace_back(static_cast<C*>(o));
  return out;
}

// ---- results: each pushes one value and returns 1 ---------------------------------

int Nothing(lua_State* L);  // the integer 0
int PushInt(lua_State* L, double v);
int PushBool(lua_State* L, bool v);
int PushNumber(lua_State* L, double v);
int PushText(lua_State* L, const std::string& v);
int PushObjectResult(lua_State* L, Object* o);
int PushValueResult(lua_State* L, const ClassInfo& cls, const void* v);  // nil for null
int PushNil(lua_State* L);
int PushIntArray(lua_State* L, const std::vector<int>& v);
int PushFloatArray(lua_State* L, const std::vector<float>& v);
int PushObjectArray(lua_State* L, const std::vector<Object*>& v);

// A result of a marked class C: an object (pointer or Ref) or a value (a
// copy, or a pointer that may be null).
template <class C, class R>
int Result(lua_State* L, R&& r) {
  using T = std::remove_cvref_t<R>;
  if constexpr (std::is_base_of_v<Object, C>) {
    if constexpr (std::is_pointer_v<T>) {
      return PushObjectResult(L, static_cast<C*>(r));
    } else {
      C* p = r.get();
      return PushObjectResult(L, p);
    }
  } else if constexpr (std::is_pointer_v<T>) {
    const C* p = r;
    return PushValueResult(L, C::StaticClass(), p);
  } else if constexpr (requires { r.has_value(); }) {
    if (!r.has_value()) return PushNil(L);
    const C& v = *r;
    return PushValueResult(L, C::StaticClass(), &v);
  } else {
    const C& v = r;
    return PushValueResult(L, C::StaticClass(), &v);
  }
}

// The zero of a result kind: what a member of an object that is not set up
// answers.
enum class Kind { kVoid, kInt, kBool, kNumber, kText, kObject, kArray };
int Zero(lua_State* L, Kind kind);

// ---- fields ----------------------------------------------------------------------

// The field readers and writers the generated table registers
// (script::RegisterFieldAccess); selfIndex is the object's stack index.
void PushMemberValue(lua_State* L, int selfIndex, const ClassInfo& cls, void* address, bool copy);
int ToFieldInt(lua_State* L, int index);
double ToFieldNumber(lua_State* L, int index);
std::string ToFieldText(lua_State* L, int index);
Object* ToFieldObject(lua_State* L, int index, const ClassInfo* cls);
const void* ToFieldValue(lua_State* L, int index, const ClassInfo& cls);
void PushTextMap(lua_State* L, const std::map<std::string, std::string>& m);
void PushLinkList(lua_State* L, Object* list);
std::vector<double> ToFieldNumbers(lua_State* L, int index);
// The same for an integer array: each number as an int field takes it (the
// low 32 bits of its integer part, 0 for what has none).
std::vector<int> ToFieldInts(lua_State* L, int index);
std::vector<Object*> ToFieldObjects(lua_State* L, int index, const ClassInfo* cls);
// The addresses of the values in a table (alive while the table is).
std::vector<const void*> ToFieldValues(lua_State* L, int index, const ClassInfo& cls);

template <class T>
struct IsRefType : std::false_type {};
template <class T>
struct IsRefType<Ref<T>> : std::true_type {
  using Target = T;
};
template <class T>
struct IsRefType<Back<T>> : std::true_type {
  using Target = T;
};
template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {
  using Element = T;
};
template <class T>
struct IsFixedArray : std::false_type {};
template <class T, std::size_t N>
struct IsFixedArray<std::array<T, N>> : std::true_type {
  using Element = T;
};
template <class T>
concept Sequence = requires(const T& t) {
  t.size();
  t[0];
  typename T::value_type;
};
template <class T>
concept ValueClass = !std::is_base_of_v<Object, T> && requires { T::StaticClass(); };
template <class T>
concept HasLinkList = requires(const T& t) { t.get()->List(); };

// Pushes the element of an engine array or list field.
template <class E>
void PushElement(lua_State* L, const E& e) {
  if constexpr (std::is_integral_v<E>)
    PushInt(L, static_cast<double>(e));
  else if constexpr (std::is_floating_point_v<E>)
    PushNumber(L, e);
  else if constexpr (std::is_same_v<E, std::string>)
    PushText(L, e);
  else if constexpr (IsRefType<E>::value)
    PushObjectResult(L, e.get());
  else if constexpr (std::is_pointer_v<E>)
    PushObjectResult(L, e);
  else if constexpr (ValueClass<E>)
    PushValueResult(L, E::StaticClass(), &e);
  else if constexpr (requires { e.has_value(); })
    e.has_value() ? PushElement(L, *e) : static_cast<void>(PushNil(L));
  else
    static_assert(sizeof(E) == 0, "no script form for this element type");
}
// A table of the elements pushed by `each` (called once per element).
void PushTable(lua_State* L, std::size_t n, void (*each)(lua_State*, const void*, std::size_t), const void* data);

template <class Seq>
void PushSequence(lua_State* L, const Seq& seq) {
  PushTable(
      L, seq.size(),
      [](lua_State* S, const void* d, std::size_t i) { PushElement(S, (*static_cast<const Seq*>(d))[i]); }, &seq);
}

// Reads a member: integers, numbers, strings, objects, values (a reference
// into the owner unless `copy`), arrays and lists as tables, the text maps
// as tables, a kept list link as the list it stands in.
template <class M>
void Read(lua_State* L, int selfIndex, M& m, bool copy, bool asBool = false) {
  using T = std::remove_cv_t<M>;
  if constexpr (std::is_integral_v<T>) {
    if (asBool)
      PushBool(L, m != 0);
    else
      PushInt(L, static_cast<double>(m));
  } else if constexpr (std::is_floating_point_v<T>) {
    PushNumber(L, m);
  } else if constexpr (std::is_same_v<T, std::string>) {
    PushText(L, m);
  } else if constexpr (IsRefType<T>::value) {
    PushObjectResult(L, m.get());
  } else if constexpr (std::is_pointer_v<T> && std::is_base_of_v<Object, std::remove_pointer_t<T>>) {
    PushObjectResult(L, m);
  } else if constexpr (ValueClass<T>) {
    PushMemberValue(L, selfIndex, T::StaticClass(), const_cast<T*>(&m), copy);
  } else if constexpr (Sequence<T>) {
    PushSequence(L, m);
  } else if constexpr (std::is_same_v<T, std::map<std::string, std::string>>) {
    PushTextMap(L, m);
  } else if constexpr (HasLinkList<T>) {
    PushLinkList(L, m.get() ? m.get()->List() : nullptr);
  } else {
    static_assert(sizeof(T) == 0, "no script form for this field type");
  }
}

// The value of a field that a getter expression computes (read-only).
template <class R>
void ReadComputed(lua_State* L, int selfIndex, R&& r) {
  using T = std::remove_cvref_t<R>;
  if constexpr (std::is_same_v<T, std::nullptr_t>) {
    PushNil(L);
  } else {
    T copy = r;
    Read(L, selfIndex, copy, true);
  }
}

// The values of a map, in key order (for a field that scripts see as an
// array).
template <class M>
auto MapValues(const M& m) {
  std::vector<typename M::mapped_type> out;
  for (const auto& entry : m) out.push_back(entry.second);
  return out;
}

// The elements of the table at index, converted for an array member.
template <class E>
std::vector<E> ToFieldElements(lua_State* L, int index) {
  std::vector<E> out;
  if constexpr (std::is_integral_v<E>) {
    for (int v : ToFieldInts(L, index)) out.push_back(static_cast<E>(v));
  } else if constexpr (std::is_arithmetic_v<E>) {
    for (double d : ToFieldNumbers(L, index)) out.push_back(static_cast<E>(d));
  } else if constexpr (IsRefType<E>::value) {
    using O = typename IsRefType<E>::Target;
    for (Object* o : ToFieldObjects(L, index, &O::StaticClass())) out.emplace_back(static_cast<O*>(o));
  } else if constexpr (ValueClass<E>) {
    for (const void* v : ToFieldValues(L, index, E::StaticClass())) {
      E e{};
      E::StaticClass().copy(&e, v);
      out.push_back(e);
    }
  } else {
    static_assert(sizeof(E) == 0, "no script form for this field type");
  }
  return out;
}
// An error unless a table of `length` elements was written to a field that
// holds `fixed`.
void CheckFieldLength(int index, std::size_t length, std::size_t fixed);

// Writes a member from the value at index, by the member's type.
template <class M>
void Write(lua_State* L, int index, M& m) {
  using T = std::remove_cv_t<M>;
  if constexpr (std::is_same_v<T, bool>) {
    m = ToFieldInt(L, index) != 0;
  } else if constexpr (std::is_integral_v<T>) {
    m = static_cast<T>(ToFieldInt(L, index));
  } else if constexpr (std::is_floating_point_v<T>) {
    m = static_cast<T>(ToFieldNumber(L, index));
  } else if constexpr (std::is_same_v<T, std::string>) {
    m = ToFieldText(L, index);
  } else if constexpr (IsRefType<T>::value) {
    using E = typename IsRefType<T>::Target;
    m = static_cast<E*>(ToFieldObject(L, index, &E::StaticClass()));
  } else if constexpr (ValueClass<T>) {
    m = *static_cast<const T*>(ToFieldValue(L, index, T::StaticClass()));
  } else if constexpr (IsVector<T>::value) {
    const std::vector<typename IsVector<T>::Element> next = ToFieldElements<typename IsVector<T>::Element>(L, index);
    m = T(next.begin(), next.end());
  } else if constexpr (IsFixedArray<T>::value) {
    // The engine reads every element of a fixed array: a table of another
    // length is refused before anything is stored.
    const std::vector<typename IsFixedArray<T>::Element> next =
        ToFieldElements<typename IsFixedArray<T>::Element>(L, index);
    CheckFieldLength(index, next.size(), m.size());
    std::copy(next.begin(), next.end(), m.begin());
  } else {
    static_assert(sizeof(T) == 0, "this field type cannot be written from a script");
  }
}

// The one hidden instance that the global functions of a static class are
// called on; never destroyed.
template <class C>
C& Instance() {
  static C* instance = [] {
    C* c = new C;
    if constexpr (std::is_base_of_v<Object, C>) c->Retain();
    return c;
  }();
  return *instance;
}

// ---- the table ---------------------------------------------------------------------

// Registration of the generated table (script::RegisterNative and friends).
void Method(const ClassInfo& cls, const char* name, NativeFunction f);
void Global(const char* name, NativeFunction f);
void Field(const ClassInfo& cls, const char* name, FieldReader read, FieldWriter write);

}  // namespace engine::script::glue
