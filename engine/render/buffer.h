// TBuffer: the engine's render target, either the window's back buffer
// (framebuffer 0, no textures) or a framebuffer object with up to four
// colour textures and one depth texture. Exactly one buffer is current;
// making a buffer current binds it and sets the viewport and a 2D pixel
// projection (origin at the top left), so 2D drawing and every renderer
// pass draw into it. TCustomBuffer is a buffer whose size and binding belong
// to the host.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/class_registry.h"
#include "engine/texture/texture.h"

namespace engine {

class TPixmap;

// Create flags; CopyBuffer takes the same bits for the parts it copies and
// Clear kBufferDepth and kBufferColor.
enum BufferFlags : int {
  kBufferDepth = 1,
  kBufferColor = 2,
  kBufferColor0 = 2,
  kBufferColor1 = 4,
  kBufferColor2 = 8,
  kBufferColor3 = 16,
  kBufferDepthCompare = 256,  // a depth texture that compares; implies kBufferDepth
};

//@lua include engine/texture/pixmap.h
//@lua class ready=self->framebuffer != 0 || self == BackBuffer() || self->IsA(TCustomBuffer::StaticClass())
class TBuffer : public Object {
  ENGINE_CLASS(TBuffer)
 public:
  static constexpr int MAX_COLOR_BUFFERS = 4;

  // A new buffer becomes current when no buffer is.
  TBuffer();
  // Deletes the framebuffer (see Free).
  ~TBuffer() override;

  //@lua field readonly
  int framebuffer = 0;  // GL framebuffer name; 0 for the back buffer
  //@lua field readonly
  std::vector<Ref<TTexture>> colorbuffer = std::vector<Ref<TTexture>>(MAX_COLOR_BUFFERS);
  //@lua field readonly
  Ref<TTexture> depthbuffer;
  //@lua field readonly
  int drawwidth = 0;
  //@lua field readonly
  int drawheight = 0;
  // The number of attached colour slots (0 to 4), and per slot its
  // attachment name (GL_COLOR_ATTACHMENT0 + slot) or 0 when it is empty;
  // both are recounted on every attach and detach.
  //@lua field readonly
  int colorattachments = 0;
  //@lua field readonly
  std::vector<int> colorattachmentsarray = std::vector<int>(MAX_COLOR_BUFFERS);
  // The cube face each colour slot shows (0 for 2D textures); not seen by
  // scripts.
  int colorface[MAX_COLOR_BUFFERS] = {};

  // Frees every colour texture and the depth texture and empties the slots.
  virtual void FreeTextures();
  // Deletes the framebuffer when it has one.
  //@lua void Free()
  virtual void Free();
  // Clears with the 2D colour: flag 2 colour, flag 1 depth.
  //@lua void Clear(int flags)
  virtual void Clear(int flags);
  //@lua int OffsetX()
  virtual int OffsetX();
  //@lua int OffsetY()
  virtual int OffsetY();
  // The draw size when a texture is attached, else the window's size.
  //@lua int Width()
  virtual int Width();
  //@lua int Height()
  virtual int Height();
  // The draw-buffer list of the bound framebuffer (this buffer's): slot n
  // draws to list entry n, empty slots below the last attached one draw
  // nowhere; the read buffer is the first attached slot. Without colour
  // both are none.
  //@lua void SetColorAttachments()
  virtual void SetColorAttachments();
  // Binds the current buffer (whichever that is) and sets its draw state.
  //@lua void Restore()
  virtual void Restore();
  //@lua TTexture GetDepthBuffer()
  virtual TTexture* GetDepthBuffer();
  //@lua TTexture GetColorBuffer(int n)
  virtual TTexture* GetColorBuffer(int n);
  // Errors (raised) for each of the buffer's textures bound to a unit.
  //@lua void CheckTextures()
  virtual void CheckTextures();
  // Writes the pixels to png, jpg, tga or bmp by the extension; 1 or 0.
  //@lua int Save(string path, int quality)
  virtual int Save(std::string_view path, int quality);
  // 8-bit RGB pixels, or null.
  //@lua TPixmap GetPixels()
  virtual Ref<TPixmap> GetPixels();
  // 1 when the bound framebuffer is complete; else records (and with raise
  // set, raises) the status message and returns 0.
  //@lua int CheckStatus(int raise)
  virtual int CheckStatus(int raise);
  // Makes this buffer current and sets the 2D pixel projection.
  //@lua void MakeCurrent()
  virtual void MakeCurrent();

