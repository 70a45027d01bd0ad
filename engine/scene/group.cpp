#include "engine/scene/group.h"

#include "engine/core/query.h"
#include "engine/scene/entity.h"
#include "engine/scene/world.h"

namespace engine {

const ClassInfo& TGroup::StaticClass() {
  return DescribeClass<TGroup, Object>("TGroup", [](auto& b) {
    b.template Field<&TGroup::aabb>("aabb");
    b.template Field<&TGroup::group>("group");
    b.template Field<&TGroup::subgroups>("subgroups");
    b.template Field<&TGroup::_hidden>("_hidden");
    b.template Field<&TGroup::userdata>("userdata");
    b.template Field<&TGroup::entities>("entities");
    b.template Field<&TGroup::renderableentities>("renderableentities");
    b.template Field<&TGroup::meshes>("meshes");
    b.template Field<&TGroup::emitters>("emitters");
    b.template Field<&TGroup::models>("models");
    b.template Field<&TGroup::bodies>("bodies");
    b.template Field<&TGroup::terrains>("terrains");
    b.template Field<&TGroup::bones>("bones");
    b.template Field<&TGroup::cameras>("cameras");
    b.template Field<&TGroup::coronas>("coronas");
    b.template Field<&TGroup::spotlights>("spotlights");
    b.template Field<&TGroup::pointlights>("pointlights");
    b.template Field<&TGroup::directionallights>("directionallights");
    b.template Field<&TGroup::listeners>("listeners");
    b.template Field<&TGroup::pivots>("pivots");
    b.template Field<&TGroup::meshlayers>("meshlayers");
    b.template Field<&TGroup::isRoot>("isRoot");
    b.template Field<&TGroup::valid>("valid");
    b.template Field<&TGroup::altered>("altered");
  });
}

TGroup::TGroup()
    : subgroups(NewList()),
      entities(NewList()),
      renderableentities(NewList()),
      meshes(NewList()),
      emitters(NewList()),
      models(NewList()),
      bodies(NewList()),
      terrains(NewList()),
      bones(NewList()),
      cameras(NewList()),
      coronas(NewList()),
      spotlights(NewList()),
      pointlights(NewList()),
      directionallights(NewList()),
      listeners(NewList()),
      pivots(NewList()),
      meshlayers(NewList()) {}

int TGroup::Hidden() const {
  for (const TGroup* g = this; g; g = g->group.get())
    if (g->_hidden) return 1;
  return 0;
}

void TGroup::AddGroup(TGroup& child) {
  child.grouplink.Remove();
  child.grouplink = subgroups->AddFirst(&child);
}

void TGroup::SetGroup(TGroup* parent) {
  if (parent == group.get()) return;
  Ref<TGroup> hold(this);
  grouplink.Remove();
  group = Ref<TGroup>(parent);
  if (parent) grouplink = parent->subgroups->AddFirst(this);
}

void TGroup::Alter() {
  for (TGroup* g = this; g; g = g->group.get()) g->altered = 1;
}

void TGroup::Free() {
  Ref<TGroup> hold(this);
  grouplink.Remove();
  for (auto& sub : subgroups->Items<TGroup>()) sub->Free();
  // Members move to their world's root group; bones and mesh layers stay
  // with their owners.
  for (TList* list : {meshes.get(), emitters.get(), models.get(), bodies.get(), terrains.get(), cameras.get(),
                      coronas.get(), spotlights.get(), pointlights.get(), directionallights.get(), listeners.get(),
                      pivots.get()}) {
    for (auto& e : list->Items<TEntity>()) {
      TGroup* root = e->world ? e->world->root.get() : nullptr;
      if (root && root != this) e->SetGroup(root, 0);
    }
  }
  for (TList* list : {entities.get(), renderableentities.get(), meshes.get(), emitters.get(), models.get(),
                      bodies.get(), terrains.get(), bones.get(), cameras.get(), coronas.get(), spotlights.get(),
                      pointlights.get(), directionallights.get(), listeners.get(), pivots.get(), meshlayers.get(),
                      subgroups.get()})
    list->Clear();
  group.reset();
  userdata.reset();
  valid = 0;
  query.clear();
  activequery.clear();
}

Ref<TGroup> TGroup::Create(TGroup* parent) {
  Ref<TGroup> g = New<TGroup>();
  if (TWorld* w = TWorld::Current(); w && w->root) w->root->AddGroup(*g);
  if (parent) g->SetGroup(parent);
  return g;
}

Ref<TGroup> TGroup::CreateRoot() {
  Ref<TGroup> g = New<TGroup>();
  g->isRoot = 1;
  return g;
}

}  // namespace engine
