/*
 * Binds two outside libraries through one Binding each, a record made on first use and never
 * destroyed, holding file name, handle, failure flag and function table. The macros first point
 * every interface pointer at its stub, then enter each pointer by name into its library's table.
 * BindLibrary fills that table on a successful load and Reset restores it on Free. Freeing the
 * physics library first drops the shape world, whose handle belongs to that library.
 */
#include "engine/physics/physics_binding.h"

#include "engine/core/bound_functions.h"
#include "engine/core/startup.h"
#include "engine/physics/shape_world.h"
#include "engine/platform/dynlib.h"

namespace engine::physics {

// Each pointer starts at the stub for its signature, so a call before any load reaches the stub
// rather than a null pointer.
#define ENGINE_PHYSICS_POINTER(result, name, params) result(*name) params = &bound::Stub<result params>::Call;
PHYSICS_FUNCTIONS(ENGINE_PHYSICS_POINTER)
JOINT_LIBRARY_FUNCTIONS(ENGINE_PHYSICS_POINTER)
#undef ENGINE_PHYSICS_POINTER

namespace {

// One outside library: not tried, loaded, or failed.
struct Binding {
  std::string name;
  void* library = nullptr;
  bool failed = false;
  bool stepAdded = false;
  bound::FunctionTable table;

  // The shutdown step is entered on the first call even when the open then fails, so the free
  // still runs at shutdown; a remembered failure returns false without another open.
  bool Load(startup::ShutdownStep shutdownOrder, startup::Step free) {
    if (!stepAdded) {
      stepAdded = true;
      startup::AddShutdownStep(shutdownOrder, free);
    }
    if (library) return true;
    if (failed) return false;
    library = platform::OpenLibrary(name);
    if (!library) {
      failed = true;
      return false;
    }
    table.BindLibrary(library);
    return true;
  }

  void Free() {
    table.Reset();
    if (library) platform::CloseLibrary(library);
    library = nullptr;
    // Clearing the failure lets the next Load try the library again.
    failed = false;
  }
};

Binding& Physics() {
  static auto* b = [] {
    auto* s = new Binding;
    s->name = "libphysics.so";
#define ENGINE_PHYSICS_ADD(result, name, params) s->table.Add(#name, name);
    PHYSICS_FUNCTIONS(ENGINE_PHYSICS_ADD)
#undef ENGINE_PHYSICS_ADD
    return s;
  }();
  return *b;
}

Binding& Joints() {
  static auto* b = [] {
    auto* s = new Binding;
    s->name = "libjointlibrary.so";
#define ENGINE_PHYSICS_ADD(result, name, params) s->table.Add(#name, name);
    JOINT_LIBRARY_FUNCTIONS(ENGINE_PHYSICS_ADD)
#undef ENGINE_PHYSICS_ADD
    return s;
  }();
  return *b;
}

}  // namespace

bool LoadLibrary() { return Physics().Load(startup::kShutdownPhysicsLibrary, &FreeLibrary); }
bool LibraryLoaded() { return Physics().library != nullptr; }
// Every world the library made goes with it: the shapes' world, the
// engine's own, is destroyed first, or its handle would outlive the library.
void FreeLibrary() {
  shapes::Forget();
  Physics().Free();
}

bool LoadJointLibrary() { return Joints().Load(startup::kShutdownJointLibrary, &FreeJointLibrary); }
bool JointLibraryLoaded() { return Joints().library != nullptr; }
void FreeJointLibrary() { Joints().Free(); }

void SetLibraryName(std::string name) {
  FreeLibrary();
  Physics().name = std::move(name);
}
const std::string& LibraryName() { return Physics().name; }

void SetJointLibraryName(std::string name) {
  FreeJointLibrary();
  Joints().name = std::move(name);
}
const std::string& JointLibraryName() { return Joints().name; }

const std::vector<const char*>& MissingFunctions() { return Physics().table.Missing(); }
const std::vector<const char*>& MissingJointFunctions() { return Joints().table.Missing(); }

}  // namespace engine::physics
