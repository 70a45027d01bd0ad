// The universe: the registry that maps an identifier to a record of a kind,
// its lookups, the spawning and freeing of a sector's models, the pairing of
// jump gates and of express-lane ends, and the arrival text. Identifiers are
// case-sensitive and compared byte for byte; every lookup is a linear scan in
// list order and the first match wins. The game ships its tables empty;
// content (or a test) fills them and the registry.
#pragma once

#include <string>

#include "game/game_state.h"

namespace sw {

// The model every position marker is spawned from (hidden).
inline constexpr const char* kMarkerModel = "3drt_space_spacestation-01.gmf";

// The first registry entry with the identifier, whatever its kind, or none.
GuidEntry* FindRegistryEntry(GameState& g, const std::string& identifier);
// The record of the first entry with the identifier when that entry is of the
// kind and holds a record; none otherwise (an earlier entry of another kind
// hides a later one of the kind).
void* FindRegistryRecord(GameState& g, const std::string& identifier, int32_t kind);
SectorRecord* FindSector(GameState& g, const std::string& identifier);
SpaceObjectRecord* FindSpaceObject(GameState& g, const std::string& identifier);
MarkerRecord* FindMarker(GameState& g, const std::string& identifier);
DialogueRecord* FindDialogue(GameState& g, const std::string& identifier);
MissionRecord* FindMission(GameState& g, const std::string& identifier);

// The first goods record with the key; none for an empty key.
GoodsRecord* FindGoods(GameState& g, const std::string& key);
// The space object named by the entity's "modelguid" key; none for entity 0
// (without an engine call).
SpaceObjectRecord* ObjectRecordOfEntity(GameState& g, Handle entity);
// The entered NPC slot of the entity; none for entity 0.
NpcSlot* NpcSlotOfEntity(GameState& g, Handle entity);

// Loads the sector's objects (keys, placement, colours, view ranges, each
// object's entity and transform block) and its markers (hidden). An object
// whose model does not load keeps no entity; its index still counts.
void SpawnSectorObjects(SectorRecord& sector);

// The entity visitor of a jump (models only): frees a model whose
// "modeltype" is one of the six space-object types and answers 1, so the visit
// goes on. With a GameState as extra, every record and selection that held
// the freed model lets go of it (ForgetEntity).
int FreeSectorEntity(void* entity, void* extra);
// Visits every model of the current world with FreeSectorEntity and the game
// state: the models of the sector left behind go, markers stay.
void FreeSectorEntities(GameState& g);
// Clears an entity that is gone from everything of the game state that held
// it: the entity of every space object reachable from the sector list, the
// current sector and the registry; the selected entity; the ship's express
// destination (express travel then ends).
void ForgetEntity(GameState& g, Handle entity);

// The first object of the sector whose destination is the identifier.
SpaceObjectRecord* FindArrivalGate(SectorRecord& sector, const std::string& identifier);
// The other end of an express lane: starting from the last object with the
// guid, the first object of the opposite end type with the same lane id.
SpaceObjectRecord* FindLanePartner(SectorRecord& sector, const std::string& guid);

// Types "<name>, <subtitle>" of the current sector; nothing without one.
void ShowSectorArrival(GameState& g);

}  // namespace sw
