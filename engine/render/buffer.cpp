/*
 * Render targets built on GL framebuffer objects. A TBuffer owns a framebuffer name plus up to
 * MAX_COLOR_BUFFERS colour textures and one depth texture. The first TBuffer made becomes current,
 * and InitBuffers makes that the back buffer, which has no attachments and so takes the window's
 * size. Every step that binds another framebuffer (create, attach, clear) ends by restoring the
 * current buffer, so the binding, draw and read slots and pixel view match it again. Failures keep
 * their text for LastBufferError, and a failed attachment puts the previous texture back.
 * TCustomBuffer leaves size and restoring to host callbacks.
 */
#include "engine/render/buffer.h"

#include <GL/glew.h>

#include <utility>

#include "engine/core/log.h"
#include "engine/core/pinned.h"
#include "engine/core/startup.h"
#include "engine/material/hooks.h"
#include "engine/platform/glcaps.h"
#include "engine/platform/graphics.h"
#include "engine/render/draw2d.h"
#include "engine/texture/pixmap.h"
#include "engine/texture/texture_commands.h"
#include "include/engine.h"

namespace engine {

const ClassInfo& TBuffer::StaticClass() {
  return DescribeClass<TBuffer, Object>("TBuffer");
}

const ClassInfo& TCustomBuffer::StaticClass() {
  return DescribeClass<TCustomBuffer, TBuffer>("TCustomBuffer");
}

namespace {

// The current buffer is held, so a buffer the host lets go of stays usable
// while it is current.
Ref<TBuffer>& CurrentBufferSlot() {
  static auto* current = new Ref<TBuffer>;  // never destroyed
  return *current;
}

// Holds the text of the last failure. Create clears it at its start and CheckStatus overwrites it.
std::string& LastError() {
  static auto* text = new std::string;
  return *text;
}

// This is a raw pointer, not a Ref: BackBuffer keeps the object alive with its own Retain.
TBuffer*& BackBufferObject() {
  static TBuffer* back = nullptr;
  return back;
}

// The 2D pixel projection of a target with an identity model-view.
void SetPixelView(int width, int height) {
  platform::SetPixelProjection(width, height);
  glLoadIdentity();
}

// Attaches a texture as a colour slot of the bound framebuffer (none
// detaches it): 2D and 1D textures whole, a cube map by its face.
void AttachColor(int n, TTexture* texture, int face) {
  // Slot n maps to GL_COLOR_ATTACHMENT0 + n. Both callers check n against the card's limit before
  // calling.
  const GLenum attachment = static_cast<GLenum>(GL_COLOR_ATTACHMENT0 + n);
  if (!texture) {
    // Attaching name 0 empties the slot, whatever target was attached there.
    glFramebufferTexture2D(GL_FRAMEBUFFER, attachment, GL_TEXTURE_2D, 0, 0);
    return;
  }
  const auto name = static_cast<GLuint>(texture->Index());
  switch (texture->Target()) {
    case GL_TEXTURE_CUBE_MAP:
      // Faces 0 to 5 follow GL's cube map face order starting at +X. CheckFace rejects other
      // values before SetColorBuffer gets here.
      glFramebufferTexture2D(GL_FRAMEBUFFER, attachment, static_cast<GLenum>(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face),
                             name, 0);
      break;
    case GL_TEXTURE_1D: glFramebufferTexture1D(GL_FRAMEBUFFER, attachment, GL_TEXTURE_1D, name, 0); break;
    default: glFramebufferTexture2D(GL_FRAMEBUFFER, attachment, GL_TEXTURE_2D, name, 0); break;
  }
}

void AttachDepth(TTexture* texture) {
  // Depth is attached as a 2D texture; null passes 0 and empties the depth slot.
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D,
                         texture ? static_cast<GLuint>(texture->Index()) : 0, 0);
}

void RequireFramebuffers() {
  if (!render::FramebuffersReady()) RuntimeError("No graphics context is open.");
}

void CheckSlot(int n) {
  // This bound is the array size; the card's own limit is checked separately.
  if (n < 0 || n >= TBuffer::MAX_COLOR_BUFFERS)
    RuntimeError("Color buffer index " + std::to_string(n) + " is out of range.");
}

void CheckFace(TTexture* texture, int face) {
  // The face matters only for cube maps, so any value passes for other textures.
  if (texture && texture->Target() == GL_TEXTURE_CUBE_MAP && (face < 0 || face > 5))
    RuntimeError("Cube map face " + std::to_string(face) + " is out of range.");
}

// A creation that fails: the reason is kept and logged, and what was made
// goes with the buffer.
Ref<TBuffer> CreationFailed(Ref<TBuffer>& buffer, const std::string& reason) {
  // An empty reason keeps the text CheckStatus has already stored.
  if (!reason.empty()) LastError() = reason;
  log::Warning(LastError());
  buffer->FreeTextures();
  buffer->Free();
  // Create left its own framebuffer bound, so this rebinds whichever buffer is current.
  if (TBuffer* current = CurrentBuffer()) current->Restore();
  return nullptr;
}

}  // namespace

