// The class descriptors of TBuffer and TCustomBuffer: the fields and methods
// scripts see. FreeTextures stays hidden from them.
#include "engine/render/buffer.h"
#include "engine/texture/pixmap.h"

namespace engine {

namespace {

// Turns the untyped receiver every method callback gets back into the TBuffer it describes.
TBuffer* Self(void* self) { return ClassBuilder<TBuffer>::Self(self); }
// Script numbers arrive as floating point; the cast truncates toward zero, so 2.9 becomes 2 and
// -1.5 becomes -1.
int I(MethodCall& c, int i) { return static_cast<int>(c.NumberArg(i)); }

// Each entry maps a script name to a lambda that reads arguments by position, calls the virtual
// method and hands back a number or object; methods returning void give nothing back.
void DescribeMethods(ClassBuilder<TBuffer>& b) {
  b.Method("Free", [](void* s, MethodCall&) { Self(s)->Free(); });
  b.Method("Clear", [](void* s, MethodCall& c) { Self(s)->Clear(I(c, 0)); });
  b.Method("OffsetX", [](void* s, MethodCall& c) { c.ReturnNumber(Self(s)->OffsetX()); });
  b.Method("OffsetY", [](void* s, MethodCall& c) { c.ReturnNumber(Self(s)->OffsetY()); });
  b.Method("Width", [](void* s, MethodCall& c) { c.ReturnNumber(Self(s)->Width()); });
  b.Method("Height", [](void* s, MethodCall& c) { c.ReturnNumber(Self(s)->Height()); });
  b.Method("SetColorAttachments", [](void* s, MethodCall&) { Self(s)->SetColorAttachments(); });
  b.Method("Restore", [](void* s, MethodCall&) { Self(s)->Restore(); });
  b.Method("GetDepthBuffer", [](void* s, MethodCall& c) { c.ReturnObject(Self(s)->GetDepthBuffer()); });
  b.Method("GetColorBuffer", [](void* s, MethodCall& c) { c.ReturnObject(Self(s)->GetColorBuffer(I(c, 0))); });
  b.Method("CheckTextures", [](void* s, MethodCall&) { Self(s)->CheckTextures(); });
  b.Method("Save", [](void* s, MethodCall& c) { c.ReturnNumber(Self(s)->Save(c.StringArg(0), I(c, 1))); });
  // The script receives the raw pointer taken from the returned Ref; a null Ref yields a null
  // object.
  b.Method("GetPixels", [](void* s, MethodCall& c) { c.ReturnObject(Self(s)->GetPixels().get()); });
  b.Method("CheckStatus", [](void* s, MethodCall& c) { c.ReturnNumber(Self(s)->CheckStatus(I(c, 0))); });
  b.Method("MakeCurrent", [](void* s, MethodCall&) { Self(s)->MakeCurrent(); });
  // The class function: the receiver is not used.
  b.Method("Create", [](void*, MethodCall& c) {
    c.ReturnObject(TBuffer::Create(I(c, 0), I(c, 1), I(c, 2)).get());
  });
}

}  // namespace

// Fields are registered by member pointer under the names scripts use; colorface and FreeTextures
// are left out.
const ClassInfo& TBuffer::StaticClass() {
  return DescribeClass<TBuffer, Object>("TBuffer", [](auto& c) {
    c.template Field<&TBuffer::framebuffer>("framebuffer");
    c.template Field<&TBuffer::colorbuffer>("colorbuffer");
    c.template Field<&TBuffer::depthbuffer>("depthbuffer");
    c.template Field<&TBuffer::drawwidth>("drawwidth");
    c.template Field<&TBuffer::drawheight>("drawheight");
    c.template Field<&TBuffer::colorattachments>("colorattachments");
    c.template Field<&TBuffer::colorattachmentsarray>("colorattachmentsarray");
    DescribeMethods(c);
  });
}

// TCustomBuffer names TBuffer as its parent and registers no fields or methods of its own.
const ClassInfo& TCustomBuffer::StaticClass() {
  return DescribeClass<TCustomBuffer, TBuffer>("TCustomBuffer", [](auto&) {});
}

}  // namespace engine
