/*
 * Builds the lit test frames and the scene pieces the light tests share: walls, blocks, aimed
 * lights and the expected colour of a lit pixel.
 */
#include "light_fixture.h"

#include <GL/glew.h>

#include "engine/mesh/primitives.h"
#include "engine/render/light.h"

namespace light_test {

void LightFrameTest::SetUp() {
  FrameTest::SetUp();
  // Without a framework there is no world to set up, so the scene is skipped.
  if (!fw_) return;
  Plain({0, 0, 0, 1}, kSize, kSize);
  World().AmbientLight = kAmbient;
  render::SetShadowQuality(2);
}

void LightFrameTest::TearDown() {
  // Tests change the global shadow quality, so it is reset to 2 for the tests that follow.
  render::SetShadowQuality(2);
  FrameTest::TearDown();
}

Ref<TMesh> LightFrameTest::Wall(float distance, const TVec4& colour) {
  Ref<TMesh> wall = CreateCube(nullptr);
  wall->SetScalef(40, 40, 0.2f);
  // The extra 0.1 pushes the wall back so that its thickness lies behind `distance`.
  wall->SetPositionf(0, 0, distance + 0.1f, 1);
  wall->SetColor(colour.Pointer(), 0);
  return wall;
}

Ref<TMesh> LightFrameTest::Block(const TVec3& position, float edge) {
  Ref<TMesh> block = CreateCube(nullptr);
  block->SetScalef(edge, edge, edge);
  block->SetPosition(position, 1);
  return block;
}

void LightFrameTest::Aim(TEntity& light, const TVec3& at) {
  const TVec3 from = light.GetPosition(1);
  light.AlignToVectorf(at.x - from.x, at.y - from.y, at.z - from.z, 3, 1, 0);
}

Rgb LightFrameTest::Lit(const TVec4& albedo, float factor) {
  // For example, an albedo of (0.8, 0.6, 0.4) under a factor of 0.2 gives Byte(0.16), Byte(0.12)
  // and Byte(0.08).
  return {Byte(albedo.x * factor), Byte(albedo.y * factor), Byte(albedo.z * factor)};
}

}  // namespace light_test
