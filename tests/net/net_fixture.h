// Shared pieces of the network tests: terminals bound to 127.0.0.1 on ports
// the system chooses, a current world for replicated entities, a raw ENet
// host that plays the other side byte for byte, a builder of the bytes a
// message is expected to have on the wire, and a pump that runs every
// terminal's update until something has happened.
#pragma once

#include <enet/enet.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/net/client.h"
#include "engine/net/net_commands.h"
#include "engine/net/server.h"
#include "engine/scene/world.h"

namespace net_test {

using namespace engine;

constexpr int kLoopback = 0x7F000001;

// Message bytes written out by hand, independent of TPacket.
class Wire {
 public:
  Wire() = default;
  explicit Wire(int id) { u8(id); }
  Wire& u8(int v);
  Wire& u16(int v);
  Wire& i32(std::int64_t v);
  Wire& f32(float v);
  Wire& vec(float x, float y, float z) { return f32(x).f32(y).f32(z); }
  // The text, CR, LF.
  Wire& line(const std::string& text);
  Wire& raw(const std::string& bytes);
  Wire& add(const Wire& more);
  std::vector<std::uint8_t> bytes;
};

// A bare ENet host on 127.0.0.1 that records everything it receives.
class RawHost {
 public:
  struct Packet {
    ENetPeer* peer;
    int channel;
    std::vector<std::uint8_t> bytes;
  };
  explicit RawHost(int peers = 4);
  ~RawHost();
  RawHost(const RawHost&) = delete;
  RawHost& operator=(const RawHost&) = delete;

  int Port() const { return host_->address.port; }
  ENetPeer* Connect(int port, int channels = 8);
  // False when ENet would not take it (the peer is gone).
  bool Send(ENetPeer* peer, const std::vector<std::uint8_t>& bytes, int flags = ENET_PACKET_FLAG_RELIABLE,
            int channel = 0);
  // Every waiting event: connections, packets, disconnections.
  void Service();
  // The packets received with a first byte of `id`.
  std::vector<Packet> Messages(int id) const;

  std::vector<ENetPeer*> connected;
  std::vector<Packet> received;
  int disconnects = 0;
  ENetHost* host_ = nullptr;
};

// What a client's callback saw, id and payload.
struct Seen {
  int id;
  std::vector<std::uint8_t> payload;
};

class NetTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A server on a port the system chooses; every client message reaches
  // `serverSeen` as "id name".
  Ref<TServer> StartServer();
  // A client with a name, connected to the server and joined.
  Ref<TClient> Joined(TServer& server, const std::string& name);
  // A client with a name, connecting to a port.
  Ref<TClient> Connecting(int port, const std::string& name);

  // Updates every terminal and services every raw host until `done` holds;
  // false when it never did within about two seconds.
  bool Pump(const std::function<bool()>& done);
  // Updates for a short while, for what must not happen.
  void Settle(int rounds = 60);

  std::vector<Seen>& SeenBy(TClient& c) { return clientSeen_[&c]; }
  bool Saw(TClient& c, int id) const;

  std::vector<std::string> serverSeen;
  std::vector<Ref<TTerminal>> terminals;
  std::vector<RawHost*> raws;
  Ref<TWorld> world;

 private:
  std::map<TClient*, std::vector<Seen>> clientSeen_;
};

// The bytes of a payload.
std::vector<std::uint8_t> BytesOf(const TPacket* p);

}  // namespace net_test
