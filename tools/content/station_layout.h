// Where things stand in the walkable station level. Units are metres; y is
// up and the player starts looking along +z. The room and the corridor
// models are built from these numbers and the scene places its models by
// them.
#pragma once

namespace content::layout {

// The room: a hall with an opening in its +z wall into the corridor.
inline constexpr float kRoomHalfWidth = 8;  // x and z from -8 to 8
inline constexpr float kRoomHeight = 4.5f;
// The corridor runs from the room's +z wall to its end wall.
inline constexpr float kCorridorHalfWidth = 2;
inline constexpr float kCorridorHeight = 3.2f;
inline constexpr float kCorridorStart = kRoomHalfWidth;
inline constexpr float kCorridorEnd = 74;
// The ribs that frame the corridor, every so many metres from its start.
inline constexpr float kRibSpacing = 6;

// The player's start, on the room's centre line.
inline constexpr float kPlayerZ = -5;
// The three NPCs: one 4 m straight ahead of the start, one about 20 m and
// one beyond 50 m away in the corridor.
inline constexpr float kNearNpcZ = kPlayerZ + 4;
inline constexpr float kMiddleNpcX = 1.0f, kMiddleNpcZ = kPlayerZ + 20;
inline constexpr float kFarNpcX = -0.8f, kFarNpcZ = kPlayerZ + 58;

}  // namespace content::layout
