// The scene file itself: the header, the line rules, models with their keys,
// placement, nesting, groups, ids and targets, and the user data that each
// model's class script receives in its Load hook.
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "engine/core/abstract_path.h"
#include "engine/scene/group.h"
#include "engine/scene/list.h"
#include "engine/script/lua_state.h"
#include "include/engine.h"
#include "scenefile_fixture.h"
#include "support/test_math.h"

namespace scenefile_test {
namespace {

// Parsed placements are compared within 0.001 on each component.
void ExpectVec(const TVec3& actual, const TVec3& expected) { test_support::ExpectNear(actual, expected, 1e-3f); }

// ---- the header ----------------------------------------------------------------

struct HeaderCase {
  const char* name;
  const char* content;  // null: no file at all
  bool accepted;
};

class SceneHeaderTest : public SceneFileTest, public testing::WithParamInterface<HeaderCase> {};

// A file is accepted only when its first line is upper-case ZNE followed by exactly two more parts
// split by underscores, whatever they hold, even nothing; a rejected file leaves no root pivot and
// logs no warning.
TEST_P(SceneHeaderTest, FirstLineDecides) {
  const HeaderCase& c = GetParam();
  // A null content writes no file, so the missing case goes through the same load.
  if (c.content) WriteText("scene.zne", c.content);
  const int pivots = CountEntities(kClassPivot);
  Ref<TPivot> root = Load(Path("scene.zne"));
  EXPECT_EQ(static_cast<bool>(root), c.accepted);
  if (c.accepted) {
    ASSERT_TRUE(root);
    EXPECT_EQ(root->GetKey("title", ""), "x");
  } else {
    // No root pivot is left behind, and nothing is said.
    EXPECT_EQ(CountEntities(kClassPivot), pivots);
    EXPECT_EQ(LogCount("Warning"), 0);
  }
}

// Each case's name becomes the test name's suffix; EmptyParts also shows CRLF line ends read like
// LF.
INSTANTIATE_TEST_SUITE_P(
    Headers, SceneHeaderTest,
    testing::Values(HeaderCase{"Plain", "ZNE_1_0\ntitle=x\n", true},
                    HeaderCase{"OtherPartsFree", "ZNE_whatever_Editor 2.5\ntitle=x\n", true},
                    HeaderCase{"EmptyParts", "ZNE__\r\ntitle=x\r\n", true},
                    HeaderCase{"TwoParts", "ZNE_1\ntitle=x\n", false},
                    HeaderCase{"FourParts", "ZNE_1_0_0\ntitle=x\n", false},
                    HeaderCase{"LowerCase", "zne_1_0\ntitle=x\n", false},
                    HeaderCase{"WrongPrefix", "ZNF_1_0\ntitle=x\n", false},
                    HeaderCase{"Empty", "", false},
                    HeaderCase{"Missing", nullptr, false}),
    [](const testing::TestParamInfo<HeaderCase>& info) { return info.param.name; });

// ---- line rules ------------------------------------------------------------------

TEST_F(SceneFileTest, TopLevelLinesAreTrimmedKeysCommentsAndBlocks) {
  WriteModel("crate.gmf");
  zne::Scene scene;
  scene.Comment("written by hand");
  // Top-level keys are matched in lower case, with blanks around key and value trimmed and the
  // trailing comment cut, giving title "Two Words".
  scene.Line("   Title   =   Two Words   // what follows is a comment");
  // At the top level the quotes stay part of the value.
  scene.Line("Quoted=\"kept\"");
  // Only the text between the first and second "=" is kept, here "first".
  scene.Line("cut=first=second");
  scene.Line("");
  // A line starting with "//" is skipped whole, so its "Model {" opens no block.
  scene.Line("// Model {");
  scene.Line("\t");
  // "MODEL" opens a model block whatever its case; the "{" alone on the next
  // line opens nothing.
  scene.Line("MODEL");
  scene.Line("{");
  scene.Line("path=crate.gmf");
  scene.Line("}");
  WriteScene("scene.zne", scene);

  Ref<TPivot> root = Load(Path("scene.zne"));
  ASSERT_TRUE(root);
  EXPECT_EQ(root->GetKey("title", ""), "Two Words");
  EXPECT_EQ(root->GetKey("quoted", ""), "\"kept\"");
  EXPECT_EQ(root->GetKey("cut", ""), "first");
  EXPECT_EQ(ChildModels(*root).size(), 1u);
  // No line in this scene counts as a fault, so nothing is logged.
  EXPECT_EQ(LogCount("Warning"), 0);
  // The root's view range is the farthest class.
  EXPECT_EQ(root->viewdistance, 3);
}

// Inside a model block only quoted keys become entity keys, matched in lower case; the quotes are
// removed but nothing is trimmed.
TEST_F(SceneFileTest, BlockLinesKeepBlanksAndQuotedKeysBecomeEntityKeys) {
  WriteModel("crate.gmf");
  zne::Scene scene;
  zne::Block& model = scene.Add(zne::Model("crate.gmf"));
  model.Quoted("Title", "Hello");
  // Inside a block "//" is text like any other.
  model.Line("\"Note\"=\"Not // a comment\"");
  // Blanks next to "=" stay in key and value: no reader looks for
  // "position ".
  model.Line("position = 5,5,5");
  // The quotes go but the blanks beside "=" stay, giving key "spaced " and value " Value".
  model.Line("\"Spaced\" = \"Value\"");
  // A later line with the same key wins.
  model.Quoted("Kind", "First");
  model.Quoted("Kind", "Second");
  // Unquoted keys other than the model keys are not entity keys.
  model.Key("colour", "red");
  // Text with a "{" but one word opens nothing.
  model.Line("model{");
  WriteScene("scene.zne", scene);

  Ref<TPivot> root = Load(Path("scene.zne"));
  ASSERT_TRUE(root);
  const std::vector<Ref<TModel>> models = ChildModels(*root);
  ASSERT_EQ(models.size(), 1u);
  const TModel& m = *models[0];
  EXPECT_EQ(m.GetKey("title", ""), "Hello");
  EXPECT_EQ(m.GetKey("note", ""), "Not // a comment");
  EXPECT_EQ(m.GetKey("kind", ""), "Second");
  EXPECT_EQ(m.GetKey("spaced ", ""), " Value");
  EXPECT_EQ(m.GetKey("colour", ""), "");
  // The "position " line was not read as a position, so the model stays at the origin.
  ExpectVec(m.GetPosition(0), {0, 0, 0});
}

// ---- models --------------------------------------------------------------------

struct PlacementCase {
  const char* name;
  std::vector<std::pair<std::string, std::string>> keys;
  TVec3 position, rotation, scale;
};

class ScenePlacementTest : public SceneFileTest, public testing::WithParamInterface<PlacementCase> {};

// Each case writes its keys as plain model keys and reads the placement back; rotation reads back
// in the degrees written, 90 about y in the All case.
TEST_P(ScenePlacementTest, ModelKeysPlaceTheModel) {
  WriteModel("crate.gmf");
  zne::Scene scene;
  zne::Block& model = scene.Add(zne::Model("crate.gmf"));
  for (const auto& [key, value] : GetParam().keys) model.Key(key, value);
  WriteScene("scene.zne", scene);

  Ref<TPivot> root = Load(Path("scene.zne"));
  ASSERT_TRUE(root);
  const std::vector<Ref<TModel>> models = ChildModels(*root);
  ASSERT_EQ(models.size(), 1u);
  ExpectVec(models[0]->GetPosition(0), GetParam().position);
  ExpectVec(models[0]->GetRotation(0), GetParam().rotation);
  ExpectVec(models[0]->GetScale(0), GetParam().scale);
  // Never a singular matrix.
  for (float f : {models[0]->mat.ix, models[0]->mat.jy, models[0]->mat.kz}) EXPECT_TRUE(std::isfinite(f));
  EXPECT_GT(std::abs(models[0]->mat.jy) + std::abs(models[0]->mat.jz) + std::abs(models[0]->mat.jx), 0.1f);
}

INSTANTIATE_TEST_SUITE_P(
    Placement, ScenePlacementTest,
    testing::Values(
        PlacementCase{"All", {{"position", "1,2,3"}, {"rotation", "0,90,0"}, {"scale", "2,3,4"}}, {1, 2, 3}, {0, 90, 0},
                      {2, 3, 4}},
        // A missing key is its neutral value, not the first component 0.
        PlacementCase{"NoneGiven", {}, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}},
        PlacementCase{"OnlyPosition", {{"position", "-4,0.5,8"}}, {-4, 0.5f, 8}, {0, 0, 0}, {1, 1, 1}},
        PlacementCase{"EmptyScale", {{"scale", ""}}, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}},
        // Fewer than three parts place the model through the loading matrix
        // only, whose missing components are 1.
        PlacementCase{"ShortPosition", {{"position", "5"}}, {5, 1, 1}, {0, 0, 0}, {1, 1, 1}},
        // Not a number is 0.
        PlacementCase{"NotNumbers", {{"position", "nan,inf,x"}}, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}}),
    [](const testing::TestParamInfo<PlacementCase>& info) { return info.param.name; });

