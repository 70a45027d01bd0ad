// The engine's object model: intrusive reference counts with deferred
// reclamation, the owning pointer Ref<T>, and the collector that destroys
// unreferenced objects only at collection points.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace engine {

struct ClassInfo;

// Base of every engine object. A new object starts with a count of 0 and is
// already a candidate for reclamation: whoever keeps it takes a Ref. Objects
// live on the heap and only the collector deletes them.
class Object {
 public:
  Object() noexcept;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object();

  // The class descriptor; every registered class overrides it (ENGINE_CLASS).
  virtual const ClassInfo& Class() const;
  static const ClassInfo& StaticClass();

  // True when this object is of class `info` or derives from it.
  bool IsA(const ClassInfo& info) const noexcept;

  void Retain() noexcept { ++refs_; }
  void Release() noexcept {
    if (--refs_ == 0) Orphaned();
  }
  int RefCount() const noexcept { return refs_; }

 private:
  friend class Collector;
  void Orphaned() noexcept;

  int refs_ = 0;
  bool pending_ = false;  // on the collector's pending list
};

template <class T>
class Back;

// Owning pointer: holds one count on the object.
template <class T>
class Ref {
 public:
  Ref() noexcept = default;
  Ref(std::nullptr_t) noexcept {}
  Ref(T* p) noexcept : p_(p) {
    if (p_) p_->Retain();
  }
  Ref(const Ref& o) noexcept : Ref(o.p_) {}
  Ref(Ref&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  template <class U>
  Ref(const Ref<U>& o) noexcept : Ref(static_cast<T*>(o.get())) {}
  Ref(const Back<T>& b) noexcept : Ref(b.get()) {}
  ~Ref() {
    if (p_) p_->Release();
  }
  Ref& operator=(Ref o) noexcept {
    std::swap(p_, o.p_);
    return *this;
  }
  T* get() const noexcept { return p_; }
  T* operator->() const noexcept { return p_; }
  T& operator*() const noexcept { return *p_; }
  explicit operator bool() const noexcept { return p_ != nullptr; }
  void reset() noexcept { Ref().swap(*this); }
  void swap(Ref& o) noexcept { std::swap(p_, o.p_); }
  friend bool operator==(const Ref& a, const Ref& b) noexcept { return a.p_ == b.p_; }
  friend bool operator==(const Ref& a, const T* b) noexcept { return a.p_ == b; }

 private:
  T* p_ = nullptr;
};

// A back-pointer to an owner (an entity's world): not counted, so an owner
// and what it owns make no cycle, and the owner goes when its own holders let
// it go. The owner clears the back-pointers of what it owns before it ends.
template <class T>
class Back {
 public:
  Back() noexcept = default;
  Back(std::nullptr_t) noexcept {}
  Back(T* p) noexcept : p_(p) {}
  T* get() const noexcept { return p_; }
  T* operator->() const noexcept { return p_; }
  T& operator*() const noexcept { return *p_; }
  explicit operator bool() const noexcept { return p_ != nullptr; }
  void reset() noexcept { p_ = nullptr; }
  friend bool operator==(const Back& a, const Back& b) noexcept { return a.p_ == b.p_; }
  friend bool operator==(const Back& a, const T* b) noexcept { return a.p_ == b; }

 private:
  T* p_ = nullptr;
};

// Creates an object and returns it held.
template <class T, class... Args>
Ref<T> New(Args&&... args) {
  return Ref<T>(new T(std::forward<Args>(args)...));
}

// Deferred reclamation. Objects whose count drops to 0 wait on the pending
// list; Collect() destroys those still unreferenced, unless held.
class Collector {
 public:
  // Runs one collection: nothing while the hold count is above 0.
  //@lua global void GCCollect() = Collector::Collect()
  static void Collect();
  static int HoldCount() noexcept;
  static std::size_t PendingCount() noexcept;

  static void Hold() noexcept;
  static void Unhold() noexcept;

 private:
  friend class Object;
  static void Pend(Object* o) noexcept;
  static void Forget(Object* o) noexcept;
};

// Holds reclamation off for its lifetime (around host callbacks).
class CollectorHold {
 public:
  CollectorHold() noexcept { Collector::Hold(); }
  ~CollectorHold() { Collector::Unhold(); }
  CollectorHold(const CollectorHold&) = delete;
  CollectorHold& operator=(const CollectorHold&) = delete;
};

}  // namespace engine
