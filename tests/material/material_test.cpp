// Enabling and disabling materials: render states, textures by slot and by
// tag, the stipple pattern, the host callbacks, and the material exports.
#include <GL/glew.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/globals.h"
#include "engine/core/pinned.h"
#include "engine/material/material_commands.h"
#include "engine/material/shader_environment.h"
#include "engine/texture/gl_pixel_store.h"
#include "engine/texture/texture_commands.h"
#include "include/engine.h"
#include "shader_fixture.h"

namespace shader_test {
namespace {

using namespace engine;

// Reads one integer GL state. If the query fails it gives 0, because v starts at 0.
GLint Int(GLenum name) {
  GLint v = 0;
  glGetIntegerv(name, &v);
  return v;
}

// Binds the texture on whichever unit is active to read its wrap mode, and leaves it bound there.
// Later checks of unit 0 therefore see this texture.
GLint Wrap(const TTexture& t, GLenum axis) {
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(t.reference->_index));
  GLint v = 0;
  glGetTexParameteriv(GL_TEXTURE_2D, axis, &v);
  return v;
}

// Returns to unit 0 afterwards, so it assumes unit 0 was active; the tests check that Enable
// leaves it that way.
GLint BoundOnUnit(int unit) {
  glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
  const GLint bound = Int(GL_TEXTURE_BINDING_2D);
  glActiveTexture(GL_TEXTURE0);
  return bound;
}

// For each of blend modes 1 to 4, Enable must set the listed source and destination factors. It
// also turns off depth writes, culling and the depth test as the flags ask, turns on a polygon
// offset of -1 and -10 for an overlay, and sends the colour and the shading values. Disable must
// then put back the engine defaults: blend off, depth writes and tests on, no offset, white
// colour, and bumpscale 1, specular 1, gloss 0.5.
TEST_F(ShaderTest, EnableSetsRenderStatesAndDisablePutsTheDefaultsBack) {
  struct Case {
    int blend;
    GLint src, dst;
  } blends[] = {{1, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
                {2, GL_ONE, GL_ONE},
                {3, GL_ZERO, GL_SRC_COLOR},
                {4, GL_DST_COLOR, GL_SRC_COLOR}};
  // Culling and the depth test start enabled so the loop begins in the state Disable restores;
  // they are turned off again at the end for the tests that follow.
  glEnable(GL_CULL_FACE);
  glEnable(GL_DEPTH_TEST);
  for (const Case& c : blends) {
    // A fresh material each round, so nothing carries over from the previous blend mode.
    Ref<TMaterial> m = engine::CreateMaterial();
    TMaterialReference& r = *m->reference;
    r.blendmode = c.blend;
    r.depthmask = 0;
    r.cullface = 0;
    r.depthtest = 0;
    r.overlay = 1;
    r.color = {0.5f, 0.25f, 0.125f, 0.75f};
    r.bumpscale = 2;
    r.specular = 3;
    r.gloss = 4;
    m->Enable();
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(Int(GL_BLEND_SRC), c.src);
    EXPECT_EQ(Int(GL_BLEND_DST), c.dst);
    GLboolean depthWrites = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
    EXPECT_FALSE(depthWrites);
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_POLYGON_OFFSET_FILL));
    GLfloat factor = 0, units = 0, color[4] = {};
    glGetFloatv(GL_POLYGON_OFFSET_FACTOR, &factor);
    glGetFloatv(GL_POLYGON_OFFSET_UNITS, &units);
    EXPECT_EQ(factor, -1.0f);
    EXPECT_EQ(units, -10.0f);
    glGetFloatv(GL_CURRENT_COLOR, color);
    EXPECT_EQ(std::vector<float>(color, color + 4), std::vector<float>({0.5f, 0.25f, 0.125f, 0.75f}));
    EXPECT_EQ(ShaderEnv().bumpscale, 2.0f);
    EXPECT_EQ(ShaderEnv().gloss, 4.0f);

    m->Disable();
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
    EXPECT_TRUE(depthWrites);
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_POLYGON_OFFSET_FILL));
    glGetFloatv(GL_CURRENT_COLOR, color);
    EXPECT_EQ(std::vector<float>(color, color + 4), std::vector<float>({1, 1, 1, 1}));
    EXPECT_EQ(ShaderEnv().bumpscale, 1.0f);
    EXPECT_EQ(ShaderEnv().specular, 1.0f);
    EXPECT_EQ(ShaderEnv().gloss, 0.5f);
  }
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
  // Any invalid enum or value passed during the four Enable and Disable rounds would show up here
  // as a GL error.
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The unpack store is set to values that would distort a 32 by 32 bit upload. Enable must upload
// the stipple correctly anyway and then restore exactly these values.
TEST_F(ShaderTest, StipplePatternIsUploadedWhateverThePixelStoreHolds) {
  // State another part of the engine may have left behind.
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 4);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_LSB_FIRST, GL_TRUE);
  glPixelStorei(GL_UNPACK_SKIP_ROWS, 3);
  Ref<TMaterial> m = engine::CreateMaterial();
  m->reference->stipple = 1;
  m->Enable();
  EXPECT_TRUE(glIsEnabled(GL_POLYGON_STIPPLE));
  EXPECT_EQ(Int(GL_UNPACK_ROW_LENGTH), 4);  // the caller's state is back
  EXPECT_EQ(Int(GL_UNPACK_LSB_FIRST), GL_TRUE);
  EXPECT_EQ(Int(GL_UNPACK_SKIP_ROWS), 3);
  // A 32 by 32 one-bit pattern is 128 bytes, 4 per row.
  std::vector<GLubyte> pattern(128, 0);
  {
    // The read-back happens inside the scope, so the store set above cannot shape the bytes that
    // come back.
    PixelStoreScope plain;
    glGetPolygonStipple(pattern.data());
  }
  // Byte i lies in row i / 4. Even rows hold 0x55 and odd rows 0xAA, so the bits alternate and
  // shift by one on each row, giving a one-pixel checkerboard.
  for (std::size_t i = 0; i < pattern.size(); ++i)
    ASSERT_EQ(pattern[i], (i / 4) % 2 == 0 ? 0x55 : 0xAA) << "byte " << i;
  m->Disable();
  EXPECT_FALSE(glIsEnabled(GL_POLYGON_STIPPLE));
  // These are GL's initial values, put back for the tests that follow in this context.
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glPixelStorei(GL_UNPACK_LSB_FIRST, GL_FALSE);
  glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
}

