// Loading a model file set: levels, keys, the shape file, sharing of the
// template between instances, and the exported functions.
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "engine/core/abstract_path.h"
#include "engine/mesh/mesh.h"
#include "engine/mesh/mesh_loading.h"
#include "engine/scene/group.h"
#include "include/engine.h"
#include "model_fixture.h"
#include "support/test_files.h"
#include "support/test_log.h"

namespace model_test {
namespace {

namespace fs = std::filesystem;
using test_support::LogCount;

TEST_F(ModelTest, FileSetLoadsOnceAndItsInstancesShareTheTemplate) {
  WriteLevel("tree.gmf", "level0", 4);
  WriteLevel("treelod1.gmf", "level1");
  WriteLevel("treelod2.gmf", "level2");
  WriteLevel("treelod4.gmf", "level4");  // no treelod3: never read
  WriteText("tree.ini",
            "Health = \"100\"\r\n"
            "  Team= red = blue \n"
            "CLASS = Crate\n"
            "a line without an equals sign\n"
            "\"Display Name\" = \" Big Tree \"\n"
            "team = green\n");
  const std::string path = paths::AbstractPath(Path("tree.gmf"));

  Ref<TModel> a = LoadModel(Path("tree.gmf"), nullptr, nullptr);
  Ref<TModel> b = LoadModel(Path("TREE.GMF"), nullptr, nullptr);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(LogCount("Loading model"), 1);
  EXPECT_EQ(LogCount("treelod4"), 0);
  Ref<TModelRef> ref = a->modelref;
  ASSERT_TRUE(ref);
  EXPECT_EQ(b->modelref, ref);
  EXPECT_EQ(ref->instancecount, 2);
  EXPECT_EQ(ref->path, path);
  EXPECT_EQ(ref->prefix, "tree_");
  EXPECT_EQ(FindModelReference(Path("tree.gmf")), ref.get());
  EXPECT_EQ(CountModelLODEntities(*a), 3);
  EXPECT_EQ(ModelName(*a), path);

  // Keys: lower-case trimmed keys, trimmed values without quotes, the last
  // line of a key wins, "class" stays the model's own.
  const std::vector<std::pair<std::string, std::string>> keys = {
      {"health", "100"}, {"team", "green"}, {"display name", "Big Tree"}, {"class", "Model"}};
  for (const auto& [k, v] : keys) EXPECT_EQ(b->GetKey(k, "<none>"), v) << k;
  EXPECT_EQ(ref->keys.size(), 4u);

  // The template's level lives hidden and parentless in the loading world;
  // each instance shows its own copy, which shares the surfaces.
  TEntity* level0 = GetModelLODEntity(*a, 0);
  ASSERT_TRUE(level0);
  EXPECT_EQ(level0->_hidden, 1);
  EXPECT_FALSE(level0->parent);
  EXPECT_EQ(level0->world.get(), MeshLoadingWorld());
  EXPECT_EQ(GetModelLODEntity(*a, 3), nullptr);
  auto* own = dynamic_cast<TMesh*>(a->LODEntity[0].get());
  auto* shared = dynamic_cast<TMesh*>(level0);
  ASSERT_TRUE(own && shared);
  EXPECT_NE(own, shared);
  EXPECT_EQ(own->world, world_);
  ASSERT_EQ(own->surfaces_.size(), 1u);
  EXPECT_EQ(own->surfaces_[0], shared->surfaces_[0]);

  // A new instance shows its coarsest level, attached; the others wait
  // hidden and parentless.
  EXPECT_EQ(Shown(*a), "level2");
  EXPECT_EQ(a->currentLODEntity->parent.get(), a.get());
  EXPECT_EQ(a->currentLODEntity->model.get(), a.get());
  EXPECT_EQ(a->LODEntity[0]->model.get(), a.get());
  EXPECT_FALSE(a->LODEntity[0]->parent);
  EXPECT_EQ(a->group, world_->root);
  EXPECT_TRUE(world_->root->models->Contains(a.get()));
  EXPECT_TRUE(world_->models->Contains(a.get()));
  EXPECT_EQ(a->GetClass(), kClassModel);

  // The shape: built, written beside the model, shared by the bodies.
  ASSERT_TRUE(ref->shape);
  EXPECT_EQ(a->shape, ref->shape);
  EXPECT_TRUE(a->newtonBody);
  EXPECT_EQ(ReadText("tree.phy").substr(0, 4), std::string("\xDC\0\0\0", 4));

  // A copy is one more instance of the same template.
  Ref<TEntity> c = a->Copy(1);
  auto* copy = dynamic_cast<TModel*>(c.get());
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->modelref, ref);
  EXPECT_EQ(ref->instancecount, 3);

  // The last instance freed empties the template and takes it out of the
  // map; reclaiming it logs its end.
  a->Free();
  b->Free();
  EXPECT_EQ(ref->LOD_count, 3);
  c->Free();
  EXPECT_EQ(ref->LOD_count, 0);
  EXPECT_EQ(ref->instancecount, 0);
  EXPECT_EQ(FindModelReference(Path("tree.gmf")), nullptr);
  EXPECT_EQ(level0->valid, 0);
  a.reset(), b.reset(), c.reset(), ref.reset();
  Collector::Collect();
  EXPECT_EQ(LogCount("Deleting model reference \"" + path + "\"."), 1);

