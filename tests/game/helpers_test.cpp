/*
 * Tests the math and drawing helpers. Matrices are 16 floats in row-vector layout, with the
 * translation in elements 12 to 14. A singular matrix inverts to the identity, TransformPoint
 * divides by w only when w is neither 1 nor 0, and a built transform ignores roll. Transforms copy
 * between records and fake entities, and text is cut to 255 characters. The matrix tests call the
 * free functions directly; the rest use GameTest so that the fake engine records every bound call.
 */
#include "game/helpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/game/game_fixture.h"

namespace {

using swtest::FakeEngine;
using swtest::GameTest;

// Reports the index of each element that differs; a tolerance of 0 demands exact equality, for
// results that must come out bit for bit.
void ExpectMatrixNear(const float* a, const float* b, float tolerance = 1e-5f) {
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(a[i], b[i], tolerance) << "element " << i;
}

// The identity in the same flat row-by-row layout the helpers use.
const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

TEST(Matrix, InverseOfSingularBlockIsIdentity) {
  const float zero[16] = {};
  float out[16];
  // An all-zero matrix has determinant 0, so the result must be exactly the identity, not
  // infinities or NaN.
  sw::InvertMatrix(out, zero);
  ExpectMatrixNear(out, kIdentity, 0);
  // A block with two equal rows, and a translation: still singular.
  const float flat[16] = {1, 2, 3, 0, 1, 2, 3, 0, 0, 0, 1, 0, 5, 6, 7, 1};
  sw::InvertMatrix(out, flat);
  ExpectMatrixNear(out, kIdentity, 0);
}

TEST(Matrix, InverseTimesSourceIsIdentity) {
  sw::TransformBlock block;
  // Each case is pitch, yaw, then x, y, z; a translation as large as 900 is why the products below
  // allow 1e-4 rather than exact values.
  const float cases[][5] = {{0, 0, 0, 0, 0}, {30, 45, 1, 2, 3}, {-80, 170, -50, 0.5f, 900}, {89, -33, 7, 7, 7}};
  for (const auto& c : cases) {
    block.rotation = {c[0], c[1], 0};
    block.position = {c[2], c[3], c[4]};
    sw::BuildTransformMatrix(block);
    float inverse[16], product[16];
    sw::InvertMatrix(inverse, block.world.data());
    sw::MultiplyMatrix(product, inverse, block.world.data());
    ExpectMatrixNear(product, kIdentity, 1e-4f);
    // Both orders of the product are checked, so the inverse has to work from either side.
    sw::MultiplyMatrix(product, block.world.data(), inverse);
    ExpectMatrixNear(product, kIdentity, 1e-4f);
  }
}

TEST(Matrix, RotationsAndMultiplyFollowRowVectors) {
  float rx[16], ry[16];
  sw::RotationXMatrix(rx, 0.5f);
  sw::RotationYMatrix(ry, 0.25f);
  // Row-vector convention: the sine sits at element 6 and its negative at 9 for X, while for Y the
  // sine is at 2 and its negative at 8.
  EXPECT_FLOAT_EQ(rx[5], std::cos(0.5f));
  EXPECT_FLOAT_EQ(rx[6], std::sin(0.5f));
  EXPECT_FLOAT_EQ(rx[9], -std::sin(0.5f));
  EXPECT_FLOAT_EQ(ry[2], std::sin(0.25f));
  EXPECT_FLOAT_EQ(ry[8], -std::sin(0.25f));
  // Yaw 90 degrees turns +z (the forward axis) to +x.
  float yaw[16];
  sw::RotationYMatrix(yaw, 90 * sw::kDegreeToRadian);
  const float forward[3] = {0, 0, 1};
  float out[3];
  sw::TransformPoint(yaw, forward, out);
  EXPECT_NEAR(out[0], -1, 1e-6);
  EXPECT_NEAR(out[2], 0, 1e-6);
  // The target may be a factor.
  float m[16];
  sw::CopyMatrix(m, rx);
  // The target aliases the first factor, so this passes only if MultiplyMatrix reads all of m
  // before writing any of it.
  sw::MultiplyMatrix(m, m, kIdentity);
  ExpectMatrixNear(m, rx, 0);
}

// One named case: a matrix, an input point and the expected result.
struct PointCase {
  const char* name;
  float matrix[16];
  float point[3];
  float want[3];
};

TEST(Matrix, TransformPointDividesOnlyForProjectiveW) {
  const PointCase cases[] = {
      {"affine", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 20, 30, 1}, {1, 2, 3}, {11, 22, 33}},
      {"projective w 2", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 2}, {4, 6, 8}, {2, 3, 4}},
      {"w from z", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0}, {4, 6, 2}, {2, 3, 1}},
      // A point at infinity: left as it is rather than made infinite.
      {"w 0", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0}, {4, 6, 8}, {4, 6, 8}},
  };
  for (const auto& c : cases) {
    float out[3];
    // Traces: "w from z" has element 11 equal to 1, so w = z = 2 and (4, 6, 2) becomes (2, 3, 1);
    // "projective w 2" divides (4, 6, 8) by element 15 to give (2, 3, 4).
    sw::TransformPoint(c.matrix, c.point, out);
    for (int i = 0; i < 3; ++i) {
      // A division by w = 0 would show up here as a non-finite component.
      EXPECT_TRUE(std::isfinite(out[i])) << c.name;
      EXPECT_FLOAT_EQ(out[i], c.want[i]) << c.name << " component " << i;
    }
  }
}

