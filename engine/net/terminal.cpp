// TTerminal: framing, event decoding, the update loop and the entity table.
// The entity and physics messages are in terminal_entities.cpp and
// terminal_physics.cpp.
#include "engine/net/terminal.h"

#include <cstring>

#include "engine/core/error.h"
#include "engine/core/log.h"
#include "engine/platform/clock.h"

namespace engine {

const ClassInfo& TTerminal::StaticClass() {
  return DescribeClass<TTerminal, Object>("TTerminal");
}

TTerminal::TTerminal() = default;

// Free destroys the host and sets the pointer to null, so a terminal that was freed first is not
// destroyed twice here.
TTerminal::~TTerminal() {
  if (enethost) enet_host_destroy(enethost);
}

// ---- the entity table ---------------------------------------------------------

TEntity* TTerminal::GetRemoteNetworkEntity(int index) const {
  // A negative index is refused before the cast to size_t, where it would turn into a huge number;
  // with a table of 3 slots, indices 3 and -1 both give null.
  if (index < 0 || static_cast<std::size_t>(index) >= networkentities.size()) return nullptr;
  return networkentities[static_cast<std::size_t>(index)].get();
}

// SyncEntity uses this lookup to see whether an entity already holds its id on this terminal.
TEntity* TTerminal::GetSyncedEntity(int index) const { return GetRemoteNetworkEntity(index); }

void TTerminal::FreeRemoteEntities(TTerminal& terminal) {
  // Freeing an entity can drop the last reference to this terminal, so the hold keeps it alive
  // until the loop ends.
  Ref<TTerminal> hold(&terminal);
  // Each free may reach back into the tables (the free hook), so the slots
  // are cleared first and the entities freed from a copy.
  std::vector<Ref<TEntity>> entities;
  entities.swap(terminal.networkentities);
  for (auto& e : entities)
    if (e) e->Free();
}

int TTerminal::InsertEntity(TEntity& entity) {
  // Finds the first empty slot, or the end of the table. For [A, null, B] that is slot 1, and for
  // [A, B] it is slot 2, which is then appended. Slot 65535 is still accepted, but 65536 raises
  // the error.
  std::size_t slot = 0;
  while (slot < networkentities.size() && networkentities[slot]) ++slot;
  if (slot > static_cast<std::size_t>(kMaxNetworkId)) RuntimeError("Too many network entities.");
  if (slot == networkentities.size()) networkentities.emplace_back();
  networkentities[slot] = Ref<TEntity>(&entity);
  entity.localnetworkid = static_cast<int>(slot);
  return entity.localnetworkid;
}

void TTerminal::RemoveEntity(TEntity& entity) {
  // The entity may live only through its table slot, so the hold keeps it alive after the slot is
  // reset.
  Ref<TEntity> hold(&entity);
  const int id = entity.localnetworkid;
  // The table changes only when the slot still holds this very entity; a stale or reused id sends
  // nothing, but the id and owner are still cleared below.
  if (id >= 0 && static_cast<std::size_t>(id) < networkentities.size() &&
      networkentities[static_cast<std::size_t>(id)].get() == &entity) {
    networkentities[static_cast<std::size_t>(id)].reset();
    auto packet = New<TPacket>();
    // The payload is just the id, which ReceiveRemove reads back.
    packet->WriteInt(id);
    // An entity a client owns was announced to everyone but that client;
    // its removal goes the same way, so the owner does not hear of an id it
    // never had.
    auto* owner = entity.owner && entity.owner->IsA(TTerminal::StaticClass())
                      ? static_cast<TTerminal*>(entity.owner.get())
                      : nullptr;
    if (owner && owner != this)
      Relay(owner, kNetRemoveEntity, packet.get(), kNetReliable, 0);
    else
      Broadcast(kNetRemoveEntity, packet.get(), kNetReliable, 0);
  }
  entity.localnetworkid = -1;
  entity.owner.reset();
}

int TTerminal::freefromnetworkcallback(TEntity* entity) {
  if (!entity) return 0;
  // The terminal is taken off the entity before RemoveEntity runs, so a reentrant call of this
  // hook finds no terminal and does nothing.
  Ref<Object> terminal = std::move(entity->terminal);
  entity->terminal.reset();
  if (terminal && terminal->IsA(TTerminal::StaticClass())) static_cast<TTerminal&>(*terminal).RemoveEntity(*entity);
  return 0;
}

void TTerminal::ReleaseEntities() {
  std::vector<Ref<TEntity>> entities;
  entities.swap(networkentities);
  for (auto& e : entities) {
    // Entities bound to another terminal only lose this table's reference. Those bound here are
    // detached, not freed, so a later free does not reach back to this terminal.
    if (!e || e->terminal.get() != this) continue;
    e->freefromnetworkcallback = nullptr;
    e->terminal.reset();
    e->owner.reset();
    e->localnetworkid = -1;
  }
}

int TTerminal::Relay(TTerminal*, int, TPacket*, int, int) { return 0; }

void TTerminal::Free() {
  if (enethost) {
    enet_host_destroy(enethost);
    enethost = nullptr;
  }
  // Pending events hold ENetPeer pointers of the destroyed host, so they are dropped too.
  ForgetPeers();
}

void TTerminal::ForgetPeers() {
  pending_.clear();
  pendingBytes_ = 0;
}

// ---- framing ----------------------------------------------------------------------

namespace {

// The ENet packet of a message: the id's low byte, then the payload's whole
// content from its start, whatever its position.
ENetPacket* Frame(int id, const TPacket* payload, int flags) {
  const auto bytes = payload ? payload->View() : std::span<const std::uint8_t>();
  // Flags & 3 keeps ENet's reliable (1) and unsequenced (2) bits. The extra byte is for the id, so
  // a 10-byte payload makes an 11-byte packet.
  ENetPacket* packet = enet_packet_create(nullptr, bytes.size() + 1, static_cast<enet_uint32>(flags & 3));
  if (!packet) return nullptr;
  // Only the low byte of the id is sent: 257 goes out as 1.
  packet->data[0] = static_cast<enet_uint8>(id & 0xff);
  if (!bytes.empty()) std::memcpy(packet->data + 1, bytes.data(), bytes.size());
  return packet;
}

int AddWrapping(int total, std::size_t n) {
  // The addition is unsigned, so a counter that passes INT_MAX wraps to negative values instead of
  // overflowing a signed int.
  return static_cast<int>(static_cast<std::uint32_t>(total) + static_cast<std::uint32_t>(n));
}

// Accepts channels 0 to 254; the send functions do nothing for any other channel.
bool ValidChannel(int channel) { return channel >= 0 && channel < 255; }

}  // namespace

int TTerminal::SendTo(ENetPeer* peer, int id, TPacket* payload, int flags, int channel) {
  if (!peer || !ValidChannel(channel)) return 0;
  ENetPacket* packet = Frame(id, payload, flags);
  if (!packet) return 0;
  // The bytes are counted before the send, so a packet ENet refuses is still counted.
  outgoingbandwidth = AddWrapping(outgoingbandwidth, packet->dataLength);
  if (enet_peer_send(peer, static_cast<enet_uint8>(channel), packet) == 0) return 1;
  // Not queued: the packet is still ours.
  enet_packet_destroy(packet);
  return 0;
}

void TTerminal::BroadcastFramed(int id, TPacket* payload, int flags, int channel) {
  if (!enethost || !ValidChannel(channel)) return;
  ENetPacket* packet = Frame(id, payload, flags);
  if (!packet) return;
  outgoingbandwidth = AddWrapping(outgoingbandwidth, packet->dataLength);
  // ENet frees a packet that no peer took.
  enet_host_broadcast(enethost, static_cast<enet_uint8>(channel), packet);
}

TPacket& TTerminal::Need(TPacket* payload) {
  if (!payload) throw StreamError("the message is empty");
  return *payload;
}

int TTerminal::PeerIP(const ENetPeer* peer) {
  // ENet keeps the address in network byte order; a null peer gives 0.
  return peer ? static_cast<int>(ENET_NET_TO_HOST_32(peer->address.host)) : 0;
}

std::string TTerminal::AddressText(int ip, int port) {
  const auto a = static_cast<std::uint32_t>(ip);
  return std::to_string(a >> 24) + "." + std::to_string((a >> 16) & 0xff) + "." + std::to_string((a >> 8) & 0xff) +
         "." + std::to_string(a & 0xff) + ":" + std::to_string(port);
}

std::string TTerminal::PeerText(const ENetPeer* peer) {
  if (!peer) return "an unknown peer";
  return AddressText(PeerIP(peer), peer->address.port);
}

// ---- the update loop -----------------------------------------------------------

bool TTerminal::Decode(ENetEvent& event, NetEvent& out) {
  // The output is reset so that no payload from an earlier event survives.
  out = NetEvent{};
  out.peer = event.peer;
  out.peerip = PeerIP(event.peer);
  out.peerport = event.peer ? event.peer->address.port : 0;
  switch (event.type) {
    case ENET_EVENT_TYPE_CONNECT:
      out.id = kNetConnect;
      return true;
    case ENET_EVENT_TYPE_DISCONNECT:
      out.id = kNetDisconnect;
      return true;
    case ENET_EVENT_TYPE_RECEIVE: {
      ENetPacket* packet = event.packet;
      // The whole packet is counted, id byte included, even when it is empty and then dropped.
      incomgingbandwidth = AddWrapping(incomgingbandwidth, packet->dataLength);
      bool ok = packet->dataLength > 0;
      if (ok) {
        out.id = packet->data[0];
        // A packet of only the id byte leaves the payload null, and handlers see null.
        if (packet->dataLength > 1)
          out.payload = New<TPacket>(std::vector<std::uint8_t>(packet->data + 1, packet->data + packet->dataLength));
      } else {
        log::Warning("Dropped an empty packet from " + PeerText(event.peer) + ".");
      }
      // The payload owns its own copy of the bytes, so the ENet packet can be freed here in every
      // case.
      enet_packet_destroy(packet);
      return ok;
    }
    default:
      // ENet's other event types carry no message, and Update skips them.
      return false;
  }
}

void TTerminal::Postpone(NetEvent&& decoded) {
  const std::size_t bytes = decoded.payload ? static_cast<std::size_t>(decoded.payload->Size()) : 0;
  // The caps are 4096 events or 8 MiB of payload; the bytes added here are taken off again when
  // Update takes the event back.
  if (pending_.size() >= kMaxPendingEvents || pendingBytes_ + bytes > kMaxPendingBytes) {
    log::Warning("Dropped message " + std::to_string(decoded.id) + " from " +
                 AddressText(decoded.peerip, decoded.peerport) + ": too many waiting events.");
    return;
  }
  pendingBytes_ += bytes;
  pending_.push_back(std::move(decoded));
}

bool TTerminal::Admit(const NetEvent&) { return true; }

void TTerminal::Update() {
  Ref<TTerminal> hold(this);
  // Checked first: a record has no host to send or service with.
  if (!enethost) RuntimeError("Can't update a remote server.");
  // Physics is sent and interpolated before this update's events are handled.
  SendPhysics();
  UpdatePhysics();
  // The loop rechecks the host because a dispatched event may free it. Events put aside earlier go
  // first, then ENet is polled with a timeout of 0, and no event or an error ends the loop.
  while (enethost) {
    NetEvent event;
    if (!pending_.empty()) {
      event = std::move(pending_.front());
      pending_.pop_front();
      pendingBytes_ -= event.payload ? static_cast<std::size_t>(event.payload->Size()) : 0;
    } else {
      ENetEvent raw;
      if (enet_host_service(enethost, &raw, 0) <= 0) break;
      if (!Decode(raw, event)) continue;
    }
    Dispatch(event);
  }
}

void TTerminal::Dispatch(NetEvent& event) {
  if (!Admit(event)) return;
  try {
    // Entity and physics messages are handled against the sender's record table; every other id
    // goes to EvaluateEvent.
    if (event.id == kNetEntities || event.id == kNetPhysics || event.id == kNetRemoveEntity) {
      // Only a known sender has a table to put entities in.
      Ref<TTerminal> sender(SenderRecord(event.peer));
      if (!sender) return;
      TPacket& payload = Need(event.payload.get());
      if (event.id == kNetEntities) ReceiveEntities(*sender, payload);
      if (event.id == kNetPhysics) ReceivePhysics(*sender, payload);
      if (event.id == kNetRemoveEntity) ReceiveRemove(*sender, payload);
      return;
    }
    // The handler reads the payload from its start.
    if (event.payload) event.payload->Seek(0);
    EvaluateEvent(event.id, event.payload.get(), event.peer);
  } catch (const StreamError& e) {
    // The peer itself may be gone by now (a callback can free the host).
    log::Warning("Dropped message " + std::to_string(event.id) + " from " + AddressText(event.peerip, event.peerport) +
                 ": " + e.what() + ".");
  }
}

int net::MillisecondsSince(std::int32_t sent) {
  const auto now = static_cast<std::uint32_t>(platform::MilliSecs());
  // The subtraction is unsigned, so it wraps across the clock's rollover: a sent reading of -16
  // (0xFFFFFFF0) with now at 16 gives 32.
  return static_cast<int>(now - static_cast<std::uint32_t>(sent));
}

}  // namespace engine