// ---- TBuffer -----------------------------------------------------------------

TBuffer::TBuffer() {
  // Only a buffer made while no buffer is current takes the slot; later ones leave it alone.
  if (!CurrentBufferSlot()) CurrentBufferSlot() = Ref<TBuffer>(this);
}

// Only the framebuffer name is deleted here. The textures are freed only by FreeTextures or
// render::ReleaseBuffer.
TBuffer::~TBuffer() { Free(); }

void TBuffer::FreeTextures() {
  // Frees the GL textures even while other references to them exist. It then empties the slots and
  // recounts the attachment list, which becomes all zero.
  for (Ref<TTexture>& texture : colorbuffer) {
    if (texture) texture->Free();
    texture.reset();
  }
  if (depthbuffer) depthbuffer->Free();
  depthbuffer.reset();
  for (int& face : colorface) face = 0;
  RecountColorAttachments();
}

void TBuffer::Free() {
  // Without usable framebuffer calls the name is just forgotten.
  if (framebuffer != 0 && render::FramebuffersReady()) {
    const auto name = static_cast<GLuint>(framebuffer);
    glDeleteFramebuffers(1, &name);
  }
  framebuffer = 0;
}

// flags combine kBufferColor and kBufferDepth; 0 does nothing.
void TBuffer::Clear(int flags) {
  if (flags == 0 || !render::FramebuffersReady()) return;
  // Clearing another buffer than the current one clears that one.
  Ref<TBuffer> current(CurrentBuffer());
  const bool other = current.get() != this;
  if (other) glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(framebuffer));
  // The clear colour is the current 2D drawing colour.
  const TVec4& color = draw2d::GetColor();
  glClearColor(color.x, color.y, color.z, color.w);
  GLbitfield mask = 0;
  if (flags & kBufferColor) mask |= GL_COLOR_BUFFER_BIT;
  GLboolean depthWrites = GL_FALSE;
  if (flags & kBufferDepth) {
    // Depth writes stay off outside the engine's passes; the clear needs them.
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
    glDepthMask(GL_TRUE);
    mask |= GL_DEPTH_BUFFER_BIT;
  }
  if (mask) glClear(mask);
  // Puts back the depth write mask read before the clear.
  if (flags & kBufferDepth) glDepthMask(depthWrites);
  // Only happens when this buffer was bound in place of the current one; clearing the current
  // buffer leaves the bindings as they are.
  if (other && current) current->Restore();
}

int TBuffer::OffsetX() { return 0; }

// Returns the draw height minus the height of the first attached texture, trying colour slots
// before depth. For example, drawheight 600 with a 512-high texture gives 88; a buffer with no
// textures gives 0.
int TBuffer::OffsetY() {
  for (const Ref<TTexture>& texture : colorbuffer)
    if (texture) return drawheight - texture->Height(0);
  if (depthbuffer) return drawheight - depthbuffer->Height(0);
  return 0;
}

// Any attachment means the size stored by Create or by the last complete colour attachment is
// used. With no attachments the window's size is used.
int TBuffer::Width() {
  if (depthbuffer) return drawwidth;
  for (const Ref<TTexture>& texture : colorbuffer)
    if (texture) return drawwidth;
  return platform::GraphicsWidth();
}

int TBuffer::Height() {
  if (depthbuffer) return drawheight;
  for (const Ref<TTexture>& texture : colorbuffer)
    if (texture) return drawheight;
  return platform::GraphicsHeight();
}

