// Entity replication on loopback: a client's model appears on the server and
// on the other clients, follows its moves, and goes everywhere when it is
// freed or its owner quits; a peer's model names reach only the registered
// paths.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "engine/core/abstract_path.h"
#include "engine/core/path_text.h"
#include "engine/model/model_commands.h"
#include "net_fixture.h"
#include "support/test_log.h"
#include "tools/gmf/gmf_writer.h"

namespace net_test {
namespace {

// Fixture with a throwaway directory: a registered folder holding crate.gmf and x.gmf, and a
// second x.gmf outside it, so a model's "name" key shows which file a name resolved to.
class ReplicationTest : public NetTest {
 protected:
  void SetUp() override {
    NetTest::SetUp();
    test_support::EnsureWindow();
    std::string pattern = (std::filesystem::temp_directory_path() / "nettest-XXXXXX").string();
    // mkdtemp replaces the trailing XXXXXX in place and creates the directory, returning null on
    // failure, which ends SetUp before any file is written.
    ASSERT_TRUE(::mkdtemp(pattern.data()));
    dir_ = pattern;
    std::filesystem::create_directories(dir_ + "/registered");
    WriteLevel("registered/crate.gmf", "crate");
    // Both x.gmf files share a file name but carry different names, "inside" and "outside", so a
    // case that shows "inside" proves the lookup stayed in the registered folder.
    WriteLevel("registered/x.gmf", "inside");
    WriteLevel("x.gmf", "outside");
    // Registered after the files exist; the "abstract::crate.gmf" loads below are expected to find
    // the file here.
    paths::RegisterAbstractPath(dir_ + "/registered");
  }
  void TearDown() override {
    NetTest::TearDown();
    std::error_code ec;
    // The error_code overload reports a failed removal through ec instead of throwing during
    // teardown.
    std::filesystem::remove_all(dir_, ec);
  }

  // A level file: one mesh with the key "name" and a square surface.
  void WriteLevel(const std::string& rel, const std::string& name) {
    gmf::Node file = gmf::File();
    gmf::Node& mesh = file.Add(gmf::Mesh(gmf::Identity()));
    mesh.Add(gmf::Properties({{"name", name}}));
    gmf::Node& surface = mesh.Add(gmf::Surface());
    // Four corners of a 2 by 2 square in the y = 0 plane, each with an upward normal; the index
    // triples 0,2,1 and 0,3,2 split it into two triangles along the 0 to 2 diagonal.
    surface.Add(gmf::Positions({-1, 0, -1, 1, 0, -1, 1, 0, 1, -1, 0, 1}));
    surface.Add(gmf::Normals({0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0}));
    surface.Add(gmf::Indices16({0, 2, 1, 0, 3, 2}));
    ASSERT_TRUE(gmf::WriteFile(dir_ + "/" + rel, file)) << rel;
  }

  // Reads the "name" key of the model's current LOD entity; a null entity stays null through
  // static_cast, and it or a missing LOD entity gives "", which the cases read as nothing made.
  static std::string Shown(TEntity* e) {
    auto* m = static_cast<TModel*>(e);
    return m && m->currentLODEntity ? m->currentLODEntity->GetKey("name", "") : std::string();
  }

