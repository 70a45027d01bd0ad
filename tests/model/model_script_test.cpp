// The class script of a model file set: the class built per template, the
// object per instance, the hooks the engine calls and how a missing or
// failing hook switches itself off for the whole template.
#include <string>
#include <vector>

#include "engine/physics/collision_table.h"
#include "engine/render/camera.h"
#include "engine/render/world_render.h"
#include "engine/scene/body.h"
#include "engine/script/lua_state.h"
#include "model_fixture.h"
#include "support/test_log.h"

namespace model_test {
namespace {

using test_support::LogCount;

// The start of a class script: `note` keeps the first call of each hook in
// order (`calls`) and counts every call (`counts`).
const char* kScriptHead = R"(
local ref = ...
classtable = classtable or {}
objecttable = objecttable or {}
calls = calls or {}
counts = counts or {}
function note(name)
  if not counts[name] then calls[#calls + 1] = name end
  counts[name] = (counts[name] or 0) + 1
end
local class = {}
classtable[ref] = class
function class:Free() note("ClassFree") end
)";

class ModelScriptTest : public ModelTest {
 protected:
  // A model file set "name" with a level file, a key file and a class script
  // whose CreateObject builds an object from `object` (Lua statements on a
  // table `o` made for `model`).
  void WriteModel(const std::string& name, const std::string& object, const std::string& ini = "") {
    WriteLevel(name + ".gmf", "level0", 20);
    if (!ini.empty()) WriteText(name + ".ini", ini);
    WriteText(name + ".lua", std::string(kScriptHead) +
                                 "function class:CreateObject(model)\n"
                                 "  note('CreateObject')\n"
                                 "  local o = {}\n"
                                 "  objecttable[model] = o\n" +
                                 object + "\nend\n");
  }
  std::string Calls() { return LuaString("table.concat(calls, ' ')"); }
  double Count(const std::string& hook) { return LuaNumber("counts['" + hook + "'] or 0"); }
  void SetGlobal(const std::string& name, Object* o) { script::EngineLuaState()->SetObject(name, o); }
};

TEST_F(ModelScriptTest, HooksFireInOrder) {
  WriteModel("floor",
             "function o:SetKey(key, value) note('SetKey') keys_seen = (keys_seen or '') .. key .. '=' .. value .. ';'"
             " return 1 end\n"
             "function o:UpdatePhysics() note('UpdatePhysics') end\n"
             "function o:Update() note('Update') end\n"
             "function o:Collision(other, position, normal, force, speed)\n"
             "  note('Collision') hit_other = other hit_y = position.y normal_y = normal.y end\n"
             "function o:SetTarget(target, index) note('SetTarget') target_seen = target target_index = index end\n"
             "function o:ReceiveMessage(message, extra) note('ReceiveMessage') message_seen = message"
             " extra_seen = extra end\n"
             "function o:Free() note('Free') end\n",
             "Kind = Floor\n");
  Ref<TModel> floor = LoadModel(Path("floor.gmf"), nullptr, nullptr);
  ASSERT_TRUE(floor);
  EXPECT_EQ(LogCount("Loading script \"" + floor->modelref->path.substr(0, floor->modelref->path.size() - 3) +
                     "lua\"..."),
            1);
  EXPECT_EQ(LuaString("keys_seen"), "kind=Floor;");
  EXPECT_EQ(floor->GetKey("kind", ""), "Floor");

  // A ball dropped on the floor: the world update runs the update hooks
  // and hands the contact to the Collision hook.
  scene::ClearCollisions();
  scene::Collisions(1, 2, 1);
  floor->SetCollisionType(1, 0);
  Ref<TBody> ball = CreateBodySphere(0.5f, nullptr);
  ball->SetCollisionType(2, 0);
  ball->SetPositionf(0, 1, 0, 1);
  ball->SetMass(1);
  SetGlobal("ball", ball.get());
  SetGlobal("floor", floor.get());
  for (int i = 0; i < 240 && Count("Collision") == 0; ++i) world_->Update(1);
  ASSERT_EQ(Count("Collision"), 1) << Calls();
  EXPECT_EQ(LuaNumber("hit_other == ball and 1 or 0"), 1);
  EXPECT_NEAR(LuaNumber("hit_y"), 0, 0.1);
  EXPECT_NEAR(std::abs(LuaNumber("normal_y")), 1, 0.01);
  EXPECT_EQ(Count("Update"), Count("UpdatePhysics"));

  floor->SetTarget(ball.get(), 3);
  EXPECT_EQ(floor->GetTarget(3), ball.get());
  EXPECT_EQ(LuaNumber("target_index"), 3);
  EXPECT_EQ(LuaNumber("target_seen == ball and 1 or 0"), 1);
  floor->SendMessage_("open", ball.get(), 0);
  EXPECT_EQ(LuaString("message_seen"), "open");
  EXPECT_EQ(LuaNumber("extra_seen == ball and 1 or 0"), 1);
  floor->Free();
  EXPECT_EQ(Calls(),
            "CreateObject SetKey UpdatePhysics Update Collision SetTarget ReceiveMessage Free ClassFree");
}

TEST_F(ModelScriptTest, SetKeyAndGetKeyHooksDecideWhatIsStored) {
  WriteModel("lamp",
             "function o:SetKey(key, value) note('SetKey') last_set = key .. '=' .. value\n"
             "  if answer == 'fail' then error('no') end\n"
             "  return answer end\n"
             "function o:GetKey(key, value) if key == 'mood' then return value .. '!' end\n"
             "  if key == 'void' then return nil end return value end\n",
             "Color = red\n");
  ASSERT_EQ(Lua("answer = 1"), "");
  Ref<TModel> lamp = LoadModel(Path("lamp.gmf"), nullptr, nullptr);
  ASSERT_TRUE(lamp);
  EXPECT_EQ(lamp->GetKey("color", ""), "red");

  struct Case {
    const char* answer;  // what the SetKey hook returns
    const char* key;
    const char* value;
    const char* stored;  // the value read back afterwards
    int hookCalls;       // SetKey hook calls this step
  };
  const std::vector<Case> cases = {
      {"1", "Size", "big", "big", 1},
      {"nil", "size", "small", "big", 1},     // nothing returned: not stored
      {"'x'", "size", "small", "big", 1},     // no number: not stored
      {"0.5", "size", "small", "big", 1},     // no non-zero whole number
      {"'2'", "size", "small", "small", 1},   // a string that reads as a number
      {"1", "size", "small", "small", 0},     // the value it has: no call
      {"'fail'", "size", "tiny", "tiny", 1},  // the hook fails: stored, bit off
      {"0", "size", "huge", "huge", 0},       // no hook any more
  };
  for (const Case& c : cases) {
    ASSERT_EQ(Lua(std::string("answer = ") + c.answer), "");
    const double before = Count("SetKey");
    lamp->SetKey(c.key, c.value);
    EXPECT_EQ(lamp->GetKey("size", ""), c.stored) << c.answer << " " << c.value;
    EXPECT_EQ(Count("SetKey") - before, c.hookCalls) << c.answer << " " << c.value;
  }
  EXPECT_EQ(LuaString("last_set"), "size=tiny");
  EXPECT_EQ(lamp->modelref->scriptflags & kHookSetKey, 0);

  // GetKey: the hook's result replaces the value; nil reads as empty.
  EXPECT_EQ(lamp->GetKey("mood", "calm"), "calm!");
  EXPECT_EQ(lamp->GetKey("void", "something"), "");
  EXPECT_NE(lamp->modelref->scriptflags & kHookGetKey, 0);
}

TEST_F(ModelScriptTest, MissingHooksSwitchOffForEveryInstanceOfTheTemplate) {
  WriteLevel("bare.gmf", "level0");
  WriteText("bare.ini", "kind = plain\n");
  Ref<TModel> a = LoadModel(Path("bare.gmf"), nullptr, nullptr);
  Ref<TModel> b = LoadModel(Path("bare.gmf"), nullptr, nullptr);
  ASSERT_TRUE(a && b);
  // Instancing tried SetKey, and GetKey through it.
  EXPECT_EQ(a->modelref->scriptflags, kAllModelHooks & ~(kHookSetKey | kHookGetKey));
  EXPECT_EQ(b->GetKey("kind", ""), "plain");

  // Scripts that give the instances objects later reach no hook whose bit
  // is off, whichever instance switched it off.
  ASSERT_EQ(Lua("hits = 0 objecttable = {}"), "");
  a->SetTarget(b.get(), 0);  // a has no object: off for the template
  SetGlobal("b", b.get());
  ASSERT_EQ(Lua("objecttable[b] = { SetTarget = function() hits = hits + 1 end,"
                "  SetKey = function() hits = hits + 1 return 1 end,"
                "  LockKeys = function() hits = hits + 10 end }"),
            "");
  b->SetTarget(a.get(), 1);
  b->SetKey("kind", "fancy");
  EXPECT_EQ(LuaNumber("hits"), 0);
  EXPECT_EQ(b->GetKey("kind", ""), "fancy");
  EXPECT_EQ(b->GetTarget(1), a.get());
  b->LockKeys();  // still on: reaches b's object
  EXPECT_EQ(LuaNumber("hits"), 10);
  EXPECT_EQ(a->modelref->scriptflags & kHookSetTarget, 0);
}

TEST_F(ModelScriptTest, EachHookIsReachedByItsOperation) {
  WriteModel("door",
             "for _, name in ipairs({'LockKeys', 'UnlockKeys', 'Reset', 'UpdateMatrix', 'ReceiveMessage'}) do\n"
             "  o[name] = function(self) note(name) end end\n"
             "function o:Collision() error('collision broke') end\n"
             "function o:SetKey() return 1 end\n"
             "function o:GetKey(key, value) return value end\n");
  TMat4 at = TMat4::Identity();
  at.tx = 5;
  Ref<TModel> door = LoadModel(Path("door.gmf"), nullptr, &at);
  ASSERT_TRUE(door);
  EXPECT_EQ(door->mat.Translation().x, 5);
  // Setting the matrix while instancing (before the object exists) did not
  // switch UpdateMatrix off.
  EXPECT_EQ(door->modelref->scriptflags, kAllModelHooks);

  struct Case {
    const char* hook;
    void (*operation)(TModel&);
  };
  const std::vector<Case> cases = {
      {"LockKeys", [](TModel& m) { m.LockKeys(); }},
      {"UnlockKeys", [](TModel& m) { m.UnlockKeys(); }},
      {"Reset", [](TModel& m) { m.Fix(); }},
      {"UpdateMatrix", [](TModel& m) { m.SetPositionf(1, 2, 3, 1); }},
      {"ReceiveMessage", [](TModel& m) { m.SendMessage_("knock", nullptr, 0); }},
  };
  for (const Case& c : cases) {
    const double before = Count(c.hook);
    c.operation(*door);
    EXPECT_EQ(Count(c.hook), before + 1) << c.hook;
  }
  // A delayed message reaches the hook only when it is delivered.
  door->SendMessage_("later", nullptr, 100000);
  EXPECT_EQ(Count("ReceiveMessage"), 1);
  EXPECT_EQ(door->resetmatrix.Translation().x, 5);

  // A failing Collision hook is reported once and switches off only itself.
  EXPECT_EQ(door->UseCollisionScript(), 1);
  const int before = door->modelref->scriptflags;
  Ref<TPivot> other = CreatePivot(nullptr);
  door->RunCollisionScript(*other, {0, 0, 0}, {0, 1, 0}, {0, 0, 0}, 1);
  door->RunCollisionScript(*other, {0, 0, 0}, {0, 1, 0}, {0, 0, 0}, 1);
  EXPECT_EQ(door->modelref->scriptflags, before & ~kHookCollision);
  EXPECT_EQ(door->UseCollisionScript(), 0);
  EXPECT_EQ(LogCount("collision broke"), 1);

  // Global functions by name.
  SetGlobal("door", door.get());
  ASSERT_EQ(Lua("function Poke(m) poked = (m == door) and 1 or 0 end function Break(m) error('x') end"), "");
  EXPECT_EQ(door->InvokeScript("Poke"), 1);
  EXPECT_EQ(LuaNumber("poked"), 1);
  EXPECT_EQ(door->InvokeScript("Break"), 0);
  EXPECT_EQ(door->InvokeScript("NoSuchFunction"), 0);
}

TEST_F(ModelScriptTest, DrawHooksRunOncePerTickAndDrawEachHidesForOneCamera) {
  WriteModel("sign",
             "function o:Draw(camera) note('Draw') end\n"
             "function o:DrawEach(camera) note('DrawEach') if camera == hidden then return -1 end end\n");
  Ref<TModel> sign = LoadModel(Path("sign.gmf"), nullptr, nullptr);
  ASSERT_TRUE(sign);
  Ref<TPivot> a = CameraAt({0, 0, 0}), b = CameraAt({0, 0, 1});
  SetGlobal("hidden", a.get());
  world_->renderticks = 10;
  EXPECT_EQ(sign->RenderHook(*a), 0);
  EXPECT_EQ(sign->RenderHook(*b), 1);
  EXPECT_EQ(sign->RenderHook(*a), 0);
  EXPECT_EQ(Count("Draw"), 1);
  EXPECT_EQ(Count("DrawEach"), 3);
  world_->renderticks = 11;
  EXPECT_EQ(sign->RenderHook(*b), 1);
  EXPECT_EQ(Count("Draw"), 2);
}

TEST_F(ModelScriptTest, ResetLuaReloadsTheClassAndBringsModelsBack) {
  WriteModel("pump", "function o:Update() error('pump broke') end\n"
                     "function o:UpdatePhysics() error('pump broke') end\n");
  Ref<TModel> pump = LoadModel(Path("pump.gmf"), nullptr, nullptr);
  ASSERT_TRUE(pump);
  world_->Update(1);
  EXPECT_FALSE(pump->modelupdatelink.Linked());
  EXPECT_FALSE(pump->modelupdatephysicslink.Linked());
  pump->SetTarget(nullptr, 0);  // no SetTarget hook: its bit goes
  EXPECT_NE(pump->modelref->scriptflags, kAllModelHooks);

  // The fixed script mends the objects it already made.
  WriteText("pump.lua", std::string(kScriptHead) +
                            "for model, o in pairs(objecttable) do\n"
                            "  o.Update = function() note('Update') end\n"
                            "  o.UpdatePhysics = function() note('UpdatePhysics') end\n"
                            "end\n");
  pump->modelref->ResetLua();
  EXPECT_EQ(Count("ClassFree"), 1);  // the old class was freed first
  EXPECT_EQ(pump->modelref->scriptflags, kAllModelHooks);
  EXPECT_TRUE(pump->modelupdatelink.Linked());
  EXPECT_TRUE(pump->modelupdatephysicslink.Linked());
  world_->Update(1);
  EXPECT_EQ(Count("Update"), 1);
  EXPECT_EQ(Count("UpdatePhysics"), 1);
}

TEST_F(ModelScriptTest, ScriptsThatAreNotPlainLuaFiles) {
  // A ".luac" file alone is not loaded with the model; ResetLua takes it.
  WriteLevel("gem.gmf", "level0");
  WriteText("gem.luac", "luac_ran = 1\n");
  Ref<TModel> gem = LoadModel(Path("gem.gmf"), nullptr, nullptr);
  ASSERT_TRUE(gem);
  EXPECT_EQ(gem->modelref->everreset, 0);
  EXPECT_EQ(LuaNumber("luac_ran or 0"), 0);
  gem->modelref->ResetLua();
  EXPECT_EQ(LuaNumber("luac_ran or 0"), 1);
  EXPECT_EQ(LuaNumber("type(gem_CreateClass) == 'function' and 1 or 0"), 1);
  const std::string& path = gem->modelref->path;
  EXPECT_EQ(LogCount("Loading script \"" + path.substr(0, path.size() - 3) + "luac\"..."), 1);

  // A script that does not compile is reported; the model loads without a
  // class.
  WriteLevel("bad.gmf", "level0");
  WriteText("bad.lua", "this is not lua (");
  Ref<TModel> bad = LoadModel(Path("bad.gmf"), nullptr, nullptr);
  ASSERT_TRUE(bad);
  EXPECT_EQ(LogCount("Lua error:"), 1);
  EXPECT_EQ(LuaNumber("bad_CreateClass == nil and 1 or 0"), 1);
  EXPECT_EQ(bad->modelref->scriptsource, "this is not lua (");
}

// Hooks that reach their own operation again, on two models `a` and `b` of
// one template (the globals of those names). A Free under way is not started
// again: each model and the template are freed once. Any other re-entry nests
// until the bound on script nesting, where the hook's call fails as a script
// error and switches the hook off. Nothing freed keeps a target or a template.
struct ReentryCase {
  const char* name;
  const char* hooks;  // in CreateObject: on `o` (the object of `model`) or `class`; some wait for `armed`
  void (*operation)(TModel& a, TModel& b);
  const char* hook;   // the hook counted
  int calls;          // its calls
  bool aFreed, bFreed;
};

constexpr int kBound = script::kMaxScriptNesting;

const ReentryCase kReentryCases[] = {
    {"FreeFreesItsOwnModel", "function o:Free() note('Free') model:Free() end",
     [](TModel& a, TModel&) { a.Free(); }, "Free", 1, true, false},
    {"FreeFreesItsWorld", "function o:Free() note('Free') FreeWorld(CurrentWorld()) end",
     [](TModel& a, TModel&) { a.Free(); }, "Free", 2, true, true},
    {"FreeOfTheWorldFreesItAgain", "function o:Free() note('Free') FreeWorld(CurrentWorld()) end",
     [](TModel& a, TModel&) { a.world->Free(); }, "Free", 2, true, true},
    {"FreesFreeEachOther", "function o:Free() note('Free') if model == a then b:Free() else a:Free() end end",
     [](TModel& a, TModel&) { a.Free(); }, "Free", 2, true, true},
    {"ClassFreeFreesItsTemplate",
     "template = model.reference\nfunction class:Free() note('ClassFree') template:Free() end",
     [](TModel& a, TModel& b) {
       a.Free();
       b.Free();
     },
     "ClassFree", 1, true, true},
    {"SetTargetFreesBoth", "function o:SetTarget(target) note('SetTarget') target:Free() model:Free() end",
     [](TModel& a, TModel& b) { a.SetTarget(&b, 0); }, "SetTarget", 1, true, true},
    {"DrawRendersTheWorld", "function o:Draw() note('Draw') RenderWorld(0) end",
     [](TModel& a, TModel&) {
       Ref<TCamera> camera = CreateCamera(nullptr);
       camera->SetPosition({0, 5, -30}, 1);
       render::RenderWorld(*a.world, 0);
       camera->Free();
       SetCurrentCamera(nullptr);
     },
     "Draw", kBound, false, false},
    {"SetKeySetsTheKey",
     "function o:SetKey(key, value) if armed then note('SetKey') model:SetKey(key, value .. '!') end return 1 end",
     [](TModel& a, TModel&) { a.SetKey("mood", "calm"); }, "SetKey", kBound, false, false},
    {"GetKeyGetsTheKey",
     "function o:GetKey(key, value) if armed then note('GetKey') return model:GetKey(key, value) end"
     " return value end",
     [](TModel& a, TModel&) { a.GetKey("mood", ""); }, "GetKey", kBound, false, false},
    {"UpdateMatrixMovesTheModel",
     "function o:UpdateMatrix() if armed then note('UpdateMatrix') model:Move(Vec3(0, 0, 1), 0) end end",
     [](TModel& a, TModel&) { a.SetPositionf(1, 2, 3, 1); }, "UpdateMatrix", kBound, false, false},
    {"ReceiveMessageSendsItAgain",
     "function o:ReceiveMessage(message) note('ReceiveMessage') model:SendMessage(message, nil, 0) end",
     [](TModel& a, TModel&) { a.SendMessage_("ping", nullptr, 0); }, "ReceiveMessage", kBound, false, false},
};

class HookReentry : public ModelScriptTest, public testing::WithParamInterface<ReentryCase> {};

TEST_P(HookReentry, EndsAndFreesEachThingOnce) {
  const ReentryCase& c = GetParam();
  WriteModel("crate", c.hooks);
  Ref<TModel> a = LoadModel(Path("crate.gmf"), nullptr, nullptr);
  Ref<TModel> b = LoadModel(Path("crate.gmf"), nullptr, nullptr);
  ASSERT_TRUE(a && b);
  Ref<TModelRef> ref = a->modelref;
  SetGlobal("a", a.get());
  SetGlobal("b", b.get());
  ASSERT_EQ(Lua("armed = true"), "");

  c.operation(*a, *b);

  EXPECT_EQ(Count(c.hook), c.calls);
  EXPECT_EQ(LogCount("script calls nested too deeply"), c.calls == kBound ? 1 : 0);
  EXPECT_EQ(script::ScriptNesting(), 0);
  EXPECT_EQ(EntityValid(a.get()), !c.aFreed);
  EXPECT_EQ(EntityValid(b.get()), !c.bFreed);
  EXPECT_EQ(ref->instancecount, !c.aFreed + !c.bFreed);
  EXPECT_EQ(Count("ClassFree"), c.aFreed && c.bFreed ? 1 : 0);
  for (TModel* m : {a.get(), b.get()}) {
    if (EntityValid(m)) continue;
    EXPECT_FALSE(m->modelref);
    EXPECT_EQ(m->GetTarget(0), nullptr);
    EXPECT_TRUE(!m->targetingentities || m->targetingentities->IsEmpty());
  }
}

INSTANTIATE_TEST_SUITE_P(Model, HookReentry, testing::ValuesIn(kReentryCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace model_test
