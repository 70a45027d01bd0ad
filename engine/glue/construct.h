// How a constructor global of the script interface makes its object: a new
// instance with its default field values and no engine registration. An
// entity is made detached (in no world, so every method of it does nothing
// and answers 0), a world without its physics, octree and root group.
#pragma once

#include <type_traits>

#include "engine/scene/entity.h"
#include "engine/scene/world.h"
#include "engine/script/script_binding.h"

namespace engine::glue {

template <class C>
Object* Make() {
  if constexpr (std::is_abstract_v<C> || !std::is_default_constructible_v<C>) {
    return nullptr;
  } else if constexpr (std::is_base_of_v<TEntity, C> || std::is_same_v<C, TWorld>) {
    DetachedConstruction detached;
    return new C;
  } else {
    return new C;
  }
}

// Registers the constructor global `name` of class C.
template <class C>
void Constructor(const char* name) {
  if constexpr (std::is_base_of_v<Object, C>)
    script::RegisterConstructorGlobal(C::StaticClass(), name, &Make<C>);
  else
    script::RegisterConstructorGlobal(C::StaticClass(), name);
}

}  // namespace engine::glue
