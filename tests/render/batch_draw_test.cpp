// Drawing a batch inside a camera's view: when instancing is used, the
// material's gate in normal and shadow passes, the draw callback per
// instance with reclamation held, bones bound at the first instance that
// has them (never into what sat on their unit), triangles counted alike on
// both paths and for surfaces without indices, and conditional rendering on
// the instances' own occlusion queries.
#include <GL/glew.h>

#include <array>
#include <vector>

#include "camera_render_fixture.h"
#include "engine/material/material_commands.h"
#include "engine/material/material_reference.h"
#include "engine/material/shader_commands.h"
#include "engine/material/shader_environment.h"
#include "engine/mesh/primitives.h"
#include "engine/render/batch.h"
#include "engine/render/triangle_counters.h"
#include "engine/surface/surface.h"
#include "engine/surface/surface_arrays.h"
#include "engine/texture/texture_commands.h"

namespace camera_render_test {
namespace {

// The batch tests draw by hand between the camera's DrawBegin and DrawEnd
// of an empty world.
class BatchDrawTest : public CameraRenderTest {
 protected:
  void SetUp() override {
    CameraRenderTest::SetUp();
    camera_ = PlaceCamera({0, 0, 0});
    world_->renderelements = 0xB313;
  }
  void TearDown() override {
    if (inView_) camera_->DrawEnd();
    CameraRenderTest::TearDown();
  }

  void BeginView() {
    camera_->CopyCullRanges();
    camera_->DrawBegin();
    inView_ = true;
  }
  void EndView() {
    camera_->DrawEnd();
    inView_ = false;
  }

  // A lone cube surface (no mesh keeps it) with an optional material.
  static Ref<TSurface> CubeSurface(TMaterial* material = nullptr) {
    Ref<TMesh> cube = CreateCube(nullptr);
    Ref<TSurface> s = cube->surfaces_.front();
    s->Paint(material);
    cube->Free();
    return s;
  }
  static TMat4 At(float x, float y, float z) {
    TMat4 m = TMat4::Identity();
    m.tx = x, m.ty = y, m.tz = z;
    return m;
  }

