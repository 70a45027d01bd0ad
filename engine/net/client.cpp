// TClient: creation, connecting and disconnecting, sending, ping and chat.
// The handling of incoming messages is in client_events.cpp.
#include "engine/net/client.h"

#include <chrono>

#include "engine/core/error.h"
#include "engine/net/enet_host.h"
#include "engine/platform/clock.h"

namespace engine {

namespace {

constexpr int kLoopback = 0x7F000001;

// The waits below run on the wall clock: the engine's clock may be held
// still (the fixed-step test seam) while ENet's time goes on.
using WallClock = std::chrono::steady_clock;
// Negative once the deadline has passed; each caller stops on a value of 0 or less.
int MillisLeft(WallClock::time_point deadline) {
  return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - WallClock::now()).count());
}

ENetAddress Address(int ip, int port) {
  ENetAddress a;
  // ENet wants the host field in network byte order, while the terminals keep ips in host order.
  a.host = ENET_HOST_TO_NET_32(static_cast<enet_uint32>(ip));
  a.port = static_cast<enet_uint16>(port);
  return a;
}

}  // namespace

const ClassInfo& TClient::StaticClass() {
  return DescribeClass<TClient, TTerminal>("TClient");
}

TClient::TClient() = default;
TClient::~TClient() = default;

Ref<TClient> TClient::Create(int port, int count) {
  auto client = New<TClient>();
  int bound = 0;
  // With count 0 or 1, only `port` itself is tried, and port 0 lets the system choose.
  if (count <= 1) {
    client->enethost = net::CreateHost(port, 32, &bound);
  } else {
    const int first = port == 0 ? 7776 : port;
    // Stops at the first port that binds, and never goes past 65535; for example, port 0 with
    // count 3 tries 7776, 7777 and 7778.
    for (int p = first; p < first + count && p <= 65535 && !client->enethost; ++p)
      client->enethost = net::CreateHost(p, 32, &bound);
  }
  if (!client->enethost) return nullptr;
  client->port = bound;
  return client;
}

// ---- the connection ---------------------------------------------------------

int TClient::Connect(int ip, int port) {
  // Keeps this client alive through Disconnect and the ENet calls, which can run callbacks.
  Ref<TClient> hold(this);
  // A record the server keeps for a peer has no host, so it cannot connect.
  if (!enethost) RuntimeError("Remote client cannot connect to server.");
  if (server) Disconnect(0);
  if (ip == 0) ip = kLoopback;
  // If the port is out of range or ENet gives no peer, 0 comes back and `server` stays null,
  // because the Disconnect above already cleared it.
  if (port < 0 || port > 65535) return 0;
  auto record = New<TServer>();
  record->ip = ip;
  record->port = port;
  const ENetAddress address = Address(ip, port);
  record->enetpeer = enet_host_connect(enethost, &address, net::kChannelLimit, 0);
  if (!record->enetpeer) return 0;
  server = record;
  // Send refuses everything until the kNetConnect event sets this.
  connected = 0;
  return 1;
}

void TClient::Disconnect(int force) {
  Ref<TClient> hold(this);
  if (!enethost) RuntimeError("Can't update a remote server.");
  if (Ref<TServer> record = server) {
    if (ENetPeer* peer = record->enetpeer) {
      if (force) {
        enet_peer_reset(peer);
      } else {
        // Must come before enetpeer is cleared, since Send goes through server->enetpeer. If the
        // connection never came up, Send returns 0 and the wait below only runs out its slices.
        Send(kNetQuit, nullptr, kNetReliable, 0);
        enet_host_flush(enethost);
        // Wait for the acknowledgement; what else comes meanwhile is kept
        // for the next update.
        const auto deadline = WallClock::now() + std::chrono::milliseconds(kQuitWait);
        for (;;) {
          const int left = MillisLeft(deadline);
          if (left <= 0) break;
          ENetEvent raw;
          // Waits at most one slice of kQuitSlice ms; a slice with no event, or an error, ends the
          // wait early.
          if (enet_host_service(enethost, &raw, static_cast<enet_uint32>(std::min(left, kQuitSlice))) <= 0) break;
          NetEvent event;
          if (!Decode(raw, event)) continue;
          // Only the acknowledgement from this server's peer ends the wait; everything else is
          // postponed.
          if (event.peer == peer && event.id == kNetQuitAck) break;
          Postpone(std::move(event));
        }
        enet_peer_disconnect(peer, 0);
      }
      record->enetpeer = nullptr;
    }
    FreeRemoteEntities(*record);
    server.reset();
  }
  // Whichever way the connection ended, the join state and both physics iterators start over for
  // the next server.
  joined = 0;
  physicssenditerator = 0;
  physicsreceiveiterator = 0;
  // Without a server there is nothing to send to.
  connected = 0;
}

// Unlike Disconnect, it sends nothing and makes no ENet call on the peer; it only drops the
// pointer.
void TClient::LoseServer() {
  if (Ref<TServer> record = server) {
    record->enetpeer = nullptr;
    FreeRemoteEntities(*record);
    server.reset();
  }
  connected = 0;
  joined = 0;
}

// ---- sending ------------------------------------------------------------------

