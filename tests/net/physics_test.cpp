// Physics streaming under the fixed clock: sends at the rate, sequence
// numbers, interpolation between the last two states, extrapolation for one
// more interval, holding after two, stale and rate-0 messages, and the
// server's relay to the other clients.
#include <gtest/gtest.h>

#include "engine/core/quat.h"
#include "engine/platform/clock.h"
#include "engine/scene/controller.h"
#include "net_fixture.h"
#include "support/test_log.h"

namespace net_test {
namespace {

class PhysicsTest : public NetTest {
 protected:
  // A client connected to a raw host that plays the server.
  void ConnectToRaw() {
    raw_ = new RawHost();
    raws.push_back(raw_);
    client_ = Connecting(raw_->Port(), "ann");
    ASSERT_TRUE(Pump([&] { return !raw_->connected.empty() && client_->connected && !raw_->Messages(5).empty(); }));
    peer_ = raw_->connected[0];
  }
  // The clock stands still from here on, moved only by Step.
  void HoldClock(int step) {
    platform::SetFixedClockStep(step);
    platform::AdvanceFrameClock();
    platform::AdvanceFrameClock();
  }
  void Step() { platform::AdvanceFrameClock(); }

  // Announces a controller at the origin under `id` from the raw server
  // and waits for the client to make it.
  TEntity* Announce(int id) {
    raw_->Send(peer_, Wire(16).u16(1).i32(id).i32(0x10000).f32(2).f32(0.5f).vec(0, 0, 0).vec(0, 0, 0).bytes);
    EXPECT_TRUE(Pump([&] { return client_->server->GetRemoteNetworkEntity(id); }));
    return client_->server->GetRemoteNetworkEntity(id);
  }
  // A physics message from the raw server with one record.
  void SendState(int sequence, int rate, int id, int reset, TVec3 p, TVec3 angles) {
    Wire w(17);
    w.u16(1).i32(sequence).u8(rate).i32(id).u8(reset);
    w.vec(p.x, p.y, p.z).vec(angles.x, angles.y, angles.z);
    raw_->Send(peer_, w.bytes, ENET_PACKET_FLAG_UNSEQUENCED, 2);
  }
  // Runs the client's updates without moving the clock until `done`.
  bool Receive(const std::function<bool()>& done) { return Pump(done); }

  RawHost* raw_ = nullptr;
  Ref<TClient> client_;
  ENetPeer* peer_ = nullptr;
};

TEST_F(PhysicsTest, SendsAtTheRateAndNumbersEveryAttempt) {
  ConnectToRaw();
  HoldClock(10);
  Ref<TController> c = CreateController(2, 0.5f, 0.5f, 45, 0);
  SyncNetworkEntity(*client_, *c);
  for (int i = 0; i < 4; ++i) Step();
  c->SetPosition(TVec3{}, 1);
  const std::size_t before = raw_->Messages(17).size();
  const int first = client_->physicssenditerator;
  client_->Update();  // more than an interval since the last send: this one sends
  for (int i = 1; i <= 20; ++i) {
    Step();
    c->SetPosition(TVec3{static_cast<float>(i), 0, 0}, 1);
    client_->Update();
  }
  ASSERT_TRUE(Pump([&] { return raw_->Messages(17).size() >= before + 6; }));
  Settle(10);
  const auto sent = raw_->Messages(17);
  ASSERT_EQ(sent.size(), before + 6) << "then every 40 ms of 200 at 30 a second (34 ms apart at least)";
  for (std::size_t k = 0; k < 6; ++k) {
    TPacket p(std::vector<std::uint8_t>(sent[before + k].bytes.begin() + 1, sent[before + k].bytes.end()));
    EXPECT_EQ(p.ReadShort(), 1);
    EXPECT_EQ(p.ReadInt(), first + 4 * static_cast<int>(k)) << "the sequence counts every attempt";
    EXPECT_EQ(p.ReadByte(), 30);
    EXPECT_EQ(p.ReadInt(), 0);
    EXPECT_EQ(p.ReadByte(), 1) << "set since the last send";
    EXPECT_EQ(p.ReadFloat16(), 4.0f * static_cast<float>(k));
  }
}

TEST_F(PhysicsTest, InterpolatesAtTheMidpointThenExtrapolatesThenHolds) {
  ConnectToRaw();
  HoldClock(25);
  TEntity* e = Announce(5);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->networked, 1);
  SendState(1, 20, 5, 0, TVec3{10, 0, 0}, TVec3{0, 90, 0});
  ASSERT_TRUE(Receive([&] { return e->networknextset == 1; }));
  EXPECT_EQ(net::PhysicsRate(), 20);
  EXPECT_EQ(e->networknexttime - e->networkprevtime, 50) << "1000 / 20";

