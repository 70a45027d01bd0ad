// Exports of the buffer family. Buffers the host creates are pinned until
// FreeBuffer unpins them; the textures a buffer hands out are its own and
// are not pinned.
#include <GL/glew.h>

#include "engine/core/export_frame.h"
#include "engine/platform/glcaps.h"
#include "engine/render/buffer.h"

using namespace engine;

namespace {

TBuffer& BufferArg(void* buffer) { return exports::Arg<TBuffer>(buffer, "buffer"); }

void NoSize(int*, int*) {}
void NoRestore() {}

}  // namespace

ENGINE_EXPORT void* CreateBuffer(int width, int height, int flags) {
  return exports::Guard([&] {
    // Buffer creation makes textures, a collection point; it runs here, on
    // entry, where no engine code is half-way through using an object.
    Collector::Collect();
    return exports::Pinned(TBuffer::Create(width, height, flags));
  });
}

ENGINE_EXPORT void* CreateCustomBuffer(EngineBufferGetSize getSize, EngineBufferRestore restore) {
  return exports::Guard([&] {
    Ref<TCustomBuffer> buffer = New<TCustomBuffer>();
    buffer->func_GetSize = getSize ? getSize : &NoSize;
    buffer->func_Restore = restore ? restore : &NoRestore;
    void* handle = exports::Pinned(buffer);
    // The host's target may belong to a context of its own; the extension
    // entry points are looked up again for whichever context is current.
    if (!GLVersionString().empty()) {
      glewExperimental = GL_TRUE;
      glewInit();
      while (glGetError() != GL_NO_ERROR) {
      }
    }
    return handle;
  });
}

ENGINE_EXPORT int SetBuffer(void* buffer) {
  return exports::Do([&] { engine::SetBuffer(exports::OptArg<TBuffer>(buffer, "buffer")); });
}

ENGINE_EXPORT void* GetBuffer(void) { return exports::Guard([] { return exports::ToHandle(engine::CurrentBuffer()); }); }

ENGINE_EXPORT void* CurrentBuffer(void) {
  return exports::Guard([] { return exports::ToHandle(engine::CurrentBuffer()); });
}

ENGINE_EXPORT void* BackBuffer(void) { return exports::Guard([] { return exports::ToHandle(engine::BackBuffer()); }); }

ENGINE_EXPORT int BufferWidth(void* buffer) {
  return exports::Guard([&] { return BufferArg(buffer).Width(); });
}

ENGINE_EXPORT int BufferHeight(void* buffer) {
  return exports::Guard([&] { return BufferArg(buffer).Height(); });
}

ENGINE_EXPORT void* GetColorBuffer(void* buffer, int index) {
  return exports::Guard([&] { return exports::ToHandle(BufferArg(buffer).GetColorBuffer(index)); });
}

ENGINE_EXPORT void* GetDepthBuffer(void* buffer) {
  return exports::Guard([&] { return exports::ToHandle(BufferArg(buffer).GetDepthBuffer()); });
}

ENGINE_EXPORT int SetColorBuffer(void* buffer, void* texture, int index, int face) {
  return exports::Guard([&] {
    return engine::SetColorBuffer(BufferArg(buffer), exports::OptArg<TTexture>(texture, "texture"), index, face);
  });
}

ENGINE_EXPORT int SetDepthBuffer(void* buffer, void* texture) {
  return exports::Guard([&] {
    return engine::SetDepthBuffer(BufferArg(buffer), exports::OptArg<TTexture>(texture, "texture"));
  });
}

ENGINE_EXPORT int CopyBuffer(void* source, void* destination, int components) {
  return exports::Do([&] {
    engine::CopyBuffer(exports::Arg<TBuffer>(source, "source"), exports::Arg<TBuffer>(destination, "destination"),
                       components);
  });
}

ENGINE_EXPORT int ClearBuffer(int flags) {
  return exports::Do([&] { engine::ClearBuffer(flags); });
}

ENGINE_EXPORT int SaveBuffer(void* buffer, const char* path, int quality) {
  return exports::Guard([&] { return engine::SaveBuffer(BufferArg(buffer), exports::Str(path), quality); });
}

ENGINE_EXPORT int MaxColorBuffers(void) { return exports::Guard([] { return engine::MaxColorBuffers(); }); }

ENGINE_EXPORT int FreeBuffer(void* buffer) { return exports::Unpin(buffer); }