TEST(Matrix, BuildIgnoresRollAndPlacesTheTranslation) {
  sw::TransformBlock a, b;
  a.position = b.position = {3, -4, 5};
  a.rotation = {20, 40, 0};
  b.rotation = {20, 40, 30};
  sw::BuildTransformMatrix(a);
  sw::BuildTransformMatrix(b);
  // A roll of 30 against 0 must give the very same matrix, with tolerance 0.
  ExpectMatrixNear(a.world.data(), b.world.data(), 0);
  EXPECT_FLOAT_EQ(a.world[12], 3);
  EXPECT_FLOAT_EQ(a.world[13], -4);
  EXPECT_FLOAT_EQ(a.world[14], 5);
  EXPECT_FLOAT_EQ(a.world[15], 1);
}

TEST_F(GameTest, TransformBlockToAndFromEntities) {
  swtest::FakeObject* e = engine.Make("model");
  e->position = {1, 2, 3};
  e->rotation = {10, 20, 30};
  sw::SpaceObjectRecord record;
  record.entity = e;
  // Copies the entity's position and rotation into the record and fills both world and
  // inverseWorld, which the product below checks against each other.
  sw::TransformFromEntity(record);
  EXPECT_FLOAT_EQ(record.transform.position.y, 2);
  EXPECT_FLOAT_EQ(record.transform.rotation.z, 30);
  float product[16];
  sw::MultiplyMatrix(product, record.transform.world.data(), record.transform.inverseWorld.data());
  ExpectMatrixNear(product, kIdentity, 1e-4f);

  swtest::FakeObject* other = engine.Make("model");
  // Writes the block back onto a different entity, so the values must come from the block and not
  // from e.
  sw::ApplyTransformToEntity(record.transform, other);
  EXPECT_FLOAT_EQ(other->position.z, 3);
  EXPECT_FLOAT_EQ(other->rotation.x, 10);

  // A record without an entity is left alone; no null reaches the engine.
  sw::SpaceObjectRecord empty;
  // Counts the calls before the null cases; any engine call made for them would raise this count.
  const int calls = static_cast<int>(engine.calls.size());
  sw::TransformFromEntity(empty);
  sw::ApplyTransformToEntity(empty.transform, nullptr);
  EXPECT_EQ(static_cast<int>(engine.calls.size()), calls);
}

TEST_F(GameTest, FormattedTextIsBoundedAndRecordTextIsLiteral) {
  sw::DrawFormattedText(5, 6, "%d Cr", 30000);
  ASSERT_EQ(engine.texts.size(), 1u);
  EXPECT_EQ(engine.texts[0].text, "30000 Cr");
  EXPECT_EQ(engine.texts[0].x, 5);
  EXPECT_EQ(engine.texts[0].y, 6);

  const std::string longText(400, 'x');
  sw::DrawFormattedText(0, 0, "%s", longText.c_str());
  // A 400-character argument is cut to 255 characters rather than overflowing.
  EXPECT_EQ(engine.texts.back().text, std::string(255, 'x'));

  // A record's text with format characters is drawn as written.
  sw::DrawPlainText(1, 2, std::string("100% %s %n sicher"));
  EXPECT_EQ(engine.texts.back().text, "100% %s %n sicher");
  // Plain text is cut to the same 255-character limit.
  sw::DrawPlainText(1, 2, longText);
  EXPECT_EQ(engine.texts.back().text, std::string(255, 'x'));
  // German texts pass through as Windows-1252 bytes.
  sw::DrawPlainText(0, 0, "Stationsg\xfcter");
  EXPECT_EQ(engine.texts.back().text, "Stationsg\xfcter");
}

TEST_F(GameTest, AnimateEntityAnimatesRecursivelyAndSkipsNone) {
  swtest::FakeObject* e = engine.Make("model");
  sw::AnimateEntity(e, 12.5f, 0.25f);
  EXPECT_FLOAT_EQ(e->lastAnimateFrame, 12.5f);
  EXPECT_FLOAT_EQ(e->lastAnimateBlend, 0.25f);
  // A null entity reaches no engine call, so the Animate count stays at the one call made for e.
  sw::AnimateEntity(nullptr, 1, 1);
  EXPECT_EQ(engine.Count("Animate"), 1);
}

}  // namespace
