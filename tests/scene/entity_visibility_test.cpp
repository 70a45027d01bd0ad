// Entity visibility and appearance: hiding and showing, view-range classes,
// the per-pass cull test, the drawing step with its host callbacks, sounds
// at entities, and the export forms of the entity commands.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/audio/sound.h"
#include "engine/audio/sound_reference.h"
#include "engine/audio/source.h"
#include "engine/core/export_frame.h"
#include "engine/material/material.h"
#include "engine/material/material_commands.h"
#include "engine/material/material_reference.h"
#include "engine/scene/group.h"
#include "engine/scene/octree_node.h"
#include "engine/scene/render_view.h"
#include "include/engine.h"
#include "scene_fixture.h"
#include "support/open_view.h"

using namespace engine;
using scene_test::SceneTest;

namespace {

// A camera stand-in: a pivot that answers the view's questions from plain
// fields and records what the drawing step hands it.
class FakeCamera : public test_support::OpenView {
 public:
  // Class the camera reports; the cull table switches it to a directional light.
  int cls = kClassCamera;
  float cascade = 0;
  // Cull distance for view-range classes 0 to 3, as returned by CullRange.
  float ranges[4] = {50, 125, 500, 1000};
  // Fixed answers for the frustum tests against a point and against a box.
  int cullsPoint = 0, cullsBox = 0;
  int sortPass = 0;
  // When true, the drawing step hands depth-sorted records to AddDepthSorted.
  bool collects = false;
  // Entities and distances handed over for depth sorting, in call order.
  std::vector<TEntity*> sorted;
  std::vector<float> sortedDistances;

