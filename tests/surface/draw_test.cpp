// Uploading and drawing surfaces under a real GL context.
#include <GL/glew.h>

#include "engine/render/surface_draw.h"
#include "engine/render/triangle_counters.h"
#include "engine/surface/surface_arrays.h"
#include "surface_fixture.h"

namespace surface_test {
namespace {

using namespace engine;

// A square over the middle of the view with every attribute array: green
// vertex colours, and bone weights of (255, 0, 0, 255), which travel in the
// colour attribute and replace the colours.
Ref<TSurface> FullSquare() {
  // The vertices are the corners from (-0.5, -0.5) round to (-0.5, 0.5), each given the colour 0,
  // 255, 0, 255; the triangles (0, 1, 2) and (0, 2, 3) together cover the square.
  auto s = New<TSurface>();
  const float corners[4][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
  for (const auto& c : corners) s->AddVertex2(c[0], c[1], 0, 0, 0, 1, c[0], c[1], c[1], c[0], 0, 255, 0, 255);
  s->AddTriangle(0, 1, 2);
  s->AddTriangle(0, 2, 3);
  s->boneindicearray = surface_arrays::Make(surface_arrays::kBoneIndices);
  // Sixteen bytes are four bytes for each of the four vertices, the same layout the weights use
  // below.
  s->boneindicearray->data.Resize(16);
  s->boneweightarray = surface_arrays::Make(surface_arrays::kBoneWeights);
  s->boneweightarray->data.Resize(16);
  for (int v = 0; v < 4; ++v) {
    // Bytes 0 and 3 of each vertex's four weight bytes become 255, so every vertex's weights read
    // (255, 0, 0, 255).
    s->boneweightarray->data.PokeByte(4 * v, 255);
    s->boneweightarray->data.PokeByte(4 * v + 3, 255);
  }
  // After Update(1) the first test expects every array to hold a GL buffer whose size matches its
  // data.
  s->Update(1);
  return s;
}

// Reads the client-side active texture unit, which the drawing tests expect to be back at
// GL_TEXTURE0 after any draw.
GLint ClientUnit() {
  GLint unit = 0;
  glGetIntegerv(GL_CLIENT_ACTIVE_TEXTURE, &unit);
  return unit;
}

TEST_F(SurfaceGLTest, LockedSurfaceUploadsAndDrawsWithoutErrors) {
  // Errors left over from earlier GL calls are drained here, so the glGetError checks below see
  // only this test's calls.
  while (glGetError() != GL_NO_ERROR) {
  }
  auto s = FullSquare();
  ASSERT_EQ(s->Check(), 1);
  for (TVertexArray* a : {s->vertexarray.get(), s->normalarray.get(), s->texcoordarray[0].get(),
                          s->texcoordarray[1].get(), s->colorarray.get(), s->tangentarray.get(),
                          s->binormalarray.get()}) {
    ASSERT_NE(a, nullptr);
    EXPECT_NE(a->buffer, 0);
    EXPECT_EQ(a->buffersize, static_cast<int>(a->data.Size()));
  }
  EXPECT_NE(s->indicearray->buffer, 0);

  // With a 64 by 64 viewport and identity matrices, the square's -0.5 to 0.5 maps to pixels 16 to
  // 48, so (32, 32) lies inside it and (1, 1) outside.
  glViewport(0, 0, 64, 64);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_LIGHTING);
  glDisable(GL_TEXTURE_2D);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  // Taking the view counter before drawing leaves the later Take to count only this draw's two
  // triangles.
  render::triangles::Take(render::triangles::kView);
  render::DrawSurface(*s);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  EXPECT_EQ(ClientUnit(), GL_TEXTURE0);
  EXPECT_EQ(render::triangles::Take(render::triangles::kView), 2);
  // Drawing must leave neither the array buffer nor the element buffer bound.
  GLint bound = -1;
  glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &bound);
  EXPECT_EQ(bound, 0);
  glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &bound);
  EXPECT_EQ(bound, 0);

  // The square covers the middle of the view in the weights' red; the corner
  // stays clear.
  unsigned char pixel[4] = {};
  glReadPixels(32, 32, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
  EXPECT_EQ(pixel[0], 255);
  EXPECT_EQ(pixel[1], 0);
  glReadPixels(1, 1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
  EXPECT_EQ(pixel[0], 0);

  // Shadow drawing with and without texture coordinates.
  render::triangles::SetShadowPass(true);
  // Both flag values draw the two triangles during the shadow pass, so the shadow counter expects
  // 2 times 2, which is 4.
  for (int flag : {0, 1}) {
    render::SurfaceShadowBegin(*s, flag);
    render::SurfaceDrawMid(*s);
    render::SurfaceShadowEnd(*s);
  }
  render::triangles::SetShadowPass(false);
  EXPECT_EQ(render::triangles::Take(render::triangles::kShadow), 4);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(SurfaceGLTest, WritesReleaseOnlyTheirArrayAndUnlockedDrawingReadsMemory) {
  auto s = FullSquare();
  // Changing a colour releases only the colour buffer; the position buffer stays.
  s->SetVertexColor(0, 0, 255, 0, 255);
  EXPECT_EQ(s->colorarray->buffer, 0);
  EXPECT_NE(s->vertexarray->buffer, 0);
  // Reversing the winding rewrites the indices, so it releases the index buffer.
  s->Flip();
  EXPECT_EQ(s->indicearray->buffer, 0);

  const int old = s->vertexarray->buffer;
  // Locking again replaces the buffer, and the old buffer name must no longer be a GL buffer.
  s->vertexarray->Lock();
  EXPECT_NE(s->vertexarray->buffer, old);
  EXPECT_FALSE(glIsBufferARB(static_cast<GLuint>(old)));

  s->Unlock();
  // A second Unlock must do no harm; afterwards the array has no buffer and a size of 0, and
  // drawing falls back to the data in memory.
  s->Unlock();
  EXPECT_EQ(s->vertexarray->buffer, 0);
  EXPECT_EQ(s->vertexarray->buffersize, 0);
  glClear(GL_COLOR_BUFFER_BIT);
  render::DrawSurface(*s);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  EXPECT_EQ(ClientUnit(), GL_TEXTURE0);
}

TEST_F(SurfaceGLTest, BoneIndicesWithoutAShaderAttributeAreSkipped) {
  auto a = surface_arrays::Make(surface_arrays::kBoneIndices);
  a->data.Resize(4);
  glUseProgram(0);
  // With no program bound there is no attribute location for the bone indices, and Enable and
  // Disable must still raise no GL error.
  a->Enable();
  a->Disable();
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
}  // namespace surface_test