// The loading model's class script adds the user data value it receives to the script table loads,
// so a record {0x2A, 0, 0, 0} shows as 42. Inner blocks run Load before their outer block, giving
// 1 2 3, then the next top-level block adds 42; the block without user data adds nothing.
TEST_F(SceneFileTest, NestedModelsAttachLastFirstAndLoadInnerBeforeOuter) {
  WriteLoadingModel("crate.gmf");
  zne::Scene scene;
  zne::Block& outer = scene.Add(zne::Model("crate.gmf").Id("outer").UserData({3, 0, 0, 0}));
  outer.Add(zne::Model("crate.gmf").Id("first").Position(1, 0, 0).UserData({1, 0, 0, 0}));
  outer.Add(zne::Model("crate.gmf").Id("second").Position(2, 0, 0).UserData({2, 0, 0, 0}));
  scene.Add(zne::Model("crate.gmf").Id("answer").UserData({0x2A, 0, 0, 0}));
  // No user data: no Load.
  scene.Add(zne::Model("crate.gmf").UserData({}));
  WriteScene("scene.zne", scene);

  Ref<TPivot> root = Load(Path("scene.zne"));
  ASSERT_TRUE(root);
  const std::vector<Ref<TModel>> top = ChildModels(*root);
  // Three top-level models: outer, answer and the one without user data.
  ASSERT_EQ(top.size(), 3u);
  const std::vector<Ref<TModel>> inner = ChildModels(*top[0]);
  ASSERT_EQ(inner.size(), 2u);
  // Nested models attach last first, so the second block, at x 2, comes first among the children.
  ExpectVec(inner[0]->GetPosition(0), {2, 0, 0});
  ExpectVec(inner[1]->GetPosition(0), {1, 0, 0});
  EXPECT_EQ(LuaString("table.concat(loads, ' ')"), "1 2 3 42");
  // The hooks ran with the stack as it was.
  EXPECT_EQ(script::EngineLuaState()->StackSize(), 0);
}