  // The next load reads the files again, and the shape from the file
  // written the first time (it is not written again).
  const auto old = fs::last_write_time(Path("tree.phy")) - std::chrono::hours(24);
  fs::last_write_time(Path("tree.phy"), old);
  Ref<TModel> again = LoadModel(Path("tree.gmf"), nullptr, nullptr);
  ASSERT_TRUE(again);
  EXPECT_EQ(LogCount("Loading model"), 2);
  EXPECT_TRUE(again->modelref->shape);
  EXPECT_EQ(fs::last_write_time(Path("tree.phy")), old);
}

TEST_F(ModelTest, AtMostEightLevelFilesAreRead) {
  WriteLevel("rock.gmf", "level0");
  for (int i = 1; i <= 9; ++i) WriteLevel("rocklod" + std::to_string(i) + ".gmf", "level" + std::to_string(i));
  Ref<TModel> m = LoadModel(Path("rock.gmf"), nullptr, nullptr);
  ASSERT_TRUE(m);
  EXPECT_EQ(CountModelLODEntities(*m), TModel::kLevelSlots);
  EXPECT_EQ(LogCount("rocklod8"), 0);
  EXPECT_EQ(Shown(*m), "level7");

  // A template filled by hand stops at 31 levels.
  Ref<TModelRef> ref = New<TModelRef>();
  Ref<TPivot> p = engine::CreatePivot(nullptr);
  for (int i = 0; i < 40; ++i) ref->AddLODEntity(p.get());
  EXPECT_EQ(ref->LOD_count, 31);
}

TEST_F(ModelTest, LoadFailuresAndMissingCompanionFiles) {
  EXPECT_FALSE(LoadModel(Path("nothing.gmf"), nullptr, nullptr));
  EXPECT_EQ(LogCount("Failed to load model \"" + Path("nothing.gmf") + "\": Path not found."), 1);

  WriteText("broken.gmf", "this is no model file");
  EXPECT_FALSE(LoadModel(Path("broken.gmf"), nullptr, nullptr));
  EXPECT_EQ(LogCount("Failed to load model."), 1);
  EXPECT_EQ(FindModelReference(Path("broken.gmf")), nullptr);

  // No ".ini", ".lua" or level files: one level, the class key only, no
  // script loaded.
  WriteLevel("bare.gmf", "level0");
  Ref<TModel> m = LoadModel(Path("bare.gmf"), nullptr, nullptr);
  ASSERT_TRUE(m);
  EXPECT_EQ(CountModelLODEntities(*m), 1);
  EXPECT_EQ(m->modelref->keys.size(), 1u);
  EXPECT_EQ(m->modelref->everreset, 0);
  EXPECT_EQ(LogCount("Loading script"), 0);
}

// A shape file that cannot be written, or that is there in a form this
// physics layer does not read, leaves the shape in memory: the file is not
// touched and the warning comes once, however often the model loads.
TEST_F(ModelTest, ShapeFilesThatCannotBeWrittenOrReadAreLeftAlone) {
  WriteLevel("crate.gmf", "level0");
  WriteLevel("cratelod1.gmf", "level1");
  ASSERT_TRUE(test_support::Zip(dir_, "models.pak", {"crate.gmf", "cratelod1.gmf"})) << "zip failed";
  WriteLevel("barrel.gmf", "level0");
  const std::string foreign = "a shape file of another physics layer";
  WriteText("barrel.phy", foreign);

  struct Case {
    std::string url, phy, warning;
  };
  const std::vector<Case> cases = {
      {"zip::" + Path("models.pak") + "//crate.gmf", "", "Failed to save body"},
      {Path("barrel.gmf"), "barrel.phy", "could not be read"},
  };
  for (const Case& c : cases) {
    for (int round = 0; round < 2; ++round) {
      Ref<TModel> m = LoadModel(c.url, nullptr, nullptr);
      ASSERT_TRUE(m) << c.url;
      ASSERT_TRUE(m->modelref->shape) << c.url;
      EXPECT_TRUE(m->modelref->shape->newtonCollision) << c.url;
      EXPECT_TRUE(m->newtonBody) << c.url;
      m->Free();  // the next load builds the template again
    }
    EXPECT_EQ(LogCount(c.warning), 1) << c.url;
    if (!c.phy.empty()) {
      EXPECT_EQ(ReadText(c.phy), foreign);
    }
  }
  EXPECT_EQ(LogCount("Loading model"), 4);
  EXPECT_FALSE(fs::exists(Path("crate.phy")));
}

TEST_F(ModelTest, ExportedFunctions) {
  WriteLevel("lamp.gmf", "level0");
  WriteLevel("lamplod1.gmf", "level1");
  Ref<TPivot> parent = engine::CreatePivot(nullptr);
  void* m = ::LoadModel(Path("lamp.gmf").c_str(), parent.get());
  ASSERT_TRUE(m);
  auto* model = static_cast<TModel*>(static_cast<Object*>(m));
  EXPECT_EQ(model->parent.get(), parent.get());
  EXPECT_EQ(::CountModelLODEntities(m), 2);
  EXPECT_EQ(::GetModelLODEntity(m, 1), model->modelref->LODEntity[1].get());
  EXPECT_EQ(::GetModelLODEntity(m, 2), nullptr);
  EXPECT_EQ(::GetModelLODEntity(m, -1), nullptr);
  EXPECT_EQ(std::string(::ModelName(m)), paths::AbstractPath(Path("lamp.gmf")));
  EXPECT_EQ(::SetModelLODDistance(m, 7, 1), 0);
  EXPECT_EQ(model->modelref->LODDistance[1], 7);
  EXPECT_EQ(::ModelDetail(2), 0);
  EXPECT_EQ(::GetModelDetail(), 2);
  EXPECT_EQ(::LoadModel(Path("missing.gmf").c_str(), nullptr), nullptr);
}

}  // namespace
}  // namespace model_test
