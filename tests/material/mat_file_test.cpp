// MAT files: the line rules, every key, the textures and programs they load,
// and loading through the material loader registry.
#include <string>

#include "engine/core/abstract_path.h"
#include "engine/material/mat_file.h"
#include "engine/material/material_commands.h"
#include "engine/texture/image_writers.h"
#include "engine/texture/pixmap.h"
#include "include/engine.h"
#include "shader_fixture.h"

namespace shader_test {
namespace {

using namespace engine;

// Each row gives a raw line, whether ParseMatLine accepts it and the key and value it must
// produce. The rows show how the parser works: everything from the first "//" is dropped, the key
// is the trimmed text before the first "=", and the value is the trimmed text up to any second
// "=", with quotes removed. For example "  Gloss = 0.8 // shiny" becomes "  Gloss = 0.8 ", which
// splits into "Gloss" and "0.8". The key keeps its case at this stage.
TEST(MatLine, SplitsKeyAndValueByTheFileRules) {
  // When parsed is false, key and value are not checked, so those rows leave them empty.
  struct Case {
    const char* line;
    bool parsed;
    const char* key;
    const char* value;
  } cases[] = {
      {"  Gloss = 0.8 // shiny", true, "Gloss", "0.8"},
      {"\tname\t=\t\"x y\"\t", true, "name", "x y"},
      {"// only a comment = 1", false, "", ""},
      {"no equals here", false, "", ""},
      {"a = b = c", true, "a", "b"},          // text after a second "=" is lost
      {"pair = \"a=b\"", true, "pair", "a"},  // also inside quotes
      {"url = \"http://host/x\"", true, "url", "http:"},  // "//" starts a comment even inside quotes
      {"=value", true, "", "value"},
      {"key =", true, "key", ""},
      {"q = \"\"quoted\"\" \r", true, "q", "quoted"},
  };
  for (const Case& c : cases) {
    MatLine line;
    // ASSERT ends the test at the first row whose acceptance differs, because the key and value
    // checks after it would mean nothing; the raw line labels the failure.
    ASSERT_EQ(ParseMatLine(c.line, line), c.parsed) << c.line;
    if (!c.parsed) continue;
    EXPECT_EQ(line.key, c.key) << c.line;
    EXPECT_EQ(line.value, c.value) << c.line;
  }
}

// MatInt and MatFloat read the longest number at the start of the text and give 0 when there is
// none. "1.9" reads as the int 1 and "1e2x" as the float 100. Out-of-range ints stop at the int
// maximum, as the 99999999999 row shows. The spellings "nan" and "inf" are not taken as floats and
// read 0.
TEST(MatLine, NumbersAreReadFromTheStartOfTheText) {
  struct IntCase {
    const char* text;
    int value;
  } ints[] = {{"12abc", 12}, {"abc", 0}, {"-3", -3}, {"+4", 4}, {"1.9", 1}, {" 7", 7}, {"", 0}, {"99999999999", 2147483647}};
  for (const IntCase& c : ints) EXPECT_EQ(MatInt(c.text), c.value) << c.text;
  struct FloatCase {
    const char* text;
    float value;
  } floats[] = {{".5", 0.5f}, {"1e2x", 100}, {"-0.25", -0.25f}, {"x1", 0}, {"nan", 0}, {"inf", 0}, {"3.", 3}, {"-", 0}};
  for (const FloatCase& c : floats) EXPECT_EQ(MatFloat(c.text), c.value) << c.text;
}

// SetUp writes three 4 by 4 DDS files. One sits beside the material files with an upper-case name,
// and the two in "elsewhere" can be found only through their abstract names. It also writes a
// vertex and fragment pair for each program name the loader may pick, plus one fragment stage that
// cannot compile.
class MatFileTest : public ShaderTest {
 protected:
  void SetUp() override {
    ShaderTest::SetUp();
    auto pixels = TPixmap::Create(4, 4, kPixelBGRA8888);
    // WriteFile with empty text creates the file and gives its path; SavePixmapDDS then fills it
    // and must report 1.
    for (const char* name : {"mats/Diffuse.DDS", "elsewhere/bump.dds", "elsewhere/only_abstract.dds"})
      ASSERT_EQ(SavePixmapDDS(*pixels, WriteFile(name, ""), 0, 0), 1);
    for (const char* name : {"mesh_diffuse", "mesh_diffuse_bumpmap", "custom"}) {
      WriteFile(std::string("shaders/") + name + ".vert", kVertexSource);
      WriteFile(std::string("shaders/") + name + ".frag", kFragmentSource);
    }
    // broken.mat names this stage to reach the compile-failure path.
    WriteFile("shaders/broken_mat.frag", "void main() { oops }\n");
  }

