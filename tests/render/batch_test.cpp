// The instance batch the meshes fill: growth by doubling from one slot, the
// colour in the fourth components, skinning pointers, and Clear keeping the
// capacity.
#include <gtest/gtest.h>

#include <array>
#include <numeric>

#include "engine/render/batch.h"

namespace mesh_test {
namespace {

using namespace engine;

// Fills the 16 floats with base, base + 1, up to base + 15, so every element is distinct and its
// position can be checked by value; Matrix(100)[3] is 103.
std::array<float, 16> Matrix(float base) {
  std::array<float, 16> m;
  std::iota(m.begin(), m.end(), base);
  return m;
}

// Capacity starts at one slot, stays 1 after the first instance, becomes 2 on the second and 4 on
// the third; every call passes null skinning, so the animation array is never filled.
TEST(Batch, GrowsByDoublingAndKeepsItsCapacity) {
  Ref<TBatch> b = New<TBatch>();
  EXPECT_EQ(b->maxinstances, 1);
  const auto m = Matrix(0);
  b->AddInstance(m.data(), nullptr, nullptr);
  b->AddInstance(m.data(), nullptr, nullptr);
  EXPECT_EQ(b->maxinstances, 2);
  b->AddInstance(m.data(), nullptr, nullptr);
  EXPECT_EQ(b->maxinstances, 4) << "the third instance doubles 2 to 4";
  EXPECT_EQ(b->instance_count, 3);
  EXPECT_TRUE(b->instanceAnimMatrixArray.empty()) << "no instance had bones";

  b->Clear();
  EXPECT_EQ(b->instance_count, 0);
  EXPECT_EQ(b->maxinstances, 4);
  // The pointer taken after Clear lets the test show that four instances refill the kept capacity
  // of 4 without moving the matrix storage.
  const float* storage = b->instanceMatrix.data();
  for (int i = 0; i < 4; ++i) b->AddInstance(m.data(), nullptr, nullptr);
  EXPECT_EQ(b->instanceMatrix.data(), storage) << "no reallocation after Clear";

  // Several at once, taken as they are.
  const auto more = Matrix(100);
  std::array<float, 32> two{};
  std::copy(more.begin(), more.end(), two.begin());
  std::copy(more.begin(), more.end(), two.begin() + 16);
  // Two matrices back to back take instance_count from 4 to 6; element 3 of the sixth instance
  // staying 103 shows that AddInstances keeps the fourth components as given.
  b->AddInstances(two.data(), 2);
  EXPECT_EQ(b->instance_count, 6);
  EXPECT_GE(b->maxinstances, 6);
  EXPECT_EQ(b->InstanceMatrix(5)[3], 103) << "no colour is put in";
}

TEST(Batch, ColourRidesInTheFourthComponentOfEachRow) {
  Ref<TBatch> b = New<TBatch>();
  const auto m = Matrix(0);
  const TVec4 red{1, 0, 0, 0.5f};
  static const float bones[16] = {};
  b->AddInstance(m.data(), nullptr, nullptr);
  // Red (1, 0, 0, 0.5) goes into elements 3, 7, 11 and 15, the fourth component of each row, while
  // the first three of each row keep the matrix; the first instance, given no colour, gets 1 in
  // all four places.
  b->AddInstance(m.data(), bones, &red);
  const float* first = b->InstanceMatrix(0);
  const float* second = b->InstanceMatrix(1);
  for (int row = 0; row < 4; ++row) {
    for (int col = 0; col < 3; ++col) EXPECT_EQ(second[row * 4 + col], m[static_cast<std::size_t>(row * 4 + col)]);
    EXPECT_EQ(first[row * 4 + 3], 1) << "white without a colour";
  }
  EXPECT_EQ(second[3], 1);
  EXPECT_EQ(second[7], 0);
  EXPECT_EQ(second[11], 0);
  EXPECT_EQ(second[15], 0.5f);
  EXPECT_EQ(b->InstanceSkinning(0), nullptr);
  // The skinning pointer is kept as passed: null for the first instance and the address of bones
  // for the second.
  EXPECT_EQ(b->InstanceSkinning(1), bones);
}

}  // namespace
}  // namespace mesh_test
