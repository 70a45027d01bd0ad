// The maps on the graphics card, read back: the height map follows sample
// writes texel by texel, the sobel pass gives the normals GetNormal gives,
// layer weights land in their channel at the right texel and nowhere else,
// hidden tiles reach the visibility map, and alpha maps save and load.
#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/platform/glcaps.h"
#include "engine/render/draw2d.h"
#include "engine/texture/gl_pixel_store.h"
#include "include/engine.h"
#include "terrain_fixture.h"

namespace terrain_test {
namespace {

std::vector<float> ReadLuminance(TTexture& texture, int size) {
  std::vector<float> texels(static_cast<std::size_t>(size) * size);
  texture.Bind(0);
  PixelStoreScope store;
  store.Pack(size, 1);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_LUMINANCE, GL_FLOAT, texels.data());
  return texels;
}

std::vector<std::uint8_t> ReadRGBA(TTexture& texture, int size) {
  std::vector<std::uint8_t> texels(static_cast<std::size_t>(size) * size * 4);
  texture.Bind(0);
  PixelStoreScope store;
  store.Pack(size, 1);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
  return texels;
}

std::size_t MapIndex(int column, int row, int size) {
  return static_cast<std::size_t>(column) + static_cast<std::size_t>(row) * size;
}

// A hill: samples rise and fall smoothly over the terrain.
void Hill(TTerrain& t) {
  const int n = t.resolution;
  for (int x = 0; x < n; ++x)
    for (int y = 0; y < n; ++y) {
      const float dx = (x - n * 0.4f) / n, dy = (y - n * 0.6f) / n;
      t.SetHeight(x, y, 0.08f * std::exp(-12 * (dx * dx + dy * dy)), 0);
    }
}

TEST_F(TerrainTest, TheHeightMapFollowsEachWrittenSample) {
  Ref<TTerrain> t = Make(64);
  ASSERT_TRUE(t);
  ASSERT_TRUE(t->heightmap);
  EXPECT_EQ(t->heightmap->Width(0), 64);
  // Other vendors keep one 32-bit float channel.
  if (GLVendorId() != ENGINE_VENDOR_NVIDIA) {
    EXPECT_EQ(t->heightmapformat, GL_LUMINANCE32F_ARB);
  }
  // Attached to its 64 x 64 buffer, or the one line that says why not.
  const bool attached = t->heightbuffer->GetColorBuffer(0) == t->heightmap.get();
  EXPECT_EQ(LogCount("Failed to attach heightmap to buffer - "), attached ? 0 : 1);

  t->SetHeight(5, 9, 0.5f, 1);
  t->SetHeight(6, 9, 0.25f, 0);  // not uploaded
  std::vector<float> texels = ReadLuminance(*t->heightmap, 64);
  EXPECT_NEAR(texels[MapIndex(5, 9, 64)], 32767 / 65535.0f, 1e-6f);
  EXPECT_EQ(texels[MapIndex(6, 9, 64)], 0);
  EXPECT_EQ(texels[MapIndex(9, 5, 64)], 0);
  // The last column's texel, alone.
  t->SetHeight(63, 7, 1.0f, 0);
  t->UpdateHeightmap(63, 7, 1, 1);
  texels = ReadLuminance(*t->heightmap, 64);
  EXPECT_EQ(texels[MapIndex(63, 7, 64)], 1.0f);
  EXPECT_EQ(texels[MapIndex(6, 9, 64)], 0) << "only the rectangle asked for";
  // A rectangle reaching past the edge is clipped; the whole map at once.
  t->UpdateHeightmap(60, 60, 10, 10);
  t->UpdateHeightmap(-1, -1, 1, 1);
  texels = ReadLuminance(*t->heightmap, 64);
  EXPECT_NEAR(texels[MapIndex(6, 9, 64)], 16383 / 65535.0f, 1e-6f);
  // Read back into the samples, they come out as they went in.
  const std::vector<std::uint16_t> before = AllSamples(*t);
  t->GetHeightmap(-1, -1, 1, 1);
  EXPECT_EQ(AllSamples(*t), before);
}

TEST_F(TerrainTest, TheSobelPassGivesTheNormalsOfGetNormal) {
  Ref<TTerrain> t = Make(128);
  ASSERT_TRUE(t);
  ASSERT_TRUE(t->filter_normals) << "sobel.frag from the engine's data";
  // Flat and upward after creation.
  std::vector<std::uint8_t> texels = ReadRGBA(*t->normaltexture, 128);
  EXPECT_NEAR(texels[4 * MapIndex(17, 33, 128) + 0], 128, 1);
  EXPECT_EQ(texels[4 * MapIndex(17, 33, 128) + 1], 255);

  Hill(*t);
  t->UpdateHeightmap(-1, -1, 1, 1);
  t->UpdateNormals(-1, -1, 1, 1);
  texels = ReadRGBA(*t->normaltexture, 128);
  int worst = 0;
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) {
      TVec3 n;
      t->GetNormal(x, y, n);
      const std::uint8_t* texel = &texels[4 * MapIndex(x, y, 128)];
      const float expected[3] = {n.x, n.y, n.z};
      for (int c = 0; c < 3; ++c)
        worst = std::max(worst, std::abs(texel[c] - static_cast<int>(std::lround((expected[c] * 0.5f + 0.5f) * 255))));
    }
  EXPECT_LE(worst, 2) << "largest difference in 8-bit steps";
  TVec3 slope;
  t->GetNormal(9, 70, slope);
  ASSERT_GT(std::abs(slope.x), 0.1f) << "the hill leans there";
  const std::vector<std::uint8_t> hill = texels;