  // The file goes under mats/, and its absolute path is read straight by LoadMaterialMat. That
  // gives a bare reference that is never named, mapped or counted, which is why the tests see name
  // "" and refcount 0.
  static Ref<TMaterialReference> Load(const std::string& name, const std::string& text) {
    return LoadMaterialMat(WriteFile("mats/" + name, text));
  }
  // A null program becomes "none", so cases with and without a program compare as plain strings.
  static std::string VertexOf(const Ref<TShader>& s) { return s ? s->reference->vertpath : "none"; }
  // The form AbstractPath gives an abstract name, which is how the loader stores resolved program
  // paths.
  static std::string Resolved(const std::string& name) { return paths::AbstractPath("abstract::" + name); }
};

// Keys are matched without regard to case ("Gloss", "Blend"). Values may be quoted or bare, with
// trailing comments, and the last line ends in "\r\n" to show the carriage return does not reach
// the shadow program's path.
TEST_F(MatFileTest, EveryKeyReachesItsField) {
  auto m = Load("full.mat",
                "// a comment line\n"
                "Gloss = 0.25\n"
                "bumpscale=2 // trailing note\n"
                "specular = \"3.5\"\n"
                "stipple = 1\noverlay = 1\nalphatest = 1\ndepthmask = 0\ndepthtest = 0\nzsort = 1\n"
                "lighting = 0\nusenormals = 0\ncastshadows = 0\ncullface = 0\ninvisible = 1\n"
                "CollisionType = 7\n"
                "texture0 = \"Diffuse.dds\"\n"
                "texture3 = TAG::RenderColor\n"
                "clamp2 = 1\n"
                "clamp4 = 0, 1\n"
                "clamp12 = 1\n"
                "colormask = 1,0,1\n"
                "color = 0.5, 0.25, 0.125\n"
                "Blend = Alpha\n"
                "MyKey = some value // note\n"
                "url = \"http://example\"\n"
                "shadowshader = \"abstract::custom.vert\", \"abstract::custom.frag\"\r\n");
  ASSERT_TRUE(m);
  EXPECT_EQ(m->gloss, 0.25f);
  EXPECT_EQ(m->bumpscale, 2.0f);
  EXPECT_EQ(m->specular, 3.5f);
  for (int v : {m->stipple, m->overlay, m->alphatest, m->zsort, m->invisible}) EXPECT_EQ(v, 1);
  for (int v : {m->depthmask, m->depthtest, m->lighting, m->usenormals, m->castshadows, m->cullface}) EXPECT_EQ(v, 0);
  EXPECT_EQ(m->collisionType, 7);
  ASSERT_TRUE(m->texture[0]);
  // The file on disk is "Diffuse.DDS" but the line says "Diffuse.dds". It is still found beside
  // the material, and the texture's name is the lower-cased path.
  EXPECT_EQ(m->texture[0]->Name(), paths::AbstractPath(FixtureFolder() + "/mats/diffuse.dds"));
  // A "TAG::" value loads no texture; it only records the tag with the prefix removed and its case
  // kept.
  EXPECT_FALSE(m->texture[3]);
  EXPECT_EQ(m->texturetag[3], "RenderColor");
  // "clamp2 = 1" sets only the first axis of slot 2, while "clamp4 = 0, 1" sets the second axis of
  // slot 4.
  EXPECT_EQ(m->ClampMode(2, 0), 1);
  EXPECT_EQ(m->ClampMode(2, 1), 0);
  EXPECT_EQ(m->ClampMode(4, 1), 1);
  EXPECT_EQ(m->colormask, std::vector<int>({1, 0, 1, 0}));  // a missing number is 0
  // Three colour numbers set x, y and z and leave alpha at 1.
  EXPECT_EQ(m->color.x, 0.5f);
  EXPECT_EQ(m->color.z, 0.125f);
  EXPECT_EQ(m->color.w, 1.0f);
  EXPECT_EQ(m->blendmode, kBlendAlpha);
  // Unknown keys land in keys under their lower-cased name, with the value already cut at its
  // comment.
  EXPECT_EQ(m->keys["mykey"], "some value");
  EXPECT_FALSE(m->keys.contains("MyKey"));
  // clamp12 is checked here only as a stored raw key.
  EXPECT_EQ(m->keys["clamp12"], "1");
  EXPECT_EQ(m->keys["url"], "http:");
  EXPECT_EQ(m->name, "");  // read, not named or mapped
  EXPECT_EQ(m->refcount, 0);
  // A diffuse texture alone gets the diffuse program.
  EXPECT_EQ(VertexOf(m->shader), Resolved("mesh_diffuse.vert"));
  EXPECT_EQ(VertexOf(m->shadowshader), Resolved("custom.vert"));
  EXPECT_EQ(LogCount("Path not found"), 0);  // found beside the file at once
}

// Each row is a whole material text, the vertex path of the program it should get, its blend mode
// and its colour alpha. Rows 1 and 2 show that a bump texture in slot 1 picks the bump program
// with or without slot 0. An explicit shader line wins over the texture-based choice. "mod2X" maps
// to blend 4, and the five-number colour uses only its first four, so alpha is 0.5. "BLEND = 2"
// shows that numeric blend values and upper-case keys are accepted.
TEST_F(MatFileTest, ProgramsAndTexturesFollowTheirLines) {
  struct Case {
    const char* text;
    std::string vertex;   // of the normal program
    int blend;
    float alpha;          // of the colour
  } cases[] = {
      {"texture0 = Diffuse.dds\ntexture1 = abstract::bump.dds\n", Resolved("mesh_diffuse_bumpmap.vert"), 0, 1},
      {"texture1 = abstract::bump.dds\n", Resolved("mesh_diffuse_bumpmap.vert"), 0, 1},
      {"texture0 = Diffuse.dds\nshader = abstract::custom.vert, abstract::custom.frag\n", Resolved("custom.vert"), 0, 1},
      {"texture0 = tag::rendercolor\n", "none", 0, 1},  // a tag alone asks for no program
      {"blend = 5\ncolor = 0.5, 0.5\n", "none", 0, 1},  // unknown blend and two numbers: unchanged
      {"blend = mod2X\ncolor = 0,0,0,0.5,9\n", "none", 4, 0.5f},
      {"BLEND = 2\n", "none", 2, 1},
  };
  for (const Case& c : cases) {
    // Every row rewrites case.mat, and LoadMaterialMat reads the file again each time, so the rows
    // do not affect one another.
    auto m = Load("case.mat", c.text);
    ASSERT_TRUE(m) << c.text;
    EXPECT_EQ(VertexOf(m->shader), c.vertex) << c.text;
    EXPECT_EQ(m->blendmode, c.blend) << c.text;
    EXPECT_EQ(m->color.w, c.alpha) << c.text;
  }
}

TEST_F(MatFileTest, MissingTexturesAndShadersLeaveAUsableMaterial) {
  // Found only by its abstract name: the folder form warns, the second finds it.
  auto found = Load("second.mat", "texture2 = abstract::only_abstract.dds\n");
  // The second lookup finds the texture, but only after the first, folder-relative lookup has
  // logged exactly one "Path not found.".
  ASSERT_TRUE(found && found->texture[2]);
  EXPECT_EQ(LogCount("Path not found."), 1);

  // A missing texture leaves its slot empty and logs a warning, but the rest of the file, here
  // gloss, is still read.
  auto noTexture = Load("notex.mat", "texture0 = abstract::nothere.dds\ngloss = 0.75\n");
  ASSERT_TRUE(noTexture);
  EXPECT_FALSE(noTexture->texture[0]);
  EXPECT_EQ(noTexture->gloss, 0.75f);
  EXPECT_EQ(LogCount("Warning: Failed to load texture \"nothere.dds\"."), 1);

  // A shader file that does not resolve or does not compile is a warning;
  // the material gets the default program for its textures.
  auto noShader = Load("noshader.mat", "texture0 = Diffuse.dds\nshader = abstract::missing.vert, abstract::custom.frag\n");
  ASSERT_TRUE(noShader);
  EXPECT_EQ(VertexOf(noShader->shader), Resolved("mesh_diffuse.vert"));
  EXPECT_EQ(LogCount("Warning: Shader file \"abstract::missing.vert\" not found"), 1);

  // With no textures there is no default program to fall back to, so the shader stays null; later
  // keys like zsort are still applied.
  auto broken = Load("broken.mat", "shader = abstract::custom.vert, abstract::broken_mat.frag\nzsort = 1\n");
  ASSERT_TRUE(broken);
  EXPECT_FALSE(broken->shader);
  EXPECT_EQ(broken->zsort, 1);
  EXPECT_EQ(LogCount("Error: Failed to compile fragment shader object \"" + Resolved("broken_mat.frag")), 1);
  EXPECT_EQ(LogCount("goes on without its shader"), 1);

  // Through the export the same file gives a material, not the end of the process.
  WriteFile("mats/exported.mat", "texture0 = abstract::nothere.dds\nshader = abstract::gone.vert, abstract::gone.frag\n");
  // The exported loader goes through the same path and returns a handle whose texture slot 0 and
  // normal program are both empty.
  void* handle = ::LoadMaterial("abstract::exported.mat");
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(::GetMaterialTexture(handle, 0), nullptr);
  EXPECT_EQ(::GetMaterialShader(handle, 0), nullptr);
  ::FreeMaterial(handle);

  // A material file that does not exist is the one case here that gives no material at all.
  EXPECT_FALSE(LoadMaterialMat(FixtureFolder() + "/mats/absent.mat"));
}

// LoadMaterial maps materials by their resolved path without regard to case. Two handles loaded
// through "shared.mat" and "SHARED.mat" share one reference with refcount 2, and the file is read
// only once.
TEST_F(MatFileTest, LoadedMaterialsAreSharedByPath) {
  WriteFile("mats/shared.mat", "gloss = 0.1\n");
  Ref<TMaterial> a = LoadMaterial("abstract::shared.mat", 0);
  Ref<TMaterial> b = LoadMaterial("abstract::SHARED.mat", 0);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->reference, b->reference);
  EXPECT_EQ(a->reference->refcount, 2);
  EXPECT_EQ(a->GetName(), Resolved("shared.mat"));
  EXPECT_EQ(LogCount("Loading material \"" + Resolved("shared.mat") + "\"..."), 1);
  EXPECT_EQ(std::string(::MaterialName(a.get())), Resolved("shared.mat"));

