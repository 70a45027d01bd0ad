// Shared pieces of the light tests: lit frames of the framework on a 64 x 64
// target, with a wall that fills the main camera's view and the world's
// ambient light set; and lights placed and aimed.
#pragma once

#include "engine/mesh/mesh.h"
#include "engine/render/light_commands.h"
#include "engine/scene/world.h"
#include "renderer_fixture.h"

namespace light_test {

using namespace engine;
using renderer_test::Byte;
using renderer_test::Image;
using renderer_test::Near;
using renderer_test::Rgb;

constexpr int kSize = 64;
constexpr TVec3 kAmbient{0.2f, 0.2f, 0.2f};

// Frames of the framework with the main camera at the origin looking along
// +z, no statistics overlay, the ambient light kAmbient, shadow quality 2.
class LightFrameTest : public renderer_test::FrameTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  TWorld& World() { return *fw_->main->world; }
  // A wall of that colour whose front face lies `distance` ahead, much wider
  // than the view.
  static Ref<TMesh> Wall(float distance, const TVec4& colour = {1, 1, 1, 1});
  // A cube of edge `edge` at the position.
  static Ref<TMesh> Block(const TVec3& position, float edge);
  // Turns a light's +z axis towards a world point.
  static void Aim(TEntity& light, const TVec3& at);
  // The byte of albedo times a light factor.
  static Rgb Lit(const TVec4& albedo, float factor);
};

}  // namespace light_test
