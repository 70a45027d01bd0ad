/*
 * Looks up game records by identifier, places a sector's space objects and markers as engine
 * models, and frees those models again when the sector is left. Spawning writes each model's name,
 * type, guid and list index into entity keys, and later lookups (ObjectRecordOfEntity, the free
 * visitor) read those keys back rather than keeping a separate map. The free visitor frees a model
 * only when its type key names a space object. ForgetEntity then clears that handle from every
 * record and selection on the paths it walks. Gate and lane pairing look only at one sector's
 * object list.
 */
#include "game/universe.h"

#include <algorithm>
#include <string>

#include "game/helpers.h"
#include "game/ui_kit.h"

namespace sw {

namespace {

// The "modeltype" values of the models a sector spawns from its objects.
bool IsSpaceObjectType(const std::string& type) {
  // Markers are spawned with type POSITION, which is not in this list, so FreeSectorEntity leaves
  // them in place.
  return type == "STATION" || type == "PLANET" || type == "EXPRESSRING" || type == "EXPRESSSTART" ||
         type == "EXPRESSEND" || type == "JUMPGATE";
}

// An entity key as a string of our own (the engine's answer lasts only until
// its next string result).
std::string EntityKey(Handle entity, const char* key) {
  const char* value = GetEntityKey(entity, key, "");
  // A null answer from the engine becomes an empty string.
  return value ? std::string(value) : std::string();
}

}  // namespace

// ---------------------------------------------------------------- lookups

GuidEntry* FindRegistryEntry(GameState& g, const std::string& identifier) {
  for (GuidEntry& entry : g.universe.registry)
    if (entry.identifier == identifier) return &entry;
  return nullptr;
}

void* FindRegistryRecord(GameState& g, const std::string& identifier, int32_t kind) {
  GuidEntry* entry = FindRegistryEntry(g, identifier);
  if (!entry || entry->kind != kind) return nullptr;
  return entry->record;
}

SectorRecord* FindSector(GameState& g, const std::string& identifier) {
  return static_cast<SectorRecord*>(FindRegistryRecord(g, identifier, kGuidSector));
}

SpaceObjectRecord* FindSpaceObject(GameState& g, const std::string& identifier) {
  return static_cast<SpaceObjectRecord*>(FindRegistryRecord(g, identifier, kGuidSpaceObject));
}

MarkerRecord* FindMarker(GameState& g, const std::string& identifier) {
  return static_cast<MarkerRecord*>(FindRegistryRecord(g, identifier, kGuidMarker));
}

DialogueRecord* FindDialogue(GameState& g, const std::string& identifier) {
  return static_cast<DialogueRecord*>(FindRegistryRecord(g, identifier, kGuidDialogue));
}

MissionRecord* FindMission(GameState& g, const std::string& identifier) {
  return static_cast<MissionRecord*>(FindRegistryRecord(g, identifier, kGuidMission));
}

GoodsRecord* FindGoods(GameState& g, const std::string& key) {
  if (key.empty()) return nullptr;
  // Null entries in the goods list are skipped.
  for (GoodsRecord* goods : g.universe.goods)
    if (goods && goods->goodsKey == key) return goods;
  return nullptr;
}

SpaceObjectRecord* ObjectRecordOfEntity(GameState& g, Handle entity) {
  if (!entity) return nullptr;
  return FindSpaceObject(g, EntityKey(entity, "modelguid"));
}

NpcSlot* NpcSlotOfEntity(GameState& g, Handle entity) {
  if (!entity) return nullptr;
  // Only the first npcCount slots are searched. The count is capped by the vector's size so a
  // larger count cannot index past it.
  const int count = std::min(g.npcCount, static_cast<int32_t>(g.npcs.size()));
  for (int i = 0; i < count; ++i)
    if (g.npcs[static_cast<size_t>(i)].entity == entity) return &g.npcs[static_cast<size_t>(i)];
  return nullptr;
}

// ---------------------------------------------------------------- spawning and freeing

void SpawnSectorObjects(SectorRecord& sector) {
  for (size_t i = 0; i < sector.objects.size(); ++i) {
    SpaceObjectRecord* object = sector.objects[i];
    if (!object) continue;
    // The entity is stored even when the load fails, so a failed load clears any handle left from
    // an earlier spawn.
    Handle entity = LoadModel(("abstract::" + object->model).c_str(), nullptr);
    object->entity = entity;
    if (!entity) continue;
    SetEntityKey(entity, "modelname", object->model.c_str());
    SetEntityKey(entity, "modeltype", object->type.c_str());
    SetEntityKey(entity, "modelguid", object->guid.c_str());
    // modelpos holds the object's index in the sector list, which counts every entry, including
    // null ones and failed loads.
    SetEntityKey(entity, "modelpos", std::to_string(i).c_str());
    const Vec3 position{static_cast<float>(object->position[0]), static_cast<float>(object->position[1]),
                        static_cast<float>(object->position[2])};
    PositionEntity(entity, position.data(), 0);
    const Vec3 rotation{0, static_cast<float>(object->yaw), 0};
    RotateEntity(entity, rotation.data(), 0);
    const Vec3 scale = MakeVec3(static_cast<float>(object->scale));
    ScaleEntity(entity, scale.data());
    // Every object starts with the near view range. Planets then switch to the far range, and
    // stations get a tint with blue at full and red and green at 0.8.
    EntityViewRange(entity, ENGINE_VIEW_RANGE_NEAR, 0);
    if (object->type == "STATION") {
      const Vec4 tint{0.8f, 0.8f, 1, 1};
      EntityColor(entity, tint.data(), 1);
    } else if (object->type == "PLANET") {
      EntityViewRange(entity, ENGINE_VIEW_RANGE_FAR, 0);
    }
    // Called once position, rotation and scale are all set on the entity.
    TransformFromEntity(*object);
  }
  const std::string markerPath = std::string("abstract::") + kMarkerModel;
  for (size_t j = 0; j < sector.markers.size(); ++j) {
    const MarkerRecord* marker = sector.markers[j];
    if (!marker) continue;
    // Each marker loads its own copy of the marker model. A failed load skips that marker, and
    // marker entities are not stored in any record.
    Handle entity = LoadModel(markerPath.c_str(), nullptr);
    if (!entity) continue;
    EntityViewRange(entity, ENGINE_VIEW_RANGE_MAX, 0);
    SetEntityKey(entity, "modelname", kMarkerModel);
    SetEntityKey(entity, "modeltype", "POSITION");
    SetEntityKey(entity, "modelguid", marker->identifier.c_str());
    SetEntityKey(entity, "modelpos", std::to_string(j).c_str());
    PositionEntity(entity, marker->position.data(), 0);
    // Markers stay loaded but hidden, with the maximum view range.
    HideEntity(entity);
  }
}

int FreeSectorEntity(void* entity, void* extra) {
  // Every path answers 1, so the engine's visit goes on past null models and models of other
  // types.
  if (!entity) return 1;
  if (!IsSpaceObjectType(EntityKey(entity, "modeltype"))) return 1;
  FreeEntity(entity);
  // extra is optional: without a GameState the model is still freed, but no record is cleared of
  // its handle.
  if (extra) ForgetEntity(*static_cast<GameState*>(extra), entity);
  return 1;
}

void FreeSectorEntities(GameState& g) { ForEachEntityDo(&FreeSectorEntity, &g, ENGINE_CLASS_MODEL); }

namespace {

void ForgetIn(SpaceObjectRecord* object, Handle entity) {
  if (object && object->entity == entity) object->entity = nullptr;
}

void ForgetInSector(SectorRecord* sector, Handle entity) {
  if (!sector) return;
  for (SpaceObjectRecord* object : sector->objects) ForgetIn(object, entity);
}

}  // namespace

void ForgetEntity(GameState& g, Handle entity) {
  if (!entity) return;
  // The same record may be reached several ways; each way only clears.
  for (SectorRecord* sector : g.universe.sectors) ForgetInSector(sector, entity);
  ForgetInSector(g.currentSector, entity);
  for (GuidEntry& entry : g.universe.registry) {
    if (entry.kind == kGuidSpaceObject) ForgetIn(static_cast<SpaceObjectRecord*>(entry.record), entity);
    if (entry.kind == kGuidSector) ForgetInSector(static_cast<SectorRecord*>(entry.record), entity);
  }
  ForgetIn(g.currentStation, entity);
  if (g.selectedEntity == entity) g.selectedEntity = nullptr;
  // Express travel is switched off along with its destination, so travel does not continue toward
  // a freed model.
  if (g.ship.expressDestination == entity) {
    g.ship.expressDestination = nullptr;
    g.ship.expressTravel = false;
  }
}

// ---------------------------------------------------------------- gates and lanes

SpaceObjectRecord* FindArrivalGate(SectorRecord& sector, const std::string& identifier) {
  for (SpaceObjectRecord* object : sector.objects)
    if (object && object->destinationGuid == identifier) return object;
  return nullptr;
}

SpaceObjectRecord* FindLanePartner(SectorRecord& sector, const std::string& guid) {
  // The scan runs to the end: the last object with the guid is the start.
  SpaceObjectRecord* start = nullptr;
  for (SpaceObjectRecord* object : sector.objects)
    if (object && object->guid == guid) start = object;
  if (!start) return nullptr;
  std::string wanted;
  if (start->type == "EXPRESSSTART")
    wanted = "EXPRESSEND";
  else if (start->type == "EXPRESSEND")
    wanted = "EXPRESSSTART";
  else
    return nullptr;
  for (SpaceObjectRecord* object : sector.objects)
    if (object && object->type == wanted && object->laneId == start->laneId) return object;
  return nullptr;
}

// ---------------------------------------------------------------- arrival

void ShowSectorArrival(GameState& g) {
  if (!g.currentSector) return;
  // Name and subtitle are joined by a comma and a space, so an empty subtitle still leaves the
  // comma in the typed line.
  StartTypewriter(g, g.currentSector->name + ", " + g.currentSector->subtitle);
}

}  // namespace sw
