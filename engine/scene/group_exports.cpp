// Exports of the group family: creating groups, nesting, hiding, entity
// membership, and the two entity walks that call a host visitor.
#include "engine/core/bound_functions.h"
#include "engine/core/error.h"
#include "engine/core/export_frame.h"
#include "engine/scene/entity.h"
#include "engine/scene/export_args.h"
#include "engine/scene/group_commands.h"
#include "engine/scene/world.h"

using namespace engine;

namespace {

using HostVisitor = int (*)(void* entity, void* extra);

TGroup& Group(void* handle) { return exports::Arg<TGroup>(handle, "group"); }
using exports::Entity;

// The host's visitor and extra value, handed to the walks as their extra.
struct Visit {
  HostVisitor fn;
  void* extra;
};

// Calls the host's visitor with reclamation held off. A null visitor is
// the engine's null function: it raises its error when first called.
int Relay(TEntity& e, void* context) {
  const auto& v = *static_cast<const Visit*>(context);
  if (!v.fn) bound::RaiseUninitialized();
  Ref<TEntity> hold(&e);
  CollectorHold noReclaim;
  return v.fn(exports::ToHandle(&e), v.extra);
}

}  // namespace

ENGINE_EXPORT void* CreateGroup(void* parent) {
  return exports::Guard([&]() -> void* {
    TGroup* p = exports::OptArg<TGroup>(parent, "parent");
    Ref<TGroup> g = scene::CreateGroup(p);
    // Held by the current world's root or by its parent; a group that has
    // neither is kept for the host like the objects it creates.
    if (!p && !(TWorld::Current() && TWorld::Current()->root)) return exports::Pinned(g);
    return exports::ToHandle(g);
  });
}

ENGINE_EXPORT int SetEntityGroup(void* entity, void* group) {
  return exports::Do([&] { scene::SetEntityGroup(Entity(entity), &Group(group)); });
}

ENGINE_EXPORT void* GetEntityGroup(void* entity) {
  return exports::Guard([&] { return exports::ToHandle(scene::GetEntityGroup(Entity(entity))); });
}

ENGINE_EXPORT int SetGroupParent(void* group, void* parent) {
  return exports::Do([&] { scene::SetGroupParent(Group(group), &exports::Arg<TGroup>(parent, "parent group")); });
}

ENGINE_EXPORT void* GetGroupParent(void* group) {
  return exports::Guard([&] { return exports::ToHandle(scene::GetGroupParent(Group(group))); });
}

ENGINE_EXPORT int HideGroup(void* group) {
  return exports::Do([&] { scene::HideGroup(Group(group)); });
}

ENGINE_EXPORT int ShowGroup(void* group) {
  return exports::Do([&] { scene::ShowGroup(Group(group)); });
}

ENGINE_EXPORT int GroupHidden(void* group) {
  return exports::Guard([&] { return scene::GroupHidden(Group(group)); });
}

ENGINE_EXPORT int ForEachEntityInAABBDo(const float* box, int (*visitor)(void* entity, void* extra), void* extra,
                                        int mask) {
  return exports::Do([&] {
    const TAABB b = exports::VecArg<TAABB>(box, "box");
    Visit v{visitor, extra};
    scene::ForEachEntityInAABBDo(b, &Relay, &v, mask);
  });
}

ENGINE_EXPORT int ForEachEntityDo(int (*visitor)(void* entity, void* extra), void* extra, int mask) {
  return exports::Do([&] {
    Visit v{visitor, extra};
    scene::ForEachEntityDo(&Relay, &v, mask);
  });
}
