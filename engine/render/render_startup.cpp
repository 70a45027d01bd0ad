#include "engine/render/render_startup.h"

#include <GL/glew.h>

#include <charconv>
#include <string>

#include "engine/core/export_frame.h"
#include "engine/core/log.h"
#include "engine/core/startup.h"
#include "engine/material/shader.h"
#include "engine/material/shader_commands.h"
#include "engine/material/shader_environment.h"
#include "engine/mesh/mesh.h"
#include "engine/mesh/primitives.h"
#include "engine/platform/fixed_function.h"
#include "engine/platform/glcaps.h"
#include "engine/platform/graphics.h"
#include "engine/render/buffer.h"
#include "engine/render/surface_draw.h"
#include "engine/scene/hooks.h"
#include "engine/scene/list.h"
#include "engine/scene/render_view.h"
#include "engine/scene/scene_viewer.h"
#include "engine/scene/world.h"
#include "engine/script/lua_state.h"
#include "engine/surface/surface.h"

namespace engine::render {

namespace {

struct StartupState {
  int done = 0;
  Ref<TShader> queryShader;
  Ref<TSurface> queryBox;
  int debugPhysics = 0;
  int debugEntities = 0;
  int debugLights = 0;
  int wireframe = 0;
};
// Never destroyed: no static destructor may outlive the GL context.
StartupState& StartupS() {
  static auto* s = new StartupState;
  return *s;
}

constexpr const char* kGLSLNotSupported =
    "GLSL 1.20 is not supported.  Please update your graphics drivers or replace your hardware.";
constexpr const char* kQueryShaderFailed = "Failed to load occlusion query shader.";

std::string Flag(int on) { return on ? "1" : "0"; }

// The engine's drawing defaults: depth testing and writing off outside the
// renderer's own passes, clockwise front faces (the cameras mirror z),
// alpha testing at one half, and byte-aligned pixel rows for every transfer.
void SetGLDefaults() {
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CW);
  glAlphaFunc(GL_GREATER, 0.5f);
  glEnable(GL_COLOR_MATERIAL);
  glEnable(GL_NORMALIZE);
  glDepthMask(GL_FALSE);
  glDisable(GL_DEPTH_TEST);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
}

// The occlusion-query program, or null when it does not load (the reason
// is in the log already).
Ref<TShader> LoadQueryShader() {
  try {
    return LoadShader("abstract::query.vert", "", "", 120);
  } catch (const EngineError&) {
    return nullptr;
  }
}

// Every occlusion query draws this box: rendering cannot go on without it,
// so a query shader that does not load ends the process, whoever calls.
[[noreturn]] void QueryShaderFailed() {
  const std::string line = std::string("Error: ") + kQueryShaderFailed;
  log::Print(line);
  exports::Fatal(line);
}

// The unit cube's first surface with only its positions and indices; the
// cube itself is freed, the surface outlives it.
Ref<TSurface> MakeQueryBox() {
  Ref<TMesh> cube = CreateCube(nullptr);
  Ref<TSurface> box = cube->surfaces_.front();
  box->normalarray = nullptr;
  box->texcoordarray[0] = nullptr;
  box->tangentarray = nullptr;
  box->binormalarray = nullptr;
  box->colorarray = nullptr;
  cube->surfaces->Clear();
  cube->surfaces_.clear();
  cube->Free();
  return box;
}

// The GL side of the start-up, from the banner on. Returns when start-up is
// done; raises the shading-language error before anything is set up.
void StartRenderer() {
  StartupState& s = StartupS();
  log::AppLog("Thornbeam Engine 2.5", 0);
  log::AppLog("Initializing Renderer...", 0);
  // The extension loader was initialised with the window's context.
  log::AppLog("OpenGL Version: " + GLVersionString(), 0);
  log::AppLog("GLSL Version: " + GLSLVersionString(), 0);
  log::AppLog("Render device: " + GLRendererString(), 0);
  log::AppLog("Vendor: " + GLVendorString(), 0);
  if (!GLSLVersionSupported(GLSLVersionString())) log::Error(kGLSLNotSupported);

  SetGLDefaults();
  const int model4 = GLExtensionSupported("GL_EXT_gpu_shader4");
  const int instancing = GLExtensionSupported("GL_ARB_draw_instanced");
  const int drawBuffers2 = GLExtensionSupported("GL_EXT_draw_buffers2");
  shader_flags::SetShaderModel4(model4);
  shader_flags::SetInstancingSupported(instancing);
  shader_flags::SetDrawBuffers2(drawBuffers2);
  log::AppLog("DrawBuffers2 supported: " + Flag(drawBuffers2), 0);

  // A card this small renders without occlusion queries and start-up
  // scripts; the scene's own unit cube stays in place.
  const int units = GLMaxTextureImageUnits();
  if (units < 16) {
    s.done = 1;
    return;
  }
  log::AppLog(std::to_string(units) + " texture units supported.", 0);

  const int batchSize = MaxBatchSize(instancing, GLVendorId());
  shader_flags::SetPassSize(batchSize);
  log::AppLog("GPU instancing supported: " + Flag(instancing), 0);
  if (instancing) log::AppLog("Max batch size: " + std::to_string(batchSize), 0);
  log::AppLog("Shader model 4.0 supported: " + Flag(model4), 0);
  log::AppLog("Conditional render supported: 0", 0);

  s.queryShader = LoadQueryShader();
  if (!s.queryShader) QueryShaderFailed();
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  if (!s.queryBox) s.queryBox = MakeQueryBox();
  scene::Hooks().view.drawUnitCube = DrawQueryBox;
  // The back buffer is current from library start-up, before any context
  // existed: making it current again now sets the window's viewport and
  // pixel projection.
  if (!CurrentBuffer() || CurrentBuffer() == BackBuffer()) SetBuffer(BackBuffer());

  // Done before the scripts run: a script that makes a world finds the
  // renderer started.
  s.done = 1;
  if (script::TLuaState* state = script::EngineLuaState())
    script::RunScriptFolder(*state, startup::ApplicationFolder() + "/Scripts/start");
}

}  // namespace