TEST_F(SceneFileTest, TargetsResolveAfterTheWholeFile) {
  WriteModel("crate.gmf");
  zne::Scene scene;
  // Targets are resolved by id only after the whole file is read, so "later", written after this
  // block, is found; slot 15 may name the block itself and an unknown id leaves the slot empty.
  scene.Add(zne::Model("crate.gmf").Id("a").Target(0, "later").Target(15, "a").Target(3, "nobody").Target(16, "a"));
  scene.Add(zne::Model("crate.gmf").Id("dup"));
  // The later block with an id wins.
  scene.Add(zne::Model("crate.gmf").Id("later").Target(1, "dup"));
  scene.Add(zne::Model("crate.gmf").Id("dup"));
  WriteScene("scene.zne", scene);

  Ref<TPivot> root = Load(Path("scene.zne"));
  ASSERT_TRUE(root);
  const std::vector<Ref<TModel>> m = ChildModels(*root);
  ASSERT_EQ(m.size(), 4u);
  // m[2] is the block with id "later"; its target "dup" goes to the later of the two blocks with
  // that id, m[3].
  EXPECT_EQ(m[0]->GetTarget(0), m[2].get());
  EXPECT_EQ(m[0]->GetTarget(15), m[0].get());
  EXPECT_EQ(m[0]->GetTarget(3), nullptr);
  EXPECT_EQ(m[2]->GetTarget(1), m[3].get());
}

