// TTerminal: one end of a network connection over ENet. Its two kinds, the
// server and the client (server.h, client.h), share what is here: framing a
// message into an ENet packet (one id byte, then the payload), decoding the
// incoming events, the table of replicated entities, the streaming of
// physics state at a fixed rate with interpolation on the receiving side,
// and the update step that services the ENet host and dispatches each
// incoming message.
//
// Everything a peer sends is outside input. A message is decoded against
// its payload: an empty packet, a truncated record, a count beyond the data
// or an entity id outside 0 to 65535 drops the rest of the message with one
// warning that names the message and the sender; what was applied before
// stays. Nothing a peer sends raises an engine error, opens a box or grows a
// table past 65536 slots.
//
// A terminal that stands for the other side (a server's record of a client,
// a client's record of its server) has no ENet host, only the peer.
#pragma once

#include <enet/enet.h>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/net/packet.h"
#include "engine/scene/entity.h"

namespace engine {

// Message ids (the first byte of every ENet packet). 1 and 2 are the
// connect and disconnect events; 0, 8 and 19 to 255 are the owner's.
enum NetMessage : int {
  kNetConnect = 1,
  kNetDisconnect = 2,
  kNetPing = 3,
  kNetPong = 4,
  kNetJoin = 5,
  kNetJoinAnswer = 6,
  kNetSay = 7,
  kNetRename = 9,
  kNetRenameAnswer = 10,
  kNetPlayerJoined = 11,
  kNetPlayerLeft = 12,
  kNetQuit = 13,
  kNetQuitAck = 14,
  kNetNewName = 15,
  kNetEntities = 16,
  kNetPhysics = 17,
  kNetRemoveEntity = 18,
};

// ENet packet flags as the protocol numbers them.
enum NetFlags : int { kNetUnreliable = 0, kNetReliable = 1, kNetUnsequenced = 2 };

// One incoming event, decoded: the message id, the payload (null when the
// packet held only the id byte, and for connect and disconnect) and the peer.
struct NetEvent {
  int id = 0;
  Ref<TPacket> payload;
  ENetPeer* peer = nullptr;
  int peerip = 0;  // the peer's address (host byte order) and port when it came
  int peerport = 0;
};

class TTerminal : public Object {
  ENGINE_CLASS(TTerminal)
 public:
  static constexpr int protocolversion = 17;
  // Network ids are table indices: a peer's id outside 0 to kMaxNetworkId is
  // refused before it indexes or sizes a table.
  static constexpr int kMaxNetworkId = 65535;
  // Events put aside while a blocking call waits for one in particular, and
  // the payload bytes they may hold together.
  static constexpr std::size_t kMaxPendingEvents = 4096;
  static constexpr std::size_t kMaxPendingBytes = 8 << 20;

  TTerminal();
  ~TTerminal() override;

  int port = 0;  // the bound local port; for a record, the remote port
  int ip = 0;    // IPv4 in host byte order (127.0.0.1 is 0x7F000001); 0 for a local terminal
  ENetHost* enethost = nullptr;
  ENetPeer* enetpeer = nullptr;  // a record's peer
  int incomgingbandwidth = 0;    // bytes received, id bytes included (wraps)
  int outgoingbandwidth = 0;     // bytes handed to ENet, once per send or broadcast (wraps)
  std::vector<Ref<TEntity>> networkentities;  // index = network id on this terminal
  int physicssenditerator = 1;                // sequence of outgoing physics messages
  int physicsreceiveiterator = 0;             // highest sequence accepted from the other side
  int lastsendtime = 0;                       // milliseconds of the last physics send

