// The macro header in front of every source and the include directive.
#include <string>

#include "engine/core/abstract_path.h"
#include "engine/material/shader_environment.h"
#include "engine/material/shader_source.h"
#include "shader_fixture.h"

namespace shader_test {
namespace {

using namespace engine;

TEST_F(ShaderTest, HeaderFollowsTheStartUpFlags) {
  struct Case {
    int instancing, model4, passSize, version;
    std::string defines, header;
  } cases[] = {
      {0, 0, 1, 120, "", "#version 120\n#define TB_MAX_PASS_SIZE 1\n"},
      {1, 1, 64, 120, "", "#version 120\n#define TB_MAX_PASS_SIZE 64\n#define TB_INSTANCED\n#define TB_SM4 \n"},
      {1, 0, 32, 120, "", "#version 120\n#define TB_MAX_PASS_SIZE 32\n#define TB_INSTANCED\n"},
      {0, 1, 1, 120, "", "#version 120\n#define TB_MAX_PASS_SIZE 1\n"},  // TB_SM4 only with instancing
      {0, 0, 1, 0, "", "#define TB_MAX_PASS_SIZE 1\n"},                     // version 0: no #version line
      {0, 0, 1, 130, "#define A 1\n#define B\n", "#version 130\n#define A 1\n#define B\n#define TB_MAX_PASS_SIZE 1\n"},
      // Defines without their last line feed still leave the next line whole.
      {0, 0, 1, 120, "#define A 1", "#version 120\n#define A 1\n#define TB_MAX_PASS_SIZE 1\n"},
  };
  for (const Case& c : cases) {
    shader_flags::SetInstancingSupported(c.instancing);
    shader_flags::SetShaderModel4(c.model4);
    shader_flags::SetPassSize(c.passSize);
    EXPECT_EQ(ShaderHeader(c.defines, c.version), c.header) << c.instancing << c.model4 << c.passSize << c.defines;
  }
}

TEST_F(ShaderTest, IncludesExpandInPlaceRelativeToTheIncludingFile) {
  // Names join with "/" and match files whatever their case; includes nest,
  // each relative to the folder of the file that names it.
  WriteFile("inc/Lib/Common.GLSL", "common 1\n  include \"Deeper/Leaf.glsl\"\ncommon 2\n");
  WriteFile("inc/Lib/deeper/LEAF.glsl", "leaf\r\n");
  const std::string top = WriteFile("inc/top.frag", "first\n\tINCLUDE \"Lib/Common.glsl\"\nlast");
  const auto text = LoadShaderSource(top);
  ASSERT_TRUE(text);
  EXPECT_EQ(*text, "first\ncommon 1\nleaf\n\ncommon 2\n\nlast\n");

  // A name with ":" is taken as it stands (here an abstract path).
  WriteFile("inc/shared_piece.glsl", "shared\n");
  const std::string abs = WriteFile("inc/other/abs.vert", "include abstract::SHARED_PIECE.glsl\n");
  EXPECT_EQ(LoadShaderSource(abs).value_or("?"), "shared\n\n");

  // "#include", "includes" and a lone "include" are ordinary lines.
  const std::string plain = WriteFile("inc/plain.vert", "#include \"x\"\nincludes x\ninclude\t \n");
  EXPECT_EQ(LoadShaderSource(plain).value_or("?"), "#include \"x\"\nincludes x\ninclude\t \n");
}

TEST_F(ShaderTest, IncludeCyclesAndMissingIncludesFailWithAClearMessage) {
  const std::string self = WriteFile("cycle/self.frag", "include self.frag\n");
  EXPECT_FALSE(LoadShaderSource(self));
  EXPECT_EQ(LogCount("Shader include cycle"), 1);

  WriteFile("cycle/b.glsl", "include c.glsl\n");
  WriteFile("cycle/c.glsl", "include a.frag\n");
  const std::string a = WriteFile("cycle/a.frag", "include b.glsl\n");
  EXPECT_FALSE(LoadShaderSource(a));
  EXPECT_EQ(LogCount("Shader include cycle"), 2);
  EXPECT_EQ(LogCount("c.glsl\" includes \""), 1);

  // The same file included twice side by side is no cycle.
  WriteFile("cycle/twice/piece.glsl", "p\n");
  const std::string twice =
      WriteFile("cycle/twice/t.frag", "include piece.glsl\n Include\t\"PIECE.glsl\" and more\n");
  EXPECT_EQ(LoadShaderSource(twice).value_or("?"), "p\n\np\n\n");

  const std::string missing = WriteFile("cycle/missing.frag", "include nowhere.glsl\n");
  EXPECT_FALSE(LoadShaderSource(missing));
  EXPECT_EQ(LogCount("Failed to open shader include \""), 1);
  EXPECT_FALSE(LoadShaderSource(FixtureFolder() + "/cycle/absent.frag"));

  // Through LoadShader the top file is reported and nothing is loaded.
  const std::string vert = WriteFile("cycle/ok.vert", kVertexSource);
  EXPECT_FALSE(engine::LoadShader(vert, a, "", 120));
  EXPECT_EQ(LogCount("Warning: Failed to load fragment shader file \"" + paths::AbstractPath(a) + "\"."), 1);
}

}  // namespace
}  // namespace shader_test
