// TPivot: the empty entity, a transform with no geometry (class "Pivot").
#pragma once

#include "engine/scene/entity.h"

namespace engine {

class TPivot : public TEntity {
  ENGINE_CLASS(TPivot)
 public:
  // Joins the current world and sets the key "class" to "Pivot".
  TPivot();

  int GetClass() const override { return kClassPivot; }
  // Puts the pivot at the front of the group's pivot list.
  LinkRef AddToGroup(TGroup& g) override;
  Ref<TEntity> Copy(int recursive) override;
};

// A pivot in the current world; with a parent it sits at the parent's
// origin (attached keeping its identity local transform).
Ref<TPivot> CreatePivot(TEntity* parent);

}  // namespace engine