  std::string dir_;
};

// Each coordinate of the world translation must be within 1e-4, so float round-off does not fail
// the comparison.
bool At(const TEntity* e, float x, float y, float z) {
  const TVec3 p = e->mat.Translation();
  return std::abs(p.x - x) < 1e-4f && std::abs(p.y - y) < 1e-4f && std::abs(p.z - z) < 1e-4f;
}

// ann owns the model; the server keeps a copy under ann's record with her id 0 but its own
// server-side id, bob gets it under that server id, and ann is told nothing of it.
TEST_F(ReplicationTest, AClientsModelReachesEveryoneFollowsAndGoesEverywhere) {
  Ref<TServer> server = StartServer();
  Ref<TClient> a = Joined(*server, "ann");
  Ref<TClient> b = Joined(*server, "bob");
  Ref<TModel> model = LoadModel("abstract::crate.gmf", nullptr, nullptr);
  ASSERT_TRUE(model);
  model->SetPosition(TVec3{1, 2, 3}, 1);
  model->SetRotation(TVec3{0, 90, 0}, 0);
  SyncNetworkEntity(*a, *model);
  EXPECT_EQ(model->localnetworkid, 0);
  EXPECT_EQ(model->owner.get(), a.get());

  TClient* record = server->FindClientByName("ann");
  // Waiting for bob's table to hold exactly one entity keeps the checks below from running before
  // the relay has arrived.
  ASSERT_TRUE(Pump([&] { return record->GetRemoteNetworkEntity(0) && b->server->networkentities.size() == 1; }));
  Ref<TEntity> onServer(record->GetRemoteNetworkEntity(0));
  EXPECT_EQ(onServer->GetClass(), kClassModel);
  EXPECT_EQ(files::NameOf(ModelName(static_cast<TModel&>(*onServer))), "crate.gmf");
  EXPECT_TRUE(At(onServer.get(), 1, 2, 3));
  EXPECT_NEAR(onServer->rotation.y, 90, 1e-3);
  EXPECT_EQ(onServer->networked, 1);
  EXPECT_EQ(onServer->remotenetworkid, 0);
  EXPECT_EQ(onServer->owner.get(), record);
  EXPECT_EQ(onServer->client.get(), record);
  EXPECT_EQ(server->GetSyncedEntity(onServer->localnetworkid), onServer.get()) << "a server-side id";
  EXPECT_EQ(static_cast<TBody&>(*onServer).GetMass(), 0);

  Ref<TEntity> onB(b->server->GetRemoteNetworkEntity(onServer->localnetworkid));
  ASSERT_TRUE(onB);
  EXPECT_TRUE(At(onB.get(), 1, 2, 3));
  EXPECT_FALSE(onB->owner);
  EXPECT_TRUE(a->server->networkentities.empty()) << "the owner is not told of its own model";

  // A move set on the owner's side is placed at once on the others.
  model->SetPosition(TVec3{4, 5, 6}, 1);
  // Waits until both copies sit at the new point; a wait on only one could pass before the relay
  // reaches bob.
  ASSERT_TRUE(Pump([&] { return At(onServer.get(), 4, 5, 6) && At(onB.get(), 4, 5, 6); }));

  model->Free();
  ASSERT_TRUE(Pump([&] { return !onServer->valid && !onB->valid; }));
  EXPECT_FALSE(record->GetRemoteNetworkEntity(0));
  EXPECT_FALSE(server->GetSyncedEntity(onServer->localnetworkid));
  // Extra rounds give a second removal time to arrive if one were sent, so the zero count below
  // covers late messages too.
  Settle(20);
  EXPECT_EQ(test_support::LogCount("Entity does not exist"), 0) << "each side hears of the removal once";
}

TEST_F(ReplicationTest, ALateJoinerGetsTheTableAndTheOwnersQuitClearsIt) {
  Ref<TServer> server = StartServer();
  Ref<TClient> a = Joined(*server, "ann");
  Ref<TModel> model = LoadModel("abstract::crate.gmf", nullptr, nullptr);
  ASSERT_TRUE(model);
  SyncNetworkEntity(*a, *model);
  TClient* record = server->FindClientByName("ann");
  ASSERT_TRUE(Pump([&] { return record->GetRemoteNetworkEntity(0); }));
  Ref<TEntity> onServer(record->GetRemoteNetworkEntity(0));

  Ref<TClient> late = Joined(*server, "cy");
  ASSERT_TRUE(Pump([&] { return late->server && late->server->GetRemoteNetworkEntity(onServer->localnetworkid); }));
  Ref<TEntity> onLate(late->server->GetRemoteNetworkEntity(onServer->localnetworkid));

  // ann's quit removes her model from the server and from the late joiner, while her local model
  // stays valid.
  a->Disconnect(0);
  ASSERT_TRUE(Pump([&] { return !onServer->valid && !onLate->valid; }));
  EXPECT_TRUE(model->valid) << "the owner keeps its own model";
}

// A raw host joins as "evil" and announces models by name; the cases show relative, backslash and
// absolute paths all reduced to the bare file name and looked up only in the registered folder,
// while tank.fbx, though present, is never made.
TEST_F(ReplicationTest, APeersModelNameIsABareFileNameOfTheRegisteredPaths) {
  std::ofstream(dir_ + "/registered/tank.fbx") << "not a model";
  Ref<TServer> server = StartServer();
  auto* raw = new RawHost();
  raws.push_back(raw);
  ENetPeer* peer = raw->Connect(server->port);
  ASSERT_TRUE(Pump([&] { return !raw->connected.empty(); }));
  raw->Send(peer, Wire(5).u16(17).line("evil").bytes);
  ASSERT_TRUE(Pump([&] { return server->FindClientByName("evil"); }));
  TClient* record = server->FindClientByName("evil");
  struct Case {
    std::string name;
    std::string shown;  // empty: nothing is made
  };
  const Case cases[] = {
      {"../x.gmf", "inside"},
      {"..\\..\\x.gmf", "inside"},
      {dir_ + "/x.gmf", "inside"},
      {"crate.gmf", "crate"},
      {"tank.fbx", ""},
      {"..", ""},
      {"missing.gmf", ""},
  };
  int id = 0;
  for (const auto& c : cases) {
    // Each case gets a new id so the wait can look for exactly this entity; a refused name ends
    // the wait through a new Warning line instead.
    raw->Send(peer, Wire(16).u16(1).i32(id).i32(4).line(c.name).vec(0, 0, 0).vec(0, 0, 0).bytes);
    const int before = test_support::LogCount("Warning");
    ASSERT_TRUE(Pump([&] {
      return record->GetRemoteNetworkEntity(id) || test_support::LogCount("Warning") > before;
    })) << c.name;
    EXPECT_EQ(Shown(record->GetRemoteNetworkEntity(id)), c.shown) << c.name;
    ++id;
  }
  EXPECT_EQ(test_support::LogCount("Converting mesh"), 0) << "a peer never starts a converter";
  // Four entities were made: the three names that showed "inside" and crate.gmf.
  EXPECT_EQ(record->networkentities.size(), 4u);
}

}  // namespace
}  // namespace net_test
