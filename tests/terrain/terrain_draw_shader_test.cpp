// The terrain programs: the exact macro text of option combinations, the
// option mask, the cache keyed by it (one program per combination, built
// with the shadow quality of its first request), the uniforms and material
// slots a terrain's preparation sets, and the two shadow programs.
#include <GL/glew.h>

#include "engine/material/material.h"
#include "engine/material/shader_commands.h"
#include "engine/render/light.h"
#include "engine/terrain/terrain_batch.h"
#include "engine/terrain/terrain_shader.h"
#include "engine/texture/texture_commands.h"
#include "include/engine.h"
#include "terrain_draw_fixture.h"

namespace terrain_test {
namespace {

using terrain::ShaderFlags;

// Every per-layer flag, visibility and the base texture are set, but the colour map is not, so the
// mask is 0x7FFFFF without bit 15.
ShaderFlags Everything() {
  ShaderFlags f;
  f.diffuse.fill(true);
  f.bump.fill(true);
  f.vertical.fill(true);
  f.fit.fill(true);
  f.visibility = f.baseTexture = true;
  return f;
}

TEST(TerrainShaderMacros, ExactTextInTheBuildersOrder) {
  ShaderFlags some;
  some.diffuse[0] = some.bump[0] = some.diffuse[2] = some.bump[2] = true;
  some.fit[1] = some.fit[3] = true;
  some.vertical[0] = some.vertical[4] = true;
  some.visibility = some.baseTexture = some.colorMap = true;
  ShaderFlags bumpOnly;
  bumpOnly.bump[4] = true;
  struct Case {
    const char* what;
    ShaderFlags flags;
    int quality;
    std::uint32_t mask;
    const char* text;
  };
  // Layer i takes texture 2i and its bump map texture 2i + 1, the base texture and variation map
  // both name texture12, and the quality ends up as TB_LIGHTQUALITYn. The mask bits, in the order
  // of the flags array below, are 0-4 diffuse, 5-9 bump, 10-14 vertical, 15 colour map, 16
  // visibility, 17 base texture and 18-22 fit. For "some of each": diffuse 0 and 2 give 0x5, bump
  // 0 and 2 give 0x5 << 5, vertical 0 and 4 give 0x11 << 10, the three single flags give 0x7 <<
  // 15, and fit 1 and 3 give 0xA << 18.
  const Case cases[] = {
      {"nothing", ShaderFlags{}, 2, 0,
       "#define TB_TERRAINLAYERS 5\n#define TB_VARIATIONMAP texture12\n#define TB_LIGHTQUALITY2\n"},
      {"a bump map alone", bumpOnly, 0, 1u << 9,
       "#define TB_TERRAINLAYERS 5\n#define TB_BUMPMAP4 texture9\n#define TB_VARIATIONMAP texture12\n"
       "#define TB_LIGHTQUALITY0\n"},
      {"some of each", some, 1, 0x1u | 0x4u | (0x1u << 5) | (0x4u << 5) | (0x11u << 10) | (0x7u << 15) | (0xAu << 18),
       "#define TB_TERRAINLAYERS 5\n#define TB_VISIBILITYMAP\n#define TB_BASETEXTURE texture12\n"
       "#define TB_LAYER0 texture0\n#define TB_BUMPMAP0 texture1\n#define TB_LAYER2 texture4\n"
       "#define TB_BUMPMAP2 texture5\n#define TB_BLEND1\n#define TB_BLEND3\n#define TB_VARIATIONMAP texture12\n"
       "#define TB_LIGHTQUALITY1\n#define TB_LAYER0_VERTICAL\n#define TB_LAYER4_VERTICAL\n"
       "#define TB_RENDERTERRAINCOLORMAP\n"},
      {"everything but the colour map", Everything(), 3, 0x7FFFFFu & ~(1u << 15),
       "#define TB_TERRAINLAYERS 5\n#define TB_VISIBILITYMAP\n#define TB_BASETEXTURE texture12\n"
       "#define TB_LAYER0 texture0\n#define TB_BUMPMAP0 texture1\n#define TB_LAYER1 texture2\n"
       "#define TB_BUMPMAP1 texture3\n#define TB_LAYER2 texture4\n#define TB_BUMPMAP2 texture5\n"
       "#define TB_LAYER3 texture6\n#define TB_BUMPMAP3 texture7\n#define TB_LAYER4 texture8\n"
       "#define TB_BUMPMAP4 texture9\n#define TB_BLEND0\n#define TB_BLEND1\n#define TB_BLEND2\n#define TB_BLEND3\n"
       "#define TB_BLEND4\n#define TB_VARIATIONMAP texture12\n#define TB_LIGHTQUALITY3\n#define TB_LAYER0_VERTICAL\n"
       "#define TB_LAYER1_VERTICAL\n#define TB_LAYER2_VERTICAL\n#define TB_LAYER3_VERTICAL\n"
       "#define TB_LAYER4_VERTICAL\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(terrain::ShaderMacros(c.flags, c.quality), c.text);
    EXPECT_EQ(c.flags.Mask(), c.mask);
  }
}

class TerrainShaders : public TerrainDrawTest {
 protected:
  // The program test sets shadow quality 1 and then 3, so the default of 2 is put back here for
  // the tests that follow.
  void TearDown() override {
    render::SetShadowQuality(2);
    TerrainDrawTest::TearDown();
  }
  static TShaderReference& Reference(TShader* s) { return *s->reference; }
  // A uniform's floats as the program holds them.
  static std::vector<float> Value(TShader& s, const char* name, int floats) {
    std::vector<float> v(static_cast<std::size_t>(floats));
    const auto program = static_cast<GLuint>(s.reference->program);
    const GLint at = glGetUniformLocation(program, name);
    EXPECT_GE(at, 0) << name;
    if (at >= 0) glGetUniformfv(program, at, v.data());
    return v;
  }
};

TEST_F(TerrainShaders, EveryOptionBuilds) {
  std::vector<ShaderFlags> combinations{ShaderFlags{}, Everything()};
  ShaderFlags painting = Everything();
  painting.colorMap = true;
  combinations.push_back(painting);
  // The array is in bit order, so a single flag must give exactly 1 << bit, and kShaderFlagCount
  // must not exceed the array's 23 entries.
  for (int bit = 0; bit < terrain::kShaderFlagCount; ++bit) {
    ShaderFlags f;
    bool* flags[] = {&f.diffuse[0], &f.diffuse[1], &f.diffuse[2], &f.diffuse[3], &f.diffuse[4], &f.bump[0],
                     &f.bump[1], &f.bump[2], &f.bump[3], &f.bump[4], &f.vertical[0], &f.vertical[1],
                     &f.vertical[2], &f.vertical[3], &f.vertical[4], &f.colorMap, &f.visibility, &f.baseTexture,
                     &f.fit[0], &f.fit[1], &f.fit[2], &f.fit[3], &f.fit[4]};
    *flags[bit] = true;
    EXPECT_EQ(f.Mask(), 1u << bit);
    combinations.push_back(f);
  }
  // The error count is taken before any build, so a failed compile during the loop shows up as an
  // increase.
  const int errors = LogCount("Failed to load shader.");
  for (const ShaderFlags& f : combinations) {
    SCOPED_TRACE(f.Mask());
    TShader* s = terrain::TerrainShader(f);
    ASSERT_TRUE(s);
    EXPECT_EQ(Reference(s).compiled, 1);
    EXPECT_EQ(terrain::TerrainShader(f), s) << "cached";
    // Combinations with the colour map take the flat vertex program.
    EXPECT_NE(Reference(s).vertpath.find(f.colorMap ? "terrain_flat.vert" : "terrain.vert"), std::string::npos);
  }
  EXPECT_EQ(LogCount("Failed to load shader."), errors);
  for (bool hidden : {false, true}) {
    TShader* s = terrain::TerrainShadowShader(hidden);
    ASSERT_TRUE(s);
    EXPECT_EQ(Reference(s).compiled, 1);
    // The shadow program without hidden tiles has no fragment stage, so its fragpath is empty.
    EXPECT_EQ(Reference(s).fragpath.empty(), !hidden) << "the two-stage program for hidden tiles";
    EXPECT_EQ(terrain::TerrainShadowShader(hidden), s);
  }
}

TEST_F(TerrainShaders, OneProgramPerCombinationWithTheQualityOfItsFirstRequest) {
  Ref<TTerrain> a = Make(64), b = Make(64);
  ASSERT_TRUE(a && b);
  Ref<TTexture> texture = engine::CreateTexture(4, 4, ENGINE_TEXTURE_RGBA8);
  // A set-up no other test builds.
  for (TTerrain* t : {a.get(), b.get()}) {
    t->layer[3]->texture[0] = texture;
    t->layer[1]->verticalMapping = 1;
    t->layer[4]->fit = 1;
  }
  // The quality in force at a combination's first request is written into its macros as
  // TB_LIGHTQUALITY1.
  render::SetShadowQuality(1);
  TShader* first = TTerrainBatch::PrepareTerrainShader(*a, 0);
  ASSERT_TRUE(first);
  const int cached = terrain::CachedTerrainShaders();
  // b has the same flags as a, so it gets the same program and the cache does not grow.
  EXPECT_EQ(TTerrainBatch::PrepareTerrainShader(*b, 0)->reference, first->reference) << "the same layer set-up";
  EXPECT_EQ(terrain::CachedTerrainShaders(), cached);
  EXPECT_NE(Reference(first).fragSource.find("#define TB_LIGHTQUALITY1\n"), std::string::npos);

  // A bump map on layer 2 sets mask bit 7, a new combination, which is built at quality 3; a still
  // maps to its first program at quality 1.
  b->layer[2]->texture[1] = texture;
  render::SetShadowQuality(3);
  TShader* bumped = TTerrainBatch::PrepareTerrainShader(*b, 0);
  ASSERT_TRUE(bumped);
  EXPECT_NE(bumped->reference, first->reference);
  EXPECT_EQ(terrain::CachedTerrainShaders(), cached + 1);
  EXPECT_NE(Reference(bumped).fragSource.find("#define TB_BUMPMAP2 texture5\n"), std::string::npos);
  EXPECT_EQ(TTerrainBatch::PrepareTerrainShader(*a, 0)->reference, first->reference)
      << "a later quality does not reach a combination already built";
  engine::SetShader(nullptr);
}

TEST_F(TerrainShaders, PreparationSetsTheUniformsAndTheMaterialSlots) {
  Ref<TTerrain> t = Make(64);
  ASSERT_TRUE(t);
  Ref<TTexture> diffuse = engine::CreateTexture(4, 4, ENGINE_TEXTURE_RGBA8);
  Ref<TTexture> bump = engine::CreateTexture(4, 4, ENGINE_TEXTURE_RGBA8);
  Ref<TTexture> base = engine::CreateTexture(4, 4, ENGINE_TEXTURE_RGBA8);
  t->layer[1]->texture[0] = diffuse;
  t->layer[4]->texture[1] = bump;
  t->basetexture = base;
  // 90 degrees should arrive in layerrotation[1] as the pair (0, 1).
  t->layer[1]->rotation = 90;
  t->layer[2]->scale = 4;
  t->layer[3]->blend = 0.25f;
  t->layer[3]->fit = 1;
  t->layer[0]->color = {0.5f, 0.25f, 1, 1};
  // Limits at the ends of their ranges move beyond them.
  TTerrainLayer& l2 = *t->layer[2];
  // Layer 2's limits sit at the ends of their ranges, so maxslope 90 becomes 100, minheight 0
  // becomes -10 and maxheight 500 becomes 510, while minslope 5 stays. Layer 3's minslope 0
  // becomes -10 and its other limits stay. The uniform array starts at layer 1, so
  // layerconstraints[k] holds layer k + 1, and untouched layers hold the values checked for layers
  // 1 and 4.
  l2.minslope = 5, l2.maxslope = 90, l2.minheight = 0, l2.maxheight = 500;
  TTerrainLayer& l3 = *t->layer[3];
  l3.minslope = 0, l3.maxslope = 45, l3.minheight = 20, l3.maxheight = 100;

  TShader* s = TTerrainBatch::PrepareTerrainShader(*t, 0);
  ASSERT_TRUE(s);
  ASSERT_EQ(GetShader(), s);
  const auto uniform = [&](const char* name, int floats) { return Value(*s, name, floats); };
  EXPECT_EQ(uniform("terrainsize", 1), std::vector<float>{64});
  EXPECT_EQ(uniform("layerscale[2]", 1), std::vector<float>{4});
  const std::vector<float> rotation = uniform("layerrotation[1]", 2);
  EXPECT_NEAR(rotation[0], 0, 1e-6);
  EXPECT_NEAR(rotation[1], 1, 1e-6);
  EXPECT_EQ(uniform("layercolor[0]", 4), (std::vector<float>{0.5f, 0.25f, 1, 1}));
  EXPECT_EQ(uniform("layerblend[3]", 1), std::vector<float>{0.25f});
  EXPECT_EQ(uniform("layerconstraints[0]", 4), (std::vector<float>{-10, 100, -10, 8388610.0f})) << "layer 1";
  EXPECT_EQ(uniform("layerconstraints[1]", 4), (std::vector<float>{5, 100, -10, 510})) << "layer 2";
  EXPECT_EQ(uniform("layerconstraints[2]", 4), (std::vector<float>{-10, 45, 20, 100})) << "layer 3";
  EXPECT_EQ(uniform("layerconstraints[3]", 4), (std::vector<float>{-10, 100, -10, 8388610.0f})) << "layer 4";

  auto* m = dynamic_cast<TMaterial*>(t->material.get());
  ASSERT_TRUE(m);
  // Layer 1's diffuse map goes to slot 2 (2 x 1) and layer 4's bump map to slot 9 (2 x 4 + 1);
  // every other layer slot stays empty.
  for (int slot = 0; slot < 12; ++slot) {
    const TTexture* expected = slot == 2 ? diffuse.get() : slot == 9 ? bump.get() : nullptr;
    EXPECT_EQ(m->GetTexture(slot), expected) << "slot " << slot;
  }
  EXPECT_EQ(m->GetTexture(12), base.get());
  EXPECT_EQ(m->GetShader(0), s);
  EXPECT_NE(Reference(s).fragSource.find("#define TB_BASETEXTURE texture12\n"), std::string::npos);

  // The colour-map program reads the heights itself, at the terrain's
  // altitude.
  TShader* painter = TTerrainBatch::PrepareTerrainShader(*t, 1);
  ASSERT_TRUE(painter);
  EXPECT_EQ(painter->reference->vertpath.find("terrain.vert"), std::string::npos);
  EXPECT_EQ(m->GetShader(0), painter);
  EXPECT_EQ(Value(*painter, "terrainaltitude", 1), std::vector<float>{500});
  engine::SetShader(nullptr);
}

}  // namespace
}  // namespace terrain_test