  // networkentities[index], or null outside the table.
  virtual TEntity* GetRemoteNetworkEntity(int index) const;
  virtual TEntity* GetSyncedEntity(int index) const;
  // Frees every entity in the terminal's table and clears its slot.
  virtual void FreeRemoteEntities(TTerminal& terminal);
  // Takes a synchronised entity out of the table and tells the other side
  // (message 18); then its localnetworkid is -1 and its owner null.
  virtual void RemoveEntity(TEntity& entity);
  virtual int Broadcast(int id, TPacket* payload, int flags, int channel) = 0;
  // Sends to everyone but `except`; nothing at this level.
  virtual int Relay(TTerminal* except, int id, TPacket* payload, int flags, int channel);
  // Destroys the ENet host; every record's peer is cleared with it.
  virtual void Free();
  // The first free slot (or a new one); sets localnetworkid and returns it.
  virtual int InsertEntity(TEntity& entity);
  // Announces a local model or controller to the other side (message 16)
  // and returns its network id. With a client record, to everyone but that
  // client, which then owns it. "Unsupported entity class." for other kinds.
  virtual int SyncEntity(TEntity& entity, int priority, TTerminal* client);
  virtual int SendEntity() { return 0; }
  // The free hook of a synchronised entity: RemoveEntity on its terminal.
  static int freefromnetworkcallback(TEntity* entity);
  // Interpolates every replicated entity.
  virtual void UpdatePhysics();
  virtual void UpdatePhysicsEntity(TEntity& entity);
  // The physics message of the entities this terminal owns that moved or
  // were set; null when there are none.
  virtual Ref<TPacket> AssemblePhysicsPacket(TTerminal* terminal);
  virtual void ReallySendPhysics2();
  // At most physicsrate sends a second; the sequence counts every call.
  virtual void SendPhysics();
  // Physics send and interpolation, then every waiting event.
  virtual void Update();
  virtual void EvaluateEvent(int id, TPacket* payload, ENetPeer* peer) = 0;

  // "a.b.c.d:port", for messages.
  static std::string AddressText(int ip, int port);
  static std::string PeerText(const ENetPeer* peer);
  // The peer's IPv4 address in host byte order.
  static int PeerIP(const ENetPeer* peer);

 protected:
  // The record that stands for the sender of an event: a server's record of
  // that client, a client's record of its server; null when there is none.
  virtual TTerminal* SenderRecord(ENetPeer* peer) = 0;
  // The records whose tables hold the entities replicated to this side.
  virtual std::vector<Ref<TTerminal>> RemoteRecords() = 0;
  virtual bool IsServer() const = 0;
  // Whether an event is heard at all (a client hears only its server and
  // its ping); the default hears everything.
  virtual bool Admit(const NetEvent& event);
  // Clears the peers of this terminal's records once the host is gone.
  virtual void ForgetPeers();

  // Frames a message and sends it to a peer, counting the bytes; 1 when
  // ENet queued it (the packet is freed here when it did not).
  int SendTo(ENetPeer* peer, int id, TPacket* payload, int flags, int channel);
  // Frames a message once and broadcasts it to every peer of the host.
  void BroadcastFramed(int id, TPacket* payload, int flags, int channel);
  // Decodes an ENet event; false for one that carries no message.
  bool Decode(ENetEvent& event, NetEvent& out);
  // Puts an event aside for the next Update (blocking waits); beyond the
  // limit it is dropped.
  void Postpone(NetEvent&& event);
  // The payload of a message that needs one; StreamError for an empty one.
  static TPacket& Need(TPacket* payload);

  std::deque<NetEvent> pending_;
  std::size_t pendingBytes_ = 0;

 private:
  void Dispatch(NetEvent& event);
  // Messages 16, 17 and 18 from the sender record R.
  void ReceiveEntities(TTerminal& sender, TPacket& payload);
  void ReceivePhysics(TTerminal& sender, TPacket& payload);
  void ReceiveRemove(TTerminal& sender, TPacket& payload);
  // Empties the table, taking the entities' network hooks off this terminal.
  friend class TServer;
  friend class TClient;
  void ReleaseEntities();
};

namespace net {
// The physics messages sent per second (30 at start); every accepted
// physics message sets it to the rate it carries, except a rate of 0.
float PhysicsRate();
void SetPhysicsRate(float rate);
// Every entity of a terminal's table as one message 16 (the answer to a
// join); null when the table is empty.
Ref<TPacket> EntitiesMessage(TTerminal& terminal);
// The milliseconds from `sent`, a clock reading that a peer echoed back (a
// ping's answer), to now. The peer decides the value, so the difference
// wraps as 32-bit clock readings do instead of overflowing.
int MillisecondsSince(std::int32_t sent);
}  // namespace net

}  // namespace engine