// A slot texture and a global texture named by tag are bound on their units. Only the material's
// own clamp modes are applied and later undone; a texture reached through a tag keeps its own
// modes.
TEST_F(ShaderTest, TexturesBindBySlotAndTagWithTheirClamping) {
  Ref<TTexture> own = engine::CreateTexture(4, 4, 4);
  Ref<TTexture> tagged = engine::CreateTexture(4, 4, 4);
  Ref<TTexture> other = engine::CreateTexture(4, 4, 4);
  ASSERT_TRUE(own && tagged && other);
  tagged->Clamp(1, 0, 0);
  globals::SetObject("rendercolor", tagged.get());

  Ref<TMaterial> m = engine::CreateMaterial();
  TMaterialReference& r = *m->reference;
  m->SetTexture(own.get(), 0);
  r.ClampMode(0, 1) = 1;                // T of slot 0 clamps while enabled
  r.texturetag[3] = "rendercolor";      // unit 3 takes the global texture
  // A tag naming no global leaves its unit with texture 0 bound.
  r.texturetag[5] = "nosuchglobal";
  m->Enable();
  // Enable must finish with unit 0 active; BoundOnUnit and Wrap both rely on that.
  EXPECT_EQ(Int(GL_ACTIVE_TEXTURE), GL_TEXTURE0);
  EXPECT_EQ(BoundOnUnit(0), own->reference->_index);
  EXPECT_EQ(BoundOnUnit(3), tagged->reference->_index);
  EXPECT_EQ(BoundOnUnit(5), 0);
  EXPECT_EQ(Wrap(*own, GL_TEXTURE_WRAP_S), GL_REPEAT);
  EXPECT_EQ(Wrap(*own, GL_TEXTURE_WRAP_T), GL_CLAMP_TO_EDGE);
  EXPECT_EQ(Wrap(*tagged, GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);  // its own clamping
  m->Disable();
  // Disable undoes the material's clamp on the T axis and sets it back to repeat.
  EXPECT_EQ(Wrap(*own, GL_TEXTURE_WRAP_T), GL_REPEAT);
  EXPECT_EQ(BoundOnUnit(0), own->reference->_index);  // not unbound

  // A slot with its own texture and a tag: the slot's texture is bound, and
  // Disable gives that texture its own wrap modes back, even when the unit
  // holds another texture by then; the tagged texture is left as it is.
  engine::SetMaterialTexture(*m, own.get(), 3);
  EXPECT_EQ(r.texturetag[3], "rendercolor");
  // The third axis, R, of slot 3 clamps while the material is enabled.
  r.ClampMode(3, 2) = 1;
  m->Enable();
  EXPECT_EQ(BoundOnUnit(3), own->reference->_index);
  // Something else takes unit 3 between Enable and Disable.
  glActiveTexture(GL_TEXTURE3);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(other->reference->_index));
  glActiveTexture(GL_TEXTURE0);
  m->Disable();
  // Disable does not rebind unit 3, yet it still resets the R wrap of own, the texture it had
  // bound there.
  EXPECT_EQ(BoundOnUnit(3), other->reference->_index);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(own->reference->_index));
  GLint r3 = 0;
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_R, &r3);
  EXPECT_EQ(r3, GL_REPEAT);
  EXPECT_EQ(Wrap(*own, GL_TEXTURE_WRAP_S), GL_REPEAT);
  EXPECT_EQ(Wrap(*tagged, GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);
  EXPECT_EQ(Wrap(*other, GL_TEXTURE_WRAP_S), GL_REPEAT);

  // SetTexture clears the tag.
  m->SetTexture(nullptr, 3);
  EXPECT_EQ(r.texturetag[3], "");
  EXPECT_EQ(m->GetTexture(3), nullptr);
  // Slots run from 0 to 31; asking for slot 32 throws.
  EXPECT_THROW(m->GetTexture(32), EngineError);
  // Removes the global and unbinds units 0 and 3 so the next test starts clean.
  globals::SetObject("rendercolor", nullptr);
  for (int unit : {0, 3}) {
    glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
    glBindTexture(GL_TEXTURE_2D, 0);
  }
  glActiveTexture(GL_TEXTURE0);
}