  // A framebuffer buffer, or null with the reason in LastBufferError();
  // a failed creation frees what it made and leaves the current buffer
  // bound.
  //@lua global TBuffer CreateBuffer(int width, int height, int flags) = TBuffer::Create(width, height, flags)
  static Ref<TBuffer> Create(int width, int height, int flags);

  // Counts the attached colour slots into colorattachments and
  // colorattachmentsarray.
  void RecountColorAttachments();
  // True for the window's own framebuffer: the back buffer and custom
  // buffers.
  bool IsWindow() const { return framebuffer == 0; }
};

// A buffer whose size and binding come from two host functions.
class TCustomBuffer : public TBuffer {
  ENGINE_CLASS(TCustomBuffer)
 public:
  using GetSizeFn = void (*)(int* width, int* height);
  using RestoreFn = void (*)();

  GetSizeFn func_GetSize = nullptr;
  RestoreFn func_Restore = nullptr;

  int Width() override;
  int Height() override;
  void Restore() override;
  Ref<TPixmap> GetPixels() override;
};

// The current buffer (null only before the back buffer exists).
//@lua global TBuffer CurrentBuffer()
//@lua global TBuffer GetBuffer() = CurrentBuffer()
TBuffer* CurrentBuffer();
// The back-buffer object, made on first use and kept for the library's life.
//@lua global TBuffer BackBuffer()
TBuffer* BackBuffer();
// MakeCurrent; null is the error "Null buffer passed to SetBuffer()." (raised).
//@lua global void SetBuffer(TBuffer* buffer)
void SetBuffer(TBuffer* buffer);
//@lua global int BufferWidth(TBuffer& buffer) = buffer.Width()
int BufferWidth(TBuffer* buffer);
//@lua global int BufferHeight(TBuffer& buffer) = buffer.Height()
//@lua global TTexture GetColorBuffer(TBuffer& buffer, int index) = buffer.GetColorBuffer(index)
//@lua global TTexture GetDepthBuffer(TBuffer& buffer) = buffer.GetDepthBuffer()
int BufferHeight(TBuffer* buffer);
// The last framebuffer error message.
const std::string& LastBufferError();

// Attaches a texture (or none: detaches) as colour slot n (a cube map by its
// face); 1 when the framebuffer stays complete, else the old attachment is
// put back and 0 returned.
//@lua global int SetColorBuffer(TBuffer& buffer, TTexture* texture, int index, int face)
int SetColorBuffer(TBuffer& buffer, TTexture* texture, int n, int face);
//@lua global int SetDepthBuffer(TBuffer& buffer, TTexture* texture)
int SetDepthBuffer(TBuffer& buffer, TTexture* texture);
// Copies depth and colour components from one buffer to another.
//@lua global void CopyBuffer(TBuffer& source, TBuffer& destination, int components)
void CopyBuffer(TBuffer& source, TBuffer& destination, int components);
// Clear of the current buffer.
//@lua global void ClearBuffer(int flags)
void ClearBuffer(int flags);
//@lua global int SaveBuffer(TBuffer& buffer, string path, int quality)
int SaveBuffer(TBuffer& buffer, std::string_view path, int quality);
// The card's maximum number of colour attachments.
//@lua global int MaxColorBuffers()
int MaxColorBuffers();

namespace render {
// True while a GL context with framebuffer objects is current. Without one
// buffers only keep their state: making one current binds nothing, clears
// and copies do nothing, reads give nothing and creation fails.
bool FramebuffersReady();
// Registers the buffer classes and installs the shader environment's buffer
// size. Part of the render module's start-up.
void InitBuffers();
// Deletes the framebuffers of the pinned buffers (shut-down).
void ReleasePinnedBuffers();
// Empties a slot that holds a buffer. When the slot was the buffer's only
// holder, its framebuffer and the textures that only it holds are deleted
// now instead of when the collector next runs, so an owner that replaces
// its targets (a light's shadow maps) leaves none of the old ones on the
// card in the meantime. A buffer held elsewhere too (the current buffer, a
// pass drawing into it, a script) is left whole to its other holders.
void ReleaseBuffer(Ref<TBuffer>& slot);
}  // namespace render

}  // namespace engine
