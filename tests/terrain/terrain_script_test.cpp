// The terrain as a script sees it: height writes that upload their texel
// only when the script asks, and the base texture, which a script may set as
// a scene file's key does.
#include <GL/glew.h>

#include "engine/material/material.h"
#include "engine/material/shader_commands.h"
#include "engine/script/lua_state.h"
#include "engine/terrain/terrain_batch.h"
#include "engine/texture/gl_pixel_store.h"
#include "engine/texture/texture_commands.h"
#include "include/engine.h"
#include "terrain_fixture.h"

namespace terrain_test {
namespace {

class TerrainScript : public TerrainTest {
 protected:
  void SetUp() override {
    TerrainTest::SetUp();
    if (HasFatalFailure()) return;
    state_ = New<script::TLuaState>();
    t_ = Make(64);
    ASSERT_TRUE(t_);
    state_->SetObject("t", t_.get());
  }
  void TearDown() override {
    state_.reset();
    TerrainTest::TearDown();
  }
  // "" when the chunk ran, else its error.
  std::string Run(const std::string& code) {
    script::SetLastLuaError(nullptr);
    if (state_->DoString(code)) return {};
    return script::LastLuaError() ? script::LastLuaError()->fulltext : "(no error recorded)";
  }
  // The height map on the card, texel (x, y) at x + y * 64.
  std::vector<std::uint16_t> CardHeights() {
    std::vector<std::uint16_t> texels(64 * 64);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(t_->heightmap->Index()));
    PixelStoreScope store;
    store.Pack(64, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_LUMINANCE, GL_UNSIGNED_SHORT, texels.data());
    return texels;
  }

  Ref<script::TLuaState> state_;
  Ref<TTerrain> t_;
};

TEST_F(TerrainScript, HeightWritesUploadTheirTexelOnlyWhenTheScriptAsks) {
  ASSERT_EQ(Run("for x = 0, 63 do for y = 0, 63 do SetTerrainHeight(t, x, y, 0.5, 0) end end"), "");
  EXPECT_EQ(Sample(*t_, 10, 20), 32767);
  EXPECT_EQ(CardHeights()[10 + 20 * 64], 0) << "nothing uploaded";
  ASSERT_EQ(Run("SetTerrainHeight(t, 5, 6, 0.25, 1)"), "");
  std::vector<std::uint16_t> card = CardHeights();
  EXPECT_EQ(card[5 + 6 * 64], 16383) << "the one texel asked for";
  EXPECT_EQ(card[10 + 20 * 64], 0);
  // One upload of the whole map brings the bulk edit over.
  ASSERT_EQ(Run("t:UpdateHeightmap(-1, -1, 1, 1)"), "");
  EXPECT_EQ(CardHeights(), AllSamples(*t_));
  // The export keeps uploading every write.
  ::SetTerrainHeight(t_.get(), 7, 8, 1.0f);
  EXPECT_EQ(CardHeights()[7 + 8 * 64], 65535);
}

TEST_F(TerrainScript, AScriptSetsTheBaseTextureThatTheTerrainIsDrawnWith) {
  Ref<TTexture> base = engine::CreateTexture(4, 4, ENGINE_TEXTURE_RGBA8);
  state_->SetObject("base", base.get());
  ASSERT_EQ(Run("t.basetexture = base"), "");
  EXPECT_EQ(t_->basetexture.get(), base.get());
  ASSERT_EQ(Run("same = t.basetexture == base and 1 or 0"), "");
  EXPECT_EQ(state_->GetInt("same"), 1);
  // Drawn as with the scene file's key: the program samples it and the
  // material holds it in slot 12.
  TShader* program = TTerrainBatch::PrepareTerrainShader(*t_, 0);
  ASSERT_TRUE(program);
  EXPECT_NE(program->reference->fragSource.find("#define TB_BASETEXTURE texture12\n"), std::string::npos);
  auto* material = dynamic_cast<TMaterial*>(t_->material.get());
  ASSERT_TRUE(material);
  EXPECT_EQ(material->GetTexture(12), base.get());
  engine::SetShader(nullptr);
  // nil takes it away again.
  ASSERT_EQ(Run("t.basetexture = nil"), "");
  EXPECT_FALSE(t_->basetexture);
}

}  // namespace
}  // namespace terrain_test
