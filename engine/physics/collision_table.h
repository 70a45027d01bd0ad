// The collision response table: for every unordered pair of collision types
// 1 to 999, whether bodies of those types collide (1), only report their
// contacts without touching (2) or pass through each other (0). Module-wide,
// all 0 at start. Picking, character controllers and vehicle tires read it
// as well as the world's pair test and contact handling.
#pragma once

namespace engine::scene {

inline constexpr int kMaxCollisionType = 999;
inline constexpr int kCollisionTableSide = 1000;

// The entry of a pair of types; 0 when either lies outside 1 to 999.
int GetCollisionResponse(int typeA, int typeB);
// An entity's collision type, a float a script may set to anything, as the
// table's int: truncated towards zero; 0 for a value no type comes near
// (a million or more either way, infinite or no number).
int CollisionTypeOf(float type);
// Two entities' collision types are floats, truncated towards zero for the
// lookup. Any value other than 0 and 2 counts as 1.
int CollisionResponseOf(float typeA, float typeB);
// Stores response modulo 256 for the pair (either order); nothing when a
// type lies outside 1 to 999.
//@lua global void Collisions(int typeA, int typeB, int response)
void Collisions(int typeA, int typeB, int response);
// Every entry back to 0.
//@lua global void ClearCollisions()
void ClearCollisions();

}  // namespace engine::scene
