// TServer: the messages it answers. Everything read here comes from a peer:
// a short read raises StreamError, which the terminal's dispatch turns into
// one warning (terminal.cpp).
#include <algorithm>

#include "engine/core/error.h"
#include "engine/core/log.h"
#include "engine/net/client.h"
#include "engine/net/server.h"

namespace engine {

namespace {

// Join answer reasons.
constexpr int kRefusedNameTaken = 1;
constexpr int kRefusedVersion = 2;

Ref<TPacket> Lines(std::initializer_list<std::string> lines) {
  auto p = New<TPacket>();
  for (const auto& l : lines) p->WriteLine(l);
  return p;
}

// Each int is narrowed to its low byte.
Ref<TPacket> Bytes(std::initializer_list<int> bytes) {
  auto p = New<TPacket>();
  for (int b : bytes) p->WriteByte(static_cast<std::uint8_t>(b));
  return p;
}

}  // namespace

void TServer::EvaluateEvent(int id, TPacket* payload, ENetPeer* peer) {
  Ref<TServer> hold(this);
  // The record is found by address and port, so it is null for a peer that has not joined.
  Ref<TClient> record(FindClient(PeerIP(peer), peer ? peer->address.port : 0));
  switch (id) {
    case kNetConnect:
      // A bare connection creates nothing and does not reach the callback; a record exists only
      // after a join.
      return;
    case kNetDisconnect:
      if (record) {
        Unlist(*record);
        // The peer is cleared before Free, and the callback still runs when there is no record,
        // receiving null.
        record->enetpeer = nullptr;
        // A record has no host: freeing it frees what its client replicated.
        record->Free();
      }
      Call(record.get(), id, payload);
      return;
    case kNetPing:
      // Answered to anyone connected, listed or not.
      Answer(peer, kNetPong, payload, kNetUnreliable);
      return;
    case kNetPong:
      if (record) record->latency = net::MillisecondsSince(Need(payload).ReadInt());
      Call(record.get(), id, payload);
      return;
    case kNetJoin:
      Join(payload, peer);
      return;
    case kNetSay:
      // Chat and renames from peers without a record are dropped silently and never reach the
      // callback.
      if (record) Say(*record, Need(payload));
      return;
    case kNetRename:
      if (record) Rename(*record, Need(payload));
      return;
    case kNetQuit:
      if (record) Quit(*record);
      Call(record.get(), id, payload);
      return;
    default:
      Call(record.get(), id, payload);
  }
}

void TServer::Join(TPacket* payload, ENetPeer* peer) {
  // The request is read whole before anything changes.
  TPacket& request = Need(payload);
  const int version = request.ReadShort();
  std::string name;
  // With a mismatched version the name is not read, so a request holding only the version gets the
  // version refusal instead of a StreamError.
  if (version == protocolversion) name = request.ReadName(TClient::kMaxName);

  const int ip = PeerIP(peer);
  const int port = peer->address.port;
  // An earlier record from the same address and port is removed, and the others are told it left,
  // before any check. Even a refused rejoin therefore loses the old record.
  if (Ref<TClient> old{FindClient(ip, port)}) {
    const std::string oldName = old->name;
    if (old->enetpeer == peer) {
      // A second join on the same connection replaces the record; the
      // connection itself stays.
      Unlist(*old);
      old->enetpeer = nullptr;
      FreeRemoteEntities(*old);
    } else {
      // A different connection from the same address and port means the old one is reset forcibly.
      Disconnect(*old, 1);
    }
    Broadcast(kNetPlayerLeft, Lines({oldName}).get(), kNetReliable, 0);
  }
  if (IPBanned(ip)) {
    // A banned peer is disconnected without any join answer.
    enet_peer_disconnect(peer, 0);
    return;
  }
  if (version != protocolversion) {
    Answer(peer, kNetJoinAnswer, Bytes({0, kRefusedVersion}).get(), kNetReliable);
    return;
  }
  if (FindClientByName(name)) {
    Answer(peer, kNetJoinAnswer, Bytes({0, kRefusedNameTaken}).get(), kNetReliable);
    return;
  }

  auto record = New<TClient>();
  record->ip = ip;
  record->port = port;
  record->enetpeer = peer;
  record->name = name;
  // The others, in joining order (at most the host's 64 peers).
  auto answer = New<TPacket>();
  answer->WriteByte(1);
  answer->WriteByte(static_cast<std::uint8_t>(std::min<std::size_t>(clients.size(), 255)));
  for (std::size_t i = 0; i < clients.size() && i < 255; ++i) answer->WriteLine(clients[i]->name);
  // The record is listed after the answer's names are written, so the joiner's own name is not
  // among them. Broadcast reaches every peer of the host, so the joiner also receives its own join
  // notice.
  clientmap[name] = record;
  clients.push_back(record);

  Send(*record, kNetJoinAnswer, answer.get(), kNetReliable, 0);
  Broadcast(kNetPlayerJoined, Lines({name}).get(), kNetReliable, 0);
  if (Ref<TPacket> entities = net::EntitiesMessage(*this)) Send(*record, kNetEntities, entities.get(), kNetReliable, 0);
  // The callback sees kNetPlayerJoined rather than the join id, with the request payload, which
  // Call rewinds.
  Call(record.get(), kNetPlayerJoined, payload);
}

void TServer::Say(TClient& client, TPacket& payload) {
  const int count = payload.ReadByte();
  const std::string text = payload.ReadRequiredLine();
  // Every name takes at least its line end.
  if (count > payload.Remaining()) throw StreamError("the count exceeds the data");
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) names.push_back(payload.ReadRequiredLine());

