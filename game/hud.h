// The flight HUD, drawn over the 3D image in flight while not docked: markers
// with distances on the current sector's fighters, the marker, distance and
// name of the selected entity, and the cockpit layer (crosshair with the speed
// readout, the battery, shield and hull bars). Drawing only reads the state.
#pragma once

#include <string>

#include "game/game_state.h"

namespace sw {

// Bars: 400 by 16 pixels, centred, 54, 36 and 18 pixels above the bottom.
inline constexpr int kHudBarLength = 400;
inline constexpr int kHudBarHeight = 16;
// Fighters this far away or more get no marker: 30 km, 300 units.
inline constexpr float kShipMarkerRangeKm = 30;

// Distance text of a distance in world units: one unit is 100 m, and above ten
// units it is shown in km ("%1.1f km", else "%1.0f m").
std::string HudDistanceText(float distance);
// Battery bar length: the energy's share of 400 pixels, held to 0 ... 400; 0
// without an energy maximum.
int BatteryBarLength(int energy, int energyMaximum);

// Markers of the current sector's fighters within 30 km, with distance and,
// when the registry names the fighter, its name.
void DrawShipMarkers(GameState& g);
// Marker, distance and station name of the selected entity; nothing during
// express travel.
void DrawSelectionMarker(GameState& g);
// Crosshair with the speed readout, then the battery, shield and hull bars.
void DrawHudBars(GameState& g);

}  // namespace sw
