// The model files of the content: the station level's room, corridor,
// light panel, crate, start marker and decal, the NPC, the rifle view model,
// and the space station and fighter of flight mode. Each returns the file's
// bytes.
#pragma once

#include "tools/content/content_files.h"

namespace content {

Bytes RoomModel();
Bytes CorridorModel();
Bytes LightPanelModel();
Bytes CrateModel();
// A node with no surfaces: a place, not a thing.
Bytes MarkerModel();
Bytes ScorchDecalModel();
Bytes SpaceStationModel();
Bytes FighterModel();

// The NPC: a skinned mesh on the file's root with its bones below it, 1.8
// tall, standing on its origin and facing +z, with one animation sequence
// holding every clip the game plays (see npc_clips.h).
Bytes NpcModel();
// The rifle as the player sees it: a node on the root and the weapon mesh
// below it, whose sequence sways while standing and bobs while walking.
Bytes RifleModel();

// Adds every model file to the set.
void AddModels(FileSet& files);

}  // namespace content