TEST_F(SceneFileTest, GroupsCollectTheirBlocks) {
  WriteModel("crate.gmf");
  zne::Scene scene;
  zne::Block& group = scene.Add(zne::Group());
  group.Add(zne::Model("crate.gmf").Id("member"));
  group.Add(zne::Group()).Add(zne::Model("crate.gmf").Id("deep"));
  scene.Add(zne::Model("crate.gmf").Id("outside"));
  WriteScene("scene.zne", scene);

  Ref<TPivot> root = Load(Path("scene.zne"));
  ASSERT_TRUE(root);
  // Group blocks add no pivot level: the models inside them are still direct children of the root,
  // in file order.
  const std::vector<Ref<TModel>> m = ChildModels(*root);
  ASSERT_EQ(m.size(), 3u);
  // The first group hangs under the world's root group, the nested one under the first, and a
  // model outside any group goes into the root group itself.
  TGroup* outer = m[0]->group.get();
  ASSERT_TRUE(outer);
  EXPECT_NE(outer, world_->root.get());
  EXPECT_EQ(outer->group.get(), world_->root.get());
  TGroup* inner = m[1]->group.get();
  ASSERT_TRUE(inner);
  EXPECT_EQ(inner->group.get(), outer);
  EXPECT_EQ(m[2]->group.get(), world_->root.get());
}

TEST_F(SceneFileTest, BlocksThatMakeNothingLeaveTheirNestedModelsUnderTheRoot) {
  WriteModel("crate.gmf");
  zne::Scene scene;
  // A model whose file fails to load makes no entity, nor does an unknown block type such as
  // Light, so a and b attach to the root.
  scene.Add(zne::Model("folder\\missing.gmf")).Add(zne::Model("crate.gmf").Id("a"));
  scene.Add(zne::Block("Light")).Add(zne::Model("crate.gmf").Id("b"));
  // A model named with folders of either kind is found by its file name.
  scene.Add(zne::Model("models\\sub/crate.gmf").Id("c"));
  WriteScene("scene.zne", scene);

  Ref<TPivot> root = Load(Path("scene.zne"));
  ASSERT_TRUE(root);
  // Only the failed path is reported, once, with the name as written in the file; a, b and c make
  // three models.
  EXPECT_EQ(LogCount("Failed to load model \"folder\\missing.gmf\"."), 1);
  EXPECT_EQ(ChildModels(*root).size(), 3u);
}

// ---- user data ---------------------------------------------------------------------

struct UserDataCase {
  const char* name;
  std::int32_t declared;
  const char* warning;
  const char* loads;  // what the Load hooks saw
};

class SceneUserDataTest : public SceneFileTest, public testing::WithParamInterface<UserDataCase> {};

// Each case puts a model with a bad length between two good ones with user data 7 and 8; the bad
// model's 9 never reaches a hook. Standard output is captured to keep whatever the load prints out
// of the test output.
TEST_P(SceneUserDataTest, BadLengthsAreSkippedWithAWarning) {
  const UserDataCase& c = GetParam();
  WriteLoadingModel("crate.gmf");
  zne::Scene scene;
  scene.Add(zne::Model("crate.gmf").UserData({7, 0, 0, 0}));
  zne::Block& bad = scene.Add(zne::Model("crate.gmf"));
  // The second argument replaces the length written before the record's bytes.
  bad.UserData({9, 0, 0, 0}, c.declared);
  bad.Quoted("After", "yes");
  scene.Add(zne::Model("crate.gmf").UserData({8, 0, 0, 0}));
  WriteScene("scene.zne", scene);

  testing::internal::CaptureStdout();
  Ref<TPivot> root = Load(Path("scene.zne"));
  testing::internal::GetCapturedStdout();
  ASSERT_TRUE(root) << "the scene built so far is returned";
  EXPECT_EQ(LogCount(c.warning), 1) << test_support::LogText();
  EXPECT_EQ(LuaString("table.concat(loads, ' ')"), c.loads);
}

INSTANTIATE_TEST_SUITE_P(
    Lengths, SceneUserDataTest,
    testing::Values(
        // Reading goes on after the length: the rest of the scene is there.
        UserDataCase{"Negative", -5, "user data length -5 is negative", "7 8"},
        UserDataCase{"Minimum", INT32_MIN, "user data length -2147483648 is negative", "7 8"},
        // The record would need the rest of the file: the file ends there,
        // and the models built so far (the open block included) stay.
        UserDataCase{"PastTheEnd", 100000, "user data of 100000 bytes runs past the end", "7"},
        UserDataCase{"Maximum", INT32_MAX, "runs past the end", "7"}),
    [](const testing::TestParamInfo<UserDataCase>& info) { return info.param.name; });

