// TTerminal: physics state streaming. Each side sends the state of the
// entities it owns at `physicsrate` messages a second (message 17,
// unsequenced, channel 2), numbered so that the receiver takes only newer
// ones; the receiver moves each entity from where it was to the received
// state over the expected interval, goes on for one more interval, and then
// holds it.
#include <cmath>

#include "engine/core/error.h"
#include "engine/core/log.h"
#include "engine/net/enet_host.h"
#include "engine/net/terminal.h"
#include "engine/platform/clock.h"
#include "engine/scene/body.h"

namespace engine {

namespace {

float gPhysicsRate = 30;

// Index, reset byte, position and angles.
constexpr std::int64_t kPhysicsRecord = 4 + 1 + 24;

void WriteRecord(TPacket& p, int index, int reset, const TVec3& position, const TVec3& angles) {
  p.WriteInt(index);
  p.WriteByte(static_cast<std::uint8_t>(reset));
  p.WriteVec3(position);
  p.WriteVec3(angles);
}

}  // namespace

float net::PhysicsRate() { return gPhysicsRate; }

void net::SetPhysicsRate(float rate) {
  // A rate of 0 would make the send interval and the expected interval
  // endless; such a rate is ignored.
  if (std::isfinite(rate) && rate > 0) gPhysicsRate = rate;
}

// ---- sending ---------------------------------------------------------------------

void TTerminal::SendPhysics() {
  const int now = platform::MilliSecsInt();
  if (now - lastsendtime >= 1000.0 / gPhysicsRate) {
    lastsendtime = now;
    ReallySendPhysics2();
  }
  ++physicssenditerator;
}

void TTerminal::ReallySendPhysics2() {
  if (Ref<TPacket> packet = AssemblePhysicsPacket(this))
    Broadcast(kNetPhysics, packet.get(), kNetUnsequenced, 2);
}

Ref<TPacket> TTerminal::AssemblePhysicsPacket(TTerminal*) {
  auto packet = New<TPacket>();
  packet->WriteShort(0);
  packet->WriteInt(physicssenditerator);
  packet->WriteByte(static_cast<std::uint8_t>(static_cast<int>(gPhysicsRate)));
  int count = 0;
  for (std::size_t i = 0; i < networkentities.size(); ++i) {
    TEntity* e = networkentities[i].get();
    if (!e || e->owner.get() != this) continue;
    // What does not fit in one packet goes with a later one (its reset flag
    // is still set, or its body still active).
    if (count == 0xffff || packet->Size() + kPhysicsRecord > static_cast<std::int64_t>(net::kMaxPacketSize)) break;
    auto* body = e->IsA(TBody::StaticClass()) ? static_cast<TBody*>(e) : nullptr;
    const int active = body ? body->Active() : 0;
    if (!((active && e->sleepframesent == 0) || e->networkmatrixreset == 1)) continue;
    e->sleepframesent = active ? 0 : 1;
    const int reset = e->networkmatrixreset;
    e->networkmatrixreset = 0;
    WriteRecord(*packet, static_cast<int>(i), reset, e->mat.Translation(), e->GetRotation(1));
    ++count;
  }
  if (count == 0) return nullptr;
  packet->Seek(0);
  packet->WriteShort(static_cast<std::uint16_t>(count));
  return packet;
}

// ---- receiving -------------------------------------------------------------------

void TTerminal::ReceivePhysics(TTerminal& sender, TPacket& payload) {
  const int count = payload.ReadShort();
  const int sequence = payload.ReadInt();
  const int rate = payload.ReadByte();
  if (count * kPhysicsRecord > payload.Remaining()) throw StreamError("the count exceeds the data");
  net::SetPhysicsRate(static_cast<float>(rate));

  const bool server = IsServer();
  Ref<TPacket> relay;
  if (server) {
    relay = New<TPacket>();
    relay->WriteShort(0);
    relay->WriteInt(physicssenditerator++);
    relay->WriteByte(static_cast<std::uint8_t>(rate));
  }
  int& last = server ? sender.physicsreceiveiterator : physicsreceiveiterator;
  const bool accepted = sequence > last;
  int relayed = 0;
  if (accepted) {
    last = sequence;
    const int now = platform::MilliSecsInt();
    const int interval = static_cast<int>(1000 / gPhysicsRate);
    bool skipped = false;
    for (int i = 0; i < count; ++i) {
      const int index = payload.ReadInt();
      const int reset = payload.ReadByte();
      const TVec3 position = payload.ReadVec3();
      TVec3 angles = payload.ReadVec3();
      if (!IsFinite(position) || !IsFinite(angles)) {
        skipped = true;
        continue;
      }
      Ref<TEntity> e(sender.GetRemoteNetworkEntity(index));
      // This side is the authority over what it owns.
      if (!e || e->owner.get() == this) continue;
      e->networkprevtime = now;
      e->networkprevposition = e->mat.Translation();
      e->networkprevquat = e->quaternion;
      e->networkprevset = 1;
      e->networknexttime = now + interval;
      e->networknextposition = position;
      TVec3 wrapped = angles;
      e->networknextquat = wrapped.ToQuat();
      e->networknextset = 1;
      if (reset) {
        e->SetPosition(position, 1);
        e->SetRotation(angles, 0);
        // Placed at once: the interpolation starts where it was placed, not
        // where it had been.
        e->networkprevposition = position;
        e->networkprevquat = e->networknextquat;
      }
      if (server && e->localnetworkid >= 0) {
        WriteRecord(*relay, e->localnetworkid, reset, position, angles);
        ++relayed;
      }
    }
    if (skipped)
      log::Warning("Skipped physics records with numbers that are not finite in message 17 from " +
                   AddressText(sender.ip, sender.port) + ".");
  } else {
    log::Print("Out of sync " + std::to_string(sequence) + ", " + std::to_string(last));
  }
  if (server) {
    relay->Seek(0);
    relay->WriteShort(static_cast<std::uint16_t>(relayed));
    Relay(&sender, kNetPhysics, relay.get(), kNetUnsequenced, 2);
  }
}

// ---- interpolation ------------------------------------------------------------

void TTerminal::UpdatePhysics() {
  for (const Ref<TTerminal>& record : RemoteRecords()) {
    // The tables can change under a free; walk a copy of the live entries
    // (a peer's ids may leave the table mostly empty).
    std::vector<Ref<TEntity>> entities;
    for (const auto& e : record->networkentities)
      if (e) entities.push_back(e);
    for (const auto& e : entities) UpdatePhysicsEntity(*e);
  }
}

void TTerminal::UpdatePhysicsEntity(TEntity& e) {
  if (e.remotenetworkid < 0) return;
  if (e.networkprevset) {
    const int span = e.networknexttime - e.networkprevtime;
    if (span <= 0) return;
    const float t = static_cast<float>(platform::MilliSecsInt() - e.networkprevtime) / static_cast<float>(span);
    // Twice the expected interval without news: it stays where it is.
    if (t >= 2.0f) return;
    const TVec3& next = e.networknextposition;
    const TVec3& prev = e.networkprevposition;
    const TVec3 p{next.x * t + prev.x * (1 - t), next.y * t + prev.y * (1 - t), next.z * t + prev.z * (1 - t)};
    e.SetPosition(p, 1);
    e.SetQuat(e.networknextquat.Slerp(e.networkprevquat, 1 - t), 0);
  } else if (e.networknextset) {
    e.SetPosition(e.networknextposition, 1);
    e.SetQuat(e.networknextquat, 1);
  }
}

}  // namespace engine
