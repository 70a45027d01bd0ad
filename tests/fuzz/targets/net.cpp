// Network messages as a peer sends them, to a server and to a client: each
// input is a list of packets (a length byte, then the packet: the message
// id and its payload), delivered as ENet would deliver them from a
// connected peer. The server hears them after the peer joined; the client
// hears them from its server. Answers go out over loopback and are drained.
#include <enet/enet.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <span>
#include <thread>

#include "engine/net/client.h"
#include "engine/net/enet_host.h"
#include "engine/net/net_commands.h"
#include "engine/net/server.h"
#include "engine/net/terminal.h"
#include "fuzz_support.h"

namespace {

using namespace engine;

constexpr int kLoopback = 0x7F000001;

// The terminal's own queue of waiting events is where a decoded packet
// waits for Update; the fuzz target reaches it as a subclass would.
struct Access : TServer {
  static auto Queue() { return &Access::Postpone; }
};

struct RawHost {
  ENetHost* host = nullptr;
  RawHost() {
    ENetAddress a;
    a.host = ENET_HOST_TO_NET_32(kLoopback);
    a.port = 0;
    host = enet_host_create(&a, 64, 8, 0, 0);
  }
  // Forgets every connection at once: the other end may be gone without a
  // word (a freed client does not wait for its goodbye to be heard).
  void Reset() {
    for (std::size_t i = 0; i < host->peerCount; ++i)
      if (host->peers[i].state != ENET_PEER_STATE_DISCONNECTED) enet_peer_reset(&host->peers[i]);
  }
  // Reads and drops everything waiting.
  void Drain() {
    ENetEvent e;
    while (enet_host_service(host, &e, 0) > 0)
      if (e.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(e.packet);
  }
};

// Plays the client's server on a thread of its own, answering a goodbye as
// a server does: a leaving client waits for that answer (a tenth of a
// second per silent round), which a host serviced only between inputs
// could never give in time.
class ServerStandIn {
 public:
  ServerStandIn() : thread_([this] { Run(); }) {}
  enet_uint16 Port() const { return raw_.host->address.port; }
  // Forgets every connection, on the stand-in's own thread.
  void Reset() {
    reset_ = true;
    while (reset_) std::this_thread::yield();
  }

 private:
  void Run() {
    for (;;) {
      if (reset_) {
        raw_.Reset();
        reset_ = false;
      }
      ENetEvent e;
      if (enet_host_service(raw_.host, &e, 1) <= 0 || e.type != ENET_EVENT_TYPE_RECEIVE) continue;
      if (e.packet->dataLength > 0 && e.packet->data[0] == kNetQuit) {
        const std::uint8_t ack = kNetQuitAck;
        enet_peer_send(e.peer, 0, enet_packet_create(&ack, 1, ENET_PACKET_FLAG_RELIABLE));
      }
      enet_packet_destroy(e.packet);
    }
  }

  RawHost raw_;
  std::atomic<bool> reset_{false};
  std::thread thread_;  // runs as long as the process (the target's state is never freed)
};

struct Net {
  Ref<TServer> server;
  RawHost toServer;   // plays a client of the server
  ENetPeer* serverSide = nullptr;  // the server's peer of that client
  Ref<TClient> client;
  ServerStandIn asServer;
};
Net& N() {
  static auto* n = new Net;
  return *n;
}

// Services both ends until `done`, for at most three seconds. Loopback
// delivers at once, so the rounds only yield between them: a reconnection
// after an input that hung up takes microseconds, not a sleep per round.
bool Pump(const std::function<bool()>& done) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (std::chrono::steady_clock::now() < give_up) {
    Net& n = N();
    if (n.server && n.server->enethost) n.server->Update();
    if (n.client && n.client->enethost) n.client->Update();
    n.toServer.Drain();
    if (done()) return true;
    std::this_thread::yield();
  }
  return false;
}

ENetPeer* ConnectedPeer(ENetHost* host) {
  for (std::size_t i = 0; i < host->peerCount; ++i)
    if (host->peers[i].state == ENET_PEER_STATE_CONNECTED) return &host->peers[i];
  return nullptr;
}

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "fuzz_net: %s\n", what);
  std::abort();
}

// A server with a connected peer, and a client connected to a server; made
// again when an input made either side hang up.
void Connect() {
  Net& n = N();
  if (!n.server) {
    n.server = CreateServer(0, 64);
    if (!n.server) Fail("no server");
  }
  if (!n.serverSide || n.serverSide->state != ENET_PEER_STATE_CONNECTED) {
    ENetAddress a;
    a.host = ENET_HOST_TO_NET_32(kLoopback);
    a.port = static_cast<enet_uint16>(n.server->port);
    n.toServer.Reset();
    n.serverSide = nullptr;
    enet_host_connect(n.toServer.host, &a, 8, 0);
    if (!Pump([&] { return (n.serverSide = ConnectedPeer(n.server->enethost)) != nullptr; }))
      Fail("the server did not take the connection");
  }
  if (!n.client || !n.client->enethost || !n.client->connected) {
    if (n.client) n.client->Free();
    n.asServer.Reset();
    n.client = CreateClient(0, 1);
    if (!n.client) Fail("no client");
    n.client->Connect(kLoopback, n.asServer.Port());
    if (!Pump([&] { return n.client->connected && n.client->server && n.client->server->enetpeer; }))
      Fail("the client did not connect");
  }
}

void Deliver(TTerminal& terminal, ENetPeer* peer, int id, std::span<const std::uint8_t> payload) {
  NetEvent event;
  event.id = id;
  if (!payload.empty()) event.payload = New<TPacket>(std::vector<std::uint8_t>(payload.begin(), payload.end()));
  event.peer = peer;
  event.peerip = TTerminal::PeerIP(peer);
  event.peerport = peer ? peer->address.port : 0;
  (terminal.*Access::Queue())(std::move(event));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::StartWithWindow();
  net::SetBindAddress(kLoopback);
  Connect();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Connect();
  Net& n = N();
  // The peer joins first, so that it has a record on the server.
  const std::uint8_t join[] = {17, 0, 'f', 'u', 'z', 'z', 13, 10};
  Deliver(*n.server, n.serverSide, kNetJoin, join);
  ENetPeer* fromServer = n.client->server->enetpeer;
  for (std::size_t at = 0; at < size;) {
    const std::size_t length = std::min<std::size_t>(data[at], size - at - 1);
    const std::span<const std::uint8_t> packet(data + at + 1, length);
    at += 1 + length;
    if (packet.empty()) continue;
    Deliver(*n.server, n.serverSide, packet[0], packet.subspan(1));
    if (fromServer) Deliver(*n.client, fromServer, packet[0], packet.subspan(1));
  }
  if (n.server->enethost) n.server->Update();
  if (n.client->enethost) n.client->Update();
  n.toServer.Drain();
  fuzz::Clean();
  return 0;
}
