/*
 * Drives the audio listener from listener entities. The constructor puts each new listener at the
 * front of its world's listener list and pushes its matrix. Moves and shows push the matrix again.
 * Hiding hands the audio listener to the first other visible listener. Free takes the listener out
 * of the world list before the entity itself is freed.
 */
#include "engine/scene/listener.h"

#include "engine/audio/openal.h"
#include "engine/scene/group.h"
#include "engine/scene/world.h"

namespace engine {

const ClassInfo& TListener::StaticClass() {
  return DescribeClass<TListener, TEntity>("TListener", [](auto&) {});
}

TListener::TListener() {
  SetKey("class", "Listener");
  // Uses world without a null check, unlike HideUpdate, so a current world must exist when a
  // listener is made.
  listenerlink = world->listeners->AddFirst(this);
  PushMatrix();
}

void TListener::PushMatrix() { audio::SetListenerMatrix(mat.Pointer()); }

void TListener::Free() {
  listenerlink.Remove();
  TEntity::Free();
}

// Group membership also goes to the front.
LinkRef TListener::AddToGroup(TGroup& g) { return g.listeners->AddFirst(this); }

void TListener::UpdateMatrix(int updateChildren) {
  TEntity::UpdateMatrix(updateChildren);
  // A hidden listener that moves does not take the audio listener back.
  if (!Hidden()) PushMatrix();
}

void TListener::ShowUpdate() {
  PushMatrix();
  TEntity::ShowUpdate();
}

void TListener::HideUpdate() {
  // This listener is already marked hidden, so the walk passes over it.
  if (world) {
    // Items returns a held copy, so PushMatrix cannot disturb the walk.
    for (auto& l : world->listeners->Items<TListener>()) {
      if (!l->Hidden()) {
        l->PushMatrix();
        break;
      }
    }
  }
  TEntity::HideUpdate();
}

Ref<TEntity> TListener::Copy(int recursive) {
  // The new listener pushes its own matrix in its constructor before CopyTo runs.
  Ref<TListener> l = New<TListener>();
  CopyTo(*l, recursive);
  return l;
}

TListener* TListener::GetFirst() {
  TWorld* w = TWorld::Current();
  if (!w) return nullptr;
  // Front-first order makes this the most recently made visible listener.
  for (auto& l : w->listeners->Items<TListener>())
    if (!l->Hidden()) return l.get();
  return nullptr;
}

Ref<TListener> CreateListener(TEntity* parent) {
  Ref<TListener> l = New<TListener>();
  if (parent) l->SetParent(parent, 0);
  return l;
}

}  // namespace engine
