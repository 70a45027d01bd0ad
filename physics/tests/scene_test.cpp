// Scene collisions filled in one call: the proxies placed together answer
// ray casts and contacts as the same proxies placed one at a time, before
// and after some of them are moved or removed, and bodies rest on them.
#include <algorithm>
#include <tuple>

#include "physics_fixture.h"

using namespace physics_test;

namespace {

// Placements of a 1-unit box: a 6 x 6 grid of turned boxes at stepped
// heights, and 200 more stacked at one spot (the case where children with
// equal boxes once made the scene's search tree a chain).
std::vector<Matrix> Placements() {
  std::vector<Matrix> out;
  for (int i = 0; i < 36; ++i)
    out.push_back(
        RotationZ(0.1f * float(i % 5), float(i % 6) * 3 - 7.5f, float(i / 6) * 0.5f, float(i / 6) * 3 - 7.5f));
  for (int i = 0; i < 200; ++i) out.push_back(Translation(12, 0, 12));
  return out;
}

std::vector<float> Flat(const std::vector<Matrix>& matrices) {
  std::vector<float> out;
  for (const Matrix& m : matrices) out.insert(out.end(), m.begin(), m.end());
  return out;
}

struct Probe {
  float from[3], to[3];
};

// Straight down over every grid cell and between cells, slanted across the
// grid, and onto the stack.
std::vector<Probe> Probes() {
  std::vector<Probe> out;
  for (float x = -8; x <= 8; x += 0.75f)
    for (float z = -8; z <= 8; z += 1.5f) out.push_back({{x, 10, z}, {x, -10, z}});
  for (float a = 0; a < 6.28f; a += 0.3f)
    out.push_back({{12 * std::cos(a), 4, 12 * std::sin(a)}, {-12 * std::cos(a), 0.2f, -12 * std::sin(a)}});
  out.push_back({{12, 10, 12}, {12, -10, 12}});
  out.push_back({{0, 10, 30}, {0, -10, 30}});  // misses everything
  return out;
}

using Hit = std::tuple<float, float, float, float>;  // fraction and normal

std::vector<Hit> Casts(const NewtonCollision* scene) {
  std::vector<Hit> out;
  for (const Probe& p : Probes()) {
    float n[3] = {0, 0, 0};
    const float t = NewtonCollisionRayCast(scene, p.from, p.to, n, nullptr);
    out.emplace_back(t > 1 ? 2.0f : t, n[0], n[1], n[2]);
  }
  return out;
}

// The contact points of a ball of radius 0.6 at each of the probes' lower
// ends lifted to y 0.9, rounded and sorted.
std::vector<std::array<int, 4>> Contacts(NewtonWorld* world, const NewtonCollision* ball,
                                         const NewtonCollision* scene) {
  std::vector<std::array<int, 4>> out;
  const Matrix origin = Translation(0, 0, 0);
  int probe = 0;
  for (const Probe& p : Probes()) {
    const Matrix at = Translation(p.to[0], 0.9f, p.to[2]);
    float points[3 * 32], normals[3 * 32], depth[32];
    const int n = NewtonCollisionCollide(world, 32, ball, at.data(), scene, origin.data(), points, normals, depth, 0);
    for (int i = 0; i < n; ++i)
      out.push_back({probe, int(std::lround(points[3 * i] * 1000)), int(std::lround(points[3 * i + 1] * 1000)),
                     int(std::lround(points[3 * i + 2] * 1000))});
    ++probe;
  }
  std::sort(out.begin(), out.end());
  return out;
}

class Scenes : public PhysicsTest {
 protected:
  // The same placements of `member`, one call each or one call for all.
  NewtonCollision* OneByOne(NewtonCollision* member, std::vector<NewtonSceneProxy*>& proxies) {
    NewtonCollision* scene = Keep(NewtonCreateSceneCollision(world_, 0));
    for (const Matrix& m : Placements()) proxies.push_back(NewtonSceneCollisionCreateProxy(scene, member, m.data()));
    NewtonSceneCollisionOptimize(scene);
    return scene;
  }
  NewtonCollision* Together(NewtonCollision* member, std::vector<NewtonSceneProxy*>& proxies) {
    NewtonCollision* scene = Keep(NewtonCreateSceneCollision(world_, 0));
    const std::vector<float> matrices = Flat(Placements());
    proxies.assign(Placements().size(), nullptr);
    EXPECT_EQ(NewtonSceneCollisionCreateProxies(scene, member, int(proxies.size()), matrices.data(), proxies.data()),
              int(proxies.size()));
    NewtonSceneCollisionOptimize(scene);
    return scene;
  }
};

TEST_F(Scenes, ProxiesPlacedTogetherAnswerAsProxiesPlacedOneByOne) {
  NewtonCollision* box = Box(1, 1, 1);
  NewtonCollision* ball = Keep(NewtonCreateSphere(world_, 0.6f, 0.6f, 0.6f, 0, nullptr));
  std::vector<NewtonSceneProxy*> single, bulk;
  NewtonCollision* a = OneByOne(box, single);
  NewtonCollision* b = Together(box, bulk);
  ASSERT_EQ(std::count(bulk.begin(), bulk.end(), nullptr), 0);
  for (std::size_t i : {std::size_t(0), std::size_t(17), bulk.size() - 1}) {
    Matrix got{};
    NewtonSceneProxyGetMatrix(bulk[i], got.data());
    EXPECT_EQ(got, Placements()[i]) << i;
  }
  const std::vector<Hit> hits = Casts(a);
  ASSERT_GT(std::count_if(hits.begin(), hits.end(), [](const Hit& h) { return std::get<0>(h) <= 1; }), 20);
  EXPECT_EQ(Casts(b), hits);
  const auto touches = Contacts(world_, ball, a);
  ASSERT_GT(touches.size(), 20u);
  EXPECT_EQ(Contacts(world_, ball, b), touches);

  // Moved and removed children, among them the first, one of the stack and
  // the last (whose index another child then takes).
  for (auto* proxies : {&single, &bulk}) {
    NewtonCollision* scene = proxies == &single ? a : b;
    NewtonSceneProxySetMatrix((*proxies)[8], Translation(0, 3, 0).data());
    for (std::size_t i : {std::size_t(0), std::size_t(40), proxies->size() - 1, std::size_t(21)})
      NewtonSceneCollisionDestroyProxy(scene, (*proxies)[i]);
  }
  EXPECT_NE(Casts(a), hits);
  EXPECT_EQ(Casts(b), Casts(a));
  EXPECT_EQ(Contacts(world_, ball, b), Contacts(world_, ball, a));
}

TEST_F(Scenes, ProxiesPlacedTogetherJoinThoseThereAndHoldBodiesUp) {
  NewtonCollision* box = Box(1, 1, 1);
  NewtonCollision* scene = Keep(NewtonCreateSceneCollision(world_, 0));
  // A floor of single proxies first, then a block of 50 at one spot on it.
  for (int i = 0; i < 9; ++i)
    NewtonSceneCollisionCreateProxy(scene, box, Translation(float(i % 3) - 1, -0.5f, float(i / 3) - 1).data());
  NewtonCreateBody(world_, scene, Translation(0, 0, 0).data());
  const std::vector<float> block = Flat(std::vector<Matrix>(50, Translation(1, 0.5f, 1)));
  ASSERT_EQ(NewtonSceneCollisionCreateProxies(scene, box, 50, block.data(), nullptr), 50);
  NewtonSceneCollisionOptimize(scene);
  NewtonCollision* ball = Keep(NewtonCreateSphere(world_, 0.25f, 0.25f, 0.25f, 0, nullptr));
  NewtonBody* onFloor = Body(ball, Translation(-1, 2, -1), 1);
  NewtonBody* onBlock = Body(ball, Translation(1, 3, 1), 1);
  Step(120);
  EXPECT_NEAR(PositionOf(onFloor)[1], 0.25f, 0.05f);
  EXPECT_NEAR(PositionOf(onBlock)[1], 1.25f, 0.05f);
  float from[3] = {-1, 5, -1}, to[3] = {-1, -5, -1}, n[3];
  EXPECT_NEAR(NewtonCollisionRayCast(scene, from, to, n, nullptr), 0.5f, 1e-4f) << "the floor's proxy";
}

TEST_F(Scenes, NothingIsPlacedForArgumentsThatCannotBe) {
  NewtonCollision* box = Box(1, 1, 1);
  NewtonCollision* scene = Keep(NewtonCreateSceneCollision(world_, 0));
  NewtonCollision* other = Keep(NewtonCreateSceneCollision(world_, 0));
  const std::vector<float> two = Flat({Translation(0, 0, 0), Translation(3, 0, 0)});
  NewtonSceneProxy* proxies[2] = {nullptr, nullptr};
  testing::internal::CaptureStderr();
  EXPECT_EQ(NewtonSceneCollisionCreateProxies(scene, box, 2, nullptr, proxies), 0);
  EXPECT_EQ(NewtonSceneCollisionCreateProxies(scene, other, 2, two.data(), proxies), 0);
  EXPECT_EQ(NewtonSceneCollisionCreateProxies(box, box, 2, two.data(), proxies), 0);
  EXPECT_EQ(NewtonSceneCollisionCreateProxies(scene, box, 0, two.data(), proxies), 0);
  EXPECT_EQ(NewtonSceneCollisionCreateProxies(scene, box, -1, two.data(), proxies), 0);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("no matrices"), std::string::npos) << err;
  EXPECT_NE(err.find("a scene cannot hold a scene"), std::string::npos) << err;
  EXPECT_NE(err.find("not a scene collision"), std::string::npos) << err;
  EXPECT_EQ(proxies[0], nullptr);
  float from[3] = {0, 5, 0}, to[3] = {0, -5, 0}, n[3];
  EXPECT_GT(NewtonCollisionRayCast(scene, from, to, n, nullptr), 1.0f) << "the scene is still empty";
}

}  // namespace
