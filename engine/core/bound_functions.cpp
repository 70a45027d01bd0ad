/*
 * Binds a FunctionTable's entries through a lookup callback, counting the hits and recording the
 * misses, and puts the stubs back on reset.
 */
#include "engine/core/bound_functions.h"

#include <dlfcn.h>

#include "engine/core/error.h"

namespace engine::bound {

void RaiseUninitialized() { RuntimeError("Attempt to call uninitialized function pointer"); }

int FunctionTable::Bind(Lookup lookup, void* context) {
  missing_.clear();
  int found = 0;
  for (const Entry& e : entries_) {
    // A null lookup binds nothing, so every slot gets its stub and every name lands in missing_.
    void* fn = lookup ? lookup(context, e.name) : nullptr;
    e.assign(e.slot, fn);
    if (fn)
      ++found;
    else
      missing_.push_back(e.name);
  }
  return found;
}

int FunctionTable::BindLibrary(void* handle) {
  return Bind([](void* h, const char* name) -> void* { return h ? dlsym(h, name) : nullptr; }, handle);
}

void FunctionTable::Reset() {
  for (const Entry& e : entries_) e.assign(e.slot, nullptr);
}

}  // namespace engine::bound
