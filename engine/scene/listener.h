// The listener: an entity whose global matrix drives the audio library's
// listener. The last visible listener that was made, moved or shown holds it.
#pragma once

#include "engine/scene/entity.h"

namespace engine {

class TListener : public TEntity {
  ENGINE_CLASS(TListener)
 public:
  // Joins the current world, goes to the front of its listener list and
  // takes over the library listener.
  TListener();

  int GetClass() const override { return kClassListener; }
  void Free() override;
  LinkRef AddToGroup(TGroup& g) override;
  void ShowUpdate() override;
  void HideUpdate() override;
  void UpdateMatrix(int updateChildren) override;
  Ref<TEntity> Copy(int recursive) override;

  // The first listener of the current world that is not hidden, or null.
  static TListener* GetFirst();

  LinkRef listenerlink;  // in world->listeners

 private:
  void PushMatrix();
};

// A listener in the current world; with a parent it sits at the parent's
// origin and turns with it.
//@lua global TEntity CreateListener(TEntity* parent)
Ref<TListener> CreateListener(TEntity* parent);

}  // namespace engine