  Ref<TCamera> camera_;
  bool inView_ = false;
};

// A host draw callback: counts its calls and whether reclamation was held.
struct CallbackLog {
  int calls = 0;
  int held = 0;
  void* material = nullptr;
};
CallbackLog gCallbacks;
void CountingCallback(void* material, void*) {
  ++gCallbacks.calls;
  gCallbacks.held += Collector::HoldCount() > 0 ? 1 : 0;
  gCallbacks.material = material;
}

Ref<TMaterial> CallbackMaterial() {
  Ref<TMaterial> m = CreateMaterial();
  m->SetCallback(reinterpret_cast<void*>(&CountingCallback), kMaterialCallbackDraw);
  return m;
}

// ---- when instancing is used ------------------------------------------------------

TEST_F(BatchDrawTest, InstancingIsUsedUnlessBonesOrADrawCallbackNeedEachInstance) {
  ASSERT_EQ(shader_flags::InstancingSupported(), 1) << "the driver offers GL_ARB_draw_instanced";
  Ref<TMaterial> plain = CreateMaterial();
  Ref<TMaterial> callback = CallbackMaterial();
  Ref<TSurface> bones = CubeSurface();
  bones->boneindicearray = surface_arrays::Make(surface_arrays::kBoneIndices);
  const struct {
    const char* name;
    Ref<TSurface> surface;
    bool instanced;
  } cases[] = {
      {"no material", CubeSurface(), true},
      {"a plain material", CubeSurface(plain.get()), true},
      {"a draw callback", CubeSurface(callback.get()), false},
      {"bone indices", bones, false},
  };
  for (const auto& c : cases) EXPECT_EQ(TBatch::UseInstancing(*c.surface), c.instanced) << c.name;
}

TEST_F(BatchDrawTest, AnEmptyBatchDrawsNothingAndCountsNothing) {
  BeginView();
  Ref<TSurface> s = CubeSurface();
  TBatch& batch = BatchOf(*s);
  TShader* before = GetShader();
  EXPECT_EQ(batch.Draw(*s, 0), 0);
  EXPECT_EQ(GetShader(), before);
  EXPECT_EQ(world_->MeshesDrawn, 0);
  EXPECT_EQ(world_->BatchesDrawn, 0);
  EXPECT_EQ(world_->stats_batchesdrawn, 0);
  EXPECT_EQ(render::triangles::Take(render::triangles::kView), 0);
  EndView();
  EXPECT_EQ(Read(0).CountOther(kBackground), 0);
}

// ---- the material's gate ----------------------------------------------------------

struct GateCase {
  const char* name;
  int shadow;
  int invisible;
  int castshadows;
  bool drawn;
};

class BatchGate : public BatchDrawTest, public testing::WithParamInterface<GateCase> {};

TEST_P(BatchGate, TheMaterialDecidesPerPass) {
  const GateCase& c = GetParam();
  Ref<TMaterial> m = CreateMaterial();
  m->reference->invisible = c.invisible;
  m->reference->castshadows = c.castshadows;
  m->reference->color = {0.5f, 0.5f, 0.5f, 1};
  Ref<TSurface> s = CubeSurface(m.get());
  BeginView();
  TBatch& batch = BatchOf(*s);
  batch.AddInstance(At(0, 0, 3).Pointer(), nullptr, nullptr);
  if (c.shadow) render::triangles::SetShadowPass(true);
  batch.Draw(*s, c.shadow);
  render::triangles::SetShadowPass(false);
  batch.Clear();
  EndView();

  EXPECT_EQ(world_->MeshesDrawn, c.drawn ? 1 : 0);
  EXPECT_EQ(world_->BatchesDrawn, c.drawn ? 1 : 0);
  EXPECT_EQ(render::triangles::Take(c.shadow ? render::triangles::kShadow : render::triangles::kView),
            c.drawn ? 12 : 0);
  EXPECT_EQ(Read(0).CountOther(kBackground) > 0, c.drawn);
  if (c.drawn) {
    // Afterwards depth writes are on and the colour is white again.
    GLboolean depth = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depth);
    EXPECT_EQ(depth, GL_TRUE);
    GLfloat colour[4] = {};
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_EQ(colour[0], 1.0f);
    EXPECT_EQ(colour[3], 1.0f);
  }
}

const GateCase kGateCases[] = {
    {"Visible", 0, 0, 1, true},
    {"InvisibleInTheView", 0, 1, 1, false},
    {"InvisibleStillCastsShadows", 1, 1, 1, true},
    {"NoShadowsInTheShadowPass", 1, 0, 0, false},
    {"NoShadowsButSeen", 0, 0, 0, true},
};

INSTANTIATE_TEST_SUITE_P(Materials, BatchGate, testing::ValuesIn(kGateCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- one draw per instance ----------------------------------------------------------

TEST_F(BatchDrawTest, TheDrawCallbackRunsForEachInstanceWithReclamationHeld) {
  Ref<TMaterial> m = CallbackMaterial();
  Ref<TSurface> s = CubeSurface(m.get());
  gCallbacks = {};
  BeginView();
  TBatch& batch = BatchOf(*s);
  for (float x : {-1.5f, 0.0f, 1.5f}) batch.AddInstance(At(x, 0, 4).Pointer(), nullptr, nullptr);
  batch.Draw(*s, 0);
  batch.Clear();
  EndView();
  EXPECT_EQ(gCallbacks.calls, 3);
  EXPECT_EQ(gCallbacks.held, 3);
  EXPECT_EQ(gCallbacks.material, m.get());
  EXPECT_EQ(world_->BatchPassesDrawn, 0) << "no instanced passes";
  // Each instance at its own place: three separate cubes along the middle row.
  const Image image = Read(0);
  int runs = 0;
  for (int x = 0, inside = 0; x < kSize; ++x) {
    const int now = image.At(x, kSize / 2) == kBackground ? 0 : 1;
    runs += now && !inside ? 1 : 0;
    inside = now;
  }
  EXPECT_EQ(runs, 3) << image.Map(kBackground);
}

// The first instance has no bones, the second has: its matrices must go
// into the batch's own bone texture, and the texture that was on the unit
// before keeps its contents.
TEST_F(BatchDrawTest, BonesBindAtTheFirstInstanceThatHasThem) {
  Ref<TSurface> s = CubeSurface();
  const int vertices = s->CountVertices();
  s->boneindicearray = surface_arrays::Make(surface_arrays::kBoneIndices);
  s->boneweightarray = surface_arrays::Make(surface_arrays::kBoneWeights);
  s->boneindicearray->data.Resize(static_cast<std::size_t>(vertices) * 4);
  s->boneweightarray->data.Resize(static_cast<std::size_t>(vertices) * 4);
  for (int v = 0; v < vertices; ++v) s->boneweightarray->data.PokeByte(static_cast<std::size_t>(v) * 4, 255);
  s->bonecount = 1;

  Ref<TTexture> decoy = CreateTexture(64, 64, 8);
  ASSERT_TRUE(decoy);
  decoy->Bind(10);
  glActiveTexture(GL_TEXTURE0);
  // A material's texture on unit 0, which the skinned instance samples.
  Ref<TTexture> diffuse = CreateTexture(4, 4, 8);
  ASSERT_TRUE(diffuse);
  diffuse->Bind(0);

  // The one bone carries the bind pose to (1.2, 0, 4).
  const TMat4 skin = At(1.2f, 0, 4);
  BeginView();
  TBatch& batch = BatchOf(*s);
  batch.AddInstance(At(-1.2f, 0, 4).Pointer(), nullptr, nullptr);
  batch.AddInstance(At(0, 0, 0).Pointer(), skin.Pointer(), nullptr);
  batch.Draw(*s, 0);
  batch.Clear();
  EndView();

  glActiveTexture(GL_TEXTURE0);
  GLint onUnit0 = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &onUnit0);
  EXPECT_EQ(onUnit0, diffuse->Index()) << "the bones replaced the texture on unit 0";
  glActiveTexture(GL_TEXTURE10);
  GLint bound = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  ASSERT_NE(bound, decoy->Index()) << "the bones went into the texture already on unit 10";
  std::vector<float> bones(64 * 64 * 4);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, bones.data());
  for (int i = 0; i < 16; ++i) EXPECT_EQ(bones[static_cast<std::size_t>(i)], skin.Pointer()[i]) << "element " << i;
  std::vector<float> untouched(64 * 64 * 4, -1.0f);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(decoy->Index()));
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, untouched.data());
  for (int i = 0; i < 16; ++i) EXPECT_EQ(untouched[static_cast<std::size_t>(i)], 0.0f) << "element " << i;
  glActiveTexture(GL_TEXTURE0);

  // The plain instance at its matrix on the left, the skinned one where its
  // bone put it on the right.
  const Image image = Read(0);
  EXPECT_NE(image.At(21, kSize / 2), kBackground) << image.Map(kBackground);
  EXPECT_NE(image.At(43, kSize / 2), kBackground) << image.Map(kBackground);
  EXPECT_EQ(image.At(kSize / 2, kSize / 2), kBackground) << image.Map(kBackground);
}

