// Billboard impostors: the names of their cached files, the six views of the
// atlas, generation on first use with the files written beside the model (or
// in the fallback folder when the model's folder cannot take them), and
// loading instead of generating once the files are there.
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "engine/texture/pixmap.h"
#include "engine/texture/texture_commands.h"
#include "support/test_files.h"
#include "vegetation_fixture.h"

namespace terrain_test {
namespace {

namespace fs = std::filesystem;

class Billboards : public VegetationTest {
 protected:
  void TearDown() override {
    std::error_code ec;
    for (const std::string& f : fallback_) fs::remove(f, ec);
    // The fallback folders go too when nothing else is in them.
    if (!fallback_.empty()) {
      fs::remove("Materials/Billboards", ec);
      fs::remove("Materials", ec);
    }
    VegetationTest::TearDown();
  }
  // A tree with layer 0 on the model, using billboards, with one instance
  // at the origin, drawn once from far away.
  Ref<TQuadTree> DrawFromAfar(const std::string& model) {
    Ref<TQuadTree> tree = TQuadTree::Create(nullptr, 512, 128);
    EXPECT_EQ(tree->SetLayerModel(model, 0), 1);
    TVegetationLayer& l = *tree->layer[0];
    l.usebillboards = 1;
    l.viewrange = 1000;
    EXPECT_EQ(tree->AddInstance(At(0, 0, 0), 0, 0), 1);
    tree->Draw(*CameraAt({0, 1, 300}));
    return tree;
  }
  // Files written below the current folder, removed after the test.
  void InFallback(const std::string& name) {
    const vegetation::BillboardFiles f = vegetation::InFallbackFolder(name);
    fallback_ = {f.colour, f.normals};
    for (const std::string& file : fallback_) fs::remove(file);
  }
  std::vector<std::string> fallback_;
};

TEST_F(Billboards, FileNamesTakeEitherSeparator) {
  struct Case {
    std::string model, beside, fallback;
  };
  for (const Case& c : {Case{"trees/pine.gmf", "trees/pine", "Materials/Billboards/pine"},
                        Case{"trees\\pine.gmf", "trees\\pine", "Materials/Billboards/pine"},
                        Case{"c:\\game\\trees.v2/pine", "c:\\game\\trees.v2/pine", "Materials/Billboards/pine"},
                        Case{"forest.d\\oak", "forest.d\\oak", "Materials/Billboards/oak"},
                        Case{"zip::/a/b.pak//fir.gmf", "zip::/a/b.pak//fir", "Materials/Billboards/fir"}}) {
    const vegetation::BillboardFiles beside = vegetation::BesideModel(c.model);
    const vegetation::BillboardFiles fallback = vegetation::InFallbackFolder(c.model);
    EXPECT_EQ(beside.colour, c.beside + "_billboard.dds") << c.model;
    EXPECT_EQ(beside.normals, c.beside + "_billboarddot3.dds") << c.model;
    EXPECT_EQ(fallback.colour, c.fallback + "_billboard.dds") << c.model;
    EXPECT_EQ(fallback.normals, c.fallback + "_billboarddot3.dds") << c.model;
  }
  EXPECT_EQ(vegetation::FileName("trees\\forest/pine.gmf"), "pine.gmf");
}

TEST_F(Billboards, TheSixCellsHoldInkAndTheRestIsClear) {
  Ref<TQuadTree> tree = TQuadTree::Create(nullptr, 512, 128);
  ASSERT_EQ(tree->SetLayerModel(WriteBoxModel("cube.gmf", 1, 3), 0), 1);
  Ref<TTexture> colour = CreateTexture(vegetation::kAtlasWidth, vegetation::kAtlasHeight, 4);
  Ref<TTexture> normals = CreateTexture(vegetation::kAtlasWidth, vegetation::kAtlasHeight, 4);
  ASSERT_EQ(vegetation::GenerateBillboardTextures(tree->layer[0]->vegetationobject[0]->surface, *colour, *normals), 1);
  for (TTexture* t : {colour.get(), normals.get()}) {
    Ref<TPixmap> p = t->GetPixels(0, 0);
    ASSERT_TRUE(p);
    ASSERT_EQ(p->format, kPixelRGBA8888);
    // Opaque pixels per 256 x 256 cell, row by row.
    int cells[2][4] = {};
    for (int y = 0; y < p->height; ++y)
      for (int x = 0; x < p->width; ++x)
        if (p->Row(y)[4 * x + 3] != 0) ++cells[y / 256][x / 256];
    for (int cell = 0; cell < 6; ++cell) {
      // The box fills its view: most of the cell is ink.
      EXPECT_GT(cells[cell / 4][cell % 4], 256 * 256 / 2) << "cell " << cell;
    }
    EXPECT_EQ(cells[1][2], 0);
    EXPECT_EQ(cells[1][3], 0);
  }
  tree->Free();
}

TEST_F(Billboards, GeneratedOnceBesideTheModelThenLoaded) {
  const std::string model = WriteBoxModel("trees/pine.gmf");
  Ref<TQuadTree> first = DrawFromAfar(model);
  EXPECT_EQ(LogCount("Generating billboard textures for \"pine.gmf\"..."), 1);
  EXPECT_TRUE(fs::exists(Path("trees/pine_billboard.dds")));
  EXPECT_TRUE(fs::exists(Path("trees/pine_billboarddot3.dds")));
  EXPECT_TRUE(first->layer[0]->billboardtexture[0]);
  EXPECT_EQ(first->layer[0]->billboarddrawqueuecount, 1);
  first->Free();

  Ref<TQuadTree> second = DrawFromAfar(model);
  EXPECT_EQ(LogCount("Generating billboard textures"), 1) << "the second run loads the files";
  ASSERT_TRUE(second->layer[0]->billboardtexture[0]);
  ASSERT_TRUE(second->layer[0]->billboardtexture[1]);
  EXPECT_EQ(second->layer[0]->billboardtexture[0]->Width(0), vegetation::kAtlasWidth);
  EXPECT_EQ(second->layer[0]->billboarddrawqueuecount, 1);
  second->Free();
}

TEST_F(Billboards, AModelFolderThatCannotBeWrittenSendsThemToTheFallbackFolder) {
  WriteBoxModel("oak.gmf");
  ASSERT_TRUE(test_support::Zip(dir_, "forest.pak", {"oak.gmf"})) << "zip failed";
  InFallback("oak.gmf");
  Ref<TQuadTree> tree = DrawFromAfar("zip::" + Path("forest.pak") + "//oak.gmf");
  EXPECT_EQ(LogCount("Generating billboard textures for \"oak.gmf\"..."), 1);
  for (const std::string& f : fallback_) EXPECT_TRUE(fs::exists(f)) << f;
  EXPECT_TRUE(tree->layer[0]->billboardtexture[0]);
  tree->Free();

  // The next run finds them there.
  Ref<TQuadTree> again = DrawFromAfar("zip::" + Path("forest.pak") + "//oak.gmf");
  EXPECT_EQ(LogCount("Generating billboard textures"), 1);
  EXPECT_TRUE(again->layer[0]->billboardtexture[0]);
  again->Free();

  // A read-only folder does the same (the superuser writes anywhere, so the
  // archive above stands for it there).
  if (::geteuid() != 0) {
    const std::string elm = WriteBoxModel("locked/elm.gmf");
    InFallback("elm.gmf");
    fs::permissions(Path("locked"), fs::perms::owner_read | fs::perms::owner_exec);
    Ref<TQuadTree> locked = DrawFromAfar(elm);
    fs::permissions(Path("locked"), fs::perms::owner_all);
    EXPECT_FALSE(fs::exists(Path("locked/elm_billboard.dds")));
    for (const std::string& f : fallback_) EXPECT_TRUE(fs::exists(f)) << f;
    locked->Free();
  }
}

TEST_F(Billboards, LayersWithoutBillboardsNeverMakeThem) {
  const std::string model = WriteBoxModel("reed.gmf");
  Ref<TQuadTree> tree = DrawFromAfar(model);
  tree->layer[0]->usebillboards = 0;
  tree->layer[0]->billboardtexture = {};
  fs::remove(Path("reed_billboard.dds"));
  tree->Draw(*CameraAt({0, 1, 300}));
  EXPECT_FALSE(tree->layer[0]->billboardtexture[0]);
  EXPECT_FALSE(fs::exists(Path("reed_billboard.dds")));
  tree->Free();
}

}  // namespace
}  // namespace terrain_test
