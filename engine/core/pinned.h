// The pinned-object table: objects handed to the host that nothing inside the
// engine owns. Membership keeps an object alive; entries keep their insertion
// order so that shut-down releases them in a fixed order.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/object.h"

namespace engine::pinned {

void Pin(Object* o);            // null is ignored; pinning twice keeps the first place
void Unpin(Object* o);          // removes the entry, if any
bool IsPinned(const void* p);   // by pointer value; never dereferences p
// The pinned objects in insertion order.
std::vector<Ref<Object>> All();
// Empties the table (the objects are reclaimed at the next collection point).
void Clear();

}  // namespace engine::pinned