void initRender(TWorld&) {
  if (!script::EngineLuaState()) script::CreateLuaState(0);
  if (StartupS().done) return;
  // Nothing to start without a context: the first world made with a
  // window open starts the renderer.
  if (!platform::GraphicsOpen()) return;
  StartRenderer();
}

int RenderStarted() { return StartupS().done; }
TShader* QueryShader() { return StartupS().queryShader.get(); }
TSurface* QueryBox() { return StartupS().queryBox.get(); }

void DrawQueryBox() {
  StartupState& s = StartupS();
  if (!s.queryShader || !s.queryBox) {
    platform::DrawUnitCube();
    return;
  }
  Ref<TShader> previous(GetShader());
  SetShader(s.queryShader.get());
  DrawSurface(*s.queryBox);
  SetShader(previous.get());
}

float GLSLVersionNumber(std::string_view version) {
  float number = 0;
  const char* end = version.data() + version.size();
  if (std::from_chars(version.data(), end, number, std::chars_format::fixed).ec != std::errc()) return 0;
  return number;
}

bool GLSLVersionSupported(std::string_view version) { return !(GLSLVersionNumber(version) < 1.2f); }

int MaxBatchSize(int instancing, int vendor) {
  if (!instancing) return 1;
  return vendor == glcaps::kNvidia ? 64 : 32;
}

int GetShaderModel() { return shader_flags::ShaderModel4() ? 4 : 3; }

int DebugPhysics() { return StartupS().debugPhysics; }
int DebugEntities() { return StartupS().debugEntities; }
int DebugLights() { return StartupS().debugLights; }
int Wireframe() { return StartupS().wireframe; }
void SetDebugPhysics(int on) { StartupS().debugPhysics = on; }
void SetDebugEntities(int on) { StartupS().debugEntities = on; }
void SetDebugLights(int on) { StartupS().debugLights = on; }
void SetDebugSceneGraph(int on) { scene::SetDebugSceneGraph(on != 0); }
void SetWireframe(int on) { StartupS().wireframe = on; }

void OcclusionCulling(int on) {
  if (on == RenderView::OcclusionCulling()) return;
  RenderView::SetOcclusionCulling(on);
  TWorld* world = TWorld::Current();
  if (!world || !world->queriedentities) return;
  for (const Ref<Object>& o : world->queriedentities->ListElements())
    if (auto* e = dynamic_cast<TEntity*>(o.get())) e->ClearQueries(nullptr);
}

void InitStartup() {
  scene::Hooks().world.renderStartup = initRender;
}

}  // namespace engine::render
