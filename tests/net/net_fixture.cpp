/*
 * Support code for the network tests. Wire builds message bytes by hand, RawHost sends them
 * through a bare ENet host and records what comes back, and NetTest owns the server and client
 * terminals under test. Pump is the only thing that moves traffic: it updates every terminal and
 * drains every raw host, then checks a condition. The callbacks installed by StartServer and
 * Connecting record each message into serverSeen or clientSeen_. TearDown frees terminals before
 * deleting raw hosts, then restores the clock and physics settings and closes the world.
 */
#include "net_fixture.h"

#include <chrono>
#include <cstring>
#include <thread>

#include "engine/core/object.h"
#include "engine/net/enet_host.h"
#include "engine/platform/clock.h"
#include "support/test_log.h"
#include "support/test_world.h"

namespace net_test {

// ---- Wire ----------------------------------------------------------------------

Wire& Wire::u8(int v) {
  bytes.push_back(static_cast<std::uint8_t>(v));
  return *this;
}
// Little-endian, low byte first: 0x1234 becomes 0x34, 0x12.
Wire& Wire::u16(int v) { return u8(v & 0xff).u8((v >> 8) & 0xff); }
// Takes 64 bits so callers can pass -1 or 2^31-1 unchanged; the cast keeps the low 32 bits, so -1
// becomes FF FF FF FF.
Wire& Wire::i32(std::int64_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  return u8(u & 0xff).u8((u >> 8) & 0xff).u8((u >> 16) & 0xff).u8((u >> 24) & 0xff);
}
Wire& Wire::f32(float v) {
  std::uint32_t u;
  // memcpy copies the float's bit pattern without breaking aliasing rules: 2.0f is 0x40000000 and
  // is sent as 00 00 00 40.
  std::memcpy(&u, &v, 4);
  return i32(u);
}
// The line end is CR (13) then LF (10).
Wire& Wire::line(const std::string& text) { return raw(text).u8(13).u8(10); }
Wire& Wire::add(const Wire& more) {
  bytes.insert(bytes.end(), more.bytes.begin(), more.bytes.end());
  return *this;
}
Wire& Wire::raw(const std::string& text) {
  bytes.insert(bytes.end(), text.begin(), text.end());
  return *this;
}

// ---- RawHost ---------------------------------------------------------------------

RawHost::RawHost(int peers) {
  ENetAddress a;
  a.host = ENET_HOST_TO_NET_32(kLoopback);
  // Port 0 lets the system choose one; Port() reads it back from the host.
  a.port = 0;
  // Eight channels, and zero bandwidth limits, which ENet treats as unlimited.
  host_ = enet_host_create(&a, static_cast<std::size_t>(peers), 8, 0, 0);
  EXPECT_TRUE(host_);
}

RawHost::~RawHost() {
  if (host_) enet_host_destroy(host_);
}

ENetPeer* RawHost::Connect(int port, int channels) {
  ENetAddress a;
  a.host = ENET_HOST_TO_NET_32(kLoopback);
  a.port = static_cast<enet_uint16>(port);
  // Returns at once; the connection is only complete when Service records its CONNECT event.
  return enet_host_connect(host_, &a, static_cast<std::size_t>(channels), 0);
}

bool RawHost::Send(ENetPeer* peer, const std::vector<std::uint8_t>& bytes, int flags, int channel) {
  ENetPacket* p = enet_packet_create(bytes.data(), bytes.size(), static_cast<enet_uint32>(flags));
  // On success ENet owns the packet; on failure it does not, so it is destroyed here.
  const bool sent = enet_peer_send(peer, static_cast<enet_uint8>(channel), p) == 0;
  if (!sent) enet_packet_destroy(p);
  // The flush puts the packet on the wire now instead of at the next Service.
  enet_host_flush(host_);
  return sent;
}

void RawHost::Service() {
  ENetEvent e;
  // A zero timeout never blocks; the loop drains every event already waiting.
  while (enet_host_service(host_, &e, 0) > 0) {
    if (e.type == ENET_EVENT_TYPE_CONNECT) connected.push_back(e.peer);
    if (e.type == ENET_EVENT_TYPE_DISCONNECT) ++disconnects;
    if (e.type == ENET_EVENT_TYPE_RECEIVE) {
      // The data is copied before the packet is destroyed, so `received` never points into freed
      // memory.
      received.push_back({e.peer, e.channelID, {e.packet->data, e.packet->data + e.packet->dataLength}});
      enet_packet_destroy(e.packet);
    }
  }
}

std::vector<RawHost::Packet> RawHost::Messages(int id) const {
  std::vector<Packet> out;
  for (const auto& p : received)
    if (!p.bytes.empty() && p.bytes[0] == id) out.push_back(p);
  return out;
}

// ---- NetTest -----------------------------------------------------------------------

std::vector<std::uint8_t> BytesOf(const TPacket* p) {
  // A message with no payload gives an empty vector.
  if (!p) return {};
  auto v = p->View();
  return {v.begin(), v.end()};
}

void NetTest::SetUp() {
  test_support::UseOwnLog("net");
  net::SetBindAddress(kLoopback);
  net::SetPhysicsRate(30);
  world = test_support::OpenWorld();
  ASSERT_TRUE(world) << "the physics or audio library did not load";
}

void NetTest::TearDown() {
  for (auto& t : terminals) t->Free();
  terminals.clear();
  for (RawHost* r : raws) delete r;
  raws.clear();
  platform::SetFixedClockStep(0);
  net::SetPhysicsRate(30);
  test_support::CloseWorld(world);
  Collector::Collect();
  test_support::RemoveOwnLog();
}

Ref<TServer> NetTest::StartServer() {
  Ref<TServer> server = CreateServer(0, 1);
  EXPECT_TRUE(server);
  if (!server) return nullptr;
  EXPECT_GT(server->port, 0);
  server->callback = [this](TServer&, TClient* client, int id, TPacket*) {
    // "-" stands in for a message with no client attached.
    serverSeen.push_back(std::to_string(id) + " " + (client ? client->name : "-"));
    return 0;
  };
  terminals.emplace_back(server.get());
  return server;
}

Ref<TClient> NetTest::Connecting(int port, const std::string& name) {
  Ref<TClient> client = CreateClient(0, 1);
  EXPECT_TRUE(client);
  if (!client) return nullptr;
  client->SetName(name);
  // References into a std::map stay valid as other clients are added, so the callback's captured
  // list lives until the fixture ends.
  auto& seen = clientSeen_[client.get()];
  client->callback = [&seen](TClient&, int id, TPacket* payload) {
    seen.push_back({id, BytesOf(payload)});
    return 0;
  };
  EXPECT_EQ(client->Connect(kLoopback, port), 1);
  terminals.emplace_back(client.get());
  return client;
}

Ref<TClient> NetTest::Joined(TServer& server, const std::string& name) {
  Ref<TClient> client = Connecting(server.port, name);
  if (!client) return nullptr;
  EXPECT_TRUE(Pump([&] { return client->joined == 1 && server.FindClientByName(name); })) << name << " did not join";
  return client;
}

bool NetTest::Pump(const std::function<bool()>& done) {
  // 2000 rounds with at least 1 ms of sleep each gives roughly two seconds or more before giving
  // up.
  for (int round = 0; round < 2000; ++round) {
    for (std::size_t i = 0; i < terminals.size(); ++i) {
      Ref<TTerminal> t = terminals[i];
      // Terminals without an ENet host are skipped.
      if (t->enethost) t->Update();
    }
    for (RawHost* r : raws) r->Service();
    // The condition is only checked after a full round, so even one that already holds costs one
    // update.
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

void NetTest::Settle(int rounds) {
  int n = 0;
  // Counts its own rounds and ignores Pump's result: Settle(5) updates exactly five times.
  Pump([&] { return ++n >= rounds; });
}

bool NetTest::Saw(TClient& c, int id) const {
  auto it = clientSeen_.find(&c);
  // False for a client that was not made by Connecting.
  if (it == clientSeen_.end()) return false;
  for (const auto& s : it->second)
    if (s.id == id) return true;
  return false;
}

}  // namespace net_test
