// TClient: the messages it answers. Everything read here comes from a peer:
// a short read raises StreamError, which the terminal's dispatch turns into
// one warning (terminal.cpp).
#include "engine/core/log.h"
#include "engine/net/client.h"

namespace engine {

bool TClient::Admit(const NetEvent& event) {
  ENetPeer* peer = event.peer;
  if (server && peer == server->enetpeer) return true;
  if (pingpeer && peer == pingpeer) {
    // The ping connection carries the answer and nothing else.
    if (event.id == kNetDisconnect) pingpeer = nullptr;
    return event.id == kNetPong;
  }
  // Nobody else talks to a client: a connection it did not ask for is
  // turned away.
  if (event.id == kNetConnect && peer) enet_peer_disconnect(peer, 0);
  return false;
}

void TClient::EvaluateEvent(int id, TPacket* payload, ENetPeer* peer) {
  Ref<TClient> hold(this);
  switch (id) {
    case kNetConnect: {
      connected = 1;
      Ref<TPacket> join = JoinMessage();
      Send(kNetJoin, join.get(), kNetReliable, 0);
      Call(id, join.get());
      return;
    }
    case kNetDisconnect:
      // The server is gone: so is what it replicated, and the record with
      // its peer, which ENet may hand to another connection.
      LoseServer();
      Call(id, payload);
      return;
    case kNetJoinAnswer:
      joined = Need(payload).ReadByte();
      if (joined == 0) Disconnect(0);
      Call(id, payload);
      return;
    case kNetRenameAnswer:
      if (Need(payload).ReadByte() == 1) name = payload->ReadName(kMaxName);
      Call(id, payload);
      return;
    case kNetPing:
      SendTo(peer, kNetPong, payload, kNetUnreliable, 0);
      return;
    case kNetPong: {
      TPacket& p = Need(payload);
      latency = net::MillisecondsSince(p.ReadInt());
      // The answering address and port go with it.
      p.Seek(p.Size());
      p.WriteInt(PeerIP(peer));
      p.WriteInt(peer->address.port);
      if (peer == pingpeer) DropPingPeer();
      Call(id, payload);
      return;
    }
    default:
      Call(id, payload);
  }
}

int TClient::Call(int id, TPacket* payload) {
  if (!callback) return 0;
  Ref<TClient> hold(this);
  if (payload) payload->Seek(0);
  return callback(*this, id, payload);
}

}  // namespace engine
