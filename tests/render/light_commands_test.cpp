// What every light kind starts with, the light commands and the settings
// they change, the affected meshes a light finds, the mends of the
// settings (stages outside 0 to 3 and a light whose shadow mode is switched
// on from 0), and the maps a light lets go of when it replaces them.
#include "engine/render/light_commands.h"

#include <GL/glew.h>

#include <functional>
#include <ostream>
#include <string>

#include "camera_render_fixture.h"
#include "engine/core/pinned.h"
#include "engine/platform/glcaps.h"
#include "include/engine.h"

namespace camera_render_test {
namespace {

using MakeLight = std::function<Ref<TLight>()>;

// Point and spot lights are made with range 10 and no parent. All three helpers put the light in
// the current world.
Ref<TLight> Point() { return engine::CreatePointLight(10, nullptr); }
Ref<TLight> Spot() { return engine::CreateSpotLight(10, nullptr); }
Ref<TLight> Sun() { return engine::CreateDirectionalLight(nullptr); }

class Lights : public CameraRenderTest {
 protected:
  // Shadow quality is a global setting that some tests change, so it is set back to 2 after every
  // test.
  void TearDown() override {
    render::SetShadowQuality(2);
    CameraRenderTest::TearDown();
  }
};

struct DefaultCase {
  const char* name;
  MakeLight make;
  int cls;
  const char* key;
  int style;
  float range;
  int resolution;
  float offset0, muloffset0;
  int refresh;  // drawShadowNeeded at creation
};

class LightDefaults : public Lights, public testing::WithParamInterface<DefaultCase> {};

TEST_P(LightDefaults, AreThoseOfItsKind) {
  const DefaultCase& c = GetParam();
  Ref<TLight> light = c.make();
  // Kind is checked twice, through the class number and through the "class" key text.
  EXPECT_EQ(light->GetClass(), c.cls);
  EXPECT_EQ(light->GetKey("class", ""), c.key);
  EXPECT_EQ(light->style, c.style);
  EXPECT_FLOAT_EQ(light->range, c.range);
  EXPECT_FLOAT_EQ(light->GetRange(), c.range);
  EXPECT_EQ(light->GetShadowmapSize(), c.resolution);
  EXPECT_FLOAT_EQ(light->offset[0], c.offset0);
  EXPECT_FLOAT_EQ(light->muloffset[0], c.muloffset0);
  // The refresh value a light starts with differs by kind: 0xfff for a point light, 3 for a spot
  // light and 2 for a directional light, as the rows below give it.
  EXPECT_EQ(light->drawShadowNeeded, c.refresh);
  // What every light shares.
  EXPECT_FLOAT_EQ(light->outerconeangle, 45);
  EXPECT_FLOAT_EQ(light->innerconeangle, 35);
  EXPECT_FLOAT_EQ(light->shadowsoftness, 2);
  EXPECT_EQ(light->castshadows, 3);
  EXPECT_FLOAT_EQ(light->intensity, 1);
  EXPECT_EQ(light->islight, 1);
  EXPECT_EQ(light->projMode, 0) << "a light projects only while it renders";
  EXPECT_FALSE(light->HasShadowMap()) << "maps come with the first shadow render";
  // The count of 1 relies on the fixture's world holding no light before this one.
  EXPECT_EQ(world_->lights->Count(), 1);
  EXPECT_TRUE(light->lightlink.Linked());
}

const DefaultCase kDefaults[] = {
    {"Point", Point, kClassPointLight, "Pointlight", 1, 10, 256, 0, 0.96f, 0xfff},
    {"Spot", Spot, kClassSpotLight, "Spotlight", 3, 10, 256, 0.03f, 1, 3},
    {"Directional", Sun, kClassDirectionalLight, "Directionallight", 2, 500, 1024, 0.31f, 1, 2},
};

// The row name becomes the test name, so a failure shows which light kind broke.
INSTANTIATE_TEST_SUITE_P(Kinds, LightDefaults, testing::ValuesIn(kDefaults),
                         [](const auto& info) { return std::string(info.param.name); });

// The light stands at (1, 2, 3) with range 4. Its box therefore reaches from 1 − 4 = −3 on x to 3
// + 4 = 7 on z, and the range change also marks the light's volumes for update.
TEST_F(Lights, RangeMovesTheFarRangeAndTheBox) {
  Ref<TLight> light = Point();
  light->SetPositionf(1, 2, 3, 1);
  lights::SetLightRange(*light, 4);
  EXPECT_FLOAT_EQ(lights::GetLightRange(*light), 4);
  EXPECT_FLOAT_EQ(light->farRange, 4);
  EXPECT_FLOAT_EQ(light->aabb.x0, -3);
  EXPECT_FLOAT_EQ(light->aabb.z1, 7);
  EXPECT_EQ(light->updatevolumesneeded, 1);
}

TEST_F(Lights, ConeAnglesAreStoredAndEqualAnglesRefreshNothing) {
  Ref<TLight> light = Spot();
  lights::LightConeAngles(*light, 12.5f, 27.5f);
  EXPECT_FLOAT_EQ(light->innerconeangle, 12.5f);
  EXPECT_FLOAT_EQ(light->outerconeangle, 27.5f);
  // The refresh flag is cleared first, so the test can show that repeating the same angles leaves
  // it at 0. A changed outer angle sets it to 3.
  light->drawShadowNeeded = 0;
  lights::LightConeAngles(*light, 12.5f, 27.5f);
  EXPECT_EQ(light->drawShadowNeeded, 0);
  lights::LightConeAngles(*light, 12.5f, 30);
  EXPECT_EQ(light->drawShadowNeeded, 3);
}

TEST_F(Lights, ShadowQualityKeepsOneToThreeAndGivesZeroForAnythingElse) {
  // The rows alternate between kept and rejected values, so each result cannot simply be left over
  // from the row before. Only 1 to 3 are kept; 0, 4, 5 and −1 all read back as 0.
  const std::pair<int, int> rows[] = {{5, 0}, {3, 3}, {-1, 0}, {1, 1}, {2, 2}, {0, 0}, {4, 0}};
  Ref<TLight> light = Point();
  for (const auto& [given, kept] : rows) {
    light->drawShadowNeeded = 0;
    lights::SetShadowQuality(given);
    EXPECT_EQ(lights::GetShadowQuality(), kept) << given;
    EXPECT_EQ(light->drawShadowNeeded, 0) << "lights are not refreshed";
  }
}

TEST_F(Lights, ShadowmapSizeKeepsTheMapsOfAnUnchangedSizeAndRefusesOneTooBig) {
  const MakeLight kinds[] = {Point, Spot, Sun};
  for (const MakeLight& make : kinds) {
    Ref<TLight> light = make();
    SCOPED_TRACE(light->GetKey("class", ""));
    // SetShadowmapSize returns 1 on success and makes the maps at once. Asking again for the same
    // size keeps the very same buffer.
    ASSERT_EQ(lights::SetShadowmapSize(*light, 128), 1);
    ASSERT_TRUE(light->HasShadowMap());
    const Ref<TBuffer> map = light->shadowbuffer;
    EXPECT_EQ(lights::SetShadowmapSize(*light, 128), 1);
    EXPECT_EQ(light->shadowbuffer, map) << "nothing made again";
    // A size of twice the largest texture the driver allows is refused with 0. The refusal also
    // drops the existing maps and leaves a size of 0.
    EXPECT_EQ(lights::SetShadowmapSize(*light, 2 * GLMaxTextureSize()), 0);
    EXPECT_EQ(light->GetShadowmapSize(), 0);
    EXPECT_FALSE(light->HasShadowMap());
    // Each kind's light is freed before the next one is made.
    light->Free();
  }
}

TEST_F(Lights, ADirectionalAtlasIsTwiceTheResolution) {
  Ref<TLight> sun = Sun();
  // A directional light asked for 512 gets a 1024 × 1024 texture, twice the requested size on each
  // side.
  ASSERT_EQ(sun->SetShadowmapSize(512), 1);
  ASSERT_TRUE(sun->shadowmap);
  EXPECT_EQ(sun->shadowmap->Width(0), 1024);
  EXPECT_EQ(sun->shadowmap->Height(0), 1024);
}

TEST_F(Lights, ShadowOffsetsOutsideTheFourStagesAreIgnoredAndReadAsZero) {
  Ref<TLight> light = Sun();
  const struct {
    int stage;
    bool stored;
  } rows[] = {{0, true}, {3, true}, {4, false}, {-1, false}, {100, false}};
  // Stages 0 and 3 store both offsets and set a refresh. Stages 4, −1 and 100 store nothing, read
  // back as 0 and leave the refresh at 0. The offset array keeps its four entries throughout.
  for (const auto& r : rows) {
    light->drawShadowNeeded = 0;
    lights::SetShadowOffset(*light, 0.75f, 2.5f, r.stage);
    EXPECT_FLOAT_EQ(light->GetShadowOffset(0, r.stage), r.stored ? 0.75f : 0) << r.stage;
    EXPECT_FLOAT_EQ(light->GetShadowOffset(1, r.stage), r.stored ? 2.5f : 0) << r.stage;
    EXPECT_EQ(light->drawShadowNeeded != 0, r.stored) << r.stage;
  }
  EXPECT_EQ(light->offset.size(), 4u);
}

TEST_F(Lights, SoftnessFalloffAndAmbientLight) {
  Ref<TLight> light = Spot();
  light->drawShadowNeeded = 0;
  lights::SetShadowSoftness(*light, 3.5f);
  EXPECT_FLOAT_EQ(light->shadowsoftness, 3.5f);
  EXPECT_EQ(light->drawShadowNeeded, 3);
  lights::LightFalloff(*light, 1);
  EXPECT_EQ(light->inversesquarefalloff, 1);
  lights::AmbientLight({0.1f, 0.2f, 0.3f});
  EXPECT_FLOAT_EQ(world_->AmbientLight.y, 0.2f);
}

TEST_F(Lights, TheIntensityCallbackResetsTheIntensity) {
  Ref<TLight> light = Point();
  light->intensity = 0.25f;
  // The unary plus turns the capture-free lambda into a plain function pointer, which can then be
  // cast to void*.
  const auto half = +[](void*) -> float { return 0.5f; };
  light->SetCallback(reinterpret_cast<void*>(half), TLight::kIntensityCallback);
  // Setting the callback puts the stored intensity back to 1. CallIntensity returns the callback's
  // 0.5 while one is set, and the stored 1 once it is cleared.
  EXPECT_FLOAT_EQ(light->intensity, 1);
  EXPECT_FLOAT_EQ(light->CallIntensity(), 0.5f);
  light->SetCallback(nullptr, TLight::kIntensityCallback);
  EXPECT_FLOAT_EQ(light->CallIntensity(), 1);
}

TEST_F(Lights, SwitchingShadowsOnFromZeroMarksEveryFace) {
  Ref<TLight> light = Point();
  // Switching a light's shadow mode from 0 to 3 sets every refresh bit, giving 0xfff.
  light->SetShadowMode(0, 0);
  light->drawShadowNeeded = 0;
  light->SetShadowMode(3, 0);
  EXPECT_EQ(light->drawShadowNeeded, 0xfff);
}

TEST_F(Lights, HiddenOrNonCastingMeshesAreNotAffected) {
  Ref<TLight> light = Point();
  Ref<TMesh> shown = Cube({1, 0, 0});
  Ref<TMesh> hidden = Cube({0, 1, 0});
  Ref<TMesh> hiddenChild = Cube({0, 1, 1});
  hiddenChild->SetParent(hidden.get(), 1);
  hidden->Hide();
  Ref<TMesh> nonCasting = Cube({-1, 0, 0});
  nonCasting->SetShadowMode(0, 0);
  // The cube at x = 30 lies beyond the light's range of 10. With the hidden cube, its child and
  // the cube that casts no shadow, this leaves only `shown` affected.
  Ref<TMesh> far = Cube({30, 0, 0});
  light->UpdateAffectedMeshes();
  EXPECT_EQ(light->affectedMeshes.size(), 1u);
  EXPECT_TRUE(light->affectedMeshes.contains(shown.get()));
  EXPECT_TRUE(shown->affectedLights.contains(light.get()));
  light->Free();
  EXPECT_TRUE(shown->affectedLights.empty()) << "a freed light leaves its meshes";
  EXPECT_EQ(world_->lights->Count(), 0);
}

TEST_F(Lights, TheShutDownStepReleasesThePinnedLightsMaps) {
  Ref<TLight> pinnedLight = Spot();
  Ref<TLight> other = Spot();
  for (TLight* light : {pinnedLight.get(), other.get()}) ASSERT_EQ(light->SetShadowmapSize(64), 1);
  const Ref<TTexture> map = pinnedLight->shadowmap;
  // Only the pinned light should lose its maps. The light is unpinned right after the release so
  // the fixture's teardown sees no pin.
  pinned::Pin(pinnedLight.get());
  render::ReleaseLightShadowMaps();
  pinned::Unpin(pinnedLight.get());
  EXPECT_FALSE(pinnedLight->HasShadowMap());
  // Freeing the map clears the texture's `reference`, which the test uses to show the texture has
  // left the card, while the held Ref keeps the object readable.
  EXPECT_FALSE(map->reference) << "the texture is gone from the card";
  EXPECT_TRUE(other->HasShadowMap()) << "lights the host does not hold keep theirs";
}

TEST_F(Lights, CopiesTakeTheShadowSizeConeAndSoftness) {
  const MakeLight kinds[] = {Point, Spot, Sun};
  for (const MakeLight& make : kinds) {
    Ref<TLight> light = make();
    light->SetConeAngles(20, 30);
    light->shadowsoftness = 5;
    ASSERT_EQ(light->SetShadowmapSize(64), 1);
    // For every kind, the copy keeps the original's class, the shadow-map size of 64, the cone
    // angles of 20 and 30, and the softness of 5.
    Ref<TEntity> copy = light->Copy(0);
    auto* c = dynamic_cast<TLight*>(copy.get());
    ASSERT_TRUE(c);
    EXPECT_EQ(c->GetClass(), light->GetClass());
    EXPECT_EQ(c->GetShadowmapSize(), 64);
    EXPECT_FLOAT_EQ(c->innerconeangle, 20);
    EXPECT_FLOAT_EQ(c->outerconeangle, 30);
    EXPECT_FLOAT_EQ(c->shadowsoftness, 5);
  }
}

// ---- replaced maps ---------------------------------------------------------------

// The textures and framebuffers alive in the driver, counted by name. The
// driver hands out names above the highest it has given, so a fresh name
// bounds the names in use.
struct LiveNames {
  int textures = 0, framebuffers = 0;
  friend bool operator==(const LiveNames&, const LiveNames&) = default;
  friend std::ostream& operator<<(std::ostream& os, const LiveNames& n) {
    return os << n.textures << " textures, " << n.framebuffers << " framebuffers";
  }
};

// A fresh texture name and a fresh framebuffer name are made and deleted at once, so neither is
// counted. Every name below them is then asked whether it is still alive.
LiveNames CountLiveNames() {
  GLuint texture = 0, framebuffer = 0;
  glGenTextures(1, &texture);
  glDeleteTextures(1, &texture);
  glGenFramebuffers(1, &framebuffer);
  glDeleteFramebuffers(1, &framebuffer);
  LiveNames live;
  for (GLuint n = 1; n < texture; ++n) live.textures += glIsTexture(n) ? 1 : 0;
  for (GLuint n = 1; n < framebuffer; ++n) live.framebuffers += glIsFramebuffer(n) ? 1 : 0;
  return live;
}

struct ReplaceCase {
  const char* name;
  MakeLight make;
  // Replaces the light's maps in a way that differs from one round to the
  // next.
  void (*replace)(TLight& light, int round);
};

// The size alternates between 16 and 32, so every round is a real change. ASSERT_EQ works here
// because the function returns void.
void SwitchSize(TLight& light, int round) { ASSERT_EQ(light.SetShadowmapSize(round % 2 ? 16 : 32), 1); }
// A changed mode drops the maps; the next shadow render makes new ones.
void SwitchMode(TLight& light, int round) { light.SetShadowMode(round % 2 ? 7 : 15, 0); }

class ReplacedMaps : public Lights, public testing::WithParamInterface<ReplaceCase> {};

// Every map a light replaces leaves the card at once, with no collection
// point in between: the static cache and the transparent-shadow targets as
// well as the maps themselves, with a frame drawn after each replacement.
TEST_P(ReplacedMaps, LeaveTheCardAtOnce) {
  const ReplaceCase& c = GetParam();
  Ref<TLight> light = c.make();
  ASSERT_EQ(light->SetShadowmapSize(16), 1);
  light->SetShadowMode(15, 0);
  Ref<TCamera> camera = PlaceCamera({0, 0, -15});
  Ref<TMesh> caster = Cube({0, 0, 4});
  // Each round swaps the maps, draws a frame through the camera so the shadow passes make their
  // targets again, and checks that the light has a map afterwards.
  auto round = [&](int i) {
    c.replace(*light, i);
    RenderFrame(*camera);
    ASSERT_TRUE(light->HasShadowMap());
  };
  // Two warm-up rounds make the maps and caches for both alternating settings before the baseline
  // count is taken. The 38 rounds after it must not raise the count.
  for (int i = 0; i < 2; ++i) round(i);
  const LiveNames settled = CountLiveNames();
  for (int i = 2; i < 40; ++i) round(i);
  EXPECT_EQ(CountLiveNames(), settled);
}

const ReplaceCase kReplaceCases[] = {
    {"PointSize", Point, SwitchSize}, {"SpotSize", Spot, SwitchSize}, {"DirectionalSize", Sun, SwitchSize},
    {"PointMode", Point, SwitchMode}, {"SpotMode", Spot, SwitchMode}, {"DirectionalMode", Sun, SwitchMode},
};

INSTANTIATE_TEST_SUITE_P(Kinds, ReplacedMaps, testing::ValuesIn(kReplaceCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The host's size switch is a collection point, as texture and buffer
// creation are: a host that switches in a loop without collecting itself
// has no more objects waiting for collection after many rounds than after
// the first.
TEST_F(Lights, TheHostsSizeSwitchesLeaveNoMapsWaitingForCollection) {
  Ref<TLight> light = Point();
  // This goes through the host-facing SetShadowmapSize export rather than the light method,
  // because the export is the step that collects.
  auto round = [&](int i) { ASSERT_EQ(::SetShadowmapSize(light.get(), i % 2 ? 16 : 32), 1); };
  for (int i = 0; i < 2; ++i) round(i);
  // The pending count after two rounds is the baseline. Maps replaced in the later rounds must not
  // add to it.
  const std::size_t settled = Collector::PendingCount();
  for (int i = 2; i < 40; ++i) round(i);
  EXPECT_EQ(Collector::PendingCount(), settled);
}

// A replaced map that something else still holds (a pass drawing into it, a
// script) stays whole until that holder lets go.
TEST_F(Lights, AReplacedMapHeldElsewhereStaysWhole) {
  Ref<TLight> light = Spot();
  ASSERT_EQ(light->SetShadowmapSize(32), 1);
  // The held Ref keeps the first buffer alive. The framebuffer and depth texture names are read
  // now so the driver can be asked about them after the replacement.
  const Ref<TBuffer> held = light->shadowbuffer;
  const GLuint framebuffer = static_cast<GLuint>(held->framebuffer);
  const GLuint depth = static_cast<GLuint>(held->depthbuffer->Index());
  ASSERT_EQ(light->SetShadowmapSize(16), 1);
  // The light now holds a new buffer, yet the old framebuffer, its depth texture and its width of
  // 32 all remain while `held` exists.
  EXPECT_NE(light->shadowbuffer, held);
  EXPECT_TRUE(glIsFramebuffer(framebuffer));
  EXPECT_TRUE(glIsTexture(depth));
  EXPECT_EQ(held->Width(), 32);
}

}  // namespace
}  // namespace camera_render_test
