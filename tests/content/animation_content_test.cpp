// The animated models as the game plays them: the NPC's skinned mesh with
// its bones, 1.8 tall, and every clip of the game's table (looping clips end
// where they start, the dying clip ends lying, the sequence is long enough
// that no clip wraps); the rifle's standing and walking loops.
#include <cmath>
#include <functional>

#include "content_fixture.h"
#include "engine/mesh/mesh.h"
#include "engine/model/model.h"
#include "engine/model/model_commands.h"

namespace content_test {
namespace {

using namespace engine;

// The game's clip table of an NPC: first and last frame; the looping ones
// are played with the frame running from first to just below last.
struct Clip {
  const char* use;
  int first, last;
  bool loops;
};
const Clip kClips[] = {
    {"standing", 2609, 2658, true}, {"looking round", 235, 259, true}, {"walking", 2501, 2519, true},
    {"lying", 2916, 2969, true},    {"hit", 3124, 3146, false},        {"dying", 3380, 3440, false},
};

void ForEachEntity(TEntity& e, const std::function<void(TEntity&)>& fn) {
  fn(e);
  if (e.kids)
    for (auto& kid : e.kids->Items<TEntity>()) ForEachEntity(*kid, fn);
}

// Every bone's global matrix at a frame.
std::vector<TMat4> BonesAt(TModel& model, float frame) {
  model.Animate(frame, 1, 0, 1);
  std::vector<TMat4> pose;
  ForEachEntity(model, [&](TEntity& e) {
    if (e.GetClass() == kClassBone) pose.push_back(e.mat);
  });
  return pose;
}

float Difference(const std::vector<TMat4>& a, const std::vector<TMat4>& b) {
  float most = 0;
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
    const auto x = a[i].ToArray(), y = b[i].ToArray();
    for (int k = 0; k < 16; ++k) most = std::max(most, std::fabs(x[k] - y[k]));
  }
  return most;
}

TEntity* BoneNamed(TModel& model, const std::string& name) {
  TEntity* found = nullptr;
  ForEachEntity(model, [&](TEntity& e) {
    if (e.GetClass() == kClassBone && e.GetKey("name", "") == name) found = &e;
  });
  return found;
}

class AnimatedModels : public ContentTest {
 protected:
  void TearDown() override {
    if (model_) model_->Free();
    model_.reset();
    ContentTest::TearDown();
  }
  Ref<TModel> model_;
};

TEST_F(AnimatedModels, TheNpcIsOneSkinnedMeshWithItsBonesBelowIt) {
  model_ = LoadModel("abstract::sw_npc.gmf", nullptr, nullptr);
  ASSERT_TRUE(model_);
  TEntity* mesh = model_->currentLODEntity.get();
  ASSERT_TRUE(mesh);
  ASSERT_EQ(mesh->GetClass(), kClassMesh);
  EXPECT_EQ(mesh->parent.get(), model_.get());
  EXPECT_GT(static_cast<TMesh*>(mesh)->CountSurfaces(), 0);
  int bones = 0;
  ForEachEntity(*mesh, [&](TEntity& e) {
    if (e.GetClass() == kClassBone) {
      ++bones;
      EXPECT_EQ(e.animMesh.get(), mesh) << e.GetKey("name", "");
    } else if (&e != mesh) {
      ADD_FAILURE() << "a " << e.GetClass() << " below the mesh";
    }
  });
  EXPECT_GE(bones, 10);
  // Standing on its origin, 1.8 tall.
  EXPECT_NEAR(mesh->aabb.y0 - model_->mat.Translation().y, 0, 0.01f);
  EXPECT_NEAR(mesh->aabb.y1 - mesh->aabb.y0, 1.8f, 0.02f);
}

TEST_F(AnimatedModels, TheNpcHasEveryClipOfTheGamesTable) {
  model_ = LoadModel("abstract::sw_npc.gmf", nullptr, nullptr);
  ASSERT_TRUE(model_);
  TEntity* pelvis = BoneNamed(*model_, "pelvis");
  ASSERT_TRUE(pelvis);
  // The engine plays frames modulo the length less one: the last clip's
  // end must lie below that.
  const int frames = pelvis->AnimationLength(0);
  EXPECT_GT(frames - 1, 3440);
  const std::vector<TMat4> rest = BonesAt(*model_, 0);
  for (const Clip& c : kClips) {
    const std::vector<TMat4> first = BonesAt(*model_, static_cast<float>(c.first));
    const std::vector<TMat4> last = BonesAt(*model_, static_cast<float>(c.last));
    float moved = 0;
    for (int f = c.first + 1; f < c.last; ++f)
      moved = std::max(moved, Difference(first, BonesAt(*model_, static_cast<float>(f))));
    EXPECT_GT(moved, 0.01f) << c.use << " does not move";
    if (c.loops) {
      EXPECT_LT(Difference(first, last), 1e-3f) << c.use << ": the loop's ends differ";
    }
  }
  // The hit reaction starts and ends standing.
  EXPECT_LT(Difference(rest, BonesAt(*model_, 3124)), 1e-3f);
  EXPECT_LT(Difference(rest, BonesAt(*model_, 3146)), 1e-3f);
  // Dying starts standing and ends lying, at the frame the game holds (the
  // last but one) and at the last.
  TEntity* head = BoneNamed(*model_, "head");
  ASSERT_TRUE(head);
  BonesAt(*model_, 3380);
  EXPECT_GT(head->mat.Translation().y, 1.4f);
  for (float frame : {3439.0f, 3440.0f}) {
    BonesAt(*model_, frame);
    EXPECT_LT(head->mat.Translation().y, 0.4f) << frame;
    EXPECT_LT(pelvis->mat.Translation().y, 0.3f) << frame;
  }
  // Lying matches the end of dying.
  EXPECT_LT(Difference(BonesAt(*model_, 3440), BonesAt(*model_, 2916)), 1e-3f);
}

TEST_F(AnimatedModels, TheRifleSwaysAndBobsInLoopsWhoseEndsMatch) {
  model_ = LoadModel("abstract::sw_m4a1dx_HUD.gmf", nullptr, nullptr);
  ASSERT_TRUE(model_);
  TEntity* weapon = model_->FindChild("weapon");
  ASSERT_TRUE(weapon);
  EXPECT_GT(weapon->AnimationLength(0) - 1, 73);
  auto at = [&](float frame) {
    model_->Animate(frame, 1, 0, 1);
    return std::vector<TMat4>{weapon->mat};
  };
  struct Loop {
    const char* use;
    int first, last;
  };
  for (const Loop& l : {Loop{"standing", 23, 49}, Loop{"walking", 50, 73}}) {
    EXPECT_LT(Difference(at(static_cast<float>(l.first)), at(static_cast<float>(l.last))), 1e-4f) << l.use;
    float moved = 0;
    for (int f = l.first + 1; f < l.last; ++f)
      moved = std::max(moved, Difference(at(static_cast<float>(l.first)), at(static_cast<float>(f))));
    EXPECT_GT(moved, 0.002f) << l.use << " does not move";
  }
}

}  // namespace
}  // namespace content_test
