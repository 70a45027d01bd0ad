// The camera's view in OpenGL and what others read of it: the matrices it
// loads and publishes to the shader environment (and so to programs), the
// clear modes, the clip planes the driver has, DoMatrix on a viewport,
// entity culling through the camera and camera picks.
#include <GL/glew.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

#include "camera_fixture.h"
#include "engine/material/shader_commands.h"
#include "engine/material/shader_environment.h"
#include "engine/material/shader_reference.h"
#include "engine/mesh/mesh.h"
#include "engine/mesh/primitives.h"
#include "engine/platform/glcaps.h"
#include "engine/render/render_startup.h"
#include "engine/scene/pick.h"
#include "include/engine.h"

namespace camera_test {
namespace {

TMat4 GLMatrix(GLenum which) {
  TMat4 m;
  glGetFloatv(which, m.Pointer());
  return m;
}

int GLInt(GLenum which) {
  GLint v = 0;
  glGetIntegerv(which, &v);
  return v;
}

// The window pixel (from the top left) that OpenGL puts a world point on
// through a modelview-projection matrix and the viewport (x, y from the
// bottom left, width, height).
TVec3 GLPixel(const TMat4& mvp, const TVec3& p, const std::array<int, 4>& vp, int bufferHeight) {
  const double x = p.x, y = p.y, z = p.z;
  const double cx = x * mvp.ix + y * mvp.jx + z * mvp.kx + mvp.tx;
  const double cy = x * mvp.iy + y * mvp.jy + z * mvp.ky + mvp.ty;
  const double cw = x * mvp.iw + y * mvp.jw + z * mvp.kw + mvp.tw;
  const double px = vp[0] + (cx / cw + 1) / 2 * vp[2];
  const double py = vp[1] + (cy / cw + 1) / 2 * vp[3];
  return {static_cast<float>(px), static_cast<float>(bufferHeight - py), 0};
}

bool IsZero(const TMat4& m) { return m == TMat4{}; }

// ---- matrices --------------------------------------------------------------

TEST_F(CameraTest, DrawBeginLoadsThePublishedMatrices) {
  ShaderEnvironment& env = ShaderEnv();
  env.hasCamera = false;
  env.cameraModelViewProjection = env.cameraMatrix = env.cameraInverseMatrix = TMat4{};

  Ref<TCamera> c = PlaceCamera({1, 2, -5}, {15, -20, 0});
  c->SetViewRange(0.5f, 200);
  c->SetZoom(1.5f);
  const int depth = GLInt(GL_MODELVIEW_STACK_DEPTH);
  c->DrawBegin();
  EXPECT_EQ(CurrentCamera(), c.get());
  EXPECT_EQ(GLInt(GL_MODELVIEW_STACK_DEPTH), depth + 1) << "the view is pushed";

  // What OpenGL uses is what the camera keeps.
  ExpectNear(GLMatrix(GL_PROJECTION_MATRIX), c->projectionmatrix, 1e-5f);
  ExpectNear(GLMatrix(GL_MODELVIEW_MATRIX), c->modelviewmatrix, 1e-5f);
  ExpectNear(c->modelviewprojectionmatrix, c->projectionmatrix.Times(c->modelviewmatrix), 1e-5f);
  ExpectNear(c->glInverseMatrix, c->mat.Inverse(), 1e-5f);

  // And the shader environment has it all, none of it zero.
  EXPECT_TRUE(env.hasCamera);
  EXPECT_EQ(env.cameraRange.x, 0.5f);
  EXPECT_EQ(env.cameraRange.y, 200);
  EXPECT_EQ(env.cameraZoom, 1.5f);
  EXPECT_EQ(env.cameraMatrix, c->mat);
  EXPECT_EQ(env.cameraInverseMatrix, c->glInverseMatrix);
  EXPECT_EQ(env.cameraModelViewProjection, c->modelviewprojectionmatrix);
  for (const TMat4* m : {&env.cameraMatrix, &env.cameraInverseMatrix, &env.cameraModelViewProjection})
    EXPECT_FALSE(IsZero(*m));

  // The product puts a world point on the pixel FromWorld gives.
  std::array<int, 4> vp{};
  glGetIntegerv(GL_VIEWPORT, vp.data());
  for (const TVec3& local : {TVec3{0, 0, 10}, TVec3{2, -1, 6}, TVec3{-3, 2, 30}}) {
    const TVec3 world = c->mat.TimesPoint(local);
    const TVec3 gl = GLPixel(c->modelviewprojectionmatrix, world, vp, TargetHeight());
    const TVec3 screen = c->FromWorld(world);
    EXPECT_NEAR(gl.x, screen.x, 1e-3f);
    EXPECT_NEAR(gl.y, screen.y, 1e-3f);
  }

  c->DrawEnd();
  EXPECT_EQ(GLInt(GL_MODELVIEW_STACK_DEPTH), depth);
  EXPECT_EQ(GLInt(GL_FRONT_FACE), GL_CW);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(CameraTest, TheWireframeSwitchDrawsTheViewInLines) {
  Ref<TCamera> c = PlaceCamera({0, 0, 0});
  render::SetWireframe(1);
  c->DrawBegin();
  std::array<GLint, 2> inView{};
  glGetIntegerv(GL_POLYGON_MODE, inView.data());
  c->DrawEnd();
  render::SetWireframe(0);
  std::array<GLint, 2> after{};
  glGetIntegerv(GL_POLYGON_MODE, after.data());
  EXPECT_EQ(inView, (std::array<GLint, 2>{GL_LINE, GL_LINE}));
  EXPECT_EQ(after, (std::array<GLint, 2>{GL_FILL, GL_FILL}));
}

TEST_F(CameraTest, AProgramMadeCurrentInTheViewReceivesTheMatrices) {
  const std::filesystem::path dir = std::filesystem::path(testing::TempDir()) / "camera_shader";
  std::filesystem::create_directories(dir);
  const std::string vert = (dir / "view.vert").string(), frag = (dir / "view.frag").string();
  std::ofstream(vert) << "uniform mat4 modelviewprojectionmatrix; uniform mat4 camerainversemat4;\n"
                         "uniform vec2 camerarange;\n"
                         "void main() {\n"
                         "  gl_Position = modelviewprojectionmatrix * gl_Vertex + camerainversemat4 * gl_Vertex\n"
                         "    + vec4(camerarange, 0.0, 0.0);\n"
                         "  gl_ClipVertex = gl_ModelViewMatrix * gl_Vertex;\n"
                         "}\n";
  std::ofstream(frag) << "void main() { gl_FragColor = vec4(1.0); }\n";
  Ref<TShader> shader = engine::LoadShader(vert, frag, "", 120);
  ASSERT_TRUE(shader);
  const GLuint program = static_cast<GLuint>(shader->reference->program);

  Ref<TCamera> c = PlaceCamera({0, 1, -4}, {5, 10, 0});
  c->DrawBegin();
  engine::SetShader(shader.get());
  TMat4 mvp, inverse;
  glGetUniformfv(program, glGetUniformLocation(program, "modelviewprojectionmatrix"), mvp.Pointer());
  glGetUniformfv(program, glGetUniformLocation(program, "camerainversemat4"), inverse.Pointer());
  float range[2] = {};
  glGetUniformfv(program, glGetUniformLocation(program, "camerarange"), range);
  engine::SetShader(nullptr);
  c->DrawEnd();

  EXPECT_EQ(mvp, c->modelviewprojectionmatrix);
  EXPECT_FALSE(IsZero(mvp));
  EXPECT_EQ(inverse, c->glInverseMatrix);
  EXPECT_FLOAT_EQ(range[0], 0.1f);
  EXPECT_EQ(range[1], 1000);
}

TEST_F(CameraTest, DoMatrixSetsTheGLViewportFromTheCameraViewport) {
  Ref<TCamera> c = PlaceCamera({0, 0, 0});
  c->SetViewport(8, 4, 32, 24);
  c->UpdateViewport();
  const int depth = GLInt(GL_MODELVIEW_STACK_DEPTH);
  c->DoMatrix();
  std::array<int, 4> vp{};
  glGetIntegerv(GL_VIEWPORT, vp.data());
  // y counts from the bottom in OpenGL and from the top in the camera.
  EXPECT_EQ(vp, (std::array<int, 4>{8, TargetHeight() - 4 - 24, 32, 24}));
  EXPECT_EQ(GLInt(GL_MODELVIEW_STACK_DEPTH), depth + 1);
  ExpectNear(GLMatrix(GL_PROJECTION_MATRIX), c->ProjectionMatrix(), 1e-5f);
  EXPECT_EQ(ShaderEnv().cameraModelViewProjection, c->modelviewprojectionmatrix);
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  glViewport(0, 0, TargetWidth(), TargetHeight());
}

// ---- clearing ----------------------------------------------------------------

struct ClearCase {
  const char* name;
  int mode;
  bool colour;  // the clear colour replaces the background
  bool depth;   // the depth buffer is cleared to 1
};

void PrintTo(const ClearCase& c, std::ostream* os) { *os << c.name; }

class CameraClear : public CameraTest, public testing::WithParamInterface<ClearCase> {};

TEST_P(CameraClear, TheClearModeChoosesWhatIsCleared) {
  const ClearCase& p = GetParam();
  // A blue background at depth 0.25.
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glClearColor(0, 0, 1, 1);
  glClearDepth(0.25);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glClearDepth(1);

  Ref<TCamera> c = PlaceCamera({0, 0, 0});
  c->clscolor = {1, 0, 0, 1};
  c->clsmode = p.mode;
  c->DrawBegin();
  std::array<unsigned char, 4> pixel{};
  float depth = 0;
  glReadPixels(TargetWidth() / 2, TargetHeight() / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
  glReadPixels(TargetWidth() / 2, TargetHeight() / 2, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
  c->DrawEnd();
  glDepthMask(GL_FALSE);

  const std::array<unsigned char, 4> red{255, 0, 0, 255}, blue{0, 0, 255, 255};
  EXPECT_EQ(pixel, p.colour ? red : blue);
  EXPECT_NEAR(depth, p.depth ? 1.0f : 0.25f, 1e-3f);
}

const ClearCase kClears[] = {
    {"Nothing", 0, false, false},
    {"DepthOnly", ENGINE_CAMERA_CLEAR_DEPTH, false, true},
    {"ColourOnly", ENGINE_CAMERA_CLEAR_COLOR, true, false},
    {"Both", ENGINE_CAMERA_CLEAR_DEPTH | ENGINE_CAMERA_CLEAR_COLOR, true, true},
};

INSTANTIATE_TEST_SUITE_P(Modes, CameraClear, testing::ValuesIn(kClears),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- clip planes -------------------------------------------------------------

TEST_F(CameraTest, OnlyTheClipPlanesTheDriverHasAreEnabled) {
  const int driver = GLMaxClipPlanes();
  ASSERT_GT(driver, 1);
  Ref<TCamera> c = PlaceCamera({0, 0, 0});
  const TPlane p = Plane(0, 1, 0, -2);
  c->SetClipPlane(0, &p);
  c->SetClipPlane(TCamera::kClipPlaneSlots - 1, &p);  // beyond the driver's planes on most cards
  glGetError();

  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  c->EnableClipPlanes();
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "no plane beyond the driver's is touched";
  EXPECT_TRUE(glIsEnabled(GL_CLIP_PLANE0));
  EXPECT_FALSE(glIsEnabled(GL_CLIP_PLANE1)) << "an empty slot stays off";
  if (driver >= TCamera::kClipPlaneSlots) {
    EXPECT_TRUE(glIsEnabled(GL_CLIP_PLANE0 + TCamera::kClipPlaneSlots - 1));
  }
  // In the modelview at the call, here the identity: the plane as given.
  std::array<GLdouble, 4> equation{};
  glGetClipPlane(GL_CLIP_PLANE0, equation.data());
  EXPECT_EQ(equation, (std::array<GLdouble, 4>{0, 1, 0, -2}));

  // A slot emptied in between does not stay on.
  c->SetClipPlane(0, nullptr);
  c->DisableClipPlanes();
  glPopMatrix();
  EXPECT_FALSE(glIsEnabled(GL_CLIP_PLANE0));
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// ---- culling through the camera ---------------------------------------------

struct CullCase {
  const char* name;
  TVec3 position;    // of a unit cube, in front of a camera at the origin looking along +z
  int viewDistance;  // its view-range class
  int culled;
};

void PrintTo(const CullCase& c, std::ostream* os) { *os << c.name; }

class CameraCulling : public CameraTest, public testing::WithParamInterface<CullCase> {};

TEST_P(CameraCulling, EntityCulledTestsRangeAndFrustum) {
  const CullCase& p = GetParam();
  Ref<TCamera> c = PlaceCamera({0, 0, 0});
  Ref<TMesh> cube = engine::CreateCube(nullptr);
  cube->SetPositionf(p.position.x, p.position.y, p.position.z, 1);
  cube->SetViewDistance(p.viewDistance, 0);
  // The world's ranges are 50, 125 and 500; the camera's far range 1000.
  c->CopyCullRanges();
  c->DrawBegin();
  c->DrawEnd();
  EXPECT_EQ(::EntityCulled(cube.get(), c.get()), p.culled);
  EXPECT_EQ(::EntityCulled(c.get(), c.get()), 0) << "a camera never culls itself";
}

const CullCase kCulls[] = {
    {"InFront", {0, 0, 10}, 1, 0},
    {"Behind", {0, 0, -10}, 1, 1},
    {"FarToTheSide", {-50, 0, 10}, 1, 1},
    {"BeyondTheNearRange", {0, 0, 60}, 0, 1},
    {"WithinTheMediumRange", {0, 0, 60}, 1, 0},
    {"BeyondTheMediumRange", {0, 0, 300}, 1, 1},
    {"WithinTheCameraRange", {0, 0, 900}, 3, 0},
    {"BeyondTheCameraRange", {0, 0, 2000}, 3, 1},
};

INSTANTIATE_TEST_SUITE_P(Cubes, CameraCulling, testing::ValuesIn(kCulls),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- picking through the camera ----------------------------------------------

TEST_F(CameraTest, CameraPickRunsThroughTheCamerasScreenPoint) {
  Ref<TMesh> cube = engine::CreateCube(nullptr);
  Ref<TCamera> c = PlaceCamera({0, 0, -5});
  c->SetViewport(10, 20, 200, 100);

  // The viewport's centre looks at the middle of the cube's near face.
  Ref<TPick> hit = engine::CameraPick(*c, {110, 70, 20}, 0, 0, nullptr);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->entity.get(), cube.get());
  ExpectNear(hit->position, {0, 0, -0.5f});

  // Off the centre (right and up, still on the face) the hit lies on the
  // ray through that pixel.
  hit = engine::CameraPick(*c, {114, 68, 20}, 0, 0, nullptr);
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->position.z, -0.5f, 1e-4f);
  EXPECT_GT(hit->position.x, 0);
  EXPECT_GT(hit->position.y, 0);
  const TVec3 back = c->FromWorld(hit->position);
  EXPECT_NEAR(back.x, 114, 1e-2f);
  EXPECT_NEAR(back.y, 68, 1e-2f);

  // A pixel beside the cube, and a point short of it, hit nothing.
  EXPECT_FALSE(engine::CameraPick(*c, {10, 20, 20}, 0, 0, nullptr));
  EXPECT_FALSE(engine::CameraPick(*c, {110, 70, 4}, 0, 0, nullptr));

  // The export, through the same camera.
  EnginePickResult record{};
  const float point[3] = {110, 70, 20};
  EXPECT_EQ(::CameraPick(&record, c.get(), point, 0, 0, nullptr), 1);
  EXPECT_EQ(record.entity, static_cast<Object*>(cube.get()));
  EXPECT_NEAR(record.z, -0.5f, 1e-4f);
}

}  // namespace
}  // namespace camera_test
