// Small shared helpers of the game: text drawing over the engine's DrawText,
// the animation call, and the game's own 4x4 matrices with the TransformBlock
// functions that move between world space and an object's own space.
#pragma once

#include "game/game_state.h"

namespace sw {

// pi/180 as a 32-bit float.
inline constexpr float kDegreeToRadian = 0.0174532924f;

// Animate with sequence 0, recursive.
void AnimateEntity(Handle entity, float frame, float blend);

// Formats into a 256-character buffer (at most 255 characters; a longer result
// is cut) and draws it at x, y. Only the program's own format texts are
// formats: a text from a record goes through DrawPlainText (or "%s").
void DrawFormattedText(int x, int y, const char* format, ...) __attribute__((format(printf, 3, 4)));
// Draws a text literally, cut to its first 255 characters.
void DrawPlainText(int x, int y, const char* text);
inline void DrawPlainText(int x, int y, const std::string& text) { DrawPlainText(x, y, text.c_str()); }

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