// Each entry of colormask governs one draw buffer, not one colour channel. With the entry for
// buffer 1 at 0, buffer 1 writes no channel while buffer 0 still writes. The masks apply only when
// the draw-buffers flag is set.
TEST_F(ShaderTest, ColourMasksNeedPerBufferMasks) {
  // The check needs the indexed mask calls, which only that extension provides.
  if (!glColorMaskIndexedEXT) GTEST_SKIP() << "no GL_EXT_draw_buffers2";
  Ref<TMaterial> m = engine::CreateMaterial();
  m->reference->colormask = {1, 0, 1, 1};
  // True when the buffer writes at least one channel.
  auto mask = [](GLuint buffer) {
    GLboolean v[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    glGetBooleanIndexedvEXT(GL_COLOR_WRITEMASK, buffer, v);
    return v[0] || v[1] || v[2] || v[3];
  };
  m->Enable();  // the flag is off: no per-buffer masks
  EXPECT_TRUE(mask(1));
  m->Disable();
  // The flag stays on until TearDown sets it back to 0.
  shader_flags::SetDrawBuffers2(1);
  m->Enable();
  EXPECT_TRUE(mask(0));
  EXPECT_FALSE(mask(1));
  m->Disable();
  // Disable gives buffer 1 its full write mask back.
  EXPECT_TRUE(mask(1));
}

// Captures what the host callbacks saw and when. It is reached through a global because the
// callbacks are plain functions that get only the material and entity pointers.
struct Recorder {
  std::vector<std::string> events;
  void* material = nullptr;
  void* entity = nullptr;
  float bumpscaleAtEnable = 0;
  bool blendAtDisable = true;
  int holdCount = 0;
};
// Set only for the length of the callback test and cleared before it ends.
Recorder* recorder = nullptr;

// Also records the shading value and hold count at the moment of the call, so the test can tell
// where in Enable the callback runs.
void OnEnable(void* material) {
  recorder->events.push_back("enable");
  recorder->material = material;
  recorder->bumpscaleAtEnable = ShaderEnv().bumpscale;
  recorder->holdCount = Collector::HoldCount();
}
// The draw callback must get the same material pointer the enable callback got.
void OnDraw(void* material, void* entity) {
  recorder->events.push_back("draw");
  recorder->entity = entity;
  EXPECT_EQ(material, recorder->material);
}
// Records blend state to show the GL state was already restored when this callback ran.
void OnDisable(void*) {
  recorder->events.push_back("disable");
  recorder->blendAtDisable = glIsEnabled(GL_BLEND);
}

// The ids 1, 2 and 3 set the enable, draw and disable callbacks. The four events must arrive in
// that order, each with the material handle the host holds.
TEST_F(ShaderTest, CallbacksRunInOrderWithReclamationHeld) {
  Recorder rec;
  recorder = &rec;
  // The exported constructor gives a pinned handle, which is cast back to reach the material
  // directly.
  void* handle = ::CreateMaterial();
  ASSERT_TRUE(pinned::IsPinned(handle));
  auto& m = *static_cast<TMaterial*>(handle);
  ::SetMaterialCallback(handle, reinterpret_cast<void*>(&OnEnable), 1);
  ::SetMaterialCallback(handle, reinterpret_cast<void*>(&OnDraw), 2);
  ::SetMaterialCallback(handle, reinterpret_cast<void*>(&OnDisable), 3);
  ::SetMaterialCallback(handle, reinterpret_cast<void*>(&OnDisable), 4);  // no such id: ignored
  m.reference->blendmode = 1;
  m.reference->bumpscale = 5;
  Ref<TMaterial> entity = engine::CreateMaterial();  // any object stands for the entity drawn

  m.Enable();
  m.CallDrawCallback(entity.get());
  m.CallDrawCallback(entity.get());
  m.Disable();
  EXPECT_EQ(rec.events, std::vector<std::string>({"enable", "draw", "draw", "disable"}));
  EXPECT_EQ(rec.material, handle);
  EXPECT_EQ(rec.entity, entity.get());
  EXPECT_EQ(rec.bumpscaleAtEnable, 1.0f);  // the callback runs before the shading values change
  EXPECT_FALSE(rec.blendAtDisable);        // and after Disable restored the GL state
  // A positive hold count means reclamation was held while the host code ran.
  EXPECT_GT(rec.holdCount, 0);
  // Cleared before the handle is freed, so no later callback can touch the stack Recorder.
  recorder = nullptr;
  ::FreeMaterial(handle);
}

TEST_F(ShaderTest, MaterialExportsReadAndWriteTheSharedState) {
  void* m = ::CreateMaterial();
  EXPECT_STREQ(::MaterialName(m), "");
  ::SetMaterialKey(m, "MyKey", "value");
  EXPECT_STREQ(::GetMaterialKey(m, "MyKey"), "value");
  EXPECT_STREQ(::GetMaterialKey(m, "mykey"), "");  // keys set in code keep their case
  ::SetMaterialKey(m, "MyKey", "");
  EXPECT_STREQ(::GetMaterialKey(m, "MyKey"), "");
  EXPECT_EQ(static_cast<TMaterial*>(m)->GetKey("MyKey", "fallback"), "fallback");

  const float color[4] = {0.25f, NAN, 0.5f, NAN};  // a NaN repeats the component before it
  ::SetMaterialColor(m, color);
  // With a NaN in y and w, each takes the component before it: y takes 0.25 and w takes 0.5.
  const TVec4 c = static_cast<TMaterial*>(m)->reference->color;
  EXPECT_EQ(std::vector<float>({c.x, c.y, c.z, c.w}), std::vector<float>({0.25f, 0.25f, 0.5f, 0.5f}));

  Ref<TTexture> texture = engine::CreateTexture(2, 2, 4);
  ::SetMaterialTexture(m, texture.get(), 31);
  // Slot 31, the highest valid slot, works through the exports in both directions.
  EXPECT_EQ(::GetMaterialTexture(m, 31), texture.get());
  ::SetMaterialTexture(m, nullptr, 31);
  EXPECT_EQ(::GetMaterialTexture(m, 31), nullptr);

  const std::string v = WriteFile("exp/e.vert", kVertexSource);
  const std::string f = WriteFile("exp/e.frag", kFragmentSource);
  // The export takes absolute paths and an empty defines string.
  void* shader = ::LoadShader(v.c_str(), f.c_str(), "");
  ::SetMaterialShader(m, shader, 0);
  ::SetMaterialShader(m, shader, 7);
  // Id 0 sets the normal program and id 7 the shadow program.
  EXPECT_EQ(::GetMaterialShader(m, 0), shader);
  EXPECT_EQ(::GetMaterialShader(m, 1), shader);  // any other value is the shadow program
  ::SetMaterialShader(m, nullptr, 0);
  EXPECT_EQ(::GetMaterialShader(m, 0), nullptr);
  EXPECT_EQ(static_cast<TShader*>(shader)->reference->refcount, 1);  // handles, not copies

  // The material keeps its shadow program after the host let go of it.
  ::FreeShader(shader);
  // Collecting after the host freed its handle checks that the material's hold on the shadow
  // program outlasts the free.
  Collector::Collect();
  EXPECT_EQ(::GetMaterialShader(m, 1), shader);
  EXPECT_NE(static_cast<TShader*>(shader)->reference->program, 0);
  ::FreeMaterial(m);
  // Collects once more so the material and the shader it kept are gone before TearDown.
  Collector::Collect();
}

}  // namespace
}  // namespace shader_test
