// Handles of the C interface: opaque values that name an object by slot and
// generation, so that a destroyed or foreign handle is recognised without
// being dereferenced. Also the library's diagnostics.
#pragma once

#include <cstdint>
#include <vector>

namespace physics {

enum class Kind : uint8_t { kWorld = 1, kBody = 2, kCollision = 3, kJoint = 4, kProxy = 5 };

// Registers an object and returns its new handle.
void* AddHandle(Kind kind, void* object);
// The object of a live handle of that kind, else null (nothing is logged).
void* FindHandle(Kind kind, const void* handle);
// Retires a handle: later lookups fail.
void RemoveHandle(const void* handle);

// Every live object of a kind, in slot order.
std::vector<void*> LiveObjects(Kind kind);
// Frees whatever is still live when the library is unloaded (world.cpp):
// after that no one can release it, and the table goes with the library.
void FreeLiveObjects();

// The object of a handle, or null after logging that fn got a null, stale or
// foreign handle.
void* LookUp(Kind kind, const void* handle, const char* fn);

// One line on stderr, "physics: " first. After many lines the rest are
// counted but not printed.
void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace physics