  int GetClass() const override { return cls; }
  float CullRange(int c) const override { return ranges[c]; }
  int CullsPoint(const TVec3&, float) override { return cullsPoint; }
  int CullsAABB(const TAABB&) override { return cullsBox; }
  float CascadeRange() const override { return cascade; }
  int DepthSortPass() const override { return sortPass; }
  bool CollectsDepthSorted() const override { return collects; }
  void AddDepthSorted(TEntity& e, float d, int) override {
    sorted.push_back(&e);
    sortedDistances.push_back(d);
  }
};

using EntityVisibility = SceneTest;

// What the hide and show callbacks saw, in order.
std::vector<std::pair<TEntity*, char>> g_seen;
// Appends the entity with 'h' for hide or 's' for show.
void OnHide(void* e) { g_seen.push_back({static_cast<TEntity*>(e), 'h'}); }
void OnShow(void* e) { g_seen.push_back({static_cast<TEntity*>(e), 's'}); }

// Hide and show cascade to children, and a child hidden by itself stays hidden when its parent is
// shown.
TEST_F(EntityVisibility, HideAndShowNestWithAChildHiddenByItself) {
  Ref<TPivot> parent = Pivot();
  // Renderable, so the octree places the parent.
  parent->IncrementRenderableEntities(1);
  Ref<TPivot> shown = Pivot(parent.get()), own = Pivot(parent.get());
  for (TEntity* e : {(TEntity*)parent.get(), (TEntity*)shown.get(), (TEntity*)own.get()}) {
    e->HideCallback = reinterpret_cast<void*>(&OnHide);
    e->ShowCallback = reinterpret_cast<void*>(&OnShow);
  }
  // own is hidden on its own before the parent is hidden.
  own->Hide();
  world_->UpdateOctree();
  ASSERT_TRUE(parent->octreenode);
  g_seen.clear();

  // Hiding takes the parent out of its octree node and its update queue; the callbacks run parent
  // first and also reach own, though it was already hidden.
  HideEntity(parent.get());
  HideEntity(parent.get());  // already hidden: nothing
  EXPECT_FALSE(parent->octreenode);
  EXPECT_FALSE(parent->octreenodeupdatelink.Linked());
  for (TEntity* e : {(TEntity*)parent.get(), (TEntity*)shown.get(), (TEntity*)own.get()})
    EXPECT_EQ(EntityHidden(e), 1);
  using Seen = std::vector<std::pair<TEntity*, char>>;
  EXPECT_EQ(g_seen, (Seen{{parent.get(), 'h'}, {shown.get(), 'h'}, {own.get(), 'h'}}));
  g_seen.clear();

  // Showing reaches shown only, own keeps its own hide, and the parent is queued for the octree
  // again.
  ShowEntity(parent.get());
  ShowEntity(parent.get());  // visible: nothing
  EXPECT_EQ(g_seen, (Seen{{parent.get(), 's'}, {shown.get(), 's'}}));
  EXPECT_EQ(EntityHidden(parent.get()), 0);
  EXPECT_EQ(EntityHidden(shown.get()), 0);
  EXPECT_EQ(EntityHidden(own.get()), 1);
  EXPECT_TRUE(parent->octreenodeupdatelink.Linked());
  // The queued parent is placed on the next octree update.
  world_->UpdateOctree();
  EXPECT_TRUE(parent->octreenode);

  // A hidden entity joins its group's list only when shown.
  Ref<TGroup> g = TGroup::Create(nullptr);
  Ref<TPivot> loner = Pivot();
  loner->Hide();
  // The group does not list the hidden pivot yet.
  loner->SetGroup(g.get(), 0);
  EXPECT_FALSE(g->pivots->Contains(loner.get()));
  loner->Show();
  EXPECT_TRUE(g->pivots->Contains(loner.get()));
}

// With the recursive flag set to 1, each appearance setter reaches every descendant.
TEST_F(EntityVisibility, AppearanceSettersReachEveryDescendant) {
  Ref<TPivot> top = Pivot();
  Ref<TPivot> kid = Pivot(top.get());
  Ref<TPivot> grandkid = Pivot(kid.get());
  Ref<TPivot> material = Pivot();  // any object stands in for a material
  const float colour[4] = {0.5f, 0.5f, 0.5f, 0.25f};
  EntityColor(top.get(), colour, 1);
  EntityOrder(top.get(), 3, 1);
  EntityType(top.get(), 7, 1);
  EntityShadowMode(top.get(), 0, 1);
  EntityShadowRange(top.get(), 40, 1);
  EntityOcclusionMode(top.get(), 1, 1);
  top->Paint(material.get(), 1);
  for (TEntity* e : {(TEntity*)top.get(), (TEntity*)kid.get(), (TEntity*)grandkid.get()}) {
    float c[4];
    GetEntityColor(e, c);
    EXPECT_EQ((TVec4{c[0], c[1], c[2], c[3]}), (TVec4{0.5f, 0.5f, 0.5f, 0.25f}));
    EXPECT_EQ(e->order, 3);
    EXPECT_EQ(GetEntityType(e), 7);
    EXPECT_EQ(e->GetShadowMode(), 0);
    EXPECT_EQ(e->shadowdistance, 40);
    // Occlusion mode 1 shows up as queriesenabled.
    EXPECT_EQ(e->queriesenabled, 1);
    EXPECT_EQ(e->material.get(), material.get());
  }
  // Without the flag only the entity itself changes.
  EntityOrder(top.get(), 9, 0);
  EXPECT_EQ(kid->order, 3);
  // The collision type is kept as a float and read back truncated.
  top->collisiontype = -2.75f;
  // -2.75 is truncated toward zero to -2, not rounded down to -3.
  EXPECT_EQ(GetEntityType(top.get()), -2);
}

// Changing the view-range class moves the entity between the octree's per-class counts, and
// classes outside 0 to 3 raise.
TEST_F(EntityVisibility, ViewRangeClassesMoveTheOctreeCountAndRefuseOthers) {
  Ref<TPivot> e = Pivot();
  e->IncrementRenderableEntities(1);
  world_->UpdateOctree();
  ASSERT_TRUE(e->octreenode);
  TOctreeNode* node = e->octreenode.get();

  EntityViewRange(e.get(), 1, 0);  // the class it has: untouched
  EXPECT_EQ(e->octreenode.get(), node);
  EXPECT_EQ(world_->octree->countentities[1], 1);

  // A new class takes the entity out of its node and out of class 1's count; it is counted under
  // class 2 only after the next octree update.
  EntityViewRange(e.get(), 2, 0);
  EXPECT_FALSE(e->octreenode);
  EXPECT_EQ(world_->octree->countentities[1], 0);
  world_->UpdateOctree();
  EXPECT_EQ(world_->octree->countentities[2], 1);

  Ref<TPivot> kid = Pivot(e.get());
  // Each bad class raises even with the recursive flag on and touches neither e, still at 2, nor
  // its child, still at its default 1.
  for (int cls : {-1, 4, 100}) EXPECT_THROW(e->SetViewDistance(cls, 1), EngineError) << cls;
  EXPECT_EQ(e->viewdistance, 2);
  EXPECT_EQ(kid->viewdistance, 1);
  // A valid class with the flag set reaches the child.
  e->SetViewDistance(3, 1);
  EXPECT_EQ(kid->viewdistance, 3);
}

// Each row culls one pivot against FakeCamera and checks the result.
TEST_F(EntityVisibility, CullTestTable) {
  struct Case {
    const char* name;
    float distance;         // entity on +z from the camera
    int cls = 1;            // view-range class
    int islight = 0;
    int cameraClass = kClassCamera;
    // The entity's shadow distance; 0 means none.
    float shadowRange = 0;
    // The camera's cascade range.
    float cascade = 0;
    // What the camera's point frustum test answers.
    int cullsPoint = 0;
    int frustumTest = 1;
    int culled;
  };
  // With ranges 50, 125 and 500: 100 fits class 1's 125 and 200 does not; class 0's 50 culls 100;
  // class 2's 500 keeps 400. For a light, a shadow range of 50 culls at 100. In the first cascade
  // row the cull must come from the cascade range 30, since 100 is inside both the shadow range
  // 200 and the view range 125. The point test's answer counts only while the frustum test is on.
  const Case cases[] = {
      {.name = "within the medium range", .distance = 100, .culled = 0},
      {.name = "beyond the medium range", .distance = 200, .culled = 1},
      {.name = "beyond the near range", .distance = 100, .cls = 0, .culled = 1},
      {.name = "within the far range", .distance = 400, .cls = 2, .culled = 0},
      {.name = "shadow range limits a light", .distance = 100, .islight = 1, .shadowRange = 50, .culled = 1},
      {.name = "no shadow range", .distance = 100, .islight = 1, .culled = 0},
      {.name = "cascade with shadow range",
       .distance = 100,
       .islight = 1,
       .cameraClass = kClassDirectionalLight,
       .shadowRange = 200,
       .cascade = 30,
       .culled = 1},
      {.name = "cascade without shadow range",
       .distance = 100,
       .islight = 1,
       .cameraClass = kClassDirectionalLight,
       .cascade = 30,
       .culled = 0},
      {.name = "outside the frustum", .distance = 10, .cullsPoint = 1, .culled = 1},
      {.name = "frustum test off", .distance = 10, .cullsPoint = 1, .frustumTest = 0, .culled = 0},
  };
  Ref<FakeCamera> camera = New<FakeCamera>();
  for (const Case& c : cases) {
    camera->islight = c.islight;
    camera->cls = c.cameraClass;
    camera->cascade = c.cascade;
    camera->cullsPoint = c.cullsPoint;
    Ref<TPivot> e = Pivot();
    e->SetPositionf(0, 0, c.distance, 0);
    e->viewdistance = c.cls;
    e->shadowdistance = c.shadowRange;
    // The frustum-test setting is global, so it is set for each row and restored after the loop.
    RenderView::SetFrustumTest(c.frustumTest);
    // Each row starts a new pass, because Culled caches its result for one pass.
    RenderView::AdvanceRenderPass();
    EXPECT_EQ(e->Culled(*camera), c.culled) << c.name;
  }
  RenderView::SetFrustumTest(1);
}

TEST_F(EntityVisibility, CullResultIsCachedForOnePass) {
  Ref<FakeCamera> camera = New<FakeCamera>();
  Ref<TPivot> e = Pivot();
  e->SetPositionf(0, 0, 10, 0);
  RenderView::AdvanceRenderPass();
  EXPECT_EQ(e->Culled(*camera), 0);
  // Moved out to 10000, beyond every range.
  e->SetPositionf(0, 0, 10000, 0);
  EXPECT_EQ(e->Culled(*camera), 0);  // the same pass
  // _Culled gives the same stale answer within the pass.
  EXPECT_EQ(e->_Culled(*camera), 0);
  RenderView::AdvanceRenderPass();
  // The new pass recomputes, and the entity is now out of range.
  EXPECT_EQ(e->Culled(*camera), 1);
  e->SetPositionf(0, 0, 10, 0);
  // Moving back does not change the answer until another pass.
  EXPECT_EQ(e->Culled(*camera), 1);
}

struct DrawCall {
  TEntity* entity;
  TEntity* camera;
  // Whether reclamation was held off during the callback.
  bool held;
};
std::vector<DrawCall> g_draws, g_drawEach;
void OnDraw(void* e, void* c) {
  g_draws.push_back({static_cast<TEntity*>(e), static_cast<TEntity*>(c), Collector::HoldCount() > 0});
}
void OnDrawEach(void* e, void* c) {
  g_drawEach.push_back({static_cast<TEntity*>(e), static_cast<TEntity*>(c), Collector::HoldCount() > 0});
}

// The draw callback runs once per render tick, and the draw-each callback once per Draw call.
TEST_F(EntityVisibility, DrawCallbackOncePerRenderDrawEachPerDraw) {
  Ref<FakeCamera> one = New<FakeCamera>(), two = New<FakeCamera>();
  Ref<TPivot> e = Pivot();
  SetEntityCallback(e.get(), reinterpret_cast<void*>(&OnDraw), kCallbackDraw);
  SetEntityCallback(e.get(), reinterpret_cast<void*>(&OnDrawEach), kCallbackDrawEach);
  g_draws.clear();
  g_drawEach.clear();
  // Snapshot of the world's draw counter, for measuring how much it rises.
  const int drawn = world_->stats_entitiesdrawn;

  // Two cameras in the same render: OnDraw fires only for the first, OnDrawEach fires for both,
  // and the drawn count rises by two.
  e->Draw(*one, 1);
  e->Draw(*two, 1);
  ASSERT_EQ(g_draws.size(), 1u);
  EXPECT_EQ(g_draws[0].camera, one.get());
  EXPECT_TRUE(g_draws[0].held);
  ASSERT_EQ(g_drawEach.size(), 2u);
  EXPECT_EQ(g_drawEach[1].camera, two.get());
  EXPECT_EQ(world_->stats_entitiesdrawn, drawn + 2);

  ++world_->renderticks;  // the next render
  // The new tick lets the draw callback fire again.
  e->Draw(*two, 1);
  EXPECT_EQ(g_draws.size(), 2u);
  EXPECT_EQ(g_drawEach.size(), 3u);

  // A shadow pass skips an entity that casts no shadow, children included.
  two->islight = 1;
  e->castshadows = 0;
  // No draw-each call happens for this shadow pass.
  e->Draw(*two, 1);
  EXPECT_EQ(g_drawEach.size(), 3u);

  // Children: hidden, non-renderable and culled ones are skipped.
  Ref<TPivot> parent = Pivot();
  // Children that are visible, hidden, far beyond every range, and, in the next line, one with no
  // renderable count.
  Ref<TPivot> visible = Pivot(parent.get()), hidden = Pivot(parent.get()), far = Pivot(parent.get());
  Ref<TPivot> empty = Pivot(parent.get());
  for (TPivot* k : {visible.get(), hidden.get(), far.get()}) {
    k->IncrementRenderableEntities(1);
    k->SetCallback(reinterpret_cast<void*>(&OnDrawEach), kCallbackDrawEach);
  }
  empty->SetCallback(reinterpret_cast<void*>(&OnDrawEach), kCallbackDrawEach);
  hidden->Hide();
  far->SetPositionf(0, 0, 5000, 0);
  g_drawEach.clear();
  // A new pass, so culling is recomputed for these children.
  RenderView::AdvanceRenderPass();
  parent->Draw(*one, 1);
  ASSERT_EQ(g_drawEach.size(), 1u);
  // Only the visible child reaches its draw-each callback.
  EXPECT_EQ(g_drawEach[0].entity, visible.get());

  // A depth-sorted material files a record at the squared distance, an
  // overlay slightly nearer.
  Ref<TMaterial> overlay = engine::CreateMaterial();
  overlay->reference->zsort = 1;
  overlay->reference->overlay = 1;
  one->collects = true;
  Ref<TPivot> glass = Pivot();
  // At (3, 4, 0) the squared distance is 9 + 16 = 25, and the overlay takes 0.01 off that.
  glass->SetPositionf(3, 4, 0, 0);
  glass->Paint(overlay.get(), 0);
  // A non-recursive draw to the camera that collects depth-sorted records.
  glass->Draw(*one, 0);
  ASSERT_EQ(one->sorted.size(), 1u);
  EXPECT_EQ(one->sorted[0], glass.get());
  EXPECT_FLOAT_EQ(one->sortedDistances[0], 25 - 0.01f);
}

// A short 8-bit mono WAV file in the test's folder.
std::string WriteWav(const std::string& name) {
  // 800 one-byte frames at 8000 samples a second make a tenth of a second of sound.
  const std::uint32_t rate = 8000, frames = 800;
  std::vector<std::uint8_t> b;
  // Writes a 32-bit value low byte first, as the RIFF format stores it.
  auto u32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  auto u16 = [&](std::uint16_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
  };
  auto tag = [&](const char* t) { b.insert(b.end(), t, t + 4); };
  tag("RIFF");
  // RIFF size: the 36 header bytes after this field plus 800 data bytes.
  u32(36 + frames);
  tag("WAVE");
  tag("fmt ");
  // A PCM fmt chunk of 16 bytes, format 1 (PCM), one channel.
  u32(16);
  u16(1);
  u16(1);
  u32(rate);
  // With one byte per frame the byte rate equals the sample rate; block align is 1 and samples are
  // 8 bits.
  u32(rate);
  u16(1);
  u16(8);
  tag("data");
  u32(frames);
  // 8-bit PCM is unsigned and centred on 128; an amplitude of 60 keeps every sample within 68 to
  // 188.
  for (std::uint32_t i = 0; i < frames; ++i) b.push_back(static_cast<std::uint8_t>(128 + 60 * std::sin(i * 0.3)));
  const std::string path = (std::filesystem::current_path() / name).string();
  // Written to the working directory, and the path is returned for loading.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
  return path;
}

TEST_F(EntityVisibility, SoundsPlayAtTheEntityAndLeaveWhenDone) {
  Ref<TSound> sound = audio::LoadSound(WriteWav("entity-emit.wav"));
  ASSERT_TRUE(sound);
  Ref<TPivot> e = Pivot();
  e->SetPositionf(1, 2, 3, 0);

  // The source takes the range given here, 20.
  Ref<TSource> s = e->EmitSound(sound.get(), 20, 0.5f, 1);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->range, 20);
  ASSERT_TRUE(e->sources);
  EXPECT_EQ(e->sources->First(), s.get());
  EXPECT_EQ(world_->emitsoundlist->Count(), 1);
  // A second sound adds a source, but the entity stays in the world's list only once.
  e->EmitSound(sound.get(), 20, 0.5f, 1);
  EXPECT_EQ(world_->emitsoundlist->Count(), 1);  // once in the world's list
  EXPECT_EQ(e->sources->Count(), 2);

