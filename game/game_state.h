// All state of the game: one GameState object for the whole run (main.cpp
// holds the program's one; tests make their own). Its parts are plain records
// with fixed-size tables, strings and lists; engine objects are plain handles
// (sw::Handle, 0 for none) that GameState never frees. Every game function
// takes the GameState, or the record, it works on.
//
// Records are listed in their layout order with their initial values.
//
// Tests: tests/game/game_fixture.h has the shared test support: a fake engine
// table (every bound pointer set to a recording stub; input, time, entities,
// keys and draw calls scripted and observed) and a GameState made on the heap
// (fixture swtest::GameTest; include it as "tests/game/game_fixture.h").
//
// The frame loop (frame_loop.cpp) calls each area's per-frame functions with
// the GameState; they are declared in the areas' headers.
// Engine calls go through the bound pointers of game/binding.h (sw::DrawText
// and so on); texts from records are drawn with DrawPlainText (helpers.h).
#pragma once

#include <array>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "game/binding.h"

namespace sw {

struct SpaceObjectRecord;
struct SectorRecord;
struct MissionRecord;
struct DialogueRecord;
struct EquipmentItem;
struct CargoItem;
struct GameButton;

// ---------------------------------------------------------------- transforms

// Row-major 4x4 matrix: rows i, j, k and the translation in elements 12 to 14.
using GameMatrix = std::array<float, 16>;

// The leading block of SpaceObjectRecord and ShipState: the object's local
// position and rotation with its world matrix and that matrix's inverse.
struct TransformBlock {
  Vec3 position;
  Vec3 rotation;  // pitch, yaw, roll in degrees
  GameMatrix world{};
  GameMatrix inverseWorld{};
};

// ---------------------------------------------------------------- equipment and cargo

// One item of ship equipment: held by value in the ship's list and in a
// station's offer. Slot 1 weapons, 2 reactor, 3 battery, 4 drive, 5 shield,
// 6 equipment.
struct EquipmentItem {
  std::string name;
  int32_t firstNumber = 0;
  int32_t slot = 0;
  bool installed = false;
  int32_t secondNumber = 0;
  int32_t price = 0;
  int32_t listIndex = -1;
  float stat1 = 0, stat2 = 0, stat3 = 0, stat4 = 0;

  EquipmentItem() = default;
  EquipmentItem(std::string itemName, int32_t first, int32_t itemSlot, int32_t second, int32_t itemPrice)
      : name(std::move(itemName)), firstNumber(first), slot(itemSlot), secondNumber(second), price(itemPrice) {}
};

// A weapon mount: a laser emitter fed by an installed slot-1 item.
struct WeaponMount {
  Handle emitter = nullptr;
  EquipmentItem* weapon = nullptr;
  float lastShot = 0;              // seconds of application time
  float outOfEnergySince = -1;     // seconds; -1 while shots are possible
};

// Goods: held by value in the ship's cargo and a station's buy and sale lists.
struct CargoItem {
  std::string name;
  std::string goodsKey;
  int32_t amount = 0;
  int32_t price = 0;
};

// ---------------------------------------------------------------- ship

inline constexpr int kWaypointCapacity = 100;
inline constexpr int kWeaponMountCapacity = 5;

// The player's ship in flight. Lists whose entries are referred to from
// elsewhere (mounts, buttons) are std::list, so entries keep their place.
struct ShipState {
  TransformBlock transform;
  Handle shipEntity = nullptr;
  Handle cockpitEntity = nullptr;
  Vec3 cockpitBaseRotation;
  std::array<Handle, 4> exhaustEmitters{};
  Handle laserSource = nullptr;
  Handle expressDestination = nullptr;
  bool dockRequest = false;
  bool autopilot = false;
  bool expressTravel = false;
  float speed = 0;
  float acceleration = 0;
  float steeringSmoothing = 0;
  float expressLastDistance = 1000000;
  std::array<Vec3, kWaypointCapacity> waypoints{};
  int32_t waypointCount = 0;
  int32_t waypointIndex = -1;
  std::array<WeaponMount, kWeaponMountCapacity> weaponMounts{};
  int32_t weaponMountCount = 0;
  std::list<EquipmentItem> equipment;
  int32_t energy = 100;
  int32_t energyMaximum = 100;
  int32_t rechargeAmount = 100;
  float rechargeInterval = 1.0f;  // seconds
  float lastRecharge = 0;         // seconds
  EquipmentItem* energyItem = nullptr;
  int32_t baseCargoCapacity = 50;
  std::list<CargoItem> cargo;
  int32_t cargoCapacity = 25;
  bool forwardSearch = false;
  bool mouseSteeringLatched = false;
  float steeringOffsetX = 0;
  float steeringOffsetY = 0;
};

// ---------------------------------------------------------------- player and NPCs

// The pilot and the walking player.
struct PlayerState {
  int32_t money = 30000;
  int32_t tradeRank = 0;
  int32_t combatRank = 0;
  Handle dustMaterial = nullptr;
  Handle bloodMaterial = nullptr;
  Handle controller = nullptr;
  Handle flashlight = nullptr;
  // The scene's player start marker, as the scene scan found it. Start-up
  // moves the controller there, frees the marker, clears this handle and sets
  // startFound: from then on only startFound tells that there was a marker.
  Handle startMarker = nullptr;
  bool startFound = false;
  Handle rifle = nullptr;
  Handle fireSource = nullptr;
  int32_t rifleFirstFrame = 23;
  int32_t rifleLastFrame = 49;
  int32_t rifleFrameTime = 50;       // ms per frame
  int32_t rifleFrameTimeExtra = 0;   // 0 to 9, set at construction (game_state.cpp)
  int32_t rifleMode = 0;             // 0 standing, 1 walking, 2 running
  float rifleFrame = 0;
  float rifleBlend = 0;
  float lookX = 0, lookY = 0;        // smoothed mouse offsets
  float forward = 0, strafe = 0, jump = 0;
  float lastShotTime = 0;            // ms of application time