  // Only the rectangle asked for is drawn again.
  for (int x = 0; x < 128; ++x)
    for (int y = 0; y < 128; ++y) t->SetHeight(x, y, 0, 0);
  t->UpdateHeightmap(-1, -1, 1, 1);
  t->UpdateNormals(10, 60, 20, 20);
  texels = ReadRGBA(*t->normaltexture, 128);
  EXPECT_EQ(texels[4 * MapIndex(20, 70, 128) + 1], 255) << "flat again inside";
  EXPECT_NEAR(texels[4 * MapIndex(20, 70, 128) + 0], 128, 1);
  EXPECT_EQ(texels[4 * MapIndex(9, 70, 128) + 0], hill[4 * MapIndex(9, 70, 128) + 0]) << "kept outside";
  EXPECT_EQ(texels[4 * MapIndex(30, 70, 128) + 0], hill[4 * MapIndex(30, 70, 128) + 0]);
}

TEST_F(TerrainTest, ALayerWeightLandsInItsChannelAtColumnYRowX) {
  Ref<TTerrain> t = Make(64);
  ASSERT_TRUE(t);
  std::vector<std::uint8_t> pattern(64 * 64 * 4);
  for (std::size_t i = 0; i < pattern.size(); ++i) pattern[i] = static_cast<std::uint8_t>(i * 7 % 251);
  t->SetAlphaData(pattern.data());
  ASSERT_EQ(ReadRGBA(*t->alphatexture, 64), pattern);

  const TVec4 colour{0.25f, 0.5f, 0.75f, 1};
  draw2d::SetColor(colour);
  t->SetAlpha(3, 5, 1.0f, 2);
  std::vector<std::uint8_t> expected = pattern;
  expected[4 * MapIndex(5, 3, 64) + 1] = 255;  // green of column 5, row 3
  EXPECT_EQ(ReadRGBA(*t->alphatexture, 64), expected);
  t->SetAlpha(0, 63, 0.5f, 4);
  expected[4 * MapIndex(63, 0, 64) + 3] = 127;  // Int(0.5 * 255)
  EXPECT_EQ(ReadRGBA(*t->alphatexture, 64), expected);

  // Layer 0 has no channel; other layers and texture indices do not exist.
  t->SetAlpha(3, 5, 0.0f, 0);
  const int warnings = LogCount("Warning: Terrain layer");
  t->SetAlpha(3, 5, 0.0f, 5);
  t->SetAlpha(3, 5, 0.0f, -1);
  ::BlendTerrainTexture(t.get(), 3, 5, 0.0f, 9);
  EXPECT_EQ(LogCount("Warning: Terrain layer"), warnings + 3);
  t->SetAlpha(64, 0, 1.0f, 1);  // outside
  EXPECT_EQ(ReadRGBA(*t->alphatexture, 64), expected);

  // A whole channel at once, the others kept.
  t->SetAlpha(-1, 0, 0.5f, 1);
  const std::vector<std::uint8_t> after = ReadRGBA(*t->alphatexture, 64);
  for (std::size_t i = 0; i < after.size(); i += 4) {
    ASSERT_TRUE(after[i] == 127 || after[i] == 128) << int(after[i]);
    ASSERT_EQ(after[i + 1], expected[i + 1]);
    ASSERT_EQ(after[i + 3], expected[i + 3]);
  }
  const TVec4& now = draw2d::GetColor();
  EXPECT_TRUE(now.x == colour.x && now.y == colour.y && now.z == colour.z && now.w == colour.w)
      << "the host's 2D colour stays";
  draw2d::SetColor({1, 1, 1, 1});
}