  // Looping sources stay; stopped ones go, and with the last one the entity.
  e->Updatesources();
  EXPECT_EQ(e->sources->Count(), 2);
  // The newest source is stopped, and the next upkeep removes it.
  static_cast<TSource*>(e->sources->Last())->Stop();
  e->Updatesources();
  EXPECT_EQ(e->sources->Count(), 1);
  s->Stop();
  e->Updatesources();
  // When the last source goes, the entity's source list is released and the entity leaves the
  // world's list.
  EXPECT_FALSE(e->sources);
  EXPECT_TRUE(world_->emitsoundlist->IsEmpty());

  // No sound: no source, yet in the list until the next upkeep.
  EXPECT_EQ(::EmitSound(e.get(), nullptr, 10, 1, 0), 0);
  EXPECT_FALSE(e->sources);
  EXPECT_EQ(world_->emitsoundlist->Count(), 1);
  e->Updatesources();
  EXPECT_TRUE(world_->emitsoundlist->IsEmpty());

  // Freeing the entity stops what still plays.
  Ref<TSource> looping = e->EmitSound(sound.get(), 20, 1, 1);
  // Freeing the entity stops its sources and takes it out of the world's emit list.
  e->Free();
  EXPECT_EQ(looping->GetState(), TSource::kStopped);
  EXPECT_TRUE(world_->emitsoundlist->IsEmpty());
}