  // An empty name fails without logging anything. A second argument of 1 silences the not-found
  // warning, but it does not silence the missing-loader message for an unknown extension
  // (notes.txt).
  EXPECT_FALSE(LoadMaterial("", 0));
  EXPECT_FALSE(LoadMaterial("abstract::nothing.mat", 1));
  EXPECT_EQ(LogCount("Warning"), 0);  // empty is silent, quiet is quiet
  EXPECT_FALSE(LoadMaterial("abstract::nothing.mat", 0));
  EXPECT_EQ(LogCount("Warning: Failed to load material \"abstract::nothing.mat\": Path not found."), 1);
  WriteFile("mats/notes.txt", "gloss = 1\n");
  EXPECT_FALSE(LoadMaterial("abstract::notes.txt", 1));
  EXPECT_EQ(LogCount("No loader available for extension."), 1);

  // The key is copied before the handles go, because a is the only way to reach the reference.
  // After both resets and a collection, the reference leaves the map and logs its deletion, with
  // the line ending in "\r\n".
  const std::string key = a->reference->name;
  a.reset();
  b.reset();
  Collector::Collect();
  EXPECT_EQ(TMaterialReference::Find(key), nullptr);
  EXPECT_EQ(LogCount("Deleting material reference \"" + key + "\"\r\n"), 1);
}

}  // namespace
}  // namespace shader_test
