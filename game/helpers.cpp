/*
 * Thin helpers over the engine's text and animation calls and over the game's own row-major 4x4
 * matrices. The text helpers format or copy into a 256-byte stack buffer before DrawText, so a
 * drawn text never exceeds 255 characters. The matrix functions build rotations and a translation,
 * multiply through a temporary and invert the affine part. BuildTransformMatrix and
 * TransformFromEntity apply them to a TransformBlock, rebuilding the world matrix and then its
 * inverse from an entity's position and rotation.
 */
#include "game/helpers.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace sw {

void AnimateEntity(Handle entity, float frame, float blend) {
  // A null entity is skipped rather than passed to the engine.
  if (!entity) return;
  Animate(entity, frame, blend, 0, 1);
}

namespace {
constexpr size_t kTextBufferSize = 256;  // at most 255 characters drawn

std::string FormatList(const char* format, va_list args) {
  char buffer[kTextBufferSize];
  // A null format formats as empty; vsnprintf stops at 255 characters plus the terminator, so a
  // 300-character result keeps its first 255.
  const int written = std::vsnprintf(buffer, sizeof buffer, format ? format : "", args);
  // A negative result is an encoding error that leaves the buffer undefined, so it is cleared to
  // the empty text.
  if (written < 0) buffer[0] = '\0';
  return buffer;
}
}  // namespace

std::string FormatText(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = FormatList(format, args);
  va_end(args);
  return text;
}

void DrawFormattedText(int x, int y, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::string text = FormatList(format, args);
  va_end(args);
  DrawText(text.c_str(), x, y);
}

void DrawPlainText(int x, int y, const char* text) {
  char buffer[kTextBufferSize];
  if (!text) text = "";
  // At most 255 bytes are copied, which leaves room for the terminator; the text is never read as
  // a format, so a percent sign draws as itself.
  const size_t length = strnlen(text, kTextBufferSize - 1);
  std::memcpy(buffer, text, length);
  buffer[length] = '\0';
  DrawText(buffer, x, y);
}

// memmove allows the target and the source to overlap or be the same array.
void CopyMatrix(float* target, const float* source) { std::memmove(target, source, 16 * sizeof(float)); }

void IdentityMatrix(float* target) {
  for (int i = 0; i < 16; ++i) target[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

void MultiplyMatrix(float* target, const float* a, const float* b) {
  // Through a temporary, so the target may be one of the factors.
  float r[16];
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      r[i * 4 + j] = a[i * 4 + 0] * b[0 * 4 + j] + a[i * 4 + 1] * b[1 * 4 + j] + a[i * 4 + 2] * b[2 * 4 + j] +
                     a[i * 4 + 3] * b[3 * 4 + j];
  CopyMatrix(target, r);
}

void RotationXMatrix(float* target, float radians) {
  const float c = std::cos(radians), s = std::sin(radians);
  // For row vectors this turns y toward z: the point (0,1,0) goes to (0,c,s).
  const float m[16] = {1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1};
  CopyMatrix(target, m);
}

void RotationYMatrix(float* target, float radians) {
  const float c = std::cos(radians), s = std::sin(radians);
  const float m[16] = {c, 0, s, 0, 0, 1, 0, 0, -s, 0, c, 0, 0, 0, 0, 1};
  CopyMatrix(target, m);
}

void InvertMatrix(float* target, const float* m) {
  const float det = m[0] * (m[5] * m[10] - m[6] * m[9]) - m[1] * (m[4] * m[10] - m[6] * m[8]) +
                    m[2] * (m[4] * m[9] - m[5] * m[8]);
  // Only the 3x3 block is tested, because the fourth column is taken to be 0, 0, 0, 1.
  if (det == 0.0f) {
    IdentityMatrix(target);
    return;
  }
  const float d = 1.0f / det;
  float r[16];
  r[0] = (m[5] * m[10] - m[6] * m[9]) * d;
  r[1] = (m[2] * m[9] - m[1] * m[10]) * d;
  r[2] = (m[1] * m[6] - m[2] * m[5]) * d;
  r[4] = (m[6] * m[8] - m[4] * m[10]) * d;
  r[5] = (m[0] * m[10] - m[2] * m[8]) * d;
  r[6] = (m[2] * m[4] - m[0] * m[6]) * d;
  r[8] = (m[4] * m[9] - m[5] * m[8]) * d;
  r[9] = (m[1] * m[8] - m[0] * m[9]) * d;
  r[10] = (m[0] * m[5] - m[1] * m[4]) * d;
  r[3] = r[7] = r[11] = 0.0f;
  r[15] = 1.0f;
  // The new translation is the old one through the inverted block, negated: a pure translation of
  // (5,0,0) inverts to (-5,0,0).
  for (int j = 0; j < 3; ++j) r[12 + j] = -(m[12] * r[0 + j] + m[13] * r[4 + j] + m[14] * r[8 + j]);
  CopyMatrix(target, r);
}

void TransformPoint(const float* m, const float* p, float* target) {
  const float x = p[0], y = p[1], z = p[2];
  float tx = x * m[0] + y * m[4] + z * m[8] + m[12];
  float ty = x * m[1] + y * m[5] + z * m[9] + m[13];
  float tz = x * m[2] + y * m[6] + z * m[10] + m[14];
  const float w = x * m[3] + y * m[7] + z * m[11] + m[15];
  // An affine matrix gives w 1; a point at infinity (w 0) is left undivided
  // rather than turned into infinities.
  if (w != 1.0f && w != 0.0f) {
    tx /= w;
    ty /= w;
    tz /= w;
  }
  target[0] = tx;
  target[1] = ty;
  target[2] = tz;
}

void BuildTransformMatrix(TransformBlock& block) {
  float rx[16], ry[16], t[16], rxy[16];
  RotationXMatrix(rx, block.rotation.x * kDegreeToRadian);
  RotationYMatrix(ry, block.rotation.y * kDegreeToRadian);
  IdentityMatrix(t);
  t[12] = block.position.x;
  t[13] = block.position.y;
  t[14] = block.position.z;
  // Points are row vectors, so they are pitched, then yawed, then moved: with zero rotation and
  // position (1,2,3), elements 12 to 14 hold 1, 2, 3.
  MultiplyMatrix(rxy, rx, ry);
  MultiplyMatrix(block.world.data(), rxy, t);
}

void ApplyTransformToEntity(const TransformBlock& block, Handle entity) {
  if (!entity) return;
  PositionEntity(entity, block.position.data(), 0);
  RotateEntity(entity, block.rotation.data(), 0);
}

void TransformFromEntity(SpaceObjectRecord& record) {
  if (!record.entity) return;
  TransformBlock& block = record.transform;
  EntityPosition(record.entity, block.position.data(), 0);
  EntityRotation(record.entity, block.rotation.data(), 0);
  // The world matrix must be rebuilt first, because the inverse is computed from it.
  BuildTransformMatrix(block);
  InvertMatrix(block.inverseWorld.data(), block.world.data());
}

}  // namespace sw
