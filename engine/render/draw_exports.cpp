// Exports of 2D drawing and bitmap fonts. Fonts the host gets are pinned
// until FreeFont unpins them.
#include "engine/core/export_frame.h"
#include "engine/render/draw2d.h"
#include "engine/render/font.h"
#include "engine/texture/texture.h"

using namespace engine;

// Each export runs its engine call inside exports::Do, which returns the int this entry hands
// back. The arguments are converted inside the lambda, so a failing conversion passes through the
// same frame as the call.
ENGINE_EXPORT int SetBlend(int mode) {
  return exports::Do([&] { draw2d::SetBlend(mode); });
}

// color points at the floats that VecArg reads into a TVec4 (r, g, b, a).
ENGINE_EXPORT int SetColor(const float* color) {
  return exports::Do([&] { draw2d::SetColor(exports::VecArg<TVec4>(color, "color")); });
}

ENGINE_EXPORT int Plot(int x, int y) {
  return exports::Do([&] { draw2d::Plot(x, y); });
}

ENGINE_EXPORT int DrawLine(int x1, int y1, int x2, int y2) {
  return exports::Do([&] { draw2d::DrawLine(x1, y1, x2, y2); });
}

ENGINE_EXPORT int DrawRect(int x, int y, int width, int height) {
  return exports::Do([&] { draw2d::DrawRect(x, y, width, height); });
}

// A width or height of -1 takes the texture's own size, as in draw2d::DrawImage.
ENGINE_EXPORT int DrawImage(void* texture, int x, int y, int width, int height) {
  return exports::Do([&] { draw2d::DrawImage(exports::Arg<TTexture>(texture, "texture"), x, y, width, height); });
}

ENGINE_EXPORT void* LoadFont(const char* path) {
  return exports::Guard([&] { return exports::Pinned(draw2d::LoadFont(exports::Str(path))); });
}

// When OptArg yields null, the current font is cleared and the next text call loads the default
// font again.
ENGINE_EXPORT int SetFont(void* font) {
  return exports::Do([&] { draw2d::SetFont(exports::OptArg<TGLFont>(font, "font")); });
}

ENGINE_EXPORT int FreeFont(void* font) { return exports::Unpin(font); }

ENGINE_EXPORT int DrawText(const char* text, int x, int y) {
  return exports::Do([&] { draw2d::DrawText(exports::Str(text), x, y); });
}

// Guard passes back the call's own value rather than a status.
ENGINE_EXPORT int TextWidth(const char* text) {
  return exports::Guard([&] { return draw2d::TextWidth(exports::Str(text)); });
}

ENGINE_EXPORT int FontHeight(void) {
  return exports::Guard([] { return draw2d::FontHeight(); });
}
