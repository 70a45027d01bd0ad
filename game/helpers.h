// Small shared helpers of the game: fonts and text over the engine's SetFont
// and DrawText, the animation call, lookups of an entry in a record list, and
// the game's own 4x4 matrices with the TransformBlock functions that move
// between world space and an object's own space.
#pragma once

#include <list>
#include <string>

#include "game/game_state.h"

namespace sw {

// pi/180 as a 32-bit float.
inline constexpr float kDegreeToRadian = 0.0174532924f;

// Animate with sequence 0, recursive.
void AnimateEntity(Handle entity, float frame, float blend);

// Fonts are optional: one that did not load leaves the current font.
inline void UseFont(Handle font) {
  if (font) SetFont(font);
}

// Formats into a 256-character buffer: at most 255 characters, a longer result
// is cut. Only the program's own format texts are formats: a text from a
// record goes through DrawPlainText (or "%s").
std::string FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));
// FormatText drawn at x, y.
void DrawFormattedText(int x, int y, const char* format, ...) __attribute__((format(printf, 3, 4)));
// Draws a text literally, cut to its first 255 characters.
void DrawPlainText(int x, int y, const char* text);
inline void DrawPlainText(int x, int y, const std::string& text) { DrawPlainText(x, y, text.c_str()); }

// The entry's place in the list, or -1 when the list does not hold that very
// object. A list entry's tag may outlive its record (a mission step on docking
// removes cargo after the page was built), so a tag is used only while its
// record is still in its list.
template <typename T>
int IndexIn(const std::list<T>& list, const T* item) {
  int i = 0;
  for (const T& entry : list) {
    if (&entry == item) return i;
    ++i;
  }
  return -1;
}
template <typename T>
bool Holds(const std::list<T>& list, const T* item) {
  return IndexIn(list, item) >= 0;
}

// Row-major matrices; points are row vectors: p' = p M.
void CopyMatrix(float* target, const float* source);
void MultiplyMatrix(float* target, const float* a, const float* b);
void RotationXMatrix(float* target, float radians);
void RotationYMatrix(float* target, float radians);
void IdentityMatrix(float* target);
// The inverse of an affine matrix; the identity when its 3x3 block is singular.
void InvertMatrix(float* target, const float* source);
// The point through the matrix; divided by w only when w is neither 1 nor 0.
void TransformPoint(const float* matrix, const float* point, float* target);
inline Vec3 TransformPoint(const GameMatrix& m, const Vec3& p) {
  Vec3 out;
  TransformPoint(m.data(), p.data(), out.data());
  return out;
}

// The block's world matrix from its position, pitch and yaw (roll unused).
void BuildTransformMatrix(TransformBlock& block);
// The entity takes the block's position and rotation, local.
void ApplyTransformToEntity(const TransformBlock& block, Handle entity);
// The record's block from its entity's local position and rotation, with the
// world matrix and its inverse. Nothing happens while the record has no entity.
void TransformFromEntity(SpaceObjectRecord& record);

}  // namespace sw