// Must run after every change to colorbuffer. Slot n holds GL_COLOR_ATTACHMENT0 + n when it has a
// texture, else 0 (GL_NONE); colorattachments counts the filled slots.
void TBuffer::RecountColorAttachments() {
  colorattachments = 0;
  for (int n = 0; n < MAX_COLOR_BUFFERS; ++n) {
    colorattachmentsarray[n] = colorbuffer[n] ? static_cast<int>(GL_COLOR_ATTACHMENT0 + n) : 0;
    if (colorbuffer[n]) ++colorattachments;
  }
}

// Gaps stay in the list as GL_NONE, but empty slots at the end are cut. For example, textures in
// slots 0 and 2 give count 3 and the list {ATTACHMENT0, NONE, ATTACHMENT2}.
void TBuffer::SetColorAttachments() {
  if (IsWindow()) return;
  int count = 0;
  GLenum list[MAX_COLOR_BUFFERS];
  for (int n = 0; n < MAX_COLOR_BUFFERS; ++n) {
    list[n] = static_cast<GLenum>(colorattachmentsarray[n]);
    if (list[n] != GL_NONE) count = n + 1;
  }
  // A buffer with no colour texture, such as a depth-only target, draws to and reads from nothing.
  if (count == 0) {
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    return;
  }
  if (count == 1)
    glDrawBuffer(list[0]);
  else
    glDrawBuffers(count, list);
  // Reading comes from the lowest filled slot.
  for (int n = 0; n < count; ++n) {
    if (list[n] != GL_NONE) {
      glReadBuffer(list[n]);
      break;
    }
  }
}

void TBuffer::Restore() {
  TBuffer* current = CurrentBuffer();
  if (!current) log::Error("No buffer.");
  // Restore binds the current buffer, whichever buffer it is asked of.
  if (current != this) return current->Restore();
  if (!render::FramebuffersReady()) return;
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(framebuffer));
  // For the window, reading uses the back buffer when the context is double-buffered and the front
  // otherwise, and the pixel view is reset to the window size. An offscreen buffer selects its
  // draw and read slots again; MakeCurrent sets its pixel view.
  if (IsWindow()) {
    GLboolean doubled = GL_FALSE;
    glGetBooleanv(GL_DOUBLEBUFFER, &doubled);
    glReadBuffer(doubled ? GL_BACK : GL_FRONT);
    SetPixelView(platform::GraphicsWidth(), platform::GraphicsHeight());
  } else {
    SetColorAttachments();
  }
  // The pixel-store state is left alone: every transfer of a buffer's pixels
  // sets its own and puts the caller's back.
}

TTexture* TBuffer::GetDepthBuffer() { return depthbuffer.get(); }

// An index out of range gives null rather than raising.
TTexture* TBuffer::GetColorBuffer(int n) {
  return n >= 0 && n < MAX_COLOR_BUFFERS ? colorbuffer[n].get() : nullptr;
}

// Logs an error for each attached texture that is still bound on a texture unit, where a shader
// could sample it while drawing into it.
void TBuffer::CheckTextures() {
  if (!render::FramebuffersReady()) return;
  // The texture-slot table: what each unit has bound, by target.
  const GLenum targets[4] = {GL_TEXTURE_1D, GL_TEXTURE_2D, GL_TEXTURE_3D, GL_TEXTURE_CUBE_MAP};
  const GLenum bindings[4] = {GL_TEXTURE_BINDING_1D, GL_TEXTURE_BINDING_2D, GL_TEXTURE_BINDING_3D,
                              GL_TEXTURE_BINDING_CUBE_MAP};
  // At most 32 units are scanned, the size of this table.
  GLint slots[4][32] = {};
  GLint active = GL_TEXTURE0;
  glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
  const int units = std::min(MaxTextureUnits(), 32);
  for (int unit = 0; unit < units; ++unit) {
    glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
    for (int t = 0; t < 4; ++t) glGetIntegerv(bindings[t], &slots[t][unit]);
  }
  glActiveTexture(static_cast<GLenum>(active));
  // Looks only at bindings of the texture's own target and returns the first unit holding its
  // name, or -1.
  auto boundAt = [&](TTexture& texture) {
    const GLint name = texture.Index();
    for (int t = 0; t < 4; ++t) {
      if (static_cast<GLenum>(texture.Target()) != targets[t]) continue;
      for (int unit = 0; unit < units; ++unit)
        if (slots[t][unit] == name) return unit;
    }
    return -1;
  };
  for (int n = 0; n < MAX_COLOR_BUFFERS; ++n) {
    if (!colorbuffer[n]) continue;
    if (const int unit = boundAt(*colorbuffer[n]); unit >= 0)
      log::Error("Color buffer " + std::to_string(n) + " is currently bound to texture unit " + std::to_string(unit) +
                 ".");
  }
  if (depthbuffer) {
    if (const int unit = boundAt(*depthbuffer); unit >= 0)
      log::Error("Depth buffer is currently bound to texture unit " + std::to_string(unit) + ".");
  }
}

