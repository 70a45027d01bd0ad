// Class descriptors and the class registry: each engine class can be found by
// name with its base, how to make one and, for value types, how to copy one.
// The script binding reads classes through this (what scripts see of a class
// is what the //@lua marks of its header expose). A class may describe
// object fields for code that binds them by name: the shader programs'
// uniform_ and attribute_ fields.
#pragma once

#include <concepts>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/error.h"
#include "engine/core/object.h"

namespace engine {

// A field that code binds by name: a Ref<T> member of the class. `self` is
// the Object* of the instance.
struct FieldInfo {
  std::string name;
  // The class of the objects the field holds (looked up on use, so a class
  // may hold fields of its own kind).
  const ClassInfo& (*objectClassOf)() = nullptr;
  const ClassInfo& ObjectClass() const { return objectClassOf(); }
  // The held object, and storing one (the caller has checked its class; the
  // field takes a reference and releases the old one).
  Object* (*getObject)(void* self) = nullptr;
  void (*setObject)(void* self, Object* value) = nullptr;
};

// A wrong argument that the engine finds in a script's call: nil where an
// object is needed, an object or value of another class. The fault is the
// caller's; the script binding reports it as a script error.
class ArgumentError : public EngineError {
 public:
  using EngineError::EngineError;
};

struct ClassInfo {
  std::string name;
  const ClassInfo* base = nullptr;
  std::vector<FieldInfo> fields;
  // Makes a new instance, or null for abstract classes and value types.
  Object* (*create)() = nullptr;
  // Value types (vectors, matrices, ...) are plain C++ values, not Objects;
  // `size` is their size in bytes.
  bool isValue = false;
  std::size_t size = 0;
  // Value types: make a default value in place, copy one over another, end one.
  void (*construct)(void* where) = nullptr;
  void (*copy)(void* to, const void* from) = nullptr;
  void (*destroy)(void* where) = nullptr;
  // The text form and the order of instances, for classes that define
  // ToString() and Compare(other); `self` as in ClassBuilder::Self, `other`
  // of this class or one derived from it. Null when the class has none.
  std::string (*toString)(const void* self) = nullptr;
  int (*compare)(const void* self, const void* other) = nullptr;

  // Searches this class, then its bases.
  const FieldInfo* FindField(std::string_view n) const;
  bool DerivesFrom(const ClassInfo& other) const noexcept;
};

// Builds a descriptor for class C (used inside C::StaticClass()).
template <class C>
class ClassBuilder {
 public:
  ClassBuilder(ClassInfo& info) : info_(info) {}

  // A Ref<T> member under a name.
  template <auto Member>
  ClassBuilder& Field(std::string name) {
    using M = std::remove_cvref_t<decltype(std::declval<C&>().*Member)>;
    static_assert(IsRef<M>::value, "only object fields are described");
    using T = typename IsRef<M>::Target;
    FieldInfo f;
    f.name = std::move(name);
    f.objectClassOf = &T::StaticClass;
    f.getObject = [](void* self) -> Object* { return (Self(self)->*Member).get(); };
    f.setObject = [](void* self, Object* v) { Self(self)->*Member = Ref<T>(static_cast<T*>(v)); };
    info_.fields.push_back(std::move(f));
    return *this;
  }

  // The instance behind a `self` pointer: the Object* of an engine object,
  // or the address of a value.
  static C* Self(void* self) {
    if constexpr (std::is_base_of_v<Object, C>)
      return static_cast<C*>(static_cast<Object*>(self));
    else
      return static_cast<C*>(self);
  }
  static const C* Self(const void* self) { return Self(const_cast<void*>(self)); }

  // Fills the hooks every class may have: ToString() and Compare(other).
  static void DescribeCommon(ClassInfo& ci) {
    if constexpr (requires(const C& c) { { c.ToString() } -> std::convertible_to<std::string>; })
      ci.toString = [](const void* self) -> std::string { return Self(self)->ToString(); };
    if constexpr (requires(const C& c) { { c.Compare(c) } -> std::convertible_to<int>; })
      ci.compare = [](const void* a, const void* b) -> int { return Self(a)->Compare(*Self(b)); };
  }

 private:
  template <class M> struct IsRef : std::false_type {};
  template <class T> struct IsRef<Ref<T>> : std::true_type { using Target = T; };
  ClassInfo& info_;
};

// Makes the descriptor of C once: `describe` fills its fields, if any.
template <class C, class Base, class Describe = void (*)(ClassBuilder<C>&)>
const ClassInfo& DescribeClass(const char* name, Describe describe = [](ClassBuilder<C>&) {}) {
  static const ClassInfo* info = [&] {
    auto* ci = new ClassInfo;  // lives for the whole process
    ci->name = name;
    ci->base = &Base::StaticClass();
    if constexpr (std::is_default_constructible_v<C> && !std::is_abstract_v<C>)
      ci->create = []() -> Object* { return new C; };
    ClassBuilder<C>::DescribeCommon(*ci);
    ClassBuilder<C> b(*ci);
    describe(b);
    return ci;
  }();
  return *info;
}

// Makes the descriptor of a value type C once (no base, no Object).
template <class C, class Describe = void (*)(ClassBuilder<C>&)>
const ClassInfo& DescribeValueClass(const char* name, Describe describe = [](ClassBuilder<C>&) {}) {
  static const ClassInfo* info = [&] {
    auto* ci = new ClassInfo;  // lives for the whole process
    ci->name = name;
    ci->isValue = true;
    ci->size = sizeof(C);
    ci->construct = [](void* where) { new (where) C(); };
    ci->copy = [](void* to, const void* from) { *static_cast<C*>(to) = *static_cast<const C*>(from); };
    ci->destroy = [](void* where) { static_cast<C*>(where)->~C(); };
    ClassBuilder<C>::DescribeCommon(*ci);
    ClassBuilder<C> b(*ci);
    describe(b);
    return ci;
  }();
  return *info;
}

// Declares a class's descriptor inside its body.
#define ENGINE_CLASS(Name)                                              \
 public:                                                                \
  static const ::engine::ClassInfo& StaticClass();                      \
  const ::engine::ClassInfo& Class() const override { return StaticClass(); }

// The class registry: an ordered list of descriptors, found by name.
namespace class_registry {
void Register(const ClassInfo& info);  // a second registration is ignored
const ClassInfo* Find(std::string_view name);  // exact name
const std::vector<const ClassInfo*>& All();
}  // namespace class_registry

}  // namespace engine
