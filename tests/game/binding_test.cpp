/*
 * Checks the game's binding helpers against fixed expectations. The bound-name table must match a
 * hand-written list name by name and in order, and must leave out some other engine exports.
 * MakeVec3 and MakeVec4 must replace any component equal to sw::kVecDefault with the first
 * component. CurveValue must move a value part of the way toward a target without passing it. The
 * tests share no state and may run in any order.
 */
#include "game/binding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

// The designed list is one string with ", " between names. It is split into a vector and compared
// with BoundNames() as a whole, so a reordered, renamed, added or dropped name fails the
// comparison.
TEST(BoundNames, AreTheDesignedListInBindingOrder) {
  // The game's binding list, in order, as designed.
  const std::string designed =
      "RegisterAbstractPath, AbstractPath, Graphics, SetAppTitle, AppLog, AppLogMode, MakeFPSGame, "
      "GetGraphicsVendor, GetShaderModel, Flip, GraphicsWidth, GraphicsHeight, CreateBuffer, BackBuffer, "
      "BufferWidth, BufferHeight, SetBuffer, MaxColorBuffers, GetColorBuffer, GetDepthBuffer, CreateCustomBuffer, "
      "SaveBuffer, ClearBuffer, FreeBuffer, CurrentBuffer, CopyBuffer, SetColorBuffer, SetDepthBuffer, CreateWorld, "
      "SetWorld, SetWorldSize, SetWorldCullRange, ClearWorld, FreeWorld, CurrentWorld, UpdateWorld, RenderWorld, "
      "LoadScene, CreateTerrain, LoadTerrainHeightmap, LoadTerrainAlphamap, SaveTerrainHeightmap, "
      "SaveTerrainAlphamap, TerrainDetail, SetTerrainHeight, TerrainHeight, UpdateTerrainNormals, "
      "TerrainElevation, TerrainNormal, SetCameraClipPlane, KeyHit, KeyDown, MouseHit, MouseDown, CreateCorona, "
      "SetCoronaRadius, ScaleEntity, PaintEntity, GetEntityMaterial, RotateEntity, EntityRotation, EntityPosition, "
      "EntityDistance, EntityScale, EntityQuat, ForEachEntityDo, ForEachEntityInAABBDo, CountChildren, GetChild, "
      "Animate, TranslateEntity, AlignToVector, PointEntity, EntityParent, GetParent, SetEntityMatrix, "
      "GetEntityMatrix, EntityOrder, EntityColor, GetEntityColor, CopyEntity, CopyEntityKeys, SetEntityKey, "
      "GetEntityKey, EntityType, GetEntityType, EntityOcclusionMode, EntityViewRange, EntityCulled, GetEntityAABB, "
      "HideEntity, ShowEntity, EntityHidden, EntityExists, EmitSound, FreeEntity, OcclusionCulling, FindChild, "
      "EntityShadowMode, EntityShadowRange, DebugEntities, SetEntityUserData, GetEntityUserData, "
      "SetEntityCallback, SetEntityTarget, GetEntityTarget, SendEntityMessage, LoadAnimation, CountAnimations, "
      "AnimationLength, ClearAnimation, CreatePivot, CreateMesh, LoadMesh, MeshName, ScaleMesh, RotateMesh, "
      "TranslateMesh, UpdateMesh, CreateCube, CreatePlane, CreateSphere, CreateCylinder, CreateCone, CreateDecal, "
      "AddMesh, CreateSurface, CountSurfaces, GetSurface, FindSurface, PaintSurface, CountVertices, "
      "CountTriangles, AddVertex, AddTriangle, SetVertexPosition, SetVertexNormal, SetVertexTexCoords, "
      "GetVertexPosition, GetVertexNormal, GetVertexTexCoords, TriangleVertex, CreateController, "
      "UpdateController, ControllerAirborne, ControllerCrouched, LoadMaterial, MaterialName, SetMaterialTexture, "
      "GetMaterialTexture, SetMaterialShader, GetMaterialShader, SetMaterialColor, SetMaterialCallback, "
      "SetMaterialKey, GetMaterialKey, CreateMaterial, FreeMaterial, CreateTexture, LoadTexture, "
      "SetGlobalString, GetGlobalString, SetGlobalNumber, GetGlobalNumber, SetGlobalObject, GetGlobalObject, "
      "GetLuaState, ClampTexture, TFilter, AFilter, MaxAFilter, TextureWidth, TextureHeight, TextureFilter, "
      "TextureName, BindTexture, FreeTexture, MaxTextureUnits, SetTextureQuality, LoadShader, SetShader, "
      "SetShaderInt, SetShaderIntArray, SetShaderFloat, SetShaderFloatArray, SetShaderVec2, SetShaderVec3, "
      "SetShaderVec4, FreeShader, SetShaderMat3, SetShaderMat4, CreateEmitter, PauseEmitter, EmitterPaused, "
      "ResumeEmitter, SetEmitterVelocity, SetEmitterAcceleration, SetEmitterRadius, SetEmitterArea, "
      "SetEmitterRotationSpeed, SetEmitterWaver, CreateDirectionalLight, CreatePointLight, CreateSpotLight, "
      "LightRange, GetLightRange, SetShadowQuality, GetShadowQuality, SceneGraphMode, TrisRendered, "
      "DebugSceneGraph, Wireframe, CreateGroup, SetEntityGroup, GetEntityGroup, SetGroupParent, GetGroupParent, "
      "HideGroup, ShowGroup, GroupHidden, DebugLights, LightConeAngles, LightFalloff, RenderLights, "
      "SetShadowDistance, SetShadowmapSize, SetShadowOffset, SetShadowSoftness, AmbientLight, MoveEntity, "
      "LoadModel, CountModelLODEntities, GetModelLODEntity, SetModelLODDistance, ModelName, ModelDetail, "
      "GetModelDetail, SweptCollision, DebugPhysics, SetBodyVelocity, SetBodyOmega, GetBodyVelocity, "
      "GetBodyOmega, SetBodyForce, SetBodyTorque, AddBodyForce, AddBodyForceAtPoint, AddBodyTorque, "
      "SetBodyMassCenter, SetBodyMass, GetBodyMass, LoadBody, CreateBodyBox, CreateBodyCylinder, CreateBodyCone, "
      "CreateBodySphere, CreateBodyPivot, CreateBodyTree, CreateBodyHull, SetBodyGravityMode, SetBodyStepMode, "
      "SetBodyDamping, SetBodyElasticity, SetBodySoftness, SetBodyFriction, SetWorldGravity, "
      "SetBodyBuoyancyMode, SetFluidPlane, SetFluidDensity, SetFluidViscosity, SetPhysicsQuality, CalcBodyOmega, "
      "CalcBodyVelocity, Collisions, ClearCollisions, PointVisible, EntityVisible, LinePick, CameraPick, "
      "EntityPick, FlipMesh, CreateVehicle, AddVehicleTire, SetSteerAngle, AddTireTorque, GetTireMatrix, "
      "TireIsAirborne, CreateJointBall, CreateJointHinge, CreateJointSlider, CreateJointFixed, "
      "SetJointStiffness, FreeJoint, SetBallJointLimits, SetJointCollisionMode, SetHingeJointLimits, "
      "SetSliderJointLimits, CreateCamera, TurnEntity, SetZipStreamPassword, AppTerminate, PositionEntity, "
      "MouseX, MouseY, MouseZ, AppSpeed, AppTime, UpdateAppTime, PauseApp, ResumeApp, AppSuspended, MoveMouse, "
      "HideMouse, ShowMouse, FlushMouse, CameraClearMode, CameraClearColor, CameraRange, CameraProjMode, "
      "CameraZoom, CameraProject, CameraUnproject, LoadSound, PlaySound, EAXSupported, EAXEffect, FreeSound, "
      "CreateSource, ActiveSources, PlaySource, PauseSource, ResumeSource, StopSource, GetSourceState, "
      "SetSourceRange, SetSourcePitch, SetSourceVolume, SetSourcePosition, FreeSource, CreateListener, UPS, "
      "SetBlend, DrawText, Plot, LoadFont, SetFont, FreeFont, DrawLine, DrawRect, SetColor, DrawImage, "
      "TFormPoint, TFormVector, TFormNormal, TFormQuat, TFormPlane, EndRender, GraphicsModeExists, "
      "GetSurfaceMaterial, GetVertexColor, SetVertexColor, GetCameraRange, GetChar, FlushKeys, TextWidth, "
      "FontHeight, SetTerrainTexture, SetTerrainTextureScale, SetTerrainTextureRotation, "
      "SetTerrainTextureMappingMode, BlendTerrainTexture, SetTerrainTextureConstraints, "
      "SetVegetationShadowMode, CreateFramework, FreeFramework, RenderFramework, UpdateFramework, SetStats, "
      "SetWireframe, SetZoom, ResetFramework, SetContrast, SetBrightness, SetSaturation, SetHDR, "
      "SetBackgroundMode, SetSkybox, SetDistanceFog, SetDistanceFogColor, SetDistanceFogAngle, "
      "SetDistanceFogRange, SetBloom, SetBackgroundColor, SetNearDOF, SetFarDOF, SetNearDOFStrength, "
      "SetFarDOFStrength, SetNearDOFRange, SetFarDOFRange, SetGodRays, SetSSAO, SetAntialias, SetWater, "
      "SetWaterWaveSpeed, SetWaterHeight, SetWaterColor, SetWaterSoftness, SetWaterVisibility, "
      "SetWaterAmplitude, GetFrameworkLayer, GetLayerWorld, GetLayerCamera, GetFrameworkListener, "
      "SetReflectionElements, lua_gettop, lua_pushobject, lua_pop, lua_setglobal";
  std::vector<std::string> want;
  // Each pass takes the text up to the next ", " and jumps two characters past it. For "A, B":
  // at=0 and end=1 give "A", then at=3. The find then fails, so end=4 gives "B" and at=6 ends the
  // loop. A trailing ", " in the string would yield no empty name, because at would already be
  // past the end.
  for (size_t at = 0; at < designed.size();) {
    size_t end = designed.find(", ", at);
    if (end == std::string::npos) end = designed.size();
    want.push_back(designed.substr(at, end - at));
    at = end + 2;
  }
  // This guards the split itself: a lost comma or a doubled separator changes the count here,
  // before the comparison with the game.
  ASSERT_EQ(want.size(), 418u);
  ASSERT_EQ(sw::kBoundNameCount, 418);
  // Each entry of the pointer range becomes a std::string, so the vector comparison checks text
  // and not pointers.
  std::vector<std::string> got(sw::BoundNames(), sw::BoundNames() + sw::kBoundNameCount);
  EXPECT_EQ(got, want);
}

