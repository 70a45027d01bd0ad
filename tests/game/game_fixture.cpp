/*
 * Stands in for the game's engine binding: the FakeEngine constructor points every bound function
 * in sw at a stub that only records its name, then replaces most of them with fakes that work on
 * FakeObjects. Handles are FakeObject pointers, made by Make and kept in the engine's objects, and
 * each fake reaches the single live engine through FakeEngine::current. Fakes record each call by
 * name plus details of what they did (loads, logs, draws, controller updates), and read what tests
 * queue: key and mouse presses, held keys, the pick result, missing paths and close requests. Key
 * and mouse hits are used up when read, held keys are not, and FreeEntity only flags and detaches,
 * so freed handles stay readable. The destructor clears the binding, so one engine must be live
 * while game code runs.
 */
#include "tests/game/game_fixture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>
#include <type_traits>

namespace swtest {

// Null until a FakeEngine is built; E() dereferences it without a check, while Stub checks it
// before recording.
FakeEngine* FakeEngine::current = nullptr;

namespace {

#define NAME_TEXT(name) #name,
// STARWHARF_BOUND_NAMES calls NAME_TEXT on each bound name, so kNames holds the names as text in
// binding order.
constexpr std::string_view kNames[] = {STARWHARF_BOUND_NAMES(NAME_TEXT)};
#undef NAME_TEXT

// A constexpr linear search, so INSTALL_STUB can find each name's index at compile time; a name
// not in the list answers the list's size.
constexpr size_t IndexOf(std::string_view name) {
  for (size_t i = 0; i < std::size(kNames); ++i)
    if (kNames[i] == name) return i;
  return std::size(kNames);
}

// The default stub of bound name I: records the call and answers 0.
template <size_t I, typename F>
struct Stub;
// Specialized on the function pointer type, so Call takes the same arguments and returns the same
// type as the bound function it replaces.
template <size_t I, typename R, typename... A>
struct Stub<I, R (*)(A...)> {
  static R Call(A...) {
    if (FakeEngine::current) FakeEngine::current->calls.emplace_back(kNames[I]);
    // The answer is value-initialized: 0 for numbers and null for handles; a void function returns
    // nothing.
    if constexpr (!std::is_void_v<R>) return R{};
  }
};

FakeEngine& E() { return *FakeEngine::current; }
#define REC(name) E().Record(#name)

// The object behind a handle the engine needs; a null one fails the test and
// answers a scratch object, so the test goes on to report more.
FakeObject scratch;
// The scratch object is reset on each null so values written through an earlier null handle do not
// carry over.
FakeObject* Obj(void* h) {
  if (!h) {
    ADD_FAILURE() << "the game passed a null handle where the engine needs an object (last call "
                  << (E().calls.empty() ? std::string("none") : E().calls.back()) << ")";
    scratch = FakeObject{};
    return &scratch;
  }
  return static_cast<FakeObject*>(h);
}

// Every load is recorded, a null path as empty text; a null path or one in missing answers null,
// and any other load makes a new object, so loading the same path twice gives two distinct
// objects.
void* LoadAs(const char* kind, const char* path) {
  E().loads.emplace_back(path ? path : "");
  if (!path || E().missing.count(path)) return nullptr;
  return E().Make(kind, path);
}

// Removes the object from its parent's children and clears its parent pointer; an object with no
// parent is left as it is.
void Detach(FakeObject* o) {
  if (!o->parent) return;
  auto& c = o->parent->children;
  c.erase(std::remove(c.begin(), c.end(), o), c.end());
  o->parent = nullptr;
}

// ---- input and time
int FKeyHit(int key) {
  REC(KeyHit);
  // Any positive count answers 1 and the count is cleared, so several queued presses read as one
  // hit.
  int n = E().keyHits[key];
  E().keyHits[key] = 0;
  return n > 0 ? 1 : 0;
}
int FKeyDown(int key) {
  REC(KeyDown);
  // Held keys are only read, never cleared, so they stay down until a test removes them.
  return E().keysDown.count(key) ? 1 : 0;
}
int FMouseHit(int button) {
  REC(MouseHit);
  // Button counts are used up like key hits.
  int n = E().mouseHits[button];
  E().mouseHits[button] = 0;
  return n > 0 ? 1 : 0;
}
int FMouseDown(int button) {
  REC(MouseDown);
  return E().mouseDown.count(button) ? 1 : 0;
}
int FMouseX() { REC(MouseX); return E().mouseX; }
int FMouseY() { REC(MouseY); return E().mouseY; }
int FMoveMouse(int x, int y) {
  REC(MoveMouse);
  E().mouseX = x;
  E().mouseY = y;
  // Each move is also logged in order for tests to check.
  E().mouseMoves.emplace_back(x, y);
  return 1;
}
int FGraphicsWidth() { REC(GraphicsWidth); return E().width; }
int FGraphicsHeight() { REC(GraphicsHeight); return E().height; }
float FAppTime() { REC(AppTime); return E().appTime; }
float FAppSpeed() { REC(AppSpeed); return E().appSpeed; }
// Each call advances time by timePerUpdate; UpdateFramework does the same, so a frame that calls
// both advances it twice.
int FUpdateAppTime() {
  REC(UpdateAppTime);
  E().appTime += E().timePerUpdate;
  return 1;
}
int FAppTerminate() {
  REC(AppTerminate);
  // Answers 1 once for each queued request, counting them down, then 0.
  if (E().terminateRequests > 0) {
    --E().terminateRequests;
    return 1;
  }
  return 0;
}
int FAppSuspended() { REC(AppSuspended); return E().suspended ? 1 : 0; }

// ---- start-up
int FAppLog(const char* text, int flags) {
  REC(AppLog);
  E().logs.emplace_back(text ? text : "", flags);
  return 1;
}
int FRegisterAbstractPath(const char* p) { REC(RegisterAbstractPath); E().registeredPaths.emplace_back(p); return 1; }
int FSetZipStreamPassword(const char* a, const char* p) {
  REC(SetZipStreamPassword);
  E().passwords.emplace_back(a, p);
  return 1;
}
int FSetAppTitle(const char* t) { REC(SetAppTitle); E().titles.emplace_back(t); return 1; }
// Answers whatever the test set in graphicsResult.
int FGraphics(int, int, int, int, int) { REC(Graphics); return E().graphicsResult; }
int FMaxAFilter() { REC(MaxAFilter); return E().maxAFilter; }
void* FCreateFramework() {
  REC(CreateFramework);
  // With frameworkCreates off it answers null; otherwise it makes the framework and the main
  // camera together.
  if (!E().frameworkCreates) return nullptr;
  E().framework = E().Make("framework");
  E().mainCamera = E().Make("camera");
  return E().framework;
}
void* FGetFrameworkLayer(int index) {
  REC(GetFrameworkLayer);
  // Each call makes a new layer object named by its index, or null when there is no framework.
  return E().framework ? E().Make("layer", std::to_string(index)) : nullptr;
}
void* FGetLayerCamera(void* layer) {
  REC(GetLayerCamera);
  // Layer "0" answers the main camera; any other layer gets a new camera.
  return Obj(layer)->path == "0" ? E().mainCamera : E().Make("camera");
}
void* FGetLuaState() {
  REC(GetLuaState);
  // Made once and then reused on every later call.
  if (!E().luaState) E().luaState = E().Make("lua");
  return E().luaState;
}
int Flua_gettop(void*) { REC(lua_gettop); return E().luaStack; }
// The last pushed object; lua_setglobal binds the name to it and takes one off the counted stack,
// as the Lua call pops the value it sets.
void* gPushed = nullptr;
int Flua_pushobject(void*, void* o) { REC(lua_pushobject); ++E().luaStack; gPushed = o; return 1; }
int Flua_pop(void*, int n) { REC(lua_pop); E().luaStack -= n; return 1; }
int Flua_setglobal(void*, const char* name) {
  REC(lua_setglobal);
  E().luaGlobals[name] = gPushed;
  --E().luaStack;
  return 1;
}
int FCollisions(int a, int b, int r) { REC(Collisions); E().collisions.emplace_back(a, b, r); return 1; }
void* FLoadScene(const char* path) {
  REC(LoadScene);
  E().loads.emplace_back(path);
  // Answers the test's sceneRoot, which is null unless a test set one, or null when the path is
  // missing.
  if (E().missing.count(path)) return nullptr;
  return E().sceneRoot;
}

// ---- loading
void* FLoadTexture(const char* p) { REC(LoadTexture); return LoadAs("texture", p); }
void* FLoadFont(const char* p) { REC(LoadFont); return LoadAs("font", p); }
void* FLoadSound(const char* p) { REC(LoadSound); return LoadAs("sound", p); }
void* FLoadMaterial(const char* p) { REC(LoadMaterial); return LoadAs("material", p); }
void* FLoadModel(const char* p, void* parent) {
  REC(LoadModel);
  auto* o = static_cast<FakeObject*>(LoadAs("model", p));
  // A loaded model with a parent is linked both ways; a missing model is never attached.
  if (o && parent) {
    o->parent = Obj(parent);
    Obj(parent)->children.push_back(o);
  }
  return o;
}
void* FCreateSource(void* sound, int flags) {
  REC(CreateSource);
  // The source takes the sound's path, so tests can tell sources apart.
  auto* s = E().Make("source", Obj(sound)->path);
  s->flags = flags;
  return s;
}
int FPlaySource(void* s) {
  REC(PlaySource);
  Obj(s)->playCount++;
  // State 1 stands for playing and is what GetSourceState reads back.
  Obj(s)->state = 1;
  return 1;
}
int FSetSourceVolume(void* s, float v) { REC(SetSourceVolume); Obj(s)->volume = v; return 1; }
int FGetSourceState(void* s) { REC(GetSourceState); return Obj(s)->state; }
int FTextureWidth(void* t) { REC(TextureWidth); return Obj(t)->width; }
int FTextureHeight(void* t) { REC(TextureHeight); return Obj(t)->height; }

// ---- entities
void* FCreateController(float, float, float, float, float) { REC(CreateController); return E().Make("controller"); }
void* FCreateSpotLight(float, void* parent) {
  REC(CreateSpotLight);
  auto* l = E().Make("light");
  if (parent) {
    l->parent = Obj(parent);
    Obj(parent)->children.push_back(l);
  }
  return l;
}
void* FCreatePivot(void*) { REC(CreatePivot); return E().Make("entity"); }
void* FCreateEmitter(int, int, const float*, int, void*) { REC(CreateEmitter); return E().Make("emitter"); }
int FPositionEntity(void* e, const float* p, int global) {
  REC(PositionEntity);
  FakeObject* o = Obj(e);
  sw::Vec3 v{p[0], p[1], p[2]};
  // A global position is stored relative to the parent's global position; for example, a parent at
  // (10, 0, 0) given global (12, 0, 0) stores (2, 0, 0).
  if (global && o->parent) {
    sw::Vec3 base = E().GlobalPosition(o->parent);
    v = {v.x - base.x, v.y - base.y, v.z - base.z};
  }
  o->position = v;
  return 1;
}
int FRotateEntity(void* e, const float* r, int) {
  REC(RotateEntity);
  Obj(e)->rotation = {r[0], r[1], r[2]};
  return 1;
}
int FScaleEntity(void* e, const float* s) { REC(ScaleEntity); Obj(e)->scale = {s[0], s[1], s[2]}; return 1; }
int FEntityPosition(void* e, float* out, int global) {
  REC(EntityPosition);
  sw::Vec3 v = global ? E().GlobalPosition(Obj(e)) : Obj(e)->position;
  out[0] = v.x;
  out[1] = v.y;
  out[2] = v.z;
  return 1;
}
int FEntityRotation(void* e, float* out, int) {
  REC(EntityRotation);
  out[0] = Obj(e)->rotation.x;
  out[1] = Obj(e)->rotation.y;
  out[2] = Obj(e)->rotation.z;
  return 1;
}
int FEntityParent(void* e, void* parent, int keepGlobal) {
  REC(EntityParent);
  FakeObject* o = Obj(e);
  // The global position is read before detaching, because detaching changes what GlobalPosition
  // sums.
  sw::Vec3 global = E().GlobalPosition(o);
  Detach(o);
  o->parent = static_cast<FakeObject*>(parent);
  if (parent) Obj(parent)->children.push_back(o);
  // With keepGlobal the local position is recomputed against the new parent so the global position
  // stays the same; without it the local position is kept and the global one moves.
  if (keepGlobal) {
    sw::Vec3 base = parent ? E().GlobalPosition(Obj(parent)) : sw::Vec3{};
    o->position = {global.x - base.x, global.y - base.y, global.z - base.z};
  }
  return 1;
}
void* FGetParent(void* e) { REC(GetParent); return Obj(e)->parent; }
int FCountChildren(void* e) { REC(CountChildren); return static_cast<int>(Obj(e)->children.size()); }
void* FGetChild(void* e, int index) {
  REC(GetChild);
  auto& c = Obj(e)->children;
  // Indexes are 1-based; anything out of range answers null.
  return index >= 1 && index <= static_cast<int>(c.size()) ? c[index - 1] : nullptr;
}
float FEntityDistance(void* a, void* b) {
  REC(EntityDistance);
  sw::Vec3 p = E().GlobalPosition(Obj(a)), q = E().GlobalPosition(Obj(b));
  return std::sqrt((p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y) + (p.z - q.z) * (p.z - q.z));
}
std::string gKeyAnswer;
const char* FGetEntityKey(void* e, const char* key, const char* def) {
  REC(GetEntityKey);
  auto& k = Obj(e)->keys;
  auto it = k.find(key);
  // The answer lives in a file-level string so the returned pointer stays valid until the next
  // GetEntityKey call; a missing key answers the default, or empty text without one.
  gKeyAnswer = it == k.end() ? (def ? def : "") : it->second;
  return gKeyAnswer.c_str();
}
int FSetEntityKey(void* e, const char* key, const char* value) {
  REC(SetEntityKey);
  Obj(e)->keys[key] = value ? value : "";
  return 1;
}
int FFreeEntity(void* e) {
  REC(FreeEntity);
  // The object stays in objects, flagged and detached, so old handles still reach it and
  // EntityExists answers 0 for it.
  FakeObject* o = Obj(e);
  Detach(o);
  o->freed = true;
  return 1;
}
void SetTypeTree(FakeObject* o, int type, bool recursive) {
  o->collisionType = type;
  // Recursion reaches every descendant, which is how the scene root and its children share one
  // type.
  if (recursive)
    for (auto* c : o->children) SetTypeTree(c, type, true);
}
int FEntityType(void* e, int type, int recursive) { REC(EntityType); SetTypeTree(Obj(e), type, recursive); return 1; }
int FGetEntityType(void* e) { REC(GetEntityType); return Obj(e)->collisionType; }
int FEntityShadowMode(void* e, int mode, int) { REC(EntityShadowMode); Obj(e)->shadowMode = mode; return 1; }
int FEntityColor(void* e, const float* c, int) {
  REC(EntityColor);
  Obj(e)->color = {c[0], c[1], c[2], c[3]};
  return 1;
}
int FSetBodyMass(void* b, float m) { REC(SetBodyMass); Obj(b)->mass = m; return 1; }
int FHideEntity(void* e) { REC(HideEntity); Obj(e)->hidden = true; return 1; }
int FShowEntity(void* e) { REC(ShowEntity); Obj(e)->hidden = false; return 1; }
int FEntityHidden(void* e) { REC(EntityHidden); return Obj(e)->hidden ? 1 : 0; }
// Checks null itself instead of going through Obj, so asking about a null handle fails no test.
int FEntityExists(void* e) { REC(EntityExists); return e && !static_cast<FakeObject*>(e)->freed ? 1 : 0; }
int FCameraZoom(void* c, float z) { REC(CameraZoom); Obj(c)->zoom = z; return 1; }
int FAnimate(void* e, float frame, float blend, int, int) {
  REC(Animate);
  Obj(e)->lastAnimateFrame = frame;
  Obj(e)->lastAnimateBlend = blend;
  Obj(e)->animateCount++;
  return 1;
}
int FUpdateController(void* c, float angle, float move, float strafe, float jump, float acc, int it, int crouch) {
  REC(UpdateController);
  E().controllerUpdates.push_back({Obj(c), angle, move, strafe, jump, acc, it, crouch});
  return 1;
}
int FCameraPick(EnginePickResult* r, void*, const float*, float, int, EnginePickFilter filter) {
  REC(CameraPick);
  const PickSetup& p = E().pick;
  // No hit, or a hit the filter rejects, answers 0 and leaves the result untouched; a filter is
  // not called when the pick has no entity.
  if (!p.hit || (filter && p.entity && !filter(p.entity))) return 0;
  *r = {};
  r->entity = p.entity;
  r->x = p.position.x;
  r->y = p.position.y;
  r->z = p.position.z;
  r->nx = p.normal.x;
  r->ny = p.normal.y;
  r->nz = p.normal.z;
  return 1;
}
int FForEachEntityDo(int (*visitor)(void*, void*), void* extra, int) {
  REC(ForEachEntityDo);
  // Over a snapshot: the visitor may free what it visits.
  std::vector<FakeObject*> models;
  for (auto& o : E().objects)
    if (o.kind == "model" && !o.freed) models.push_back(&o);
  // A visitor answering 0 stops the walk early.
  for (auto* m : models)
    if (!visitor(m, extra)) break;
  return 1;
}
int FDebugPhysics(int on) { REC(DebugPhysics); E().debugPhysics = on; return 1; }
int FUpdateFramework() {
  // Advances time like UpdateAppTime, so frames move app time forward.
  REC(UpdateFramework);
  E().appTime += E().timePerUpdate;
  return 1;
}
int FFlip(int) { REC(Flip); ++E().flips; return 1; }

// ---- drawing
int FSetBlend(int mode) { REC(SetBlend); E().blends.push_back(mode); return 1; }
int FDrawText(const char* text, int x, int y) { REC(DrawText); E().texts.push_back({text, x, y}); return 1; }
int FDrawImage(void* t, int x, int y, int w, int h) {
  REC(DrawImage);
  // Obj is applied, so drawing with a null texture fails the test.
  E().images.push_back({Obj(t), x, y, w, h});
  return 1;
}
int FDrawLine(int x1, int y1, int x2, int y2) { REC(DrawLine); E().lines.push_back({x1, y1, x2, y2}); return 1; }
int FSetColor(const float* c) { REC(SetColor); E().drawColor = {c[0], c[1], c[2], c[3]}; return 1; }
// 0 is the engine's default font.
int FSetFont(void* f) { REC(SetFont); E().currentFont = static_cast<FakeObject*>(f); return 1; }
// Every character 6 pixels wide, lines 12 high.
int FTextWidth(const char* t) { REC(TextWidth); return t ? 6 * static_cast<int>(std::strlen(t)) : 0; }
int FFontHeight() { REC(FontHeight); return 12; }

}  // namespace

FakeEngine::FakeEngine() {
  current = this;
// Every bound name first gets its recording stub; the F lines that follow then overwrite most of
// them with fakes, and names without a fake keep the stub.
#define INSTALL_STUB(name) sw::name = &Stub<IndexOf(#name), sw::engine_fn::name>::Call;
  STARWHARF_BOUND_NAMES(INSTALL_STUB)
#undef INSTALL_STUB
#define F(name) sw::name = &F##name;
  F(AppLog) F(KeyHit) F(KeyDown) F(MouseHit) F(MouseDown) F(MouseX) F(MouseY) F(MoveMouse) F(GraphicsWidth)
  F(GraphicsHeight) F(AppTime) F(AppSpeed) F(UpdateAppTime) F(AppTerminate) F(AppSuspended)
  F(RegisterAbstractPath) F(SetZipStreamPassword) F(SetAppTitle) F(Graphics) F(MaxAFilter) F(CreateFramework)
  F(GetFrameworkLayer) F(GetLayerCamera) F(GetLuaState) F(lua_gettop) F(lua_pushobject) F(lua_pop)
  F(lua_setglobal) F(Collisions) F(LoadScene) F(LoadTexture) F(LoadFont) F(LoadSound) F(LoadMaterial)
  F(LoadModel) F(CreateSource) F(PlaySource) F(SetSourceVolume) F(GetSourceState) F(TextureWidth)
  F(TextureHeight) F(CreateController) F(CreateSpotLight) F(CreatePivot) F(CreateEmitter) F(PositionEntity)
  F(RotateEntity) F(ScaleEntity) F(EntityPosition) F(EntityRotation) F(EntityParent) F(GetParent)
  F(CountChildren) F(GetChild) F(EntityDistance) F(GetEntityKey) F(SetEntityKey) F(FreeEntity) F(EntityType)
  F(GetEntityType) F(EntityShadowMode) F(EntityColor) F(SetBodyMass) F(HideEntity) F(ShowEntity)
  F(EntityHidden) F(EntityExists) F(CameraZoom) F(Animate) F(UpdateController) F(CameraPick)
  F(ForEachEntityDo) F(DebugPhysics) F(UpdateFramework) F(Flip) F(SetBlend) F(DrawText) F(DrawImage)
  F(DrawLine) F(SetColor) F(SetFont) F(TextWidth) F(FontHeight)
#undef F
}

FakeEngine::~FakeEngine() {
  // Clears the game's binding before current goes null, so no bound call reaches this engine after
  // it is gone.
  sw::ClearBinding();
  current = nullptr;
}

FakeObject* FakeEngine::Make(const std::string& kind, const std::string& path) {
  // New objects are appended to objects and the pointer returned is the handle the game sees.
  objects.emplace_back();
  objects.back().kind = kind;
  objects.back().path = path;
  return &objects.back();
}

FakeObject* FakeEngine::MakeChild(FakeObject* parent, const std::string& kind,
                                  const std::map<std::string, std::string>& keys) {
  FakeObject* o = Make(kind);
  // The keys are copied in, and the child is linked to its parent both ways when a parent is
  // given.
  o->keys = keys;
  o->parent = parent;
  if (parent) parent->children.push_back(o);
  return o;
}

sw::Vec3 FakeEngine::GlobalPosition(const FakeObject* o) const {
  sw::Vec3 p;
  // Sums local positions up the parent chain, ignoring rotation and scale; a child at (1, 0, 0)
  // under a root at (4, 1, -6) is at (5, 1, -6).
  for (; o; o = o->parent) {
    p.x += o->position.x;
    p.y += o->position.y;
    p.z += o->position.z;
  }
  return p;
}

int FakeEngine::Count(const std::string& name) const {
  // Counts every recorded call of that name since calls was last cleared.
  return static_cast<int>(std::count(calls.begin(), calls.end(), name));
}

int FakeEngine::FirstCall(const std::string& name) const {
  auto it = std::find(calls.begin(), calls.end(), name);
  // The index of the first recorded call of that name, or -1 if it was never made.
  return it == calls.end() ? -1 : static_cast<int>(it - calls.begin());
}

}  // namespace swtest
