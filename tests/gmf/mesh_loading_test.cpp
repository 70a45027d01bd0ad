// LoadMesh: a file is read once into the mesh loading world and shared by
// copies; the reference lives while copies live; the flags and the failures
// log what they should.
#include "gmf_fixture.h"

#include "engine/core/abstract_path.h"
#include "engine/core/log.h"
#include "engine/mesh/mesh_loading.h"
#include "engine/mesh/mesh_reference.h"
#include "engine/scene/pivot.h"
#include "engine/surface/surface.h"
#include "include/engine.h"

namespace gmf_test {
namespace {

TEST_F(GMFTest, LoadsShareOneMasterAndFreeItWithTheLastCopy) {
  const std::string file = Write("shared.gmf", SampleFile());
  const std::string path = paths::AbstractPath(file);
  const int live = TMeshReference::LiveCount();

  Ref<TMesh> a = LoadMesh(file, nullptr, 0);
  Ref<TPivot> parent = engine::CreatePivot(nullptr);
  Ref<TMesh> b = LoadMesh(file, parent.get(), 0);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(LogCount("Loading mesh \"" + path + "\"..."), 1);
  EXPECT_NE(a, b);
  EXPECT_EQ(a->world, world_);  // copies live in the caller's world...
  EXPECT_EQ(b->parent.get(), parent.get());
  ASSERT_TRUE(a->reference);
  EXPECT_EQ(a->reference, b->reference);
  TMeshReference& ref = *a->reference;
  EXPECT_EQ(ref.instancecount, 2);
  EXPECT_EQ(ref.path, path);
  EXPECT_EQ(MeshName(*a), path);
  EXPECT_EQ(ref.mesh->world.get(), MeshLoadingWorld());  // ...the master in its own
  EXPECT_EQ(a->surfaces_, b->surfaces_);
  EXPECT_EQ(a->surfaces_, ref.mesh->surfaces_);
  EXPECT_EQ(TMeshReference::Find(path), &ref);

  // A copy of a copy counts too.
  Ref<TEntity> c = a->Copy(1);
  EXPECT_EQ(ref.instancecount, 3);

  const int loadingEntities = LoadingWorldEntities();
  c->Free();
  a->Free();
  EXPECT_EQ(ref.instancecount, 1);
  EXPECT_EQ(TMeshReference::Find(path), &ref);
  b->Free();
  EXPECT_EQ(TMeshReference::Find(path), nullptr);
  EXPECT_LT(LoadingWorldEntities(), loadingEntities);  // the master went with it
  a.reset(), b.reset(), c.reset();
  Collector::Collect();
  EXPECT_EQ(LogCount("Deleting mesh reference \"" + path + "\""), 1);
  EXPECT_EQ(TMeshReference::LiveCount(), live);

  // The next load reads the file again.
  Ref<TMesh> d = LoadMesh(file, nullptr, 0);
  ASSERT_TRUE(d);
  EXPECT_EQ(LogCount("Loading mesh \"" + path + "\"..."), 2);
  d->Free();
}

TEST_F(GMFTest, UniqueLoadIsAFreshTreeOfItsOwn) {
  const std::string file = Write("unique.gmf", SampleFile());
  Ref<TMesh> shared = LoadMesh(file, nullptr, 0);
  Ref<TPivot> parent = engine::CreatePivot(nullptr);
  Ref<TMesh> unique = LoadMesh(file, parent.get(), kLoadMeshUnique);
  ASSERT_TRUE(shared && unique);
  EXPECT_EQ(LogCount("Loading mesh"), 2);  // read again although cached
  EXPECT_FALSE(unique->reference);
  EXPECT_EQ(MeshName(*unique), "");
  EXPECT_EQ(unique->world, world_);
  EXPECT_EQ(unique->parent.get(), parent.get());
  EXPECT_NE(unique->surfaces_, shared->surfaces_);
  EXPECT_EQ(shared->reference->instancecount, 1);
  shared->Free();
}

TEST_F(GMFTest, FailuresSayWhy) {
  const std::string missing = Path("missing.gmf");
  struct Case {
    std::string url;
    int flags;
    std::string warning;  // empty: nothing logged
  } cases[] = {
      {missing, 0, "Warning: Failed to load mesh \"" + missing + "\": Path not found."},
      {missing, kLoadMeshQuiet, ""},
      {WriteText("model.obj", "o"), kLoadMeshQuiet,
       "Warning: Failed to load mesh \"" + paths::AbstractPath(Path("model.obj")) +
           "\": No loader available for extension."},
      {WriteText("broken.gmf", "xx"), 0,
       "Warning: Failed to load mesh \"" + paths::AbstractPath(Path("broken.gmf")) + "\": Mesh loader failed."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    const int warnings = LogCount("Warning: ");
    EXPECT_FALSE(LoadMesh(c.url, nullptr, c.flags));
    if (c.warning.empty())
      EXPECT_EQ(LogCount("Warning: "), warnings);
    else
      EXPECT_EQ(LogCount(c.warning), 1) << test_support::LogText();
  }
  // A failed load leaves no map entry: the next one reads the file again.
  EXPECT_FALSE(LoadMesh(Path("broken.gmf"), nullptr, 0));
  EXPECT_EQ(LogCount("Loading mesh \"" + paths::AbstractPath(Path("broken.gmf")) + "\"..."), 2);
  EXPECT_EQ(TMeshReference::Find(paths::AbstractPath(Path("broken.gmf"))), nullptr);
}

TEST_F(GMFTest, ExportedLoadMesh) {
  const std::string file = Write("exported.gmf", SampleFile());
  void* mesh = ::LoadMesh(file.c_str(), nullptr);
  ASSERT_TRUE(mesh);
  auto* m = static_cast<TMesh*>(mesh);
  EXPECT_FALSE(m->parent);
  EXPECT_EQ(m->CountChildren(), 2);
  EXPECT_EQ(::LoadMesh(Path("missing.gmf").c_str(), nullptr), nullptr);
  m->Free();
}

}  // namespace
}  // namespace gmf_test