// Each listed name must appear zero times among the bound names. std::count compares them as
// strings through the std::string elements.
TEST(BoundNames, LeaveOutTheEnginesOtherExports) {
  std::vector<std::string> got(sw::BoundNames(), sw::BoundNames() + sw::kBoundNameCount);
  for (const char* name : {"GCCollect", "GetBuffer", "ObjectValid", "Print", "Slerp"})
    EXPECT_EQ(std::count(got.begin(), got.end(), name), 0) << name;
}

// One input triple for MakeVec3 and the vector it must give.
struct Vec3Case {
  float x, y, z;
  sw::Vec3 want;
};

// A component equal to the sentinel d comes out as x. For example, {1, d, 5} gives {1, 1, 5} and
// {2, 3, d} gives {2, 3, 2}. A real zero, as in {0, -20, 0}, is kept because it is not the
// sentinel.
TEST(MakeVec, DefaultsTakeTheFirstComponent) {
  const float d = sw::kVecDefault;
  const Vec3Case cases[] = {
      {0.25f, d, d, {0.25f, 0.25f, 0.25f}},
      {0, -20, 0, {0, -20, 0}},
      {1, d, 5, {1, 1, 5}},
      {2, 3, d, {2, 3, 2}},
  };
  for (const auto& c : cases) {
    sw::Vec3 v = sw::MakeVec3(c.x, c.y, c.z);
    EXPECT_EQ(v.x, c.want.x);
    EXPECT_EQ(v.y, c.want.y);
    EXPECT_EQ(v.z, c.want.z);
  }
  // With only x given, the other components come out equal to x as well.
  EXPECT_EQ(sw::MakeVec3(0.25f).z, 0.25f);
  // Four explicit values pass through unchanged.
  sw::Vec4 a = sw::MakeVec4(0.6f, 0.6f, 0.8f, 1);
  EXPECT_EQ(a.x, 0.6f);
  EXPECT_EQ(a.z, 0.8f);
  EXPECT_EQ(a.w, 1.0f);
  // A one-argument MakeVec4 spreads x to every component, up to w.
  sw::Vec4 b = sw::MakeVec4(0.5f);
  EXPECT_EQ(b.y, 0.5f);
  EXPECT_EQ(b.w, 0.5f);
  // Each defaulted component takes the first, not the one before it.
  sw::Vec4 c = sw::MakeVec4(1, 2, d, d);
  // z and w both equal x (1), not y (2).
  EXPECT_EQ(c.z, 1.0f);
  EXPECT_EQ(c.w, 1.0f);
  // NaN never equals the sentinel and stays.
  EXPECT_TRUE(std::isnan(sw::MakeVec3(1, std::numeric_limits<float>::quiet_NaN(), 1).y));
}

