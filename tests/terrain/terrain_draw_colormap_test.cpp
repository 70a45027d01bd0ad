// The colour map: the terrain program in colour-map mode paints the layers
// blended and flat, texel (c, r) showing the terrain around sample
// (c, r) x resolution / size, with the alpha map's weights and the layers'
// height limits.
#include "terrain_draw_fixture.h"

namespace terrain_test {
namespace {

TEST_F(TerrainDrawTest, TheColourMapShowsTheLayersWhereTheyLie) {
  Ref<TTerrain> t = Make(64);
  ASSERT_TRUE(t);
  const TVec4 red{1, 0, 0, 1}, green{0, 1, 0, 1}, blue{0, 0, 1, 1};
  t->layer[0]->color = red;
  // Layer 1 by the alpha map where x < 32 (the map's row is the sample's x).
  t->layer[1]->color = green;
  std::vector<std::uint8_t> plane(64 * 64, 0);
  for (int x = 0; x < 32; ++x)
    for (int y = 0; y < 64; ++y) plane[static_cast<std::size_t>(x) * 64 + y] = 255;
  t->SetLayerAlphaData(1, plane.data());
  // Layer 2 fitted to the ground above 100 units: the samples with y >= 32
  // stand at 250.
  TTerrainLayer& high = *t->layer[2];
  high.color = blue;
  high.fit = 1;
  high.minheight = 100;
  std::vector<std::uint16_t> samples(64 * 64, 0);
  for (int y = 32; y < 64; ++y)
    for (int x = 0; x < 64; ++x) samples[static_cast<std::size_t>(y) * 64 + x] = 32768;
  t->SetHeightData(samples.data());

  t->GenerateColorMap(32);
  ASSERT_TRUE(t->colormapbuffer);
  const Pixels map = ReadTexture(*t->colormapbuffer->GetColorBuffer(0));
  ASSERT_EQ(map.Width(), 32);
  for (int r = 0; r < 32; ++r)
    for (int c = 0; c < 32; ++c) {
      const TVec4& expected = r >= 16 ? blue : c < 16 ? green : red;
      ASSERT_TRUE(Near(map.At(c, r), ToRgba(expected))) << c << ", " << r << ": " << map.At(c, r);
    }
}

}  // namespace
}  // namespace terrain_test