// ---- the triangle statistic ---------------------------------------------------------

struct TriangleCase {
  const char* name;
  bool indexed;
  bool eachInstance;
};

class BatchTriangles : public BatchDrawTest, public testing::WithParamInterface<TriangleCase> {};

TEST_P(BatchTriangles, EveryPathCountsTheTrianglesOfEveryInstance) {
  const TriangleCase& c = GetParam();
  Ref<TMaterial> m = c.eachInstance ? CallbackMaterial() : CreateMaterial();
  Ref<TSurface> s = CreateSurface(nullptr, m.get());
  const float corners[4][3] = {{-0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0.5f, -0.5f, 0}};
  const int order[6] = {0, 1, 2, 0, 2, 3};
  if (c.indexed) {
    for (const auto& p : corners) s->AddVertex(p, nullptr, nullptr, nullptr);
    for (int t = 0; t < 2; ++t) s->AddTriangle(order[t * 3], order[t * 3 + 1], order[t * 3 + 2]);
  } else {
    for (int i : order) s->AddVertex(corners[i], nullptr, nullptr, nullptr);
  }
  ASSERT_EQ(s->indicearray != nullptr, c.indexed);
  ASSERT_EQ(TBatch::UseInstancing(*s), !c.eachInstance);

  BeginView();
  TBatch& batch = BatchOf(*s);
  for (float x : {-1.5f, 0.0f, 1.5f}) batch.AddInstance(At(x, 0, 4).Pointer(), nullptr, nullptr);
  batch.Draw(*s, 0);
  batch.Clear();
  EndView();
  EXPECT_EQ(render::triangles::Take(render::triangles::kView), 6) << "two triangles, three instances";
  EXPECT_GT(Read(0).CountOther(kBackground), 0);
}

