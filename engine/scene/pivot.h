// TPivot: the empty entity, a transform with no geometry (class "Pivot").
#pragma once

#include "engine/scene/entity.h"

namespace engine {

//@lua class
class TPivot : public TEntity {
  ENGINE_CLASS(TPivot)
 public:
  // Joins the current world and sets the key "class" to "Pivot".
  TPivot();

  //@lua int GetClass()
  int GetClass() const override { return kClassPivot; }
  // Puts the pivot at the front of the group's pivot list.
  //@lua void AddToGroup(TGroup& group)
  LinkRef AddToGroup(TGroup& g) override;
  //@lua TEntity Copy(int recursive)
  Ref<TEntity> Copy(int recursive) override;
};

// A pivot in the current world; with a parent it sits at the parent's
// origin (attached keeping its identity local transform).
//@lua global TPivot CreatePivot(TEntity* parent)
Ref<TPivot> CreatePivot(TEntity* parent);

}  // namespace engine