// The fields follow CurveValue's argument order (target, current, divisions), then the expected
// result.
struct CurveCase {
  float target, current, divisions, want;
};

// The rows expect current + (target − current) / divisions. For example, 7 + (3 − 7) / 4 = 6.
// Where that step would reach or cross the target, as with 10 + (0 − 10) / 0.5 = −10, the result
// is the target itself.
TEST(CurveValue, EasesTowardTheTargetAndNeverPastIt) {
  const CurveCase cases[] = {
      {0, 10, 6, 10 - 10.0f / 6},  // one sixth of the way
      {0, 10, 1, 0},               // a step that reaches the target
      {0, 10, 0.5f, 0},            // a step that would cross it
      {5, 5, 6, 5},                // at the target
      {0, -10, 2, -5},             // from below
      {3, 7, 4, 6},
      // No divisions, or a negative count: the target at once. 0/0 must not
      // give NaN, and negative divisions must not push away from the target.
      {0, 0, 0, 0},
      {4, 4, 0, 4},
      {0, 10, 0, 0},
      {0, 10, -2, 0},
      {-3, 5, -0.5f, -3},
  };
  // Every row is checked even after a failure. The message prints the three inputs, so a failing
  // row can be found.
  for (const auto& c : cases) {
    // EXPECT_FLOAT_EQ allows a few units in the last place. This lets 10 − 10/6 match however the
    // function rounds its division.
    const float got = sw::CurveValue(c.target, c.current, c.divisions);
    EXPECT_FLOAT_EQ(got, c.want) << c.target << " " << c.current << " " << c.divisions;
  }
}

// Each call closes a sixth of the gap, so the 80 left after the start shrinks by 5/6 per call.
// After 400 calls, (5/6)^400 is about 1e-32 of it, far inside 1e-3. Coming from above, the value
// must also never drop below 20.
TEST(CurveValue, RepeatedCallsSettleOnTheTarget) {
  float v = 100;
  for (int i = 0; i < 400; ++i) v = sw::CurveValue(20, v, 6);
  EXPECT_NEAR(v, 20, 1e-3);
  EXPECT_GE(v, 20);
}

}  // namespace