const TriangleCase kTriangleCases[] = {
    {"IndexedInstanced", true, false},
    {"UnindexedInstanced", false, false},
    {"IndexedEachInstance", true, true},
    {"UnindexedEachInstance", false, true},
};

INSTANTIATE_TEST_SUITE_P(Surfaces, BatchTriangles, testing::ValuesIn(kTriangleCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- conditional rendering -------------------------------------------------------------

// Instances drawn without depth testing: only their own queries keep the
// one behind the occluder from being painted over it.
TEST_F(BatchDrawTest, QueriedInstancesAreDrawnOnlyWhereTheirBoxesWereSeen) {
  Ref<TMaterial> seeThrough = CallbackMaterial();  // one draw per instance
  seeThrough->reference->depthtest = 0;
  Ref<TSurface> occluder = CubeSurface();
  Ref<TSurface> s = CubeSurface(seeThrough.get());
  const TVec4 red{1, 0, 0, 1}, green{0, 1, 0, 1};

  for (bool queried : {false, true}) {
    BeginView();
    TBatch& wall = BatchOf(*occluder);
    wall.AddInstance(At(0, 0, 2).Pointer(), nullptr, &green);
    wall.Draw(*occluder, 0);
    wall.Clear();
    TBatch& batch = BatchOf(*s);
    batch.AddInstance(At(0, 0, 6).Pointer(), nullptr, &red);    // behind the wall
    batch.AddInstance(At(-3, 0, 6).Pointer(), nullptr, &red);   // beside it
    if (queried) {
      batch.PerformQueries(*s);
      // Drawing does not wait for the results; by now the driver has them.
      glFinish();
    }
    EXPECT_EQ(batch.useconditionalrender, queried ? 1 : 0);
    batch.Draw(*s, 0);
    batch.Clear();
    EXPECT_EQ(batch.useconditionalrender, 0) << "Clear ends it";
    EndView();

    const Image image = Read(0);
    EXPECT_EQ(image.At(kSize / 2, kSize / 2), queried ? ToRgba(0, 1, 0, 1) : ToRgba(1, 0, 0, 1))
        << (queried ? "queried" : "not queried") << "\n"
        << image.Map(kBackground);
    EXPECT_EQ(image.At(14, kSize / 2), ToRgba(1, 0, 0, 1)) << image.Map(kBackground);
  }
  EXPECT_EQ(BatchOf(*s).query.size(), 2u);
}

}  // namespace
}  // namespace camera_render_test
