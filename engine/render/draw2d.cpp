#include "engine/render/draw2d.h"

#include <GL/glew.h>

#include <algorithm>
#include <cstdlib>

#include "engine/core/error.h"
#include "engine/material/shader_environment.h"
#include "engine/platform/graphics.h"
#include "engine/render/font.h"
#include "engine/texture/hooks.h"
#include "engine/texture/texture.h"

namespace engine {
namespace draw2d {
namespace {

// The engine-wide 2D state, made at library start and never destroyed.
struct State {
  int blend = kBlendNone;
  TVec4 color{1, 1, 1, 1};
  std::optional<TVec4> viewport;
  Ref<TGLFont> font;
  TVec2 imageScale{1, 1};
};

State& Draw2DS() {
  static auto* s = new State;
  return *s;
}

void BlendSetup() {
  switch (Draw2DS().blend) {
    case kBlendAlpha:
      glEnable(GL_BLEND);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      break;
    case kBlendAdd:
      glEnable(GL_BLEND);
      glBlendFunc(GL_ONE, GL_ONE);
      break;
    case kBlendMultiply:
      glEnable(GL_BLEND);
      glBlendFunc(GL_ZERO, GL_SRC_COLOR);
      break;
    case kBlendModulate2:
      glEnable(GL_BLEND);
      glBlendFunc(GL_DST_COLOR, GL_SRC_COLOR);
      break;
    case kBlendAlphaTest:
      glEnable(GL_ALPHA_TEST);
      glAlphaFunc(GL_GREATER, 0.5f);
      break;
    default: break;
  }
}

void ApplyColor() {
  const TVec4& c = Draw2DS().color;
  glColor4f(c.x, c.y, c.z, c.w);
}

// The resting state every 2D draw returns to. The alpha test goes off too,
// after points and lines as well: left on, it would thin out every later
// draw, 3D included.
void RestoreState() {
  glColor4f(1, 1, 1, 1);
  glDisable(GL_BLEND);
  glDisable(GL_ALPHA_TEST);
}

void Vertex2D(float x, float y) { glVertex2f(x, y); }

// Lines longer than this go to the GL line rasteriser instead of being
// stepped pixel by pixel.
constexpr long long kLongestSteppedLine = 1 << 16;

// A line from pixel (x1, y1) to pixel (x2, y2), both included, each pixel
// lit once. GL's line rules leave out the end pixel, and drivers differ on
// the start pixel too (llvmpipe drops it for lines running down the
// window), so the line is stepped here (Bresenham) and every pixel drawn as
// a point at its centre: the same pixels everywhere, and blending applies
// once per pixel. A line too long to step runs between the pixel centres on
// GL's rules, with a point for its end pixel. `uv` gives the texture
// coordinate at a pixel centre.
template <class UV>
void PixelLine(int x1, int y1, int x2, int y2, UV&& uv) {
  const long long dx = std::llabs(static_cast<long long>(x2) - x1);
  const long long dy = -std::llabs(static_cast<long long>(y2) - y1);
  if (std::max(dx, -dy) > kLongestSteppedLine) {
    const float ax = static_cast<float>(x1) + 0.5f, ay = static_cast<float>(y1) + 0.5f;
    const float bx = static_cast<float>(x2) + 0.5f, by = static_cast<float>(y2) + 0.5f;
    glBegin(GL_LINES);
    uv(ax, ay);
    Vertex2D(ax, ay);
    uv(bx, by);
    Vertex2D(bx, by);
    glEnd();
    glBegin(GL_POINTS);
    uv(bx, by);
    Vertex2D(bx, by);
    glEnd();
    return;
  }
  const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
  long long error = dx + dy;
  glBegin(GL_POINTS);
  for (int x = x1, y = y1;;) {
    const float cx = static_cast<float>(x) + 0.5f, cy = static_cast<float>(y) + 0.5f;
    uv(cx, cy);
    Vertex2D(cx, cy);
    if (x == x2 && y == y2) break;
    const long long twice = 2 * error;
    if (twice >= dy) error += dy, x += sx;
    if (twice <= dx) error += dx, y += sy;
  }
  glEnd();
}

void NoUV(float, float) {}

// One pixel, as a point at its centre.
template <class UV>
void PixelPoint(int x, int y, UV&& uv) {
  const float cx = static_cast<float>(x) + 0.5f, cy = static_cast<float>(y) + 0.5f;
  glBegin(GL_POINTS);
  uv(cx, cy);
  Vertex2D(cx, cy);
  glEnd();
}

int FarCorner(int from, int size) {
  constexpr long long kFar = 1 << 30;
  return static_cast<int>(std::clamp(static_cast<long long>(from) + size, -kFar, kFar));
}

// A coordinate in whole pixels; what no int can hold is clamped.
int WholePixels(float v) {
  if (!(v == v)) return 0;
  return static_cast<int>(std::clamp(v, -1.0e9f, 1.0e9f));
}

TGLFont* CurrentOrDefaultFont() {
  if (!Draw2DS().font) Draw2DS().font = LoadFont(kDefaultFont);
  return Draw2DS().font.get();
}

}  // namespace

void SetBlend(int mode) { Draw2DS().blend = mode; }
int GetBlend() { return Draw2DS().blend; }

void SetColor(const TVec4& color) { Draw2DS().color = color; }
const TVec4& GetColor() { return Draw2DS().color; }

// The scissor box counts from the bottom of the target that is current now,
// which need not be the window.
void SetViewport(const std::optional<TVec4>& rect) {
  Draw2DS().viewport = rect;
  if (!rect) {
    glDisable(GL_SCISSOR_TEST);
    return;
  }
  int width = 0, height = 0;
  CurrentBufferSize(width, height);
  const int x = WholePixels(rect->x), y = WholePixels(rect->y);
  const int w = std::max(0, WholePixels(rect->z)), h = std::max(0, WholePixels(rect->w));
  glEnable(GL_SCISSOR_TEST);
  glScissor(x, height - h - y, w, h);
}

TVec4 GetViewport() {
  if (Draw2DS().viewport) return *Draw2DS().viewport;
  return {0, 0, static_cast<float>(platform::GraphicsWidth()), static_cast<float>(platform::GraphicsHeight())};
}

const TVec2& ImageScale() { return Draw2DS().imageScale; }

void Plot(int x, int y) {
  BlendSetup();
  ApplyColor();
  PixelPoint(x, y, NoUV);
  RestoreState();
}

void DrawLine(int x1, int y1, int x2, int y2) {
  if (x1 == x2 && y1 == y2) {
    Plot(x1, y1);
    return;
  }
  BlendSetup();
  ApplyColor();
  PixelLine(x1, y1, x2, y2, NoUV);
  RestoreState();
}

void DrawRect(int x, int y, int w, int h) {
  if (w == 0 || h == 0) return;
  // The far corner, kept inside int (so far out nothing shows anyway).
  const int xe = FarCorner(x, w), ye = FarCorner(y, h);
  w = xe - x, h = ye - y;
  // The pixels a quad from (x, y) to (xe, ye) covers, whichever way its
  // sides run.
  const int px0 = std::min(x, xe), px1 = std::max(x, xe) - 1;
  const int py0 = std::min(y, ye), py1 = std::max(y, ye) - 1;
  const TVec2 s = Draw2DS().imageScale;
  if (px0 == px1 || py0 == py1) {
    // One pixel wide or high: a point or a line over exactly those pixels,
    // with the texture coordinates the quad would give at each pixel centre.
    const float fx = static_cast<float>(x), fy = static_cast<float>(y);
    const float fw = static_cast<float>(w), fh = static_cast<float>(h);
    const auto uv = [&](float cx, float cy) { glTexCoord2f((cx - fx) / fw * s.x, (cy - fy) / fh * s.y); };
    BlendSetup();
    ApplyColor();
    if (px0 == px1 && py0 == py1)
      PixelPoint(px0, py0, uv);
    else
      PixelLine(px0, py0, px1, py1, uv);
    RestoreState();
    return;
  }
  BlendSetup();
  glFrontFace(static_cast<long long>(w) * h < 0 ? GL_CW : GL_CCW);
  glDisable(GL_CULL_FACE);
  ApplyColor();
  const float x0 = static_cast<float>(x), y0 = static_cast<float>(y);
  const float x1 = static_cast<float>(xe), y1 = static_cast<float>(ye);
  glBegin(GL_QUADS);
  glTexCoord2f(0, 0);
  Vertex2D(x0, y0);
  glTexCoord2f(0, s.y);
  Vertex2D(x0, y1);
  glTexCoord2f(s.x, s.y);
  Vertex2D(x1, y1);
  glTexCoord2f(s.x, 0);
  Vertex2D(x1, y0);
  glEnd();
  RestoreState();
  glFrontFace(GL_CCW);
  glEnable(GL_CULL_FACE);
}

void DrawImage(TTexture& texture, int x, int y, int w, int h) {
  if (w == -1) w = texture.Width(0);
  if (h == -1) h = texture.Height(0);
  const auto target = static_cast<GLenum>(texture.Target());
  texture.Bind(0);
  // A rectangle texture is addressed in pixels.
  if (target == GL_TEXTURE_RECTANGLE)
    Draw2DS().imageScale = {static_cast<float>(texture.Width(0)), static_cast<float>(texture.Height(0))};
  glEnable(target);
  DrawRect(x, y, w, h);
  glDisable(target);
  Draw2DS().imageScale = {1, 1};
}

Ref<TGLFont> LoadFont(std::string_view path) {
  Ref<TGLFont> font = New<TGLFont>();
  return font->Create(path) ? font : nullptr;
}

void SetFont(TGLFont* font) { Draw2DS().font = Ref<TGLFont>(font); }
TGLFont* GetFont() { return Draw2DS().font.get(); }

void DrawText(std::string_view text, int x, int y) {
  TGLFont* font = CurrentOrDefaultFont();
  if (!font) RuntimeError("Failed to load default font.");
  BlendSetup();
  ApplyColor();
  font->DrawText(x, y, text, 0);
  RestoreState();
}

int TextWidth(std::string_view text) {
  TGLFont* font = CurrentOrDefaultFont();
  return font ? font->TextLen(text) : 0;
}

int FontHeight() {
  TGLFont* font = CurrentOrDefaultFont();
  return font ? font->GetHeight() : 0;
}

}  // namespace draw2d

namespace render {

void InitDraw2D() {
  class_registry::Register(TGLFontInfo::StaticClass());
  class_registry::Register(TGLFont::StaticClass());
  draw2d::Draw2DS();
  textures::Hooks().drawImage = [](TTexture& texture, float x, float y, float width, float height) {
    draw2d::DrawImage(texture, draw2d::WholePixels(x), draw2d::WholePixels(y), draw2d::WholePixels(width),
                      draw2d::WholePixels(height));
  };
}

}  // namespace render
}  // namespace engine
