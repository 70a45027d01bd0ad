/*
 * Implements the counted node list. Insert makes a node that the list and the returned LinkRef
 * each hold a share of. Unlink detaches the node, clears its links and drops the list's share. A
 * node that is still kept therefore outlives its removal.
 */
#include "engine/scene/list.h"

#include "engine/core/error.h"

namespace engine {

const ClassInfo& TList::StaticClass() {
  return DescribeClass<TList, Object>("TList");
}

void TLink::Remove() noexcept {
  if (list_) list_->Unlink(this);
}

TList::~TList() { Clear(); }

LinkRef TList::Insert(Object* value, bool front) {
  // A node starts with no shares. Retain adds the list's share, and the returned LinkRef adds
  // another, giving two.
  auto* l = new TLink;
  l->value_ = Ref<Object>(value);
  l->list_ = this;
  l->Retain();  // the list's share
  // On an empty list the new node becomes both head and tail.
  if (front) {
    l->next_ = head_;
    if (head_) head_->prev_ = l;
    head_ = l;
    if (!tail_) tail_ = l;
  } else {
    l->prev_ = tail_;
    if (tail_) tail_->next_ = l;
    tail_ = l;
    if (!head_) head_ = l;
  }
  ++count_;
  return LinkRef(l);
}

LinkRef TList::AddFirst(Object* value) { return Insert(value, true); }
LinkRef TList::AddLast(Object* value) { return Insert(value, false); }

// The node must belong to this list. TLink::Remove checks list_, and Clear and Remove pass only
// this list's own nodes.
void TList::Unlink(TLink* l) noexcept {
  if (l->prev_) l->prev_->next_ = l->next_;
  else head_ = l->next_;
  if (l->next_) l->next_->prev_ = l->prev_;
  else tail_ = l->prev_;
  l->prev_ = l->next_ = nullptr;
  l->list_ = nullptr;
  --count_;
  // The value goes with the node: a detached link holds nothing alive.
  Ref<Object> value = std::move(l->value_);
  l->Release();
}

// Each Unlink advances head_, so the loop ends once the list is empty.
void TList::Clear() noexcept {
  while (head_) Unlink(head_);
}

Object* TList::ValueAtIndex(int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= count_) RuntimeError("List index out of range");
  TLink* l = head_;
  while (index-- > 0) l = l->next_;
  return l->Value();
}

TLink* TList::FindLink(const Object* value) const noexcept {
  // Values are compared by pointer identity.
  for (TLink* l = head_; l; l = l->next_)
    if (l->Value() == value) return l;
  return nullptr;
}

bool TList::Contains(const Object* value) const noexcept { return FindLink(value) != nullptr; }

bool TList::Remove(const Object* value) noexcept {
  TLink* l = FindLink(value);
  if (!l) return false;
  Unlink(l);
  return true;
}

std::vector<Ref<Object>> TList::ListElements() const { return Items<Object>(); }

}  // namespace engine
