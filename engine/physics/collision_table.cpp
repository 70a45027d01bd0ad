/*
 * Keeps one byte table of collision responses for unordered pairs of types. Every lookup and store
 * goes through Entry, after an InRange check on both types. The float entry point truncates script
 * values to types and folds any stored byte other than 0 or 2 to 1.
 */
#include "engine/physics/collision_table.h"

#include <cmath>
#include <cstring>
#include <utility>

namespace engine::scene {

namespace {

// Row min(a, b) - 1, column max(a, b) - 1; the last row and column stay 0.
// Never destroyed: no static destructor runs into it.
unsigned char* Table() {
  static auto* t = new unsigned char[kCollisionTableSide * kCollisionTableSide]();
  return t;
}

bool InRange(int t) { return t >= 1 && t <= kMaxCollisionType; }

unsigned char& Entry(int a, int b) {
  // Ordering the pair makes (5, 3) and (3, 5) the same cell: row 2, column 4.
  if (a > b) std::swap(a, b);
  return Table()[(a - 1) * kCollisionTableSide + (b - 1)];
}

}  // namespace

int CollisionTypeOf(float t) { return std::isfinite(t) && std::fabs(t) < 1e6f ? static_cast<int>(t) : 0; }

int GetCollisionResponse(int typeA, int typeB) {
  if (!InRange(typeA) || !InRange(typeB)) return 0;
  return Entry(typeA, typeB);
}

int CollisionResponseOf(float typeA, float typeB) {
  const int r = GetCollisionResponse(CollisionTypeOf(typeA), CollisionTypeOf(typeB));
  return r == 0 || r == 2 ? r : 1;
}

void Collisions(int typeA, int typeB, int response) {
  if (!InRange(typeA) || !InRange(typeB)) return;
  Entry(typeA, typeB) = static_cast<unsigned char>(response & 0xFF);
}

void ClearCollisions() { std::memset(Table(), 0, kCollisionTableSide * kCollisionTableSide); }

}  // namespace engine::scene
