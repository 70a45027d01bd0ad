/*
 * Starts the engine, loads the station level and interface resources, and runs the frame loop
 * until Escape is hit or the app is told to end. RunStarwharf binds the engine, calls StartUp
 * once, lets RunLoop call RunFrame every frame, then ShutDown releases the engine. Each frame
 * picks flight or on-foot control by g.flight, advances the framework and the NPCs, renders the 3D
 * scene, draws the 2D overlay on top and flips. Only the window, the framework and its main camera
 * can stop start-up; every other handle may be 0 and is tested where it is used.
 */
#include "game/frame_loop.h"

#include <unistd.h>

#include <cstdio>
#include <string>

#include "game/equipment_dock.h"
#include "game/flight.h"
#include "game/flight_update.h"
#include "game/helpers.h"
#include "game/hud.h"
#include "game/keys.h"
#include "game/on_foot.h"
#include "game/pilot_trade_board.h"
#include "game/station_level.h"
#include "game/ui_kit.h"
#include "game/windows.h"

#ifndef STARWHARF_ARCHIVE_PASSWORD
#define STARWHARF_ARCHIVE_PASSWORD "querbalk4"
#endif
#ifndef STARWHARF_HOST_NAME
#define STARWHARF_HOST_NAME "www.starwharf.example"
#endif

