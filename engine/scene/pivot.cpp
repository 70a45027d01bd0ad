/*
 * Implements the pivot entity: its class record, its construction, its place at the front of a
 * group's pivot list, copying, and creation under an optional parent.
 */
#include "engine/scene/pivot.h"

#include "engine/scene/group.h"

namespace engine {

const ClassInfo& TPivot::StaticClass() {
  return DescribeClass<TPivot, TEntity>("TPivot", [](auto&) {});
}

TPivot::TPivot() { SetKey("class", "Pivot"); }

LinkRef TPivot::AddToGroup(TGroup& g) { return g.pivots->AddFirst(this); }

Ref<TEntity> TPivot::Copy(int recursive) {
  Ref<TPivot> p = New<TPivot>();
  CopyTo(*p, recursive);
  return p;
}

// With no parent the pivot is left where the constructor put it.
Ref<TPivot> CreatePivot(TEntity* parent) {
  Ref<TPivot> p = New<TPivot>();
  if (parent) p->SetParent(parent, 0);
  return p;
}

}  // namespace engine
