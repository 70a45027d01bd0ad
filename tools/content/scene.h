// The walkable station level, "station004.zne": the room and the corridor,
// light panels, crates, the player's start marker, a decal and three NPCs.
// The game reads the "Type" key of the root's children: "PLAYERPOS",
// "DECAL" and "NPC".
#pragma once

#include "tools/content/content_files.h"

namespace content {

Bytes StationScene();

}  // namespace content