TEST_F(TerrainTest, LayerPlanesReadWriteAndShiftLeft) {
  Ref<TTerrain> t = Make(64);
  ASSERT_TRUE(t);
  std::vector<std::uint8_t> r(64 * 64), g(64 * 64), b(64 * 64), a(64 * 64);
  for (std::size_t i = 0; i < r.size(); ++i) r[i] = 10, g[i] = static_cast<std::uint8_t>(i), b[i] = 30, a[i] = 40;
  for (auto [layer, plane] : {std::pair{1, &r}, {2, &g}, {3, &b}, {4, &a}}) t->SetLayerAlphaData(layer, plane->data());
  std::vector<std::uint8_t> got(64 * 64);
  t->GetLayerAlphaData(2, got.data());
  EXPECT_EQ(got, g);
  EXPECT_THROW(t->GetLayerAlphaData(0, got.data()), EngineError);
  EXPECT_THROW(t->SetLayerAlphaData(5, got.data()), EngineError);
  // Layer 2 out: red stays, blue moves to green, alpha to blue and stays.
  t->ShiftAlphaChannelsLeft(2);
  const std::vector<std::uint8_t> texels = ReadRGBA(*t->alphatexture, 64);
  EXPECT_EQ(texels[0], 10);
  EXPECT_EQ(texels[1], 30);
  EXPECT_EQ(texels[2], 40);
  EXPECT_EQ(texels[3], 40);
  t->ShiftAlphaChannelsLeft(4);
  EXPECT_EQ(ReadRGBA(*t->alphatexture, 64), texels);
}

// Fills a terrain's alpha map with texel bytes i * step % modulus, which
// it answers.
std::vector<std::uint8_t> PaintAlpha(TTerrain& t, std::size_t step, std::size_t modulus) {
  std::vector<std::uint8_t> pattern(static_cast<std::size_t>(t.resolution) * t.resolution * 4);
  for (std::size_t i = 0; i < pattern.size(); ++i) pattern[i] = static_cast<std::uint8_t>(i * step % modulus);
  t.SetAlphaData(pattern.data());
  return pattern;
}

