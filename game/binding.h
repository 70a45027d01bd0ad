// The game's link to the engine. Starwharf is not linked against libengine.so:
// it loads the library from its own folder at start-up and looks up the 418
// exports it needs by name, in the order of STARWHARF_BOUND_NAMES, into
// program-wide function pointers named after them and typed from the engine's
// own export list (include/engine.h). Every engine call of the game goes
// through these pointers (namespace sw); tests point them at fakes.
#pragma once

#include <cstddef>
#include <string>

#include "include/engine.h"

namespace sw {

// Function pointer types of every engine export, taken from the export list.
namespace engine_fn {
#define X(ret, name, params) using name = ret(*) params;
ENGINE_EXPORTS(X)
#undef X
}  // namespace engine_fn

// The names the game binds, in binding order. The engine's other exports
// (GCCollect, GetBuffer, ObjectValid, Print, Slerp) are not bound.
#define STARWHARF_BOUND_NAMES(B)                                                                              \
  B(RegisterAbstractPath) B(AbstractPath) B(Graphics) B(SetAppTitle) B(AppLog) B(AppLogMode) B(MakeFPSGame)   \
  B(GetGraphicsVendor) B(GetShaderModel) B(Flip) B(GraphicsWidth) B(GraphicsHeight) B(CreateBuffer)           \
  B(BackBuffer) B(BufferWidth) B(BufferHeight) B(SetBuffer) B(MaxColorBuffers) B(GetColorBuffer)              \
  B(GetDepthBuffer) B(CreateCustomBuffer) B(SaveBuffer) B(ClearBuffer) B(FreeBuffer) B(CurrentBuffer)         \
  B(CopyBuffer) B(SetColorBuffer) B(SetDepthBuffer) B(CreateWorld) B(SetWorld) B(SetWorldSize)                \
  B(SetWorldCullRange) B(ClearWorld) B(FreeWorld) B(CurrentWorld) B(UpdateWorld) B(RenderWorld) B(LoadScene)  \
  B(CreateTerrain) B(LoadTerrainHeightmap) B(LoadTerrainAlphamap) B(SaveTerrainHeightmap)                     \
  B(SaveTerrainAlphamap) B(TerrainDetail) B(SetTerrainHeight) B(TerrainHeight) B(UpdateTerrainNormals)        \
  B(TerrainElevation) B(TerrainNormal) B(SetCameraClipPlane) B(KeyHit) B(KeyDown) B(MouseHit) B(MouseDown)    \
  B(CreateCorona) B(SetCoronaRadius) B(ScaleEntity) B(PaintEntity) B(GetEntityMaterial) B(RotateEntity)       \
  B(EntityRotation) B(EntityPosition) B(EntityDistance) B(EntityScale) B(EntityQuat) B(ForEachEntityDo)       \
  B(ForEachEntityInAABBDo) B(CountChildren) B(GetChild) B(Animate) B(TranslateEntity) B(AlignToVector)        \
  B(PointEntity) B(EntityParent) B(GetParent) B(SetEntityMatrix) B(GetEntityMatrix) B(EntityOrder)            \
  B(EntityColor) B(GetEntityColor) B(CopyEntity) B(CopyEntityKeys) B(SetEntityKey) B(GetEntityKey)            \
  B(EntityType) B(GetEntityType) B(EntityOcclusionMode) B(EntityViewRange) B(EntityCulled) B(GetEntityAABB)   \
  B(HideEntity) B(ShowEntity) B(EntityHidden) B(EntityExists) B(EmitSound) B(FreeEntity) B(OcclusionCulling)  \
  B(FindChild) B(EntityShadowMode) B(EntityShadowRange) B(DebugEntities) B(SetEntityUserData)                 \
  B(GetEntityUserData) B(SetEntityCallback) B(SetEntityTarget) B(GetEntityTarget) B(SendEntityMessage)        \
  B(LoadAnimation) B(CountAnimations) B(AnimationLength) B(ClearAnimation) B(CreatePivot) B(CreateMesh)       \
  B(LoadMesh) B(MeshName) B(ScaleMesh) B(RotateMesh) B(TranslateMesh) B(UpdateMesh) B(CreateCube)             \
  B(CreatePlane) B(CreateSphere) B(CreateCylinder) B(CreateCone) B(CreateDecal) B(AddMesh) B(CreateSurface)   \
  B(CountSurfaces) B(GetSurface) B(FindSurface) B(PaintSurface) B(CountVertices) B(CountTriangles)            \
  B(AddVertex) B(AddTriangle) B(SetVertexPosition) B(SetVertexNormal) B(SetVertexTexCoords)                   \
  B(GetVertexPosition) B(GetVertexNormal) B(GetVertexTexCoords) B(TriangleVertex) B(CreateController)         \
  B(UpdateController) B(ControllerAirborne) B(ControllerCrouched) B(LoadMaterial) B(MaterialName)             \
  B(SetMaterialTexture) B(GetMaterialTexture) B(SetMaterialShader) B(GetMaterialShader) B(SetMaterialColor)   \
  B(SetMaterialCallback) B(SetMaterialKey) B(GetMaterialKey) B(CreateMaterial) B(FreeMaterial)                \
  B(CreateTexture) B(LoadTexture) B(SetGlobalString) B(GetGlobalString) B(SetGlobalNumber)                    \
  B(GetGlobalNumber) B(SetGlobalObject) B(GetGlobalObject) B(GetLuaState) B(ClampTexture) B(TFilter)          \
  B(AFilter) B(MaxAFilter) B(TextureWidth) B(TextureHeight) B(TextureFilter) B(TextureName) B(BindTexture)    \
  B(FreeTexture) B(MaxTextureUnits) B(SetTextureQuality) B(LoadShader) B(SetShader) B(SetShaderInt)           \
  B(SetShaderIntArray) B(SetShaderFloat) B(SetShaderFloatArray) B(SetShaderVec2) B(SetShaderVec3)             \
  B(SetShaderVec4) B(FreeShader) B(SetShaderMat3) B(SetShaderMat4) B(CreateEmitter) B(PauseEmitter)           \
  B(EmitterPaused) B(ResumeEmitter) B(SetEmitterVelocity) B(SetEmitterAcceleration) B(SetEmitterRadius)       \
  B(SetEmitterArea) B(SetEmitterRotationSpeed) B(SetEmitterWaver) B(CreateDirectionalLight)                   \
  B(CreatePointLight) B(CreateSpotLight) B(LightRange) B(GetLightRange) B(SetShadowQuality)                   \
  B(GetShadowQuality) B(SceneGraphMode) B(TrisRendered) B(DebugSceneGraph) B(Wireframe) B(CreateGroup)        \
  B(SetEntityGroup) B(GetEntityGroup) B(SetGroupParent) B(GetGroupParent) B(HideGroup) B(ShowGroup)           \
  B(GroupHidden) B(DebugLights) B(LightConeAngles) B(LightFalloff) B(RenderLights) B(SetShadowDistance)       \
  B(SetShadowmapSize) B(SetShadowOffset) B(SetShadowSoftness) B(AmbientLight) B(MoveEntity) B(LoadModel)      \
  B(CountModelLODEntities) B(GetModelLODEntity) B(SetModelLODDistance) B(ModelName) B(ModelDetail)            \
  B(GetModelDetail) B(SweptCollision) B(DebugPhysics) B(SetBodyVelocity) B(SetBodyOmega) B(GetBodyVelocity)   \
  B(GetBodyOmega) B(SetBodyForce) B(SetBodyTorque) B(AddBodyForce) B(AddBodyForceAtPoint) B(AddBodyTorque)    \
  B(SetBodyMassCenter) B(SetBodyMass) B(GetBodyMass) B(LoadBody) B(CreateBodyBox) B(CreateBodyCylinder)       \
  B(CreateBodyCone) B(CreateBodySphere) B(CreateBodyPivot) B(CreateBodyTree) B(CreateBodyHull)                \
  B(SetBodyGravityMode) B(SetBodyStepMode) B(SetBodyDamping) B(SetBodyElasticity) B(SetBodySoftness)          \
  B(SetBodyFriction) B(SetWorldGravity) B(SetBodyBuoyancyMode) B(SetFluidPlane) B(SetFluidDensity)            \
  B(SetFluidViscosity) B(SetPhysicsQuality) B(CalcBodyOmega) B(CalcBodyVelocity) B(Collisions)                \
  B(ClearCollisions) B(PointVisible) B(EntityVisible) B(LinePick) B(CameraPick) B(EntityPick) B(FlipMesh)     \
  B(CreateVehicle) B(AddVehicleTire) B(SetSteerAngle) B(AddTireTorque) B(GetTireMatrix) B(TireIsAirborne)     \
  B(CreateJointBall) B(CreateJointHinge) B(CreateJointSlider) B(CreateJointFixed) B(SetJointStiffness)        \
  B(FreeJoint) B(SetBallJointLimits) B(SetJointCollisionMode) B(SetHingeJointLimits) B(SetSliderJointLimits)  \
  B(CreateCamera) B(TurnEntity) B(SetZipStreamPassword) B(AppTerminate) B(PositionEntity) B(MouseX)           \
  B(MouseY) B(MouseZ) B(AppSpeed) B(AppTime) B(UpdateAppTime) B(PauseApp) B(ResumeApp) B(AppSuspended)        \
  B(MoveMouse) B(HideMouse) B(ShowMouse) B(FlushMouse) B(CameraClearMode) B(CameraClearColor) B(CameraRange)  \
  B(CameraProjMode) B(CameraZoom) B(CameraProject) B(CameraUnproject) B(LoadSound) B(PlaySound)               \
  B(EAXSupported) B(EAXEffect) B(FreeSound) B(CreateSource) B(ActiveSources) B(PlaySource) B(PauseSource)     \
  B(ResumeSource) B(StopSource) B(GetSourceState) B(SetSourceRange) B(SetSourcePitch) B(SetSourceVolume)      \
  B(SetSourcePosition) B(FreeSource) B(CreateListener) B(UPS) B(SetBlend) B(DrawText) B(Plot) B(LoadFont)     \
  B(SetFont) B(FreeFont) B(DrawLine) B(DrawRect) B(SetColor) B(DrawImage) B(TFormPoint) B(TFormVector)        \
  B(TFormNormal) B(TFormQuat) B(TFormPlane) B(EndRender) B(GraphicsModeExists) B(GetSurfaceMaterial)          \
  B(GetVertexColor) B(SetVertexColor) B(GetCameraRange) B(GetChar) B(FlushKeys) B(TextWidth) B(FontHeight)    \
  B(SetTerrainTexture) B(SetTerrainTextureScale) B(SetTerrainTextureRotation) B(SetTerrainTextureMappingMode) \
  B(BlendTerrainTexture) B(SetTerrainTextureConstraints) B(SetVegetationShadowMode) B(CreateFramework)        \
  B(FreeFramework) B(RenderFramework) B(UpdateFramework) B(SetStats) B(SetWireframe) B(SetZoom)               \
  B(ResetFramework) B(SetContrast) B(SetBrightness) B(SetSaturation) B(SetHDR) B(SetBackgroundMode)           \
  B(SetSkybox) B(SetDistanceFog) B(SetDistanceFogColor) B(SetDistanceFogAngle) B(SetDistanceFogRange)         \
  B(SetBloom) B(SetBackgroundColor) B(SetNearDOF) B(SetFarDOF) B(SetNearDOFStrength) B(SetFarDOFStrength)     \
  B(SetNearDOFRange) B(SetFarDOFRange) B(SetGodRays) B(SetSSAO) B(SetAntialias) B(SetWater)                   \
  B(SetWaterWaveSpeed) B(SetWaterHeight) B(SetWaterColor) B(SetWaterSoftness) B(SetWaterVisibility)           \
  B(SetWaterAmplitude) B(GetFrameworkLayer) B(GetLayerWorld) B(GetLayerCamera) B(GetFrameworkListener)        \
  B(SetReflectionElements) B(lua_gettop) B(lua_pushobject) B(lua_pop) B(lua_setglobal)

// The bound function pointers: null until BindEngine finds them.
#define STARWHARF_DECLARE_POINTER(name) extern engine_fn::name name;
STARWHARF_BOUND_NAMES(STARWHARF_DECLARE_POINTER)
#undef STARWHARF_DECLARE_POINTER

inline constexpr int kBoundNameCount = 418;

// The bound names in binding order.
const char* const* BoundNames();

// Engine handles are opaque pointers; 0 is none.
using Handle = void*;

// A position, rotation, scale, direction or three-component colour, handed to
// the engine by address.
struct Vec3 {
  float x = 0, y = 0, z = 0;
  const float* data() const { return &x; }
  float* data() { return &x; }
};
// A colour: red, green, blue, alpha.
struct Vec4 {
  float x = 0, y = 0, z = 0, w = 0;
  const float* data() const { return &x; }
  float* data() { return &x; }
};
static_assert(sizeof(Vec3) == 3 * sizeof(float) && sizeof(Vec4) == 4 * sizeof(float));

// A component the caller did not give takes the first component.
inline constexpr float kVecDefault = 1e10f;
Vec3 MakeVec3(float x, float y = kVecDefault, float z = kVecDefault);
Vec4 MakeVec4(float x, float y = kVecDefault, float z = kVecDefault, float w = kVecDefault);

// The next value of a quantity easing from current toward target by
// 1/divisions of the remaining distance; a step that reaches or crosses the
// target gives the target. Divisions of 0 or below give the target.
float CurveValue(float target, float current, float divisions);

// The engine library's handle; 0 before loading and after release.
extern void* gEngineLibrary;

// The folder the running program lies in (where it looks for libengine.so).
std::string ProgramFolder();

// Loads libengine.so from the program's folder and binds every name. On
// failure the reason is on standard output and standard error, the library
// (if loaded) is released, and the result is false: the caller exits 1.
bool BindEngine();
// The same from a given library path; the message names the path's file name.
bool BindEngineFrom(const std::string& libraryPath);
// The report for the first name the library lacks: written out, library released.
void ReportMissingFunction(const char* name);
// Releases the library; true when the release succeeded (or nothing was loaded).
bool ReleaseEngine();
// Sets every bound pointer back to null (tests that swap tables).
void ClearBinding();

}  // namespace sw