TEST_F(SceneFileTest, UserDataCutShortInItsLength) {
  WriteLoadingModel("crate.gmf");
  // Only two bytes follow "userdata:", fewer than the length needs, yet the open block's model is
  // still made and one warning is logged.
  WriteText("scene.zne", "ZNE_1_0\nmodel {\npath=crate.gmf\nuserdata:\n\x05\x00");
  Ref<TPivot> root = Load(Path("scene.zne"));
  ASSERT_TRUE(root);
  EXPECT_EQ(LogCount("the file ends inside a user data length"), 1);
  EXPECT_EQ(ChildModels(*root).size(), 1u);
}

// ---- outside bytes -------------------------------------------------------------------

TEST_F(SceneFileTest, DeepNestingIsBounded) {
  WriteModel("crate.gmf");
  // Each of the 200000 groups opens a level; past the reader's depth bound the deeper levels are
  // skipped with a single warning, and the model written after all the closing braces still loads.
  const int depth = 200000;
  std::string text = "ZNE_1_0\n";
  for (int i = 0; i < depth; ++i) text += "group a {\n";
  for (int i = 0; i < depth; ++i) text += "}\n";
  text += "model {\npath=crate.gmf\n}\n";
  WriteText("scene.zne", text);
  Ref<TPivot> root = Load(Path("scene.zne"));
  ASSERT_TRUE(root);
  EXPECT_EQ(LogCount("levels are skipped"), 1);
  // The reading went on after the skipped blocks.
  EXPECT_EQ(ChildModels(*root).size(), 1u);
}

TEST_F(SceneFileTest, RandomBytesAfterAValidHeaderNeverCrash) {
  WriteModel("crate.gmf");
  // A fixed seed gives the same rounds on every run, so a failing round can be repeated.
  std::mt19937 random(20240611);
  const std::vector<std::string> words = {"model {",      "group {", "terrain {", "}",          "userdata:",
                                          "path=crate.gmf", "id=a",  "target0=a", "position=1,", "resolution=64",
                                          "\"k\"=\"v\"",  "//",      "=",         "{",          "x y {"};
  testing::internal::CaptureStdout();
  for (int round = 0; round < 40; ++round) {
    std::string text = "ZNE_1_0\n";
    // Each round writes between 64 and 2111 items after the header.
    const int size = 64 + static_cast<int>(random() % 2048);
    for (int i = 0; i < size; ++i) {
      // Even rounds write raw random bytes; odd rounds write tokens from the list, each followed
      // by a newline or, one time in four, by a random byte instead.
      if (round % 2 == 0) {
        text += static_cast<char>(random() & 0xFF);
      } else {
        text += words[random() % words.size()];
        text += (random() % 4 == 0) ? std::string(1, static_cast<char>(random() & 0xFF)) : std::string("\n");
      }
    }
    WriteText("scene.zne", text);
    // The valid header alone is enough for a root, whatever follows.
    EXPECT_TRUE(Load(Path("scene.zne"))) << "round " << round;
    // The world is cleared and collected between rounds so each load starts from an empty world.
    world_->Clear();
    Collector::Collect();
  }
  testing::internal::GetCapturedStdout();
}

// ---- the export and the script function ------------------------------------------------

TEST_F(SceneFileTest, ExportAndScriptFunction) {
  WriteModel("crate.gmf");
  zne::Scene scene;
  scene.Key("Name", "Station");
  scene.Add(zne::Model("crate.gmf"));
  WriteScene("station.zne", scene);
  // Registering the folder lets "abstract::" names find the scene file.
  paths::RegisterAbstractPath(dir_);

  // The export returns the root entity, or null for a null path or a missing file; the top-level
  // key "Name" is read back as "name".
  auto* root = static_cast<TEntity*>(::LoadScene("abstract::station.zne"));
  ASSERT_TRUE(root);
  EXPECT_EQ(root->GetKey("name", ""), "Station");
  EXPECT_EQ(::LoadScene(nullptr), nullptr);
  EXPECT_EQ(::LoadScene("abstract::nothing.zne"), nullptr);

  // The script function loads the file again, so its root is a new pivot, not the export's; a
  // missing file gives nil.
  EXPECT_EQ(Lua("scene = LoadScene('abstract::station.zne') missing = LoadScene('abstract::nothing.zne')"), "");
  const Ref<Object> value = script::EngineLuaState()->GetObject("scene");
  auto* scripted = dynamic_cast<TPivot*>(value.get());
  ASSERT_TRUE(scripted);
  EXPECT_NE(scripted, root);
  EXPECT_EQ(scripted->GetKey("name", ""), "Station");
  EXPECT_EQ(LuaString("missing"), "nil");
}

}  // namespace
}  // namespace scenefile_test