// Returns 1 when the framebuffer is complete. Otherwise it stores a message as the last error,
// logs it as an error only when raise is nonzero, and returns 0. Without framebuffer calls the
// status is 0, which gives "FBO error: 0!".
int TBuffer::CheckStatus(int raise) {
  const GLenum status = render::FramebuffersReady() ? glCheckFramebufferStatus(GL_FRAMEBUFFER) : 0;
  if (status == GL_FRAMEBUFFER_COMPLETE) return 1;
  std::string message;
  switch (status) {
    case GL_FRAMEBUFFER_UNSUPPORTED: message = "FBO error: Configuration unsupported"; break;
    case GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT: message = "FBO error: Missing Attachment."; break;
    case GL_FRAMEBUFFER_INCOMPLETE_FORMATS_EXT: message = "FBO error: Incomplete format."; break;
    case GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER: message = "FBO error: Incomplete draw buffer."; break;
    case GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT: message = "FBO error: Incomplete FBO attachment."; break;
    default: message = "FBO error: " + std::to_string(status) + "!"; break;
  }
  LastError() = message;
  if (raise) log::Error(message);
  return 0;
}

// The slot takes its reference before Restore runs, so the buffer that was current before may be
// released here. The pixel view then matches this buffer, so a 512 x 512 target gets a 512 x 512
// projection.
void TBuffer::MakeCurrent() {
  CurrentBufferSlot() = Ref<TBuffer>(this);
  Restore();
  if (render::FramebuffersReady()) SetPixelView(Width(), Height());
}

Ref<TBuffer> TBuffer::Create(int width, int height, int flags) {
  // Depth compare needs a depth texture, so kBufferDepthCompare alone still makes one.
  if (flags & kBufferDepthCompare) flags |= kBufferDepth;
  const bool compare = (flags & kBufferDepthCompare) != 0;
  LastError().clear();
  if (!render::FramebuffersReady()) {
    LastError() = "FBO error: No graphics context.";
    log::Warning(LastError());
    return nullptr;
  }
  Ref<TBuffer> buffer = New<TBuffer>();
  buffer->drawwidth = width;
  buffer->drawheight = height;
  GLuint name = 0;
  glGenFramebuffers(1, &name);
  buffer->framebuffer = static_cast<int>(name);
  // The new framebuffer stays bound while textures are attached. Every exit after this point
  // restores the current buffer, so creating a buffer never makes it current.
  glBindFramebuffer(GL_FRAMEBUFFER, name);

  // Colour slots are made in order up to the first one not asked for.
  for (int n = 0; n < MAX_COLOR_BUFFERS; ++n) {
    // For example, flags for slots 0 and 2 without 1 make only slot 0.
    if (!(flags & (kBufferColor0 << n))) break;
    // Asking for more slots than the card allows fails the whole creation rather than giving
    // fewer.
    if (n >= MaxColorBuffers())
      return CreationFailed(buffer, "FBO error: Color attachment " + std::to_string(n) +
                                        " exceeds the maximum number of color attachments.");
    Ref<TTexture> texture = CreateTexture(width, height, ENGINE_TEXTURE_RGBA8);
    if (!texture)
      return CreationFailed(buffer, "FBO error: Failed to create a " + std::to_string(width) + " x " +
                                        std::to_string(height) + " color texture.");
    texture->SetFilter(ENGINE_FILTER_NEAREST);
    texture->Clamp(1, 1, 1);
    texture->Bind(0);
    AttachColor(n, texture.get(), 0);
    buffer->colorbuffer[n] = texture;
    buffer->RecountColorAttachments();
  }

  if (flags & kBufferDepth) {
    Ref<TTexture> depth = CreateTexture(width, height, ENGINE_TEXTURE_DEPTH24);
    if (!depth)
      return CreationFailed(buffer, "FBO error: Failed to create a " + std::to_string(width) + " x " +
                                        std::to_string(height) + " depth texture.");
    // A depth-compare map is read filtered, and so is the colour it goes with.
    depth->SetFilter(compare ? ENGINE_FILTER_LINEAR : ENGINE_FILTER_NEAREST);
    if (compare && buffer->colorbuffer[0]) buffer->colorbuffer[0]->SetFilter(ENGINE_FILTER_LINEAR);
    depth->Clamp(1, 1, 1);
    depth->Bind(0);
    AttachDepth(depth.get());
    buffer->depthbuffer = depth;
  }
  // Draw and read slots are chosen before the status check, since a draw buffer naming an empty
  // slot would count as incomplete.
  buffer->SetColorAttachments();
  if (!buffer->CheckStatus(0)) return CreationFailed(buffer, "");

  // Compare mode is set only after the completeness check, on the depth texture bound at unit 0.
  if (compare) {
    buffer->depthbuffer->Bind(0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_R_TO_TEXTURE);
  }
  if (TBuffer* current = CurrentBuffer()) current->Restore();
  return buffer;
}