namespace sw {

namespace {

constexpr int kWindowWidth = 1024;
constexpr int kWindowHeight = 768;
constexpr int kWindowFlags = ENGINE_GRAPHICS_BACK_BUFFER | ENGINE_GRAPHICS_DEPTH_BUFFER;  // 10
constexpr int kControllerType = 1;
constexpr int kSceneType = 2;
constexpr int kRifleType = 99;
constexpr const char* kStationScene = "abstract::station004.zne";
constexpr const char* kNormalFont = "abstract::font_normal";

// A start-up failure: a plain log line, then standard output and error. The
// log line is plain, not an engine error, which would end the process.
void StartFailure(const char* text) {
  // AppLog is tested before the call, so a null log function still lets the message reach both
  // streams.
  if (AppLog) AppLog(text, 0);
  std::printf("%s\n", text);
  std::fflush(stdout);
  std::fprintf(stderr, "%s\n", text);
}

void Warn(const std::string& text) { AppLog(text.c_str(), ENGINE_LOG_WARNING); }

Handle LoadSourceFrom(const char* path, int flags) {
  Handle sound = LoadSound(path);
  return sound ? CreateSource(sound, flags) : nullptr;
}

// Publishes the framework to the scripts as the global "fw"; the script stack
// is left as it was found.
void PublishFramework(Handle framework) {
  Handle lua = GetLuaState();
  if (!lua) return;
  // The stack height is recorded first, so whatever the push and setglobal leave behind is popped
  // again; with nothing left over, no pop happens.
  const int height = lua_gettop(lua);
  lua_pushobject(lua, framework);
  lua_setglobal(lua, "fw");
  const int now = lua_gettop(lua);
  if (now > height) lua_pop(lua, now - height);
}

void LoadInterfaceTextures(GameState& g, EntryState& entry) {
  entry.stationBackground = LoadTexture("abstract::back_station.dds");
  g.ui.selectionMarker = LoadTexture("abstract::hud_selector.dds");
  g.ui.shipMarker = LoadTexture("abstract::hud_selector_white.dds");
  g.ui.windowBackground = LoadTexture("abstract::background3.dds");
  g.ui.pageBackground = LoadTexture("abstract::background2.dds");
}

void LoadFonts(GameUi& ui) {
  ui.smallFont = LoadFont("abstract::font_arial_7px");
  ui.normalFont = LoadFont(kNormalFont);
  ui.largeFont = LoadFont("abstract::font_default_18px");
  ui.secondSmallFont = LoadFont("abstract::font_arial_7px");
  ui.mediumFont = LoadFont("abstract::font_arial_11px");
  UseFont(ui.normalFont);
}

void LoadRifle(PlayerState& p) {
  p.rifle = LoadModel("abstract::sw_m4a1dx_HUD.gmf", nullptr);
  if (!p.rifle) return;
  // The rifle is scaled to 0.6, set 1.35 up and 0.07 forward, and parented to the controller when
  // there is one, so it moves with the player.
  const Vec3 scale = MakeVec3(0.6f);
  ScaleEntity(p.rifle, scale.data());
  const Vec3 at{0, 1.35f, 0.07f};
  PositionEntity(p.rifle, at.data(), 0);
  if (p.controller) EntityParent(p.rifle, p.controller, 1);
  EntityType(p.rifle, kRifleType, 0);
  EntityShadowMode(p.rifle, 0, 1);
}

// Moves the controller to the scene's start marker and frees the marker.
void PlaceAtStartMarker(PlayerState& p) {
  // With no marker, the controller stays where it is and startFound is left unchanged. The handle
  // is cleared after FreeEntity, so the marker is never freed twice.
  if (!p.startMarker) return;
  Vec3 at;
  EntityPosition(p.startMarker, at.data(), 0);
  if (p.controller) PositionEntity(p.controller, at.data(), 0);
  FreeEntity(p.startMarker);
  p.startMarker = nullptr;
  p.startFound = true;
}

void DrawOverlay(GameState& g, EntryState& entry) {
  SetBlend(ENGINE_BLEND_ALPHA);
  if (g.docked) {
    if (entry.stationBackground) DrawImage(entry.stationBackground, 0, 0, GraphicsWidth(), GraphicsHeight());
    // Clicks are read while the button is held, so a held button acts on every frame. Right clicks
    // reach the equipment dock only on station menu tab 2.
    if (MouseDown(ENGINE_MOUSE_LEFT)) ClickStationMenu(g, MouseX(), MouseY());
    if (MouseDown(ENGINE_MOUSE_RIGHT) && g.ui.stationMenu.tab == 2) RightClickEquipmentDock(g, MouseX(), MouseY());
    if (!g.comm.open) {
      DrawStationMenu(g);
      // comm.open is tested again because DrawStationMenu runs in between; the scrolling text is
      // skipped if the dialog is open by then.
      if (!g.comm.open) DrawScrollingText(g);
    }
  }
  if (MouseDown(ENGINE_MOUSE_LEFT)) ClickMissionPopup(g, MouseX(), MouseY());
  if (KeyHit(kKeyEnter)) AdvanceCommDialog(g);
  DrawCommDialog(g);
  DrawMissionPopup(g);
  DrawNotice(g);
  if (!g.docked && g.flight) {
    DrawShipMarkers(g);
    DrawSelectionMarker(g);
    DrawHudBars(g);
  }
  UpdateTypewriter(g);
  if (g.ui.pilotStatus.visible) DrawPilotStatus(g);
  if (g.ui.missionsWindow.visible) DrawMissionsWindow(g);
  if (g.ui.stationsWindow.visible) DrawStationsWindow(g);
  UseFont(g.ui.normalFont);
  SetBlend(ENGINE_BLEND_ALPHA);
  // The scope image is shown while Q is held, the same key that sets the 6x zoom in RunFrame.
  // Blending is left off at the end of the overlay.
  if (KeyDown(kKeyQ) && entry.scopeOverlay) DrawImage(entry.scopeOverlay, 0, 0, GraphicsWidth(), GraphicsHeight());
  SetBlend(ENGINE_BLEND_NONE);
}

}  // namespace

bool StartUp(GameState& g, EntryState& entry) {
  PlayerState& p = g.player;
  // The resource path and archive password are set first, before any abstract:: path below is
  // loaded.
  RegisterAbstractPath("resource");
  SetZipStreamPassword("resource.pak", STARWHARF_ARCHIVE_PASSWORD);
  SetAppTitle("Starwharf - " STARWHARF_HOST_NAME);
  // A window that fails to open ends start-up with false after a log line.
  if (!Graphics(kWindowWidth, kWindowHeight, 0, 60, kWindowFlags)) {
    StartFailure("Failed to open the game window.");
    return false;
  }
  TFilter(1);
  AFilter(static_cast<float>(MaxAFilter()));
  SetTextureQuality(1);
  SetShadowQuality(1);

  Handle framework = CreateFramework();
  if (!framework) {
    StartFailure("Failed to initialize engine.");
    return false;
  }
  SetHDR(1);
  SetBloom(1);
  // The main camera is the camera of framework layer 0; it is placed at the origin.
  g.camera = GetLayerCamera(GetFrameworkLayer(0));
  if (!g.camera) {
    StartFailure("Failed to initialize engine: the framework has no main camera.");
    return false;
  }
  const Vec3 origin;
  PositionEntity(g.camera, origin.data(), 0);
  PublishFramework(framework);

  // Controllers collide with each other and with the scene. The rules are set before the scene
  // loads and is given kSceneType.
  Collisions(kControllerType, kControllerType, 1);
  Collisions(kControllerType, kSceneType, 1);
  Handle scene = LoadScene(kStationScene);
  if (scene) {
    ScanStationScene(g, scene);
    EntityType(scene, kSceneType, 1);
  } else {
    // A missing scene only brings a warning, so the game still starts with an empty level.
    Warn(std::string("The station scene \"") + kStationScene + "\" did not load: the level is empty.");
  }
  const Vec3 gravity{0, -20, 0};
  SetWorldGravity(gravity.data());

  p.controller = CreateController(1.5f, 0.3f, 0.3f, 45, 0);
  if (p.controller) {
    EntityType(p.controller, kControllerType, 0);
    SetBodyMass(p.controller, 50);
  }
  p.flashlight = CreateSpotLight(10, nullptr);
  if (p.flashlight) {
    LightConeAngles(p.flashlight, 12.5f, 27.5f);
    SetShadowmapSize(p.flashlight, 2048);
    const Vec4 color = MakeVec4(0.6f, 0.6f, 0.8f, 1);
    EntityColor(p.flashlight, color.data(), 0);
  }
  // Play starts on foot; L switches to flight in RunFrame.
  g.flight = false;
  LoadInterfaceTextures(g, entry);

  // The world size, the cull ranges and the camera's far range all use 5000 units.
  const Vec3 worldSize = MakeVec3(5000);
  SetWorldSize(worldSize.data());
  SetWorldCullRange(1000, 5000, 5000);
  CameraRange(g.camera, 0.1f, 5000);
  LoadFonts(g.ui);
  SetStats(0);
  g.ui.batteryTexture = LoadTexture("abstract::hud_battery.dds");
  g.ui.shieldTexture = LoadTexture("abstract::hud_shield.dds");
  g.ui.hullTexture = LoadTexture("abstract::hud_hull.dds");
  g.ui.cursorTexture = LoadTexture("abstract::hud_cursor.dds");
  g.typingSource = LoadSourceFrom("abstract::snd_typing_characters.wav", ENGINE_SOURCE_LOOP);

  LoadRifle(p);
  UpdateFootCamera(g);
  PlaceAtStartMarker(p);
  const Vec3 ambient = MakeVec3(0.01f);
  AmbientLight(ambient.data());
  p.fireSource = LoadSourceFrom("abstract::fire_weap1.wav", 0);
  entry.musicSource = LoadSourceFrom("abstract::background.wav", ENGINE_SOURCE_LOOP);
  if (entry.musicSource) {
    SetSourceVolume(entry.musicSource, 0.75f);
    PlaySource(entry.musicSource);
  }
  entry.scopeOverlay = LoadTexture("abstract::zielfernrohr2.dds");
  return true;
}

bool RunFrame(GameState& g, EntryState& entry) {
  // False ends RunLoop. A suspended window returns true, so the loop keeps waiting.
  if (AppTerminate()) return false;
  if (AppSuspended()) {
    // Nothing is updated or drawn while the window is inactive; a short rest
    // keeps the wait from spinning a processor.
    usleep(10000);
    return true;
  }
  if (KeyHit(kKeyP)) entry.physicsDebug = !entry.physicsDebug;
  // L is read before the dispatch below, so the new mode takes effect in this same frame.
  if (KeyHit(kKeyL)) g.flight = !g.flight;
  CameraZoom(g.camera, KeyDown(kKeyQ) ? 6.0f : 1.0f);
  DebugPhysics(entry.physicsDebug ? 1 : 0);

  if (g.flight) {
    // In flight, FlightUpdate below runs FlightControl again whenever the ship is not docked.
    FlightControl(g);
  } else {
    UpdateFootControl(g);
  }
  HandleWindowKeys(g);
  if (g.flight) {
    FlightUpdate(g);
  } else if (MouseDown(ENGINE_MOUSE_LEFT)) {
    FireRifle(g);
  }
  // The framework advances after the controls have set this frame's moves. The rifle view and the
  // foot camera are placed after it.
  UpdateFramework();
  for (int i = 0; i < g.npcCount; ++i) UpdateNpc(g, g.npcs[static_cast<size_t>(i)]);
  if (!g.flight) {
    UpdateRifleView(g);
    UpdateFootCamera(g);
  }
  // The overlay is drawn after the render, so it lies on top. Flip waits for vsync, and the app
  // time is updated last.
  RenderFramework();
  DrawOverlay(g, entry);
  Flip(ENGINE_FLIP_VSYNC);
  UpdateAppTime();
  return true;
}

void RunLoop(GameState& g, EntryState& entry) {
  // Escape is tested before each frame, so the frame in which it is hit does not run.
  while (!KeyHit(kKeyEscape) && RunFrame(g, entry)) {
  }
}

int ShutDown() {
  EndRender();
  // Returns 0 when the engine releases cleanly and 1 otherwise.
  return ReleaseEngine() ? 0 : 1;
}

int RunStarwharf(GameState& g) {
  // Returns 1 when the engine cannot be bound or start-up fails; otherwise it returns ShutDown's
  // result.
  if (!BindEngine()) return 1;
  EntryState entry;
  if (!StartUp(g, entry)) return 1;
  RunLoop(g, entry);
  return ShutDown();
}

}  // namespace sw
