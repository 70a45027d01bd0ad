// Array arguments as the host passes them through the loaded library: a
// null array where one is required ends the process with the engine's clean
// error naming the argument (status -1, never a signal), and a null where
// the export allows one leaves the process running.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <ostream>
#include <string>

#include "tools/demohost/host_binding.h"

namespace {

// Sixteen floats, so any export may read a vector, a quaternion, a plane or a 4x4 matrix from it
// without reading past its end; it stands for every non-null input, so each row differs from a
// working call by one null only.
const float kVec[16] = {1, 2, 3, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
// A writable destination of the same size for rows whose null under test is another argument, as
// in Slerp with q0 null: out must be valid so that the error can only come from q0.
float out[16];

// What a row calls the export on, made in the child's world.
void* Pivot(host::Engine& e) { return e.CreatePivot(nullptr); }
// Each helper makes a fresh object when the row runs, inside the child's world; CreateJointHinge
// rows call Body twice and so get two separate boxes.
void* Body(host::Engine& e) { return e.CreateBodyBox(1, 1, 1, nullptr); }
void* Mesh(host::Engine& e) { return e.CreateMesh(nullptr); }
// Unlike Shader and Terrain, a material is made without opening a window.
void* Material(host::Engine& e) { return e.CreateMaterial(); }
// The velocity passed here is null, which kOptional lists as allowed for CreateEmitter, so making
// the emitter cannot be what ends a required row's child.
void* Emitter(host::Engine& e) { return e.CreateEmitter(4, 1000, nullptr, 0, nullptr); }

// A surface with vertex 0.
void* Surface(host::Engine& e) {
  // The mesh is made only to hold the surface; the row gets the surface alone.
  void* s = e.CreateSurface(Mesh(e), nullptr);
  // Position comes from kVec while normal and texcoords are null, both allowed nulls, so vertex 0
  // exists for the rows that read or write it by index.
  e.AddVertex(s, kVec, nullptr, nullptr);
  return s;
}

// A vehicle with tire 0.
void* Vehicle(host::Engine& e) {
  void* car = e.CreateVehicle(Body(e));
  // Tire 0 is mounted at kVec's opening values, so GetTireMatrix has a tire to fill and only its
  // null matrix is under test.
  e.AddVehicleTire(car, kVec, 0.5f, 0, 1000, 1000);
  return car;
}

// A camera; one that converts screen points gets an open window, whose
// size is its viewport.
void* Camera(host::Engine& e) { return e.CreateCamera(nullptr); }
// Only the CameraPick result row uses this camera; converting a screen point needs the viewport,
// which a 64 x 64 window gives, and a window that fails to open ends the child with 3 before the
// call is made.
void* ViewingCamera(host::Engine& e) {
  if (e.Graphics(64, 64, 0, 0, 10) != 1) _exit(3);
  return Camera(e);
}

// A shader program; uniforms need an open window.
void* Shader(host::Engine& e) {
  // Uniform setters need the window open before the program is loaded; status 3 or 4 in place of
  // 255 marks the setup, not the null, as what failed.
  if (e.Graphics(64, 64, 0, 0, 10) != 1) _exit(3);
  void* s = e.LoadShader("", "", "");
  if (!s) _exit(4);
  return s;
}

// A terrain; its maps need an open window.
void* Terrain(host::Engine& e) {
  // The same window as Shader, then a terrain of size 64; status 6 when none is made, so
  // TerrainNormal is only reached with a real terrain.
  if (e.Graphics(64, 64, 0, 0, 10) != 1) _exit(3);
  void* t = e.CreateTerrain(64);
  if (!t) _exit(6);
  return t;
}

// One export call with one array argument null: the call lambda builds its own objects and passes
// nullptr in that place.
struct Row {
  const char* name;      // the export
  // Must be the word the engine prints before ' is null', since the required test builds its
  // expected message from it.
  const char* argument;  // the null argument, as the export list names it
  // A capture-free lambda converted to a plain function pointer; it runs only inside the child.
  void (*call)(host::Engine&);
};

// gtest prints a row this way, e.g. 'Slerp(q0 null)', instead of dumping its bytes when a case
// fails.
void PrintTo(const Row& row, std::ostream* os) { *os << row.name << "(" << row.argument << " null)"; }

// Names each instance like Slerp_q0; rows that share an export differ by argument, and within one
// suite each pair must be unique and use only letters, digits and underscores, or gtest rejects
// the name.
std::string TestName(const testing::TestParamInfo<Row>& info) {
  return std::string(info.param.name) + "_" + info.param.argument;
}

// Binds the library, opens a world and makes the row's call; the exit status
// is 0 when the call returned.
[[noreturn]] void CallInAWorld(const Row& row) {
  // Set before binding so OpenAL Soft inside the library picks its null output and the child needs
  // no sound device.
  setenv("ALSOFT_DRIVERS", "null", 1);
  host::Engine e;
  // Status 2 means setup failed, which neither suite accepts, so a broken bind never passes as a
  // required null.
  if (!host::Bind(e, ENGINE_LIBRARY_PATH) || !e.CreateWorld()) _exit(2);
  // The row makes its objects now, after the world exists; a required null ends the process inside
  // this call with status 255 and the engine's message.
  row.call(e);
  // Reached only when the call returned; _exit skips destructors and atexit handlers, so nothing
  // of the engine is torn down after the call.
  _exit(0);
}

// ---- required arrays --------------------------------------------------------

const Row kRequired[] = {
    // worlds
    {"SetWorldSize", "size", [](host::Engine& e) { e.SetWorldSize(nullptr); }},
    {"SetWorldGravity", "gravity", [](host::Engine& e) { e.SetWorldGravity(nullptr); }},
    // entity transforms
    {"PositionEntity", "position", [](host::Engine& e) { e.PositionEntity(Pivot(e), nullptr, 0); }},
    {"RotateEntity", "rotation", [](host::Engine& e) { e.RotateEntity(Pivot(e), nullptr, 0); }},
    {"ScaleEntity", "scale", [](host::Engine& e) { e.ScaleEntity(Pivot(e), nullptr); }},
    {"MoveEntity", "move", [](host::Engine& e) { e.MoveEntity(Pivot(e), nullptr, 0); }},
    {"TranslateEntity", "translation", [](host::Engine& e) { e.TranslateEntity(Pivot(e), nullptr, 0); }},
    {"TurnEntity", "turn", [](host::Engine& e) { e.TurnEntity(Pivot(e), nullptr, 0); }},
    {"AlignToVector", "vector", [](host::Engine& e) { e.AlignToVector(Pivot(e), nullptr, 3, 1, 0); }},
    {"EntityPosition", "position", [](host::Engine& e) { e.EntityPosition(Pivot(e), nullptr, 0); }},
    {"EntityRotation", "rotation", [](host::Engine& e) { e.EntityRotation(Pivot(e), nullptr, 0); }},
    {"EntityScale", "scale", [](host::Engine& e) { e.EntityScale(Pivot(e), nullptr); }},
    {"EntityQuat", "quat", [](host::Engine& e) { e.EntityQuat(Pivot(e), nullptr); }},
    {"Slerp", "q0", [](host::Engine& e) { e.Slerp(nullptr, kVec, 0.5f, out); }},
    {"Slerp", "q1", [](host::Engine& e) { e.Slerp(kVec, nullptr, 0.5f, out); }},
    {"Slerp", "out", [](host::Engine& e) { e.Slerp(kVec, kVec, 0.5f, nullptr); }},
    {"SetEntityMatrix", "matrix", [](host::Engine& e) { e.SetEntityMatrix(Pivot(e), nullptr); }},
    {"GetEntityMatrix", "matrix", [](host::Engine& e) { e.GetEntityMatrix(Pivot(e), nullptr); }},
    {"GetEntityAABB", "box", [](host::Engine& e) { e.GetEntityAABB(Pivot(e), nullptr); }},
    {"EntityColor", "color", [](host::Engine& e) { e.EntityColor(Pivot(e), nullptr, 0); }},
    {"GetEntityColor", "color", [](host::Engine& e) { e.GetEntityColor(Pivot(e), nullptr); }},
    // space transforms
    {"TFormPoint", "point", [](host::Engine& e) { e.TFormPoint(nullptr, Pivot(e), nullptr); }},
    {"TFormVector", "vector", [](host::Engine& e) { e.TFormVector(nullptr, Pivot(e), nullptr); }},
    {"TFormNormal", "normal", [](host::Engine& e) { e.TFormNormal(nullptr, Pivot(e), nullptr); }},
    {"TFormQuat", "quat", [](host::Engine& e) { e.TFormQuat(nullptr, Pivot(e), nullptr); }},
    {"TFormPlane", "plane", [](host::Engine& e) { e.TFormPlane(nullptr, Pivot(e), nullptr); }},
    // groups
    {"ForEachEntityInAABBDo", "box", [](host::Engine& e) { e.ForEachEntityInAABBDo(nullptr, nullptr, nullptr, 0); }},
    // surfaces
    {"AddVertex", "position", [](host::Engine& e) { e.AddVertex(Surface(e), nullptr, kVec, kVec); }},
    {"SetVertexPosition", "position", [](host::Engine& e) { e.SetVertexPosition(Surface(e), 0, nullptr); }},
    {"SetVertexNormal", "normal", [](host::Engine& e) { e.SetVertexNormal(Surface(e), 0, nullptr); }},
    {"SetVertexTexCoords", "texcoords", [](host::Engine& e) { e.SetVertexTexCoords(Surface(e), 0, nullptr, 0); }},
    {"SetVertexColor", "color", [](host::Engine& e) { e.SetVertexColor(Surface(e), 0, nullptr); }},
    {"GetVertexPosition", "position", [](host::Engine& e) { e.GetVertexPosition(Surface(e), 0, nullptr); }},
    {"GetVertexNormal", "normal", [](host::Engine& e) { e.GetVertexNormal(Surface(e), 0, nullptr); }},
    {"GetVertexTexCoords", "texcoords", [](host::Engine& e) { e.GetVertexTexCoords(Surface(e), 0, nullptr, 0); }},
    {"GetVertexColor", "color", [](host::Engine& e) { e.GetVertexColor(Surface(e), 0, nullptr); }},
    // meshes
    {"CreateDecal", "position", [](host::Engine& e) { e.CreateDecal(Surface(e), nullptr, 1, 0); }},
    {"TranslateMesh", "offset", [](host::Engine& e) { e.TranslateMesh(Mesh(e), nullptr); }},
    {"RotateMesh", "rotation", [](host::Engine& e) { e.RotateMesh(Mesh(e), nullptr); }},
    {"ScaleMesh", "scale", [](host::Engine& e) { e.ScaleMesh(Mesh(e), nullptr); }},
    // materials and shader uniforms
    {"SetMaterialColor", "color", [](host::Engine& e) { e.SetMaterialColor(Material(e), nullptr); }},
    {"SetShaderIntArray", "values", [](host::Engine& e) { e.SetShaderIntArray(Shader(e), "u", nullptr, 1); }},
    {"SetShaderFloatArray", "values", [](host::Engine& e) { e.SetShaderFloatArray(Shader(e), "u", nullptr, 1); }},
    {"SetShaderVec2", "values", [](host::Engine& e) { e.SetShaderVec2(Shader(e), "u", nullptr, 1); }},
    {"SetShaderVec3", "values", [](host::Engine& e) { e.SetShaderVec3(Shader(e), "u", nullptr, 1); }},
    {"SetShaderVec4", "values", [](host::Engine& e) { e.SetShaderVec4(Shader(e), "u", nullptr, 1); }},
    {"SetShaderMat3", "values", [](host::Engine& e) { e.SetShaderMat3(Shader(e), "u", nullptr, 1); }},
    {"SetShaderMat4", "values", [](host::Engine& e) { e.SetShaderMat4(Shader(e), "u", nullptr, 1); }},
    // bodies
    {"SetBodyVelocity", "velocity", [](host::Engine& e) { e.SetBodyVelocity(Body(e), nullptr, 0); }},
    {"SetBodyOmega", "omega", [](host::Engine& e) { e.SetBodyOmega(Body(e), nullptr, 0); }},
    {"GetBodyVelocity", "velocity", [](host::Engine& e) { e.GetBodyVelocity(Body(e), nullptr, 0); }},
    {"GetBodyOmega", "omega", [](host::Engine& e) { e.GetBodyOmega(Body(e), nullptr, 0); }},
    {"SetBodyForce", "force", [](host::Engine& e) { e.SetBodyForce(Body(e), nullptr, 0); }},
    {"SetBodyTorque", "torque", [](host::Engine& e) { e.SetBodyTorque(Body(e), nullptr, 0); }},
    {"AddBodyForce", "force", [](host::Engine& e) { e.AddBodyForce(Body(e), nullptr, 0); }},
    {"AddBodyTorque", "torque", [](host::Engine& e) { e.AddBodyTorque(Body(e), nullptr, 0); }},
    {"AddBodyForceAtPoint", "force", [](host::Engine& e) { e.AddBodyForceAtPoint(Body(e), nullptr, kVec); }},
    {"AddBodyForceAtPoint", "point", [](host::Engine& e) { e.AddBodyForceAtPoint(Body(e), kVec, nullptr); }},
    {"SetBodyMassCenter", "center", [](host::Engine& e) { e.SetBodyMassCenter(Body(e), nullptr); }},
    {"CalcBodyOmega", "rotation", [](host::Engine& e) { e.CalcBodyOmega(Body(e), nullptr, 1, out); }},
    {"CalcBodyOmega", "omega", [](host::Engine& e) { e.CalcBodyOmega(Body(e), kVec, 1, nullptr); }},
    {"CalcBodyVelocity", "position", [](host::Engine& e) { e.CalcBodyVelocity(Body(e), nullptr, 1, out); }},
    {"CalcBodyVelocity", "velocity", [](host::Engine& e) { e.CalcBodyVelocity(Body(e), kVec, 1, nullptr); }},
    // joints and vehicles
    {"CreateJointHinge", "pivot", [](host::Engine& e) { e.CreateJointHinge(Body(e), Body(e), nullptr, kVec); }},
    {"CreateJointHinge", "pin", [](host::Engine& e) { e.CreateJointHinge(Body(e), Body(e), kVec, nullptr); }},
    {"CreateJointSlider", "pivot", [](host::Engine& e) { e.CreateJointSlider(Body(e), Body(e), nullptr, kVec); }},
    {"CreateJointSlider", "pin", [](host::Engine& e) { e.CreateJointSlider(Body(e), Body(e), kVec, nullptr); }},
    {"AddVehicleTire", "position",
     [](host::Engine& e) { e.AddVehicleTire(e.CreateVehicle(Body(e)), nullptr, 0.5f, 0, 1000, 1000); }},
    {"GetTireMatrix", "matrix", [](host::Engine& e) { e.GetTireMatrix(Vehicle(e), 0, nullptr); }},
    // picks
    {"PointVisible", "start", [](host::Engine& e) { e.PointVisible(nullptr, kVec, 0, 0, nullptr); }},
    {"PointVisible", "end", [](host::Engine& e) { e.PointVisible(kVec, nullptr, 0, 0, nullptr); }},
    {"LinePick", "start", [](host::Engine& e) { e.LinePick(nullptr, nullptr, kVec, 0, 0, nullptr); }},
    {"LinePick", "end", [](host::Engine& e) { e.LinePick(nullptr, kVec, nullptr, 0, 0, nullptr); }},
    {"CameraPick", "point", [](host::Engine& e) { e.CameraPick(nullptr, Camera(e), nullptr, 0, 0, nullptr); }},
    // cameras
    {"GetCameraRange", "range", [](host::Engine& e) { e.GetCameraRange(Camera(e), nullptr); }},
    {"CameraClearColor", "color", [](host::Engine& e) { e.CameraClearColor(Camera(e), nullptr); }},
    {"CameraProject", "point", [](host::Engine& e) { e.CameraProject(Camera(e), nullptr); }},
    {"CameraUnproject", "point", [](host::Engine& e) { e.CameraUnproject(Camera(e), nullptr); }},
    // lights
    {"AmbientLight", "color", [](host::Engine& e) { e.AmbientLight(nullptr); }},
    // 2D drawing
    {"SetColor", "color", [](host::Engine& e) { e.SetColor(nullptr); }},
    // emitters
    {"SetEmitterVelocity", "velocity", [](host::Engine& e) { e.SetEmitterVelocity(Emitter(e), nullptr, kVec); }},
    {"SetEmitterAcceleration", "acceleration", [](host::Engine& e) { e.SetEmitterAcceleration(Emitter(e), nullptr); }},
    {"SetEmitterArea", "area", [](host::Engine& e) { e.SetEmitterArea(Emitter(e), nullptr); }},
    // terrain
    {"TerrainNormal", "normal", [](host::Engine& e) { e.TerrainNormal(Terrain(e), 0, 0, nullptr); }},
    // the framework's colours
    {"SetBackgroundColor", "color", [](host::Engine& e) { e.SetBackgroundColor(nullptr); }},
    {"SetDistanceFogColor", "color", [](host::Engine& e) { e.SetDistanceFogColor(nullptr); }},
    {"SetWaterColor", "water", [](host::Engine& e) { e.SetWaterColor(nullptr, kVec); }},
};

// A fixture with no state of its own; each kRequired row becomes one test.
class RequiredArray : public testing::TestWithParam<Row> {};

TEST_P(RequiredArray, NullEndsTheProcessWithAnErrorNamingIt) {
  // The threadsafe style starts the test binary afresh in the child and runs just this test, so
  // the library is bound anew in each child.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const Row& row = GetParam();
  // 255 is the engine's exit(-1) read as one byte; the regex needs '<argument> is null' as a whole
  // line at the start of the output or after a newline, so for the Slerp q0 row it matches 'q0 is
  // null' but not a longer name ending in q0.
  EXPECT_EXIT(CallInAWorld(row), testing::ExitedWithCode(255), std::string("(^|\n)") + row.argument + " is null\n");
}

// Tests read Exports/RequiredArray.NullEndsTheProcessWithAnErrorNamingIt/SetWorldSize_size and so
// on, one per row, in table order.
INSTANTIATE_TEST_SUITE_P(Exports, RequiredArray, testing::ValuesIn(kRequired), TestName);

// ---- optional arrays --------------------------------------------------------

const Row kOptional[] = {
    {"SetFluidPlane", "plane", [](host::Engine& e) { e.SetFluidPlane(nullptr, 0); }},
    {"SetSourcePosition", "position",
     [](host::Engine& e) { e.SetSourcePosition(e.CreateSource(nullptr, 0), nullptr); }},
    {"AddVertex", "normal", [](host::Engine& e) { e.AddVertex(Surface(e), kVec, nullptr, kVec); }},
    {"AddVertex", "texcoords", [](host::Engine& e) { e.AddVertex(Surface(e), kVec, kVec, nullptr); }},
    {"CreateJointBall", "pivot", [](host::Engine& e) { e.CreateJointBall(Body(e), Body(e), nullptr, kVec); }},
    {"CreateJointBall", "pin", [](host::Engine& e) { e.CreateJointBall(Body(e), Body(e), kVec, nullptr); }},
    {"CreateJointFixed", "pivot", [](host::Engine& e) { e.CreateJointFixed(Body(e), Body(e), nullptr); }},
    {"SetShaderFloatArray", "values", [](host::Engine& e) { e.SetShaderFloatArray(Shader(e), "u", nullptr, 0); }},
    {"LinePick", "result", [](host::Engine& e) { e.LinePick(nullptr, kVec, kVec, 0, 0, nullptr); }},
    {"CameraPick", "result", [](host::Engine& e) { e.CameraPick(nullptr, ViewingCamera(e), kVec, 0, 0, nullptr); }},
    {"SetCameraClipPlane", "plane", [](host::Engine& e) { e.SetCameraClipPlane(Camera(e), 0, nullptr); }},
    // an emitter's velocity defaults to (0, 1, 0); a missing spread is kept
    {"CreateEmitter", "velocity", [](host::Engine& e) { e.CreateEmitter(4, 1000, nullptr, 0, nullptr); }},
    {"SetEmitterVelocity", "spread", [](host::Engine& e) { e.SetEmitterVelocity(Emitter(e), kVec, nullptr); }},
    // the framework keeps the underwater fog colour
    {"SetWaterColor", "submersion",
     [](host::Engine& e) {
       // A framework is made first so that the call has one to act on; status 7 when none is made.
       if (!e.CreateFramework()) _exit(7);
       // kVec gives the water colour, leaving only the submersion colour null.
       e.SetWaterColor(kVec, nullptr);
     }},
    // buffers: a custom buffer's missing host functions do nothing
    {"CreateCustomBuffer", "getSize",
     [](host::Engine& e) {
       // Unary + turns the empty capture-free lambda into the function pointer the export takes,
       // so only getSize is missing.
       void* b = e.CreateCustomBuffer(nullptr, +[] {});
       // A buffer without a size function reports 0 x 0; any other size ends the child with 5, not
       // 0.
       if (e.BufferWidth(b) != 0 || e.BufferHeight(b) != 0) _exit(5);
     }},
    {"CreateCustomBuffer", "restore",
     [](host::Engine& e) { e.SetBuffer(e.CreateCustomBuffer(+[](int* w, int* h) { *w = *h = 1; }, nullptr)); }},
};

// The same rows as RequiredArray's, but each case must run to its end.
class OptionalArray : public testing::TestWithParam<Row> {};

TEST_P(OptionalArray, NullIsAllowed) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Exit 0 is only reached after the call returns; an engine error would give 255 and a crash a
  // signal, and both fail the check.
  EXPECT_EXIT(CallInAWorld(GetParam()), testing::ExitedWithCode(0), "");
}

// Shares the Exports prefix; the suite names keep the two sets of instances apart, so
// SetShaderFloatArray_values can be in both.
INSTANTIATE_TEST_SUITE_P(Exports, OptionalArray, testing::ValuesIn(kOptional), TestName);

}  // namespace