// ---- TCustomBuffer -------------------------------------------------------------

int TCustomBuffer::Width() {
  // Asks the host for both sizes and keeps the width; without a callback the size is 0.
  int width = 0, height = 0;
  if (func_GetSize) {
    CollectorHold hold;
    func_GetSize(&width, &height);
  }
  return width;
}

int TCustomBuffer::Height() {
  int width = 0, height = 0;
  if (func_GetSize) {
    CollectorHold hold;
    func_GetSize(&width, &height);
  }
  return height;
}

// Like TBuffer::Restore, this forwards to the current buffer. When this buffer is current, it
// binds the default framebuffer and then lets the host callback do the rest.
void TCustomBuffer::Restore() {
  TBuffer* current = CurrentBuffer();
  if (!current) log::Error("No buffer.");
  if (current != this) return current->Restore();
  if (render::FramebuffersReady()) glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (func_Restore) {
    CollectorHold hold;
    func_Restore();
  }
}

Ref<TPixmap> TCustomBuffer::GetPixels() { return nullptr; }

// ---- commands ------------------------------------------------------------------

TBuffer* CurrentBuffer() { return CurrentBufferSlot().get(); }

// Made at the first call and retained, so it is never destroyed. It has no attachments, so its
// size follows the window.
TBuffer* BackBuffer() {
  TBuffer*& back = BackBufferObject();
  if (!back) {
    back = new TBuffer();
    back->Retain();  // lives for the library's lifetime
  }
  return back;
}

void SetBuffer(TBuffer* buffer) {
  if (!buffer) log::Error("Null buffer passed to SetBuffer().");
  buffer->MakeCurrent();
}

// A null buffer gives 0 for either size.
int BufferWidth(TBuffer* buffer) { return buffer ? buffer->Width() : 0; }
int BufferHeight(TBuffer* buffer) { return buffer ? buffer->Height() : 0; }

const std::string& LastBufferError() { return LastError(); }

