// TList: the engine's doubly linked list of objects, and TLink, one node of
// it. The scene keeps every membership as a kept link (LinkRef) so that an
// entity can leave a list in constant time.
//
// A node is shared by its list and by the links that keep it. Removing it,
// clearing the list or destroying the list detaches it: a kept link then
// stays valid and simply points at nothing, so no link ever dangles. A list
// holds a counted reference on each of its values.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/core/class_registry.h"
#include "engine/script/list_enum_wrapper.h"

namespace engine {

class TList;

class TLink {
 public:
  TLink(const TLink&) = delete;
  TLink& operator=(const TLink&) = delete;

  Object* Value() const noexcept { return value_.get(); }
  // The neighbours in the list; null at the ends and once detached.
  TLink* NextLink() const noexcept { return list_ ? next_ : nullptr; }
  TLink* PrevLink() const noexcept { return list_ ? prev_ : nullptr; }
  TList* List() const noexcept { return list_; }
  bool Linked() const noexcept { return list_ != nullptr; }
  // Takes the node out of its list; nothing when it is detached.
  void Remove() noexcept;

 private:
  friend class TList;
  friend class LinkRef;
  TLink() = default;
  ~TLink() = default;
  void Retain() noexcept { ++refs_; }
  void Release() noexcept {
    if (--refs_ == 0) delete this;
  }

  TList* list_ = nullptr;
  TLink* prev_ = nullptr;
  TLink* next_ = nullptr;
  Ref<Object> value_;
  int refs_ = 0;
};

// A kept link: shares its node; empty when there is none.
class LinkRef {
 public:
  LinkRef() noexcept = default;
  explicit LinkRef(TLink* l) noexcept : l_(l) {
    if (l_) l_->Retain();
  }
  LinkRef(const LinkRef& o) noexcept : LinkRef(o.l_) {}
  LinkRef(LinkRef&& o) noexcept : l_(o.l_) { o.l_ = nullptr; }
  ~LinkRef() {
    if (l_) l_->Release();
  }
  LinkRef& operator=(LinkRef o) noexcept {
    std::swap(l_, o.l_);
    return *this;
  }

  TLink* get() const noexcept { return l_; }
  TLink* operator->() const noexcept { return l_; }
  explicit operator bool() const noexcept { return l_ != nullptr; }
  // True while the kept node stands in a list.
  bool Linked() const noexcept { return l_ && l_->Linked(); }
  // Takes the node out of its list (if any) and lets go of it.
  void Remove() noexcept {
    if (l_) l_->Remove();
    reset();
  }
  void reset() noexcept { LinkRef().swap(*this); }
  void swap(LinkRef& o) noexcept { std::swap(l_, o.l_); }

 private:
  TLink* l_ = nullptr;
};

class TList : public Object, public script::ObjectList {
  ENGINE_CLASS(TList)
 public:
  TList() = default;
  ~TList() override;

  LinkRef AddFirst(Object* value);
  LinkRef AddLast(Object* value);
  // Detaches every node.
  void Clear() noexcept;

  int Count() const noexcept { return static_cast<int>(count_); }
  bool IsEmpty() const noexcept { return count_ == 0; }
  TLink* FirstLink() const noexcept { return head_; }
  TLink* LastLink() const noexcept { return tail_; }
  Object* First() const noexcept { return head_ ? head_->Value() : nullptr; }
  Object* Last() const noexcept { return tail_ ? tail_->Value() : nullptr; }
  // The value at a 0-based index; "List index out of range" outside.
  Object* ValueAtIndex(int index) const;
  bool Contains(const Object* value) const noexcept;
  // The node of the first entry holding value, or null.
  TLink* FindLink(const Object* value) const noexcept;
  // Removes the first entry holding value; false when there is none.
  bool Remove(const Object* value) noexcept;

  // The values in list order, held: walks that call out (callbacks, frees
  // that unlink) iterate over this copy.
  std::vector<Ref<Object>> ListElements() const override;
  template <class T>
  std::vector<Ref<T>> Items() const {
    std::vector<Ref<T>> out;
    out.reserve(count_);
    for (TLink* l = head_; l; l = l->next_) out.emplace_back(static_cast<T*>(l->Value()));
    return out;
  }

 private:
  friend class TLink;
  void Unlink(TLink* l) noexcept;
  LinkRef Insert(Object* value, bool front);

  TLink* head_ = nullptr;
  TLink* tail_ = nullptr;
  std::size_t count_ = 0;
};

// A new, empty list.
inline Ref<TList> NewList() { return New<TList>(); }

}  // namespace engine
