#include "game/hud.h"

#include <cstdint>

#include "game/helpers.h"
#include "game/universe.h"

namespace sw {

namespace {

// Texts below a marked point: the distance 22 pixels down, the name 32.
constexpr int kDistanceOffset = 22;
constexpr int kNameOffset = 32;
// Marker images are centred on the point: 32 pixels left and up.
constexpr int kMarkerHalf = 32;

// Where a marked entity lies on the screen, and its distance text.
struct MarkedPoint {
  float screenX = 0, screenY = 0, depth = 0;
  float distance = 0;
  std::string text;
};

MarkedPoint Project(GameState& g, Handle entity) {
  MarkedPoint m;
  Vec3 p;
  EntityPosition(entity, p.data(), 0);
  // Screen x, screen y and depth, in place.
  CameraUnproject(g.camera, p.data());
  m.screenX = p.x;
  m.screenY = p.y;
  m.depth = p.z;
  m.distance = EntityDistance(g.camera, entity);
  m.text = HudDistanceText(m.distance);
  return m;
}

// A text centred on the point, offset pixels below it.
void DrawCentredBelow(const MarkedPoint& m, int offset, const std::string& text) {
  const int w = TextWidth(text.c_str());
  DrawPlainText(static_cast<int>(m.screenX - static_cast<float>(w / 2)), static_cast<int>(m.screenY + offset), text);
}

void DrawMarker(Handle texture, const MarkedPoint& m) {
  if (texture)
    DrawImage(texture, static_cast<int>(m.screenX - kMarkerHalf), static_cast<int>(m.screenY - kMarkerHalf), -1, -1);
}

// The name of a fighter: only a registry entry of the fighter kind names it,
// by the first text of its fighter record. The registry is only read.
const std::string* FighterName(GameState& g, const NpcFighter& fighter) {
  const GuidEntry* entry = FindRegistryEntry(g, fighter.texts[5]);
  if (!entry || entry->kind != kGuidFighter || !entry->record) return nullptr;
  return &static_cast<const NpcFighter*>(entry->record)->texts[0];
}

}  // namespace

std::string HudDistanceText(float distance) {
  const float km = distance / 10;
  // Ten units and less show in metres.
  return km > 1 ? FormatText("%1.1f km", km) : FormatText("%1.0f m", distance * 100);
}

int BatteryBarLength(int energy, int energyMaximum) {
  if (energyMaximum <= 0) return 0;
  // The exact share, truncated (in whole numbers: 7 of 10 is 280, not 279).
  const int64_t share = static_cast<int64_t>(energy) * kHudBarLength / energyMaximum;
  // Held to the bar: a negative energy draws nothing rather than a bar that
  // runs backwards, and more than the maximum draws the full bar.
  if (share <= 0) return 0;
  if (share >= kHudBarLength) return kHudBarLength;
  return static_cast<int>(share);
}

void DrawShipMarkers(GameState& g) {
  // Nothing to project without a sector or a camera.
  if (!g.currentSector || !g.camera) return;
  GameUi& ui = g.ui;
  for (const NpcFighter* fighter : g.currentSector->fighters) {
    if (!fighter || !fighter->entity) continue;
    const MarkedPoint m = Project(g, fighter->entity);
    if (m.distance / 10 >= kShipMarkerRangeKm || m.depth < 0) continue;
    UseFont(ui.secondSmallFont);
    DrawCentredBelow(m, kDistanceOffset, m.text);
    if (const std::string* name = FighterName(g, *fighter)) DrawCentredBelow(m, kNameOffset, *name);
    UseFont(ui.mediumFont);
    DrawMarker(ui.shipMarker, m);
  }
}

void DrawSelectionMarker(GameState& g) {
  if (!g.selectedEntity || g.ship.expressTravel || !g.camera) return;
  GameUi& ui = g.ui;
  const MarkedPoint m = Project(g, g.selectedEntity);
  const bool inFront = m.depth >= 0;
  if (inFront) {
    UseFont(ui.secondSmallFont);
    DrawCentredBelow(m, kDistanceOffset, m.text);
    UseFont(ui.mediumFont);
    DrawMarker(ui.selectionMarker, m);
  }
  // The key text is the engine's; keep a copy before the next engine call.
  const std::string guid = GetEntityKey(g.selectedEntity, "modelguid", "");
  if (!guid.empty()) {
    const GuidEntry* entry = FindRegistryEntry(g, guid);
    if (entry && entry->kind == kGuidSpaceObject && entry->record && inFront) {
      UseFont(ui.mediumFont);
      DrawCentredBelow(m, kNameOffset, static_cast<const SpaceObjectRecord*>(entry->record)->name);
    }
  }
  UseFont(ui.normalFont);
}

void DrawHudBars(GameState& g) {
  GameUi& ui = g.ui;
  const int width = GraphicsWidth(), height = GraphicsHeight();
  if (ui.cursorTexture) {
    // The cursor is square: its width serves for both axes.
    const int tw = TextureWidth(ui.cursorTexture);
    DrawImage(ui.cursorTexture, width / 2 - tw / 2, height / 2 - tw / 2, -1, -1);
    UseFont(ui.smallFont);
    const Vec4 grey = MakeVec4(0.6f);
    SetColor(grey.data());
    const std::string speed = FormatText("%1.0f u", g.ship.speed * 1000);
    const int w = TextWidth(speed.c_str());
    DrawPlainText(width / 2 - w / 2, height / 2 + tw / 2, speed);
    const Vec4 white = MakeVec4(1);
    SetColor(white.data());
    UseFont(ui.normalFont);
  }
  const int bx = (width - kHudBarLength) / 2;
  const int by = height - 54;
  // Only the battery follows a game value; shield and hull are always full.
  const int battery = BatteryBarLength(g.ship.energy, g.ship.energyMaximum);
  if (ui.batteryTexture && battery > 0) DrawImage(ui.batteryTexture, bx, by, battery, kHudBarHeight);
  if (ui.shieldTexture) DrawImage(ui.shieldTexture, bx, by + 18, kHudBarLength, kHudBarHeight);
  if (ui.hullTexture) DrawImage(ui.hullTexture, bx, by + 36, kHudBarLength, kHudBarHeight);
}

}  // namespace sw