// Returns 1 when the framebuffer is complete with the new texture. Returns 0 otherwise, after
// attaching the old texture and face again. A null texture empties the slot.
int SetColorBuffer(TBuffer& buffer, TTexture* texture, int n, int face) {
  RequireFramebuffers();
  CheckSlot(n);
  // An index inside the array can still be beyond what the card supports.
  if (n >= MaxColorBuffers())
    RuntimeError("Color buffer index " + std::to_string(n) + " exceeds the maximum number of color attachments.");
  if (buffer.IsWindow()) RuntimeError("The window's buffer takes no color textures.");
  CheckFace(texture, face);
  // Held before the slot is overwritten, so the old texture stays alive in case it must go back
  // in.
  Ref<TTexture> old = buffer.colorbuffer[n];
  const int oldFace = buffer.colorface[n];
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(buffer.framebuffer));
  AttachColor(n, texture, face);
  buffer.colorbuffer[n] = Ref<TTexture>(texture);
  // Only cube maps keep a face; other targets record 0.
  buffer.colorface[n] = texture && texture->Target() == GL_TEXTURE_CUBE_MAP ? face : 0;
  buffer.RecountColorAttachments();
  if (texture) {
    texture->SetFilter(ENGINE_FILTER_NEAREST);
    texture->Bind(0);
  }
  buffer.SetColorAttachments();
  const int complete = buffer.CheckStatus(0);
  if (!complete) {
    // The buffer stays as it was: the old attachment goes back in.
    AttachColor(n, old.get(), oldFace);
    buffer.colorbuffer[n] = old;
    buffer.colorface[n] = oldFace;
    buffer.RecountColorAttachments();
    buffer.SetColorAttachments();
  } else if (texture) {
    buffer.drawwidth = texture->Width(0);
    buffer.drawheight = texture->Height(0);
  }
  if (TBuffer* current = CurrentBuffer()) current->Restore();
  return complete;
}

int SetDepthBuffer(TBuffer& buffer, TTexture* texture) {
  RequireFramebuffers();
  if (buffer.IsWindow()) RuntimeError("The window's buffer takes no depth texture.");
  Ref<TTexture> old = buffer.depthbuffer;
  if (texture) {
    texture->SetFilter(ENGINE_FILTER_NEAREST);
    texture->Bind(0);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(buffer.framebuffer));
  AttachDepth(texture);
  const int complete = buffer.CheckStatus(0);
  // The slot takes the new texture whatever the status; on failure the old one is attached and
  // stored again.
  buffer.depthbuffer = Ref<TTexture>(texture);
  if (!complete) {
    AttachDepth(old.get());
    buffer.depthbuffer = old;
  }
  if (TBuffer* current = CurrentBuffer()) current->Restore();
  return complete;
}

// Does nothing when no buffer is current.
void ClearBuffer(int flags) {
  if (TBuffer* current = CurrentBuffer()) current->Clear(flags);
}

int SaveBuffer(TBuffer& buffer, std::string_view path, int quality) { return buffer.Save(path, quality); }

int MaxColorBuffers() { return GLMaxColorAttachments(); }

namespace render {

// Framebuffer work needs a loaded glBindFramebuffer and a non-empty GL version string, meaning a
// context is open.
bool FramebuffersReady() { return glBindFramebuffer != nullptr && !GLVersionString().empty(); }

void InitBuffers() {
  class_registry::Register(TBuffer::StaticClass());
  class_registry::Register(TCustomBuffer::StaticClass());
  // The back buffer is the first buffer made, so it is the first current one.
  BackBuffer();
  // Materials read the drawing size here: the current buffer's size, or the window's when no
  // buffer is current.
  materials::Hooks().bufferSize = [](int& width, int& height) {
    TBuffer* current = CurrentBuffer();
    width = current ? current->Width() : platform::GraphicsWidth();
    height = current ? current->Height() : platform::GraphicsHeight();
  };
  startup::AddShutdownStep(startup::kShutdownBuffers, &ReleasePinnedBuffers);
}

// Deletes only the framebuffer names of pinned buffers; their textures are left alone.
void ReleasePinnedBuffers() {
  for (const Ref<Object>& o : pinned::All())
    if (o->IsA(TBuffer::StaticClass())) static_cast<TBuffer*>(o.get())->Free();
}

// Empties the slot and frees GL objects only when the local copy holds the last reference. A
// buffer still referenced elsewhere is left untouched.
void ReleaseBuffer(Ref<TBuffer>& slot) {
  const Ref<TBuffer> buffer = std::move(slot);
  if (!buffer || buffer->RefCount() != 1) return;
  // The framebuffer first: a texture still attached to one stays on the card.
  buffer->Free();
  for (Ref<TTexture>& texture : buffer->colorbuffer)
    if (texture && texture->RefCount() == 1) texture->Free();
  if (buffer->depthbuffer && buffer->depthbuffer->RefCount() == 1) buffer->depthbuffer->Free();
}

}  // namespace render

}  // namespace engine