int TClient::Send(int id, TPacket* payload, int flags, int channel) {
  // Returns 0 quietly while the connection is still coming up. A RuntimeError comes only when
  // connected is set but there is no record.
  if (!connected) return 0;
  if (!server) RuntimeError("Client is not connected.");
  if (!server->enetpeer) return 0;
  return SendTo(server->enetpeer, id, payload, flags, channel);
}

int TClient::Broadcast(int id, TPacket* payload, int flags, int channel) {
  // A client's only peer is its server, so broadcasting is one Send, and its result is ignored.
  Send(id, payload, flags, channel);
  return 0;
}

int TClient::Relay(TTerminal* except, int id, TPacket* payload, int flags, int channel) {
  // The server sent this message, so it is not echoed back to it.
  if (except == server.get()) return 0;
  return Send(id, payload, flags, channel);
}

Ref<TPacket> TClient::JoinMessage() const {
  auto p = New<TPacket>();
  p->WriteShort(protocolversion);
  p->WriteLine(name);
  return p;
}

void TClient::Join() {
  // Reliable: a join lost on the way would leave the client waiting.
  if (!joined) Send(kNetJoin, JoinMessage().get(), kNetReliable, 0);
}

void TClient::SetName(const std::string& newName) {
  // Keeps at most kMaxName characters; for example, a 21-character name keeps its first 16. With a
  // server, the local name changes only when the rename answer accepts it.
  const std::string cut = newName.substr(0, kMaxName);
  if (server) {
    auto p = New<TPacket>();
    p->WriteLine(cut);
    Send(kNetRename, p.get(), kNetReliable, 0);
  } else {
    name = cut;
  }
}

int TClient::Say(const std::string& text, const std::vector<std::string>& recipients) {
  if (recipients.size() > 255) RuntimeError("Too many recipients.");
  auto p = New<TPacket>();
  // Packet layout: the recipient count as one byte, the text, then one line per recipient. A count
  // of 0 means everyone.
  p->WriteByte(static_cast<std::uint8_t>(recipients.size()));
  p->WriteLine(text);
  for (const auto& r : recipients) p->WriteLine(r);
  return Send(kNetSay, p.get(), kNetReliable | kNetUnsequenced, 1);
}

// ---- ping -----------------------------------------------------------------------

void TClient::DropPingPeer() {
  if (pingpeer) enet_peer_disconnect(pingpeer, 0);
  pingpeer = nullptr;
}

int TClient::Ping(int ip, int port) {
  Ref<TClient> hold(this);
  if (!enethost) RuntimeError("Can't ping remote client.");
  const int now = static_cast<int>(platform::MilliSecs());
  // Ip 0, or the connected server's address, pings over the existing connection, with the send
  // time as payload; the pong handler turns that into latency.
  if (ip == 0 || (server && server->ip == ip && server->port == port)) {
    auto p = New<TPacket>();
    p->WriteInt(now);
    return Send(kNetPing, p.get(), kNetUnreliable, 0);
  }
  if (port < 0 || port > 65535) return 0;
  // Only one ping connection at a time: any earlier one is disconnected first.
  DropPingPeer();
  const ENetAddress address = Address(ip, port);
  pingpeer = enet_host_connect(enethost, &address, 1, 0);
  if (!pingpeer) return 0;
  // Wait for the connection; every other event is kept for the next update.
  const auto deadline = WallClock::now() + std::chrono::milliseconds(kPingConnectWait);
  bool up = false;
  while (!up) {
    const int left = MillisLeft(deadline);
    if (left <= 0) break;
    ENetEvent raw;
    // Waits in 10 ms slices until kPingConnectWait runs out. Unlike the quit wait, a quiet slice
    // does not end it; only an error does.
    const int got = enet_host_service(enethost, &raw, static_cast<enet_uint32>(std::min(left, 10)));
    if (got < 0) break;
    NetEvent event;
    if (got == 0 || !Decode(raw, event)) continue;
    if (event.id == kNetConnect && event.peer == pingpeer)
      up = true;
    else
      Postpone(std::move(event));
  }
  if (!up) {
    DropPingPeer();
    return 0;
  }
  auto p = New<TPacket>();
  // The time is taken after the connection came up, so the connect wait is not counted in the
  // latency.
  p->WriteInt(static_cast<int>(platform::MilliSecs()));
  if (SendTo(pingpeer, kNetPing, p.get(), kNetUnreliable, 0)) return 1;
  DropPingPeer();
  return 0;
}

// ---- free ---------------------------------------------------------------------

void TClient::Free() {
  // The hold keeps this alive while TTerminal::Free tears down the host and may drop the last
  // outside reference.
  Ref<TClient> hold(this);
  TTerminal::Free();
  FreeRemoteEntities(*this);
}

void TClient::ForgetPeers() {
  TTerminal::ForgetPeers();
  // The peers lived in the host.
  if (server) server->enetpeer = nullptr;
  // The ping peer lived in the host too, so it is cleared without a disconnect call.
  pingpeer = nullptr;
}

TTerminal* TClient::SenderRecord(ENetPeer* peer) {
  // Only the server's peer maps to a record; the ping peer and any other peer give null.
  return server && peer && server->enetpeer == peer ? server.get() : nullptr;
}

std::vector<Ref<TTerminal>> TClient::RemoteRecords() {
  std::vector<Ref<TTerminal>> records;
  if (server) records.emplace_back(server.get());
  return records;
}

}  // namespace engine
