// TServer: creation, sending, the records of joined clients, bans and kicks.
// The handling of incoming messages is in server_events.cpp, the
// game-server list in server_list.cpp.
#include "engine/net/server.h"

#include <algorithm>

#include "engine/core/error.h"
#include "engine/net/client.h"
#include "engine/net/enet_host.h"
#include "engine/platform/clock.h"

namespace engine {

const ClassInfo& TServer::StaticClass() {
  return DescribeClass<TServer, TTerminal>("TServer");
}

TServer::TServer() = default;

TServer::~TServer() {
  // Reclaiming a server frees it: the list entry is withdrawn.
  if (!url.empty()) {
    Remove();
    url.clear();
  }
}

Ref<TServer> TServer::Create(int port, int count) {
  auto server = New<TServer>();
  int bound = 0;
  // A count of 0 or less also takes the single-host path, where port 0 is passed through for the
  // system to choose.
  if (count <= 1) {
    server->enethost = net::CreateHost(port, 32, &bound);
  } else {
    const int first = port == 0 ? 7777 : port;
    // Example: port 7000 with count 3 tries 7000, 7001 and 7002 and stops at the first host that
    // binds. The 65535 bound cuts the range short, so port 65534 with count 5 tries only two
    // ports.
    for (int p = first; p < first + count && p <= 65535 && !server->enethost; ++p)
      server->enethost = net::CreateHost(p, 64, &bound);
  }
  if (!server->enethost) return nullptr;
  // The port that actually bound is recorded, not the one asked for, so a system-chosen port is
  // known afterwards.
  server->port = bound;
  return server;
}

// ---- records -----------------------------------------------------------------

TClient* TServer::FindClientByName(const std::string& name) const {
  auto it = clientmap.find(name);
  return it == clientmap.end() ? nullptr : it->second.get();
}

TClient* TServer::FindClientByPeer(const ENetPeer* peer) const {
  // The early return keeps a null lookup from matching a record whose peer was already cleared to
  // null.
  if (!peer) return nullptr;
  for (const auto& c : clients)
    if (c->enetpeer == peer) return c.get();
  return nullptr;
}

TClient* TServer::FindClient(int ip, int port) const {
  for (const auto& c : clients)
    if (c->ip == ip && c->port == port) return c.get();
  return nullptr;
}

void TServer::Unlist(TClient& client) {
  std::erase_if(clients, [&](const Ref<TClient>& c) { return c.get() == &client; });
  auto it = clientmap.find(client.name);
  // The name entry is erased only when it points at this record, so a different client that now
  // holds the name keeps its entry.
  if (it != clientmap.end() && it->second.get() == &client) clientmap.erase(it);
}

void TServer::Disconnect(TClient& client, int force) {
  // Holds the record because Unlist drops the list's and the map's references, which may be the
  // last ones.
  Ref<TClient> hold(&client);
  Unlist(client);
  if (ENetPeer* peer = client.enetpeer) {
    if (force)
      enet_peer_reset(peer);
    else
      enet_peer_disconnect(peer, 0);
    // Cleared so that Relay and ReallySendPhysics skip the record afterwards, and Send refuses it.
    client.enetpeer = nullptr;
  }
  FreeRemoteEntities(client);
}

// Duplicates are kept; IPBanned only asks whether any entry matches.
void TServer::BanIP(int ip) { bannedips.push_back(ip); }

int TServer::IPBanned(int ip) const {
  return std::find(bannedips.begin(), bannedips.end(), ip) != bannedips.end() ? 1 : 0;
}

void TServer::Kick(TClient& client) {
  BanIP(client.ip);
  Disconnect(client, 0);
}

// ---- sending -----------------------------------------------------------------

int TServer::Send(TClient& client, int id, TPacket* payload, int flags, int channel) {
  if (!client.enetpeer) RuntimeError("Can't send to local client.");
  return SendTo(client.enetpeer, id, payload, flags, channel);
}

// Always channel 0. Join refusals and pong replies go this way to peers that have no record.
void TServer::Answer(ENetPeer* peer, int id, TPacket* payload, int flags) { SendTo(peer, id, payload, flags, 0); }

int TServer::Broadcast(int id, TPacket* payload, int flags, int channel) {
  BroadcastFramed(id, payload, flags, channel);
  return 0;
}

int TServer::Relay(TTerminal* except, int id, TPacket* payload, int flags, int channel) {
  // A copy: sending cannot change the list, but a record without peer (the
  // host is gone) has nobody to send to.
  const std::vector<Ref<TClient>> list = clients;
  for (const auto& c : list)
    if (c.get() != except && c->enetpeer) Send(*c, id, payload, flags, channel);
  return 0;
}

void TServer::ReallySendPhysics() {
  const std::vector<Ref<TClient>> list = clients;
  for (const auto& c : list) {
    if (!c->enetpeer) continue;
    // Records for which AssemblePhysicsPacket yields null get nothing. Physics goes unsequenced on
    // channel 2.
    if (Ref<TPacket> packet = AssemblePhysicsPacket(c.get())) Send(*c, kNetPhysics, packet.get(), kNetUnsequenced, 2);
  }
}

// ---- update and free -------------------------------------------------------

void TServer::Update() {
  // Held so the server outlives anything the refresh or the terminal's update does that drops
  // references to it.
  Ref<TServer> hold(this);
  if (!url.empty()) {
    const int now = static_cast<int>(platform::MilliSecs());
    // Example: after a publish at 1000 ms, the first refresh comes once now exceeds 241000.
    if (now - lastrefreshtime > kRefreshInterval) {
      lastrefreshtime = now;
      Refresh();
    }
  }
  TTerminal::Update();
}

void TServer::Free() {
  Ref<TServer> hold(this);
  if (!url.empty()) {
    // Remove requests the address in url, so it must run before url is cleared. Clearing it then
    // stops the destructor from withdrawing the entry a second time.
    Remove();
    url.clear();
  }
  TTerminal::Free();
  ReleaseEntities();
}

void TServer::ForgetPeers() {
  // The base class runs first; afterwards each record's peer pointer is cleared so no record keeps
  // a pointer into the destroyed host.
  TTerminal::ForgetPeers();
  // The peers lived in the host.
  for (const auto& c : clients) c->enetpeer = nullptr;
}

TTerminal* TServer::SenderRecord(ENetPeer* peer) { return FindClientByPeer(peer); }

std::vector<Ref<TTerminal>> TServer::RemoteRecords() {
  std::vector<Ref<TTerminal>> records;
  for (const auto& c : clients) records.emplace_back(c.get());
  return records;
}

int TServer::Call(TClient* client, int id, TPacket* payload) {
  // Without a callback, nothing is held and the result is 0.
  if (!callback) return 0;
  Ref<TServer> hold(this);
  Ref<TClient> holdClient(client);
  // Rewound so the callback reads from the start, even after the server's own handling has
  // consumed part of the payload (a pong's int, a join's version and name).
  if (payload) payload->Seek(0);
  return callback(*this, client, id, payload);
}

}  // namespace engine
