// The surface exports as a host calls them.
#include <cmath>
#include <limits>

#include "engine/material/material_commands.h"
#include "include/engine.h"
#include "surface_fixture.h"

namespace surface_test {
namespace {

using namespace engine;

// A NaN component stands for a missing value, which the exports fill from the component before it.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST_F(SurfaceTest, ColourExportsScaleBy255AndRepeatMissingComponents) {
  // Worked values: 0.5 times 255 is 127.5, truncated to 127; 2 times 255 is 510, and 510 mod 256
  // is 254; -1/255 times 255 is -1, stored as 255.
  auto s = MakeSurface({{0, 0, 0}}, {});
  struct Case {
    float in[4];
    int stored[4];
  } cases[] = {
      {{1, 0.5f, 0, 1}, {255, 127, 0, 255}},
      {{1, kNaN, 0, kNaN}, {255, 255, 0, 0}},     // NaN takes the component before it
      {{0.999f, 0.25f, 0.1f, 0.004f}, {254, 63, 25, 1}},  // truncated toward zero
      {{2, -1.0f / 255, 0, 1}, {254, 255, 0, 255}},       // stored modulo 256
  };
  for (const Case& c : cases) {
    ::SetVertexColor(s.get(), 0, c.in);
    EXPECT_EQ(s->VertexRed(0), c.stored[0]);
    EXPECT_EQ(s->VertexGreen(0), c.stored[1]);
    EXPECT_EQ(s->VertexBlue(0), c.stored[2]);
    EXPECT_EQ(s->VertexAlpha(0), c.stored[3]);
    float out[4];
    ::GetVertexColor(s.get(), 0, out);
    // Reading a colour back divides each stored byte by 255, so the input is not returned, only
    // its stored form.
    for (int k = 0; k < 4; ++k) EXPECT_EQ(out[k], c.stored[k] / 255.0f);
  }
}

TEST_F(SurfaceTest, AddVertexWithoutNormalOrCoordinatesMakesPositionsOnly) {
  auto s = New<TSurface>();
  const float positions[3][3] = {{0, 0, 0}, {1, kNaN, 0}, {0, 1, 0}};
  // Each AddVertex returns the new vertex's index, 0 to 2, and null normal and coordinate pointers
  // create no array for them.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(::AddVertex(s.get(), positions[i], nullptr, nullptr), i);
  EXPECT_FALSE(s->normalarray || s->texcoordarray[0] || s->colorarray);
  EXPECT_EQ(::CountVertices(s.get()), 3);
  float p[3];
  ::GetVertexPosition(s.get(), 1, p);
  EXPECT_EQ(p[1], 1);  // the NaN repeated x
  EXPECT_EQ(::AddTriangle(s.get(), 0, 1, 2), 0);
  EXPECT_EQ(::CountTriangles(s.get()), 1);
  EXPECT_EQ(::TriangleVertex(s.get(), 0, 2), 2);

  const float uv[2] = {0.5f, kNaN};
  ::SetVertexTexCoords(s.get(), 2, uv, 0);
  float read[2] = {9, 9};
  ::GetVertexTexCoords(s.get(), 2, read, 0);
  // The NaN v copied u, so it reads 0.5; unit 1 has no array, so both of its coordinates read 0.
  EXPECT_EQ(read[1], 0.5f);
  ::GetVertexTexCoords(s.get(), 2, read, 1);
  EXPECT_EQ(read[0], 0);
  EXPECT_EQ(read[1], 0);

  const float up[3] = {0, 1, kNaN};
  ::SetVertexNormal(s.get(), 0, up);
  float n[3];
  ::GetVertexNormal(s.get(), 0, n);
  // The NaN z copied y and reads 1; vertex 1 was added before the normal array existed and reads a
  // zero normal.
  EXPECT_EQ(n[2], 1);
  ::GetVertexNormal(s.get(), 1, n);
  EXPECT_EQ(n[1], 0);
}

TEST_F(SurfaceTest, PaintSurfaceWithZeroClearsTheMaterial) {
  auto s = MakeSurface({{0, 0, 0}}, {});
  auto material = engine::CreateMaterial();
  ::PaintSurface(s.get(), material.get());
  EXPECT_EQ(::GetSurfaceMaterial(s.get()), material.get());
  ::PaintSurface(s.get(), nullptr);
  EXPECT_EQ(::GetSurfaceMaterial(s.get()), nullptr);
}

}  // namespace
}  // namespace surface_test