  PlayerState();
};

// One animation clip; firstFrame -1 marks an unset clip.
struct AnimClip {
  int32_t firstFrame = -1;
  int32_t lastFrame = -1;
  int32_t frameTime = -1;  // ms per frame
};

inline constexpr int kNpcClipCount = 100;

// An NPC's clip player; clips 1 to 6 are set at construction, clip 1 playing.
struct NpcAnimator {
  std::array<AnimClip, kNpcClipCount> clips{};
  Handle entity = nullptr;
  int32_t firstFrame = -1;
  int32_t lastFrame = -1;
  float startTime = 0;   // ms
  float frame = 0;
  float frameTime = 50;  // ms per frame
  float blend = 1;
  int32_t clipIndex = 1;
  int32_t nextClip = 1;
  int32_t holdFrame = -1;
  bool looping = true;

  NpcAnimator();
};

// One NPC of the walkable level.
struct NpcSlot {
  Handle entity = nullptr;
  Handle controller = nullptr;
  Handle deathSource = nullptr;
  int32_t health = 100;
  float forwardSpeed = 0;
  float strafe = 0, jump = 0;
  float spottedTime = 0;  // seconds
  float chaseSpeed = 0;
  NpcAnimator animator;
  bool spotted = true;
  Vec3 targetPosition;
};

inline constexpr int kNpcCapacity = 2500;

// ---------------------------------------------------------------- universe

// One registry entry: kind 1 sector, 2 space object, 3 position marker,
// 10 dialogue, 11 mission. The registry does not own the record.
struct GuidEntry {
  int32_t kind = 0;
  std::string identifier;
  void* record = nullptr;
};

inline constexpr int32_t kGuidSector = 1;
inline constexpr int32_t kGuidSpaceObject = 2;
inline constexpr int32_t kGuidMarker = 3;
inline constexpr int32_t kGuidDialogue = 10;
inline constexpr int32_t kGuidMission = 11;
// An NPC fighter's name: the record is an NpcFighter whose first text is the
// name the flight HUD shows under the fighter's marker.
inline constexpr int32_t kGuidFighter = 5;

struct MarkerRecord {
  std::string identifier;
  std::string secondText;  // not read
  Vec3 position;
};

struct GoodsRecord {
  std::string displayName;
  std::string goodsKey;
};

struct SpaceObjectRecord {
  TransformBlock transform;
  std::string name;
  std::string guid;
  std::string sectorGuid;
  std::string type;  // "STATION", "PLANET", "JUMPGATE", "EXPRESSRING", "EXPRESSSTART", "EXPRESSEND"
  std::string model;
  std::string laneId;
  Handle entity = nullptr;
  std::string destinationGuid;
  double position[3] = {0, 0, 0};
  double scale = 1;
  double yaw = 0;
  std::list<CargoItem> purchaseList;
  std::list<CargoItem> saleList;
  std::list<EquipmentItem> equipmentOffer;
};

// An NPC fighter spawned by a mission into a sector.
struct NpcFighter {
  std::array<std::string, 6> texts;  // [1] the sector text, [5] its identifier
  int32_t number = 0;
  Vec3 spawnPosition;
  Handle entity = nullptr;
};

struct SectorRecord {
  std::string name;
  std::string sectorText;
  std::string thirdText;  // not read
  std::string subtitle;
  std::vector<SpaceObjectRecord*> objects;
  std::vector<MarkerRecord*> markers;
  std::vector<NpcFighter*> fighters;
};

// One page of a dialogue: three lines and a portrait file name.
struct DialoguePage {
  std::string line1, line2, line3;
  std::string portrait;
};

struct DialogueRecord {
  bool taken = false;
  std::string stationA, stationB;
  std::string missionCondition1, missionCondition2;
  std::string prerequisite1, prerequisite2, prerequisite3;
  int32_t minimumMoney = 0;
  std::string missionToStart;
  std::vector<DialoguePage*> pages;
};

struct MissionStep {
  std::string unusedText;
  std::string type;      // "1", "2", "3" or "5"
  std::string goodsKey;  // for type "5" the station guid
  std::string amount;    // decimal text
  std::string stationGuid;
  int32_t done = 0;
};

struct FighterSpec {
  std::string unusedText;
  std::string type;  // "2" spawns a fighter
  std::string markerIdentifier;
  std::string fighterIdentifier;
  std::string number;  // decimal text
};

struct MissionRecord {
  std::vector<MissionStep*> steps;
  std::vector<FighterSpec*> fighterSpecs;
  bool done = false;
  std::string title;
  int32_t reward = 0;
  std::array<std::string, 4> offerLines;
  std::array<std::string, 4> doneLines;
  int32_t state = 0;  // 0 open, 1 completed
};

// The universe: five growable lists. The game ships them empty.
struct UniverseTables {
  std::vector<DialogueRecord*> dialogues;
  std::vector<SectorRecord*> sectors;
  std::vector<MissionRecord*> missions;
  std::vector<GoodsRecord*> goods;
  std::vector<GuidEntry> registry;
  // The fighters that missions spawned (StartMission): the sectors' fighter
  // lists point here, and entries keep their place for the whole run.
  std::list<NpcFighter> spawnedFighters;
};

// ---------------------------------------------------------------- interface kit

// A clickable image; a click is accepted at most every 750 ms.
struct ImageButton {
  float lastClick = 0;  // ms
  Handle texture = nullptr;
  int x = 0, y = 0;
  int width = 0, height = 0;
};

struct Slider {
  Handle knobTexture = nullptr;
  int maximum = 0;
  int minimum = 0;
  int value = 0;
  int x = 0, y = 0;
  int width = 0;
  int knob = 0;
};

struct TextLabel {
  std::array<std::string, 10> lines;
  int count = 0;
  int x = 0, y = 0;
};

// What a button stands for: one of these is set.
struct ButtonTag {
  SpaceObjectRecord* object = nullptr;
  MissionRecord* mission = nullptr;
  CargoItem* cargo = nullptr;
  EquipmentItem* equipment = nullptr;
};

// One entry of a button list.
struct GameButton {
  std::string label;
  std::string detail;
  std::string extra;
  std::string iconPath;
  std::string fifthText;  // not used
  Handle icon = nullptr;
  ButtonTag tag;
};

// A list of buttons in cells; entries run down a column, then the next. The
// grid owns its entries; each keeps its address until removed.
struct ButtonGrid {
  std::list<GameButton> entries;
  std::string title;
  int x = 0, y = 0;
  int cellWidth = 150;
  int cellHeight = 34;
  int selected = -1;
  int columns = 1;
  int rows = 1;
};

struct CenterNotice {
  std::string text;
  float endTime = 0;  // tenths of a second
  int drift = 0;      // 0 to 100 pixels below the centre
};

struct TypewriterText {
  bool active = false;
  std::string text;
  std::string shown;  // the part typed so far; any length
  float last = 0;    // seconds
  float hold = -1;   // seconds
  float delay = -1;  // seconds
  int x = 0, y = 0;
};

struct ScrollingText {
  char firstText[1024] = {};
  char secondText[1024] = {};
  int y = 700;
  int speed = 1;
  float offset = 0;
  bool flag = true;  // not read
};

// The communication dialog.
struct CommDialog {
  DialogueRecord* dialogue = nullptr;
  int page = -1;
  bool open = false;
  std::string line1, line2, line3;
  Handle portrait = nullptr;
  int x = 300;
  int y = 10;
};

// ---------------------------------------------------------------- windows and station screens

struct ListWindow {
  ButtonGrid list;
  bool visible = false;
  int x = 10, y = 50;
};

struct PilotStatusWindow {
  bool visible = false;
  int x = 10, y = 50;
};

struct MissionPopup {
  int x = 250, y = 50;
  MissionRecord* mission = nullptr;
  TextLabel text;
  ImageButton button;
  bool visible = false;
};

struct TradeScreen {
  int x = 0, y = 0;
  bool flag = false;  // not read
  bool busy = false;
  ButtonGrid goodsList;
  ButtonGrid cargoList;
  Slider amount;
  ImageButton tradeButton;
  ImageButton secondButton;  // set up, never drawn or tested
};

struct MessageBoard {
  int x = 0, y = 0;
  ImageButton nextButton;
  ImageButton previousButton;
  TextLabel text;
};

struct StationMenu {
  // The equipment dock's selection: the item itself (an entry of the ship's
  // equipment or of the station's offer), never a list entry, which every
  // rebuild of the lists destroys.
  EquipmentItem* dockSelection = nullptr;
  int dockX = 0, dockY = 0;
  bool flag = false;  // not used
  int dockPage = 1;
  float dockClickTime = 0, dockRightClickTime = 0;  // ms
  ButtonGrid inventoryList, offerList, weaponsList, equipmentList;
  ButtonGrid ninthList;  // not used
  ButtonGrid reactorList, driveList, shieldList, batteryList;
  ImageButton page1Button, page2Button, page3Button;
  ImageButton spareButton1, spareButton2;  // not used
  ImageButton buySellButton;
  TradeScreen trade;
  MessageBoard board;
  ImageButton startButton, tradeButton, equipmentButton, messageButton;
  int tab = -1;  // -1 no page, 1 trade, 2 equipment dock, 3 message board
};

// The interface: fonts and textures loaded at start-up, then the screens.
struct GameUi {
  Handle smallFont = nullptr;        // "abstract::font_arial_7px"
  Handle normalFont = nullptr;       // "abstract::font_normal"
  Handle largeFont = nullptr;        // "abstract::font_default_18px"
  Handle secondSmallFont = nullptr;  // "abstract::font_arial_7px" again
  Handle mediumFont = nullptr;       // "abstract::font_arial_11px"
  Handle windowBackground = nullptr;  // "abstract::background3.dds"
  Handle pageBackground = nullptr;    // "abstract::background2.dds"
  Handle selectionMarker = nullptr;   // "abstract::hud_selector.dds"
  Handle shipMarker = nullptr;        // "abstract::hud_selector_white.dds"
  ScrollingText spareScrollingText;   // never drawn
  ScrollingText scrollingText;
  TypewriterText typewriter;
  TextLabel spareLabel;  // never used
  MissionPopup missionPopup;
  CenterNotice notice;
  StationMenu stationMenu;
  PilotStatusWindow pilotStatus;
  ListWindow missionsWindow;
  ListWindow stationsWindow;
  Handle batteryTexture = nullptr;
  Handle shieldTexture = nullptr;
  Handle hullTexture = nullptr;
  Handle cursorTexture = nullptr;
};

// ---------------------------------------------------------------- the game

struct GameState {
  ShipState ship;
  PlayerState player;
  bool flight = true;  // the start-up sets it false before the first frame
  bool docked = false;
  bool boost = false;  // C held in flight
  Handle camera = nullptr;
  Vec3 cameraRotation;  // pitch, yaw, roll in degrees
  // Exactly kNpcCapacity slots, on the heap so a GameState may live anywhere.
  std::vector<NpcSlot> npcs;
  int32_t npcCount = 0;
  Handle typingSource = nullptr;
  SpaceObjectRecord* currentStation = nullptr;
  Handle selectedEntity = nullptr;
  SectorRecord* currentSector = nullptr;
  GameUi ui;
  UniverseTables universe;
  CommDialog comm;

  GameState();
  ~GameState();
  GameState(const GameState&) = delete;
  GameState& operator=(const GameState&) = delete;
};

// The rifle's frame time extra: the first draw of the program's unseeded
// pseudo-random generator, by 10. Drawn once per program, so every player
// constructed in a run gets the same value.
int32_t RifleFrameTimeExtra();

}  // namespace sw