TEST_F(TerrainTest, AnAlphaMapSavesAndLoadsBackTexelForTexel) {
  Ref<TTerrain> t = Make(64);
  ASSERT_TRUE(t);
  const std::vector<std::uint8_t> pattern = PaintAlpha(*t, 13, 253);
  const std::string png = TempPath("alpha.png");
  ASSERT_EQ(::SaveTerrainAlphamap(t.get(), png.c_str()), 1);
  EXPECT_EQ(t->SaveAlphaMap(TempPath("alpha.gif")), 0);

  Ref<TTerrain> other = Make(64);
  ASSERT_TRUE(other);
  ASSERT_EQ(::LoadTerrainAlphamap(other.get(), png.c_str()), 1);
  EXPECT_EQ(ReadRGBA(*other->alphatexture, 64), pattern);
  // An image of another size changes nothing.
  Ref<TTerrain> big = Make(128);
  ASSERT_TRUE(big);
  const std::vector<std::uint8_t> before = ReadRGBA(*big->alphatexture, 128);
  EXPECT_EQ(LoadTerrainAlphamap(*big, png), 0);
  EXPECT_EQ(ReadRGBA(*big->alphatexture, 128), before);
  EXPECT_EQ(LoadTerrainAlphamap(*big, TempPath("missing.png")), 0);
  std::filesystem::remove(png);
}

TEST_F(TerrainTest, ADDSAlphaMapOfASideThatIsNoMultipleOf4LoadsBack) {
  // The file's sides are 104: its first 101 rows and columns are the map.
  Ref<TTerrain> t = Make(101);
  ASSERT_TRUE(t);
  const std::vector<std::uint8_t> pattern = PaintAlpha(*t, 7, 251);
  const std::string dds = TempPath("alpha101.dds");
  ASSERT_EQ(t->SaveAlphaMap(dds), 1);
  Ref<TTerrain> other = Make(101);
  ASSERT_TRUE(other);
  ASSERT_EQ(LoadTerrainAlphamap(*other, dds), 1);
  EXPECT_EQ(ReadRGBA(*other->alphatexture, 101), pattern);
  // Only the terrain's own side raised to a multiple of 4 is taken so.
  Ref<TTerrain> smaller = Make(98);
  ASSERT_TRUE(smaller);
  EXPECT_EQ(LoadTerrainAlphamap(*smaller, dds), 0);
  std::filesystem::remove(dds);
}

TEST_F(TerrainTest, HiddenTilesReachTheVisibilityMap) {
  Ref<TTerrain> t = Make(64);
  ASSERT_TRUE(t);
  t->SetTileVisibility(4, 7, 0, 1);
  t->SetTileVisibility(60, 2, 0, 0);  // not uploaded yet
  ASSERT_TRUE(t->visibilitytexture);
  std::vector<std::uint8_t> texels = ReadRGBA(*t->visibilitytexture, 64);
  EXPECT_EQ(texels[4 * MapIndex(4, 7, 64)], 0);
  EXPECT_EQ(texels[4 * MapIndex(7, 4, 64)], 255);
  EXPECT_EQ(texels[4 * MapIndex(60, 2, 64)], 255);
  t->UpdateVisibilityTexture(60, 2, 1, 1);
  texels = ReadRGBA(*t->visibilitytexture, 64);
  EXPECT_EQ(texels[4 * MapIndex(60, 2, 64)], 0);
}

TEST_F(TerrainTest, TheColourMapIsMadeOnceForASizeAndBoundOnUnit10) {
  Ref<TTerrain> t = Make(64);
  ASSERT_TRUE(t);
  t->GenerateColorMap(32);
  ASSERT_TRUE(t->colormapbuffer);
  EXPECT_EQ(t->colormapbuffer->Width(), 32);
  const TBuffer* first = t->colormapbuffer.get();
  t->GenerateColorMap(32);
  EXPECT_EQ(t->colormapbuffer.get(), first) << "kept for the same size";
  t->GenerateColorMap(16);
  EXPECT_EQ(t->colormapbuffer->Width(), 16);
  GLint bound = 0;
  glActiveTexture(GL_TEXTURE10);
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  glActiveTexture(GL_TEXTURE0);
  EXPECT_EQ(bound, t->colormapbuffer->GetColorBuffer(0)->Index());
}

}  // namespace
}  // namespace terrain_test
