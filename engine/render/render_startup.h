// The render start-up and the engine-wide render switches.
//
// Every world creation runs initRender (the scene's world hook): it makes the
// engine's Lua state when there is none and, the first time a world is made
// with a graphics context open, starts the renderer's OpenGL side: the
// banner and the graphics details in the log, the shading-language check,
// the GL defaults, the capability flags of the shader environment, the
// occlusion-query shader and the query box (the unit cube every occlusion
// query draws), the back buffer as the current buffer and the start-up
// scripts of the application folder's "Scripts/start".
//
// Start-up counts as done only once its checks passed: a shading language
// below 1.20 raises its error and leaves start-up to be tried again by the
// next world, and a query shader that does not load ends the process with
// a non-zero status. A world made while no graphics context is open only
// gets the Lua state; the first world made with one starts the renderer.
#pragma once

#include <string_view>

namespace engine {
class TShader;
class TSurface;
class TWorld;
}  // namespace engine

namespace engine::render {

// The render start-up, run by every world construction with the new world
// current.
void initRender(TWorld& world);

// 1 once the start-up ran its checks and set the renderer up.
int RenderStarted();
// The occlusion-query program and the query box; null before the start-up
// (and, on a card with fewer than 16 texture image units, after it).
TShader* QueryShader();
TSurface* QueryBox();
// Draws the proxy every occlusion query draws, a unit cube centred on the
// origin: the query box through the query program once the renderer has
// started (the program in use before is put back), a fixed-function cube
// before. The scene reaches it through its view hooks.
void DrawQueryBox();

// The leading number of a shading-language version string ("4.50 Mesa" is
// 4.5), read without regard to the locale; 0 when it starts with none.
float GLSLVersionNumber(std::string_view version);
// True when that number is at least 1.2 (compared in single precision, so
// "1.20" passes).
bool GLSLVersionSupported(std::string_view version);
// Instances per instanced draw: 1 without instancing; with it 64 on NVIDIA
// (vendor class 1) and 32 on every other card.
int MaxBatchSize(int instancing, int vendor);

// 4 with the shader model 4 flag, else 3.
//@lua global int GetShaderModel()
int GetShaderModel();

// The debug drawings of the camera drawing and the wireframe flag of mesh
// drawing, each off at start. The scene-graph switch lives with the octree
// walk (scene::DebugSceneGraph); these set it too.
int DebugPhysics();
int DebugEntities();
int DebugLights();
int Wireframe();
//@lua global void DebugPhysics(int on) = SetDebugPhysics(on)
void SetDebugPhysics(int on);
//@lua global void DebugEntities(int on) = SetDebugEntities(on)
void SetDebugEntities(int on);
//@lua global void DebugLights(int on) = SetDebugLights(on)
void SetDebugLights(int on);
//@lua global void DebugSceneGraph(int on) = SetDebugSceneGraph(on)
void SetDebugSceneGraph(int on);
//@lua global void WireFrame(int on) = SetWireframe(on)
void SetWireframe(int on);

// The occlusion-culling switch (on at start): a change also clears the
// occlusion queries of every entity in the current world's queried list.
// Without a current world the switch is only stored.
//@lua global void OcclusionCulling(int on)
void OcclusionCulling(int on);

// Installs initRender as the world's render start-up. Part of the render
// module's start-up.
void InitStartup();

}  // namespace engine::render
