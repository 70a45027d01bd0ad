// The engine's binding of the physics library (libphysics.so) and of its joint
// library (libjointlibrary.so): every function of their interface lists as a
// function pointer of the same name, bound by name when the library loads.
//
// The physics library loads at the first world creation; a library that does
// not load is remembered as failed and not tried again until the binding is
// freed (EndRender, or a new library name). The world creation logs the
// failure. The joint library loads the same way at the first ball, hinge or
// slider joint; without it those joints are not made. A function a library
// does not export is bound to a stub that raises the engine error "Attempt
// to call uninitialized function pointer" when called; so is every function
// while its library is not loaded.
#pragma once

#ifndef PHYSICS_NO_PROTOTYPES
#define PHYSICS_NO_PROTOTYPES
#endif
#include <string>
#include <vector>

#include "physics/jointlibrary.h"
#include "physics/physics.h"

namespace engine::physics {

#define ENGINE_PHYSICS_POINTER(result, name, params) extern result(*name) params;
PHYSICS_FUNCTIONS(ENGINE_PHYSICS_POINTER)
JOINT_LIBRARY_FUNCTIONS(ENGINE_PHYSICS_POINTER)
#undef ENGINE_PHYSICS_POINTER

// Loads and binds the physics library unless it is loaded or failed before;
// true while it is loaded. The first call enters FreeLibrary as an EndRender
// step (order 80).
bool LoadLibrary();
bool LibraryLoaded();
// Unloads the library, puts every stub back and forgets a failure.
void FreeLibrary();

// The same for the joint library (EndRender step 81).
bool LoadJointLibrary();
bool JointLibraryLoaded();
void FreeJointLibrary();

// The file names, looked up beside the engine first, then by the system's
// search (a name with "/" is used as it stands). Changing a name frees that
// binding. Defaults: "libphysics.so" and "libjointlibrary.so".
void SetLibraryName(std::string name);
const std::string& LibraryName();
void SetJointLibraryName(std::string name);
const std::string& JointLibraryName();

// The names the last load did not find in the library.
const std::vector<const char*>& MissingFunctions();
const std::vector<const char*>& MissingJointFunctions();

// Holds a physics world's recursive lock while alive; a null world is not
// locked.
class WorldLock {
 public:
  explicit WorldLock(const NewtonWorld* world) : world_(world) {
    if (world_) NewtonWorldCriticalSectionLock(world_);
  }
  ~WorldLock() {
    if (world_) NewtonWorldCriticalSectionUnlock(world_);
  }
  WorldLock(const WorldLock&) = delete;
  WorldLock& operator=(const WorldLock&) = delete;

 private:
  const NewtonWorld* world_;
};

}  // namespace engine::physics