TEST_F(EntityVisibility, ExportForms) {
  void* e = ::CreatePivot(nullptr);

  // PositionEntity completes a missing y or z from the one before it;
  // RotateEntity takes the angles as given.
  const float nan = std::nanf("");
  struct Case {
    float in[3];
    TVec3 position;
  };
  // NaN marks a missing component: in the first row y copies x and z copies y; in the third, y
  // copies x and z is given.
  const Case cases[] = {{{1, nan, nan}, {1, 1, 1}}, {{1, 2, nan}, {1, 2, 2}}, {{1, nan, 3}, {1, 1, 3}}};
  for (const Case& c : cases) {
    PositionEntity(e, c.in, 0);
    float out[3];
    EntityPosition(e, out, 0);
    EXPECT_EQ((TVec3{out[0], out[1], out[2]}), c.position);
  }
  const float angles[3] = {1, nan, nan};
  // NaN angles are stored as they are.
  RotateEntity(e, angles, 0);
  const TVec3 r = static_cast<TEntity*>(e)->rotation;
  EXPECT_EQ(r.x, 1);
  EXPECT_TRUE(std::isnan(r.y) && std::isnan(r.z));

  // Keys through the result buffer.
  SetEntityKey(e, "Name", "Door");
  // The lookup folds case just like the member form.
  EXPECT_STREQ(GetEntityKey(e, "NAME", "x"), "Door");
  EXPECT_STREQ(GetEntityKey(e, "missing", "fallback"), "fallback");

  // GetChild outside the children raises.
  void* kid = ::CreatePivot(e);
  EXPECT_EQ(GetChild(e, 1), kid);
  try {
    // The member form is called directly so the error text can be checked.
    static_cast<TEntity*>(e)->GetChild(2);
    ADD_FAILURE() << "no error";
  } catch (const EngineError& err) {
    EXPECT_STREQ(err.what(), "List index out of range");
  }

  // Existence: 0 for none, 1 until freed, 0 afterwards (the object is
  // still readable until the next collection).
  Ref<TEntity> hold(static_cast<TEntity*>(e));
  EXPECT_EQ(EntityExists(nullptr), 0);
  EXPECT_EQ(EntityExists(e), 1);
  FreeEntity(e);
  EXPECT_EQ(EntityExists(e), 0);
  // Freeing the parent also frees its child kid.
  EXPECT_EQ(EntityExists(kid), 0);
}

}  // namespace

// PaintEntity with flag 1 reaches the children, while a null material with flag 0 clears only the
// entity itself.
TEST_F(SceneTest, PaintEntityRecursesAndZeroRemoves) {
  Ref<TPivot> parent = Pivot();
  Ref<TPivot> child = Pivot(parent.get());
  Ref<TMaterial> m = engine::CreateMaterial();
  // Exported calls take and return handles, so the child's material is compared with this handle.
  void* handle = exports::ToHandle(m.get());
  PaintEntity(exports::ToHandle(parent.get()), handle, 1);
  EXPECT_EQ(GetEntityMaterial(exports::ToHandle(child.get())), handle);
  PaintEntity(exports::ToHandle(parent.get()), nullptr, 0);
  EXPECT_EQ(GetEntityMaterial(exports::ToHandle(parent.get())), nullptr);
  EXPECT_EQ(GetEntityMaterial(exports::ToHandle(child.get())), handle) << "not recursive";
}