  Ref<TPacket> message = Lines({client.name, text});
  if (count == 0) {
    // With no names, everybody gets the message, the sender included.
    Broadcast(kNetSay, message.get(), kNetReliable, 0);
    return;
  }
  std::vector<TClient*> sent;
  for (const auto& n : names) {
    TClient* to = FindClientByName(n);
    // A name given twice gets the message once.
    if (!to || std::find(sent.begin(), sent.end(), to) != sent.end()) continue;
    sent.push_back(to);
    // Unknown names and records without a peer are skipped silently.
    if (to->enetpeer) Send(*to, kNetSay, message.get(), kNetReliable | kNetUnsequenced, 1);
  }
}

void TServer::Rename(TClient& client, TPacket& payload) {
  const std::string name = payload.ReadName(TClient::kMaxName);
  TClient* other = FindClientByName(name);
  // Taking one's own current name is allowed: the answer is yes, the map entry is rewritten and no
  // new name is broadcast.
  if (other && other != &client) {
    Send(client, kNetRenameAnswer, Bytes({0}).get(), kNetReliable, 0);
    return;
  }
  auto answer = Bytes({1});
  answer->WriteLine(name);
  Send(client, kNetRenameAnswer, answer.get(), kNetReliable, 0);
  Ref<TClient> hold(&client);
  auto it = clientmap.find(client.name);
  // The same guarded erase as in Unlist, so a name held by another record is left alone.
  if (it != clientmap.end() && it->second.get() == &client) clientmap.erase(it);
  clientmap[name] = hold;
  const std::string old = client.name;
  client.name = name;
  if (old != name) Broadcast(kNetNewName, Lines({old, name}).get(), kNetReliable, 0);
}

void TServer::Quit(TClient& client) {
  Ref<TClient> hold(&client);
  // Only a record with a peer gets the acknowledgement. The record is unlisted and its entities
  // freed, but its connection is not closed here.
  if (client.enetpeer) Send(client, kNetQuitAck, nullptr, kNetReliable, 0);
  Broadcast(kNetPlayerLeft, Lines({client.name}).get(), kNetReliable, 0);
  Unlist(client);
  FreeRemoteEntities(client);
}

}  // namespace engine
