#include "tools/content/scene.h"

#include "tools/content/station_layout.h"
#include "tools/zne/zne_writer.h"

namespace content {

namespace L = layout;

Bytes StationScene() {
  zne::Scene scene;
  scene.Comment("Starwharf: station 004, the walkable level");
  scene.Key("title", "Station 004");
  scene.Add(zne::Model("sw_room.gmf").Position(0, 0, 0).Rotation(0, 0, 0).Scale(1, 1, 1));
  scene.Add(zne::Model("sw_corridor.gmf").Position(0, 0, 0).Rotation(0, 0, 0).Scale(1, 1, 1));

  // Light panels on the ceilings: two in the room, then along the corridor.
  for (float x : {-3.5f, 3.5f}) scene.Add(zne::Model("sw_lightpanel.gmf").Position(x, L::kRoomHeight, 0));
  for (float z = L::kCorridorStart + 3; z < L::kCorridorEnd; z += 2 * L::kRibSpacing)
    scene.Add(zne::Model("sw_lightpanel.gmf").Position(0, L::kCorridorHeight, z).Rotation(0, 90, 0));

  // Crates by the walls, one stacked.
  scene.Add(zne::Model("sw_crate.gmf").Position(-6.2f, 0, 5.6f).Rotation(0, 8, 0));
  scene.Add(zne::Model("sw_crate.gmf").Position(-6.0f, 1.2f, 5.5f).Rotation(0, -14, 0));
  scene.Add(zne::Model("sw_crate.gmf").Position(-4.7f, 0, 6.0f).Rotation(0, 30, 0));
  scene.Add(zne::Model("sw_crate.gmf").Position(6.1f, 0, -6.0f).Rotation(0, -20, 0));

  // The player's start, looking along +z down the room towards the corridor.
  scene.Add(zne::Model("sw_marker.gmf").Position(0, 0.05f, L::kPlayerZ)).Quoted("Type", "PLAYERPOS");
  // A scorch mark the game takes away.
  scene.Add(zne::Model("sw_decal_scorch.gmf").Position(3.0f, 0, 1.5f)).Quoted("Type", "DECAL");

  // The NPCs face the start.
  scene.Add(zne::Model("sw_npc.gmf").Position(0, 0, L::kNearNpcZ).Rotation(0, 180, 0)).Quoted("Type", "NPC");
  scene.Add(zne::Model("sw_npc.gmf").Position(L::kMiddleNpcX, 0, L::kMiddleNpcZ).Rotation(0, 180, 0))
      .Quoted("Type", "NPC");
  scene.Add(zne::Model("sw_npc.gmf").Position(L::kFarNpcX, 0, L::kFarNpcZ).Rotation(0, 180, 0)).Quoted("Type", "NPC");
  return scene.Serialize();
}

}  // namespace content
