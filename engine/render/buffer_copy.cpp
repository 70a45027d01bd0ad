// CopyBuffer: depth and colour from one buffer to another, by framebuffer
// blits where GL allows them and by drawing the source texture where it
// does not: the window's depth cannot be a blit target for a depth texture
// on every driver (Mesa refuses the differing formats), and ATI cards take
// no depth blits, so depth goes through a shader that writes gl_FragDepth.
// Every route puts back the GL state it changed and ends with the buffer
// that was current before.
#include <GL/glew.h>

#include "engine/core/log.h"
#include "engine/material/shader_commands.h"
#include "engine/platform/glcaps.h"
#include "engine/render/buffer.h"

namespace engine {

namespace {

Ref<TShader>& DepthBlitShader() {
  static auto* shader = new Ref<TShader>;  // never destroyed
  return *shader;
}

// The depth blit program, loaded on first use.
TShader& LoadDepthBlit() {
  Ref<TShader>& shader = DepthBlitShader();
  if (!shader) {
    try {
      shader = LoadShader("abstract::postfilter.vert", "abstract::DepthBlit.frag", "", 120);
    } catch (const EngineError&) {
      // The loader has logged why; the copy reports its own failure.
      shader.reset();
    }
    if (!shader) log::Error("Failed to load shader.");
  }
  return *shader;
}

// Draws the bound texture over the whole current target with GL's rows kept:
// row r of the target shows row r of the texture (in 2D terms the texture
// is drawn at (0, height) with size (width, -height)).
void DrawWhole(int width, int height) {
  const auto w = static_cast<float>(width);
  const auto h = static_cast<float>(height);
  glBegin(GL_QUADS);
  glTexCoord2f(0, 0);
  glVertex2f(0, h);
  glTexCoord2f(1, 0);
  glVertex2f(w, h);
  glTexCoord2f(1, 1);
  glVertex2f(w, 0);
  glTexCoord2f(0, 1);
  glVertex2f(0, 0);
  glEnd();
}

// The state every drawn copy needs: whole target, no blending, culling,
// fixed-function lighting or fog, filled polygons. The caller pops it.
void PushCopyState() {
  glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_CURRENT_BIT | GL_POLYGON_BIT |
               GL_TEXTURE_BIT);
  glActiveTexture(GL_TEXTURE0);
  for (GLenum cap : {GL_BLEND, GL_SCISSOR_TEST, GL_CULL_FACE, GL_LIGHTING, GL_ALPHA_TEST, GL_FOG, GL_STENCIL_TEST})
    glDisable(cap);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  glColor4f(1, 1, 1, 1);
}

void DrawDepth(TBuffer& source, TBuffer& destination) {
  Ref<TShader> previousShader(GetShader());
  destination.MakeCurrent();
  TShader& shader = LoadDepthBlit();
  PushCopyState();
  glDepthMask(GL_TRUE);
  glClear(GL_DEPTH_BUFFER_BIT);
  // Every fragment writes the depth it reads, whatever the target held.
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_ALWAYS);
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  SetShader(&shader);
  TTexture& depth = *source.depthbuffer;
  depth.Bind(0);
  // A depth-compare texture would give compare results, not depths.
  GLint compareMode = GL_NONE;
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, &compareMode);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_NONE);
  DrawWhole(destination.Width(), destination.Height());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, compareMode);
  glBindTexture(GL_TEXTURE_2D, 0);
  SetShader(previousShader.get());
  glPopAttrib();
}

void DrawColor(TTexture& texture, TBuffer& destination, GLenum filter) {
  Ref<TShader> previousShader(GetShader());
  destination.MakeCurrent();
  SetShader(nullptr);
  PushCopyState();
  glDisable(GL_DEPTH_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glEnable(GL_TEXTURE_2D);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
  texture.Bind(0);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(filter));
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(filter));
  DrawWhole(destination.Width(), destination.Height());
  texture.Bind(0);  // its own filter again
  glPopAttrib();
  SetShader(previousShader.get());
}

// Blits one attachment (colour slot n, or the depth) over the full sizes.
void Blit(TBuffer& source, TBuffer& destination, GLbitfield mask, int n, GLenum filter) {
  glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(source.framebuffer));
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(destination.framebuffer));
  if (mask & GL_COLOR_BUFFER_BIT) {
    const auto attachment = static_cast<GLenum>(GL_COLOR_ATTACHMENT0 + n);
    if (!source.IsWindow()) glReadBuffer(attachment);
    if (!destination.IsWindow()) glDrawBuffer(attachment);
  }
  const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
  glDisable(GL_SCISSOR_TEST);
  glBlitFramebuffer(0, 0, source.Width(), source.Height(), 0, 0, destination.Width(), destination.Height(), mask,
                    filter);
  if (scissor) glEnable(GL_SCISSOR_TEST);
  // Read and draw buffers belong to each framebuffer: put both lists back.
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(source.framebuffer));
  source.SetColorAttachments();
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(destination.framebuffer));
  destination.SetColorAttachments();
}

bool Differ(const Ref<TTexture>& a, const Ref<TTexture>& b) { return a && b && a.get() != b.get(); }

}  // namespace

void CopyBuffer(TBuffer& source, TBuffer& destination, int components) {
  if (&source == &destination || !render::FramebuffersReady()) return;
  Ref<TBuffer> previous(CurrentBuffer());
  Ref<TBuffer> keepSource(&source), keepDestination(&destination);
  const bool sameSize = source.Width() == destination.Width() && source.Height() == destination.Height();
  const GLenum filter = sameSize ? GL_NEAREST : GL_LINEAR;

  if ((components & kBufferDepth) && source.depthbuffer &&
      (destination.IsWindow() || Differ(source.depthbuffer, destination.depthbuffer))) {
    if (destination.IsWindow() || GLVendorId() == glcaps::kAti)
      DrawDepth(source, destination);
    else
      Blit(source, destination, GL_DEPTH_BUFFER_BIT, 0, GL_NEAREST);
  }

  if (components & kBufferColor0) {
    if (destination.IsWindow()) {
      if (TTexture* color = source.colorbuffer[0].get()) {
        // A cube face cannot be drawn as a flat image; it is blitted.
        if (color->Target() == GL_TEXTURE_2D)
          DrawColor(*color, destination, filter);
        else if (!source.IsWindow())
          Blit(source, destination, GL_COLOR_BUFFER_BIT, 0, filter);
      }
    } else if (source.IsWindow()) {
      if (destination.colorbuffer[0]) Blit(source, destination, GL_COLOR_BUFFER_BIT, 0, filter);
    } else if (Differ(source.colorbuffer[0], destination.colorbuffer[0])) {
      Blit(source, destination, GL_COLOR_BUFFER_BIT, 0, filter);
    }
  }

  if (!source.IsWindow() && !destination.IsWindow()) {
    for (int n = 1; n < TBuffer::MAX_COLOR_BUFFERS; ++n)
      if ((components & (kBufferColor0 << n)) && Differ(source.colorbuffer[n], destination.colorbuffer[n]))
        Blit(source, destination, GL_COLOR_BUFFER_BIT, n, filter);
  }

  if (previous) previous->MakeCurrent();
}

}  // namespace engine
