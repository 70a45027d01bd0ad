// TTerminal: announcing entities (message 16), making the entities a peer
// announces, and removing them (message 18).
#include <cmath>

#include "engine/core/error.h"
#include "engine/core/log.h"
#include "engine/core/path_text.h"
#include "engine/model/model_commands.h"
#include "engine/net/terminal.h"
#include "engine/scene/controller.h"
#include "engine/scene/world.h"

namespace engine {

namespace {

// The smallest entity record: id, class, a one-byte line, position, angles.
constexpr std::int64_t kMinEntityRecord = 4 + 4 + 1 + 24;
// What a peer may ask of a controller's size.
constexpr float kMaxControllerSize = 1000;

// One entity record as it came from a peer.
struct EntityRecord {
  int id = 0;
  int cls = 0;
  std::string name;  // a model's file name
  float height = 0, radius = 0;  // a controller's size
  TVec3 position, rotation;
};

// The name a peer gave a model, reduced to a bare file name: the receiver
// finds it only through its own path table, never outside it. A name that
// would start a converter is refused (empty).
std::string PeerModelName(const std::string& line) {
  std::string name = files::NameOf(line);
  if (name.empty() || name == "." || name == "..") return {};
  const std::string extension = files::LowerExtension(name);
  if (extension == "fbx" || extension == "dae") return {};
  return name;
}

// Makes the entity of a record in the current world; null when it cannot
// be made (the model does not load, no world is current).
Ref<TBody> MakeEntity(const EntityRecord& r, const std::string& from) {
  if (!TWorld::Current()) {
    log::Warning("Entity " + std::to_string(r.id) + " from " + from + " was not made: no world is current.");
    return nullptr;
  }
  try {
    if (r.cls == kClassModel) {
      const std::string name = PeerModelName(r.name);
      if (name.empty()) {
        log::Warning("Entity " + std::to_string(r.id) + " from " + from + " names a model that is not loaded: \"" +
                     r.name + "\".");
        return nullptr;
      }
      Ref<TModel> model = LoadModel("abstract::" + name, nullptr, nullptr);
      if (!model) return nullptr;
      model->SetMass(0);
      model->SetCollisionType(1, 0);
      return model;
    }
    Ref<TController> controller = CreateController(r.height, r.radius, 0.5f, 45, 0);
    if (controller) controller->SetCollisionType(1, 0);
    return controller;
  } catch (const EngineError& e) {
    log::Warning("Entity " + std::to_string(r.id) + " from " + from + " was not made: " + e.what());
    return nullptr;
  }
}

}  // namespace

// ---- announcing ---------------------------------------------------------------------

// The record of a local entity: id, class, a model's file name or a
// controller's height and radius, the global position and the entity's own
// angles.
static void WriteEntityRecord(TPacket& p, TEntity& entity, int id) {
  p.WriteInt(id);
  p.WriteInt(entity.GetClass());
  if (entity.GetClass() == kClassModel) {
    auto& model = static_cast<TModel&>(entity);
    p.WriteLine(files::NameOf(model.modelref ? model.modelref->path : ModelName(model)));
  } else {
    auto& controller = static_cast<TController&>(entity);
    p.WriteFloat(controller.height);
    p.WriteFloat(controller.radius);
  }
  p.WriteVec3(entity.mat.Translation());
  p.WriteVec3(entity.rotation);
}

int TTerminal::SyncEntity(TEntity& entity, int priority, TTerminal* client) {
  const int cls = entity.GetClass();
  if (cls != kClassModel && cls != kClassController) RuntimeError("Unsupported entity class.");
  Ref<TEntity> hold(&entity);
  entity.syncpriority = priority;
  auto packet = New<TPacket>();
  packet->WriteShort(1);
  // An entity announced again keeps its id.
  const bool listed = entity.terminal.get() == this && GetSyncedEntity(entity.localnetworkid) == &entity;
  const int id = listed ? entity.localnetworkid : InsertEntity(entity);
  entity.terminal = Ref<Object>(this);
  entity.freefromnetworkcallback = &TTerminal::freefromnetworkcallback;
  WriteEntityRecord(*packet, entity, id);
  if (!client) {
    entity.owner = Ref<Object>(this);
    Broadcast(kNetEntities, packet.get(), kNetReliable, 0);
  } else {
    entity.owner = Ref<Object>(client);
    Relay(client, kNetEntities, packet.get(), kNetReliable, 0);
  }
  return id;
}

Ref<TPacket> net::EntitiesMessage(TTerminal& terminal) {
  auto packet = New<TPacket>();
  packet->WriteShort(0);
  int count = 0;
  for (std::size_t i = 0; i < terminal.networkentities.size(); ++i)
    if (TEntity* e = terminal.networkentities[i].get()) {
      WriteEntityRecord(*packet, *e, static_cast<int>(i));
      ++count;
    }
  if (count == 0) return nullptr;
  packet->Seek(0);
  packet->WriteShort(static_cast<std::uint16_t>(count));
  return packet;
}

// ---- receiving ------------------------------------------------------------------------

void TTerminal::ReceiveEntities(TTerminal& sender, TPacket& payload) {
  const int count = payload.ReadShort();
  if (count * kMinEntityRecord > payload.Remaining()) throw StreamError("the count exceeds the data");
  const std::string from = AddressText(sender.ip, sender.port);
  for (int i = 0; i < count; ++i) {
    // The whole record is read and checked before anything is made.
    EntityRecord r;
    r.id = payload.ReadInt();
    r.cls = payload.ReadInt();
    if (r.id < 0 || r.id > kMaxNetworkId) throw StreamError("entity id " + std::to_string(r.id) + " is out of range");
    if (r.cls == kClassModel) {
      r.name = payload.ReadRequiredLine();
    } else if (r.cls == kClassController) {
      r.height = payload.ReadFloat();
      r.radius = payload.ReadFloat();
      if (!(r.height > 0 && r.height <= kMaxControllerSize && r.radius > 0 && r.radius <= kMaxControllerSize))
        throw StreamError("a controller's size is out of range");
    } else {
      // The rest of the message cannot be read without knowing the class.
      log::Warning("Unknown entity type " + std::to_string(r.cls) + " in message 16 from " + from + ".");
      return;
    }
    r.position = payload.ReadVec3();
    r.rotation = payload.ReadVec3();
    if (!IsFinite(r.position) || !IsFinite(r.rotation)) throw StreamError("a position or angle is not a number");

    Ref<TBody> entity = MakeEntity(r, from);
    if (!entity) continue;
    const bool server = IsServer();
    entity->client = server ? Ref<Object>(&sender) : nullptr;
    entity->networked = 1;
    auto& table = sender.networkentities;
    const auto slot = static_cast<std::size_t>(r.id);
    if (table.size() <= slot) table.resize(slot + 1);
    // A peer that announces an id again replaces the entity it had there.
    if (Ref<TEntity> previous = std::move(table[slot])) previous->Free();
    table[slot] = entity;
    entity->remotenetworkid = r.id;
    entity->SetPosition(r.position, 1);
    entity->owner = server ? Ref<Object>(&sender) : nullptr;
    entity->SetRotation(r.rotation, 0);
    // A server announces what a client made to the other clients, under an
    // id of its own.
    if (server) SyncEntity(*entity, 0, &sender);
  }
}

void TTerminal::ReceiveRemove(TTerminal& sender, TPacket& payload) {
  const int id = payload.ReadInt();
  TEntity* found = sender.GetRemoteNetworkEntity(id);
  if (!found) {
    log::Warning("Entity does not exist " + std::to_string(id) + " (message 18 from " +
                 AddressText(sender.ip, sender.port) + ").");
    return;
  }
  Ref<TEntity> entity = std::move(sender.networkentities[static_cast<std::size_t>(id)]);
  entity->Free();
}

}  // namespace engine