  struct Case {
    float x;    // expected position after one more step of 25 ms
    float yaw;  // and heading, where it is checked
  };
  const Case cases[] = {
      {5, 45},   // t = 0.5: the midpoint
      {10, 90},  // t = 1: the received state
      {15, -1},  // t = 1.5: one more interval, extrapolated
      {15, -1},  // t = 2: held where it was
      {15, -1},  // t = 2.5
  };
  for (const auto& c : cases) {
    Step();
    client_->Update();
    EXPECT_NEAR(e->mat.Translation().x, c.x, 1e-3) << c.x;
    if (c.yaw >= 0) {
      EXPECT_NEAR(e->quaternion.ToEuler().y, c.yaw, 0.05) << c.x;
    }
  }
}

TEST_F(PhysicsTest, StaleRateZeroAndResetMessages) {
  ConnectToRaw();
  HoldClock(10);
  TEntity* e = Announce(2);
  ASSERT_TRUE(e);
  struct Case {
    const char* what;
    int sequence, rate, reset;
    float x;
    bool accepted;
    float rateAfter;
  };
  const Case cases[] = {
      {"first", 5, 30, 0, 1, true, 30},
      {"stale", 5, 20, 0, 2, false, 20},
      {"older", 3, 20, 0, 3, false, 20},
      {"rate 0 is ignored", 6, 0, 0, 4, true, 20},
      {"reset places at once", 7, 30, 1, 9, true, 30},
  };
  for (const auto& c : cases) {
    const int stale = test_support::LogCount("Out of sync");
    const TVec3 next = e->networknextposition;
    SendState(c.sequence, c.rate, 2, c.reset, TVec3{c.x, 0, 0}, TVec3{});
    ASSERT_TRUE(Receive([&] {
      return test_support::LogCount("Out of sync") > stale || e->networknextposition.x == c.x;
    })) << c.what;
    EXPECT_EQ(e->networknextposition.x == c.x, c.accepted) << c.what;
    if (!c.accepted) {
      EXPECT_EQ(e->networknextposition.x, next.x) << c.what;
      EXPECT_EQ(test_support::LogCount("Out of sync " + std::to_string(c.sequence) + ", 5"), 1) << c.what;
    }
    EXPECT_EQ(net::PhysicsRate(), c.rateAfter) << c.what;
  }
  // Placed at once, and not drawn back to where it was before.
  EXPECT_NEAR(e->mat.Translation().x, 9, 1e-4);
  client_->Update();
  EXPECT_NEAR(e->mat.Translation().x, 9, 1e-4);
}

TEST_F(PhysicsTest, TheServerRelaysAClientsStateUnderItsOwnIds) {
  Ref<TServer> server = StartServer();
  // The server owns one entity first, so a client's gets another id there.
  Ref<TController> own = CreateController(2, 0.5f, 0.5f, 45, 0);
  SyncNetworkEntity(*server, *own);
  Ref<TClient> a = Joined(*server, "ann");
  Ref<TClient> b = Joined(*server, "bob");
  Ref<TController> c = CreateController(2, 0.5f, 0.5f, 45, 0);
  SyncNetworkEntity(*a, *c);
  TClient* record = server->FindClientByName("ann");
  ASSERT_TRUE(Pump([&] { return record->GetRemoteNetworkEntity(0) && b->server->GetRemoteNetworkEntity(1); }));
  EXPECT_EQ(record->GetRemoteNetworkEntity(0)->localnetworkid, 1);
  Ref<TEntity> onB(b->server->GetRemoteNetworkEntity(1));
  c->SetPosition(TVec3{7, 0, 0}, 1);
  ASSERT_TRUE(Pump([&] { return onB->networknextposition.x == 7; }));
  EXPECT_NEAR(onB->mat.Translation().x, 7, 1e-4) << "a set matrix is placed at once";
}

}  // namespace
}  // namespace net_test
