/*
 * Draws interface images on a canvas of float RGBA pixels and packs them into DDS bytes. Shapes
 * are signed distance functions: Fill evaluates one at each pixel centre near its bounds, turns
 * the distance into coverage and composites the colour through Blend, which Text also feeds with
 * the coverage of FreeType glyph bitmaps. Typeface holds the FreeType library and face used for
 * measuring and drawing; BGRA turns the finished pixels into bytes for InterfaceDDS.
 */
#include "tools/content/raster.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "tools/embedded/dds_image.h"

namespace content {

Color Rgb(int r, int g, int b, float a) { return {r / 255.0f, g / 255.0f, b / 255.0f, a}; }

Color Mix(const Color& x, const Color& y, float t) {
  return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
}

// A constructor that throws runs no destructor, so each failure releases what was made before it.
Typeface::Typeface(const std::string& path, int pixelSize) {
  if (FT_Init_FreeType(&library_)) throw std::runtime_error("FreeType did not start");
  if (FT_New_Face(library_, path.c_str(), 0, &face_)) {
    FT_Done_FreeType(library_);
    throw std::runtime_error("cannot read the font " + path);
  }
  if (FT_Set_Pixel_Sizes(face_, 0, static_cast<FT_UInt>(pixelSize))) {
    FT_Done_Face(face_);
    FT_Done_FreeType(library_);
    throw std::runtime_error("cannot size the font " + path);
  }
}

Typeface::~Typeface() {
  FT_Done_Face(face_);
  FT_Done_FreeType(library_);
}

int Typeface::Width(const std::u32string& text) const {
  long total = 0;
  for (char32_t ch : text) {
    if (FT_Load_Char(face_, ch, FT_LOAD_DEFAULT)) throw std::runtime_error("cannot measure a character");
    total += face_->glyph->advance.x;
  }
  // Advances are in 1/64 pixel; the sum is rounded to the nearest pixel, e.g. 650 gives (650 + 32)
  // >> 6 = 10.
  return static_cast<int>((total + 32) >> 6);
}

// Both metrics round up to whole pixels; FreeType's descender is negative, so it is negated into a
// positive depth.
int Typeface::Ascender() const { return static_cast<int>((face_->size->metrics.ascender + 63) >> 6); }
int Typeface::Descender() const { return static_cast<int>((-face_->size->metrics.descender + 63) >> 6); }

Canvas::Canvas(int width, int height, Color fill)
    : width_(width), height_(height), pixels_(static_cast<std::size_t>(width) * height, fill) {}

void Canvas::Blend(int x, int y, const Color& c, float coverage) {
  // Pixels off the canvas are dropped, so shapes may reach past its edges.
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  const float a = std::clamp(c.a * coverage, 0.0f, 1.0f);
  if (a <= 0) return;
  Color& d = At(x, y);
  // Source over a non-premultiplied destination: a half-covered colour over an opaque pixel gives
  // alpha 1 and an even mix, and over a transparent pixel it keeps the source colour at alpha a.
  const float outA = a + d.a * (1 - a);
  if (outA <= 0) return;
  auto mix = [&](float s, float t) { return (s * a + t * d.a * (1 - a)) / outA; };
  d = {mix(c.r, d.r), mix(c.g, d.g), mix(c.b, d.b), outA};
}

void Canvas::Shade(const std::function<Color(float, float)>& fn) {
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) At(x, y) = fn(x + 0.5f, y + 0.5f);
}

void Canvas::Fill(const std::function<float(float, float)>& distance, float x0, float y0, float x1, float y1,
                  const Color& c) {
  const int ix0 = std::max(0, static_cast<int>(std::floor(x0)) - 1);
  const int iy0 = std::max(0, static_cast<int>(std::floor(y0)) - 1);
  const int ix1 = std::min(width_, static_cast<int>(std::ceil(x1)) + 1);
  const int iy1 = std::min(height_, static_cast<int>(std::ceil(y1)) + 1);
  for (int y = iy0; y < iy1; ++y)
    for (int x = ix0; x < ix1; ++x) {
      // Distance is negative inside, so coverage ramps over one pixel: -0.5 or less is full, 0
      // half, 0.5 or more none; the bounds grow a pixel for that edge and are cut to the canvas.
      const float cover = std::clamp(0.5f - distance(x + 0.5f, y + 0.5f), 0.0f, 1.0f);
      if (cover > 0) Blend(x, y, c, cover);
    }
}

float BoxDistance(float x, float y, float x0, float y0, float x1, float y1, float radius) {
  const float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
  // The radius shrinks the half sizes and is taken off the result again, rounding the corners. For
  // the box 0..10, radius 0, the point (12, 5) gives qx = 2, qy = -5 and distance 2; the centre
  // gives -5.
  const float hx = (x1 - x0) / 2 - radius, hy = (y1 - y0) / 2 - radius;
  const float qx = std::fabs(x - cx) - hx, qy = std::fabs(y - cy) - hy;
  const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
  return outside + std::min(std::max(qx, qy), 0.0f) - radius;
}

void Canvas::Rect(float x0, float y0, float x1, float y1, const Color& c, float radius) {
  Fill([&](float x, float y) { return BoxDistance(x, y, x0, y0, x1, y1, radius); }, x0, y0, x1, y1, c);
}

void Canvas::Frame(float x0, float y0, float x1, float y1, float thickness, const Color& c, float radius) {
  Fill(
      [&](float x, float y) {
        const float outer = BoxDistance(x, y, x0, y0, x1, y1, radius);
        const float inner = BoxDistance(x, y, x0 + thickness, y0 + thickness, x1 - thickness, y1 - thickness,
                                        std::max(0.0f, radius - thickness));
        // Inside the outer box and outside the inner one; the inner radius shrinks by the
        // thickness, not below 0, so the band keeps its width round the corners.
        return std::max(outer, -inner);
      },
      x0, y0, x1, y1, c);
}

void Canvas::Disc(float cx, float cy, float r, const Color& c) {
  Fill([&](float x, float y) { return std::hypot(x - cx, y - cy) - r; }, cx - r, cy - r, cx + r, cy + r, c);
}

void Canvas::Ring(float cx, float cy, float r, float thickness, const Color& c) {
  Fill([&](float x, float y) { return std::fabs(std::hypot(x - cx, y - cy) - r) - thickness / 2; }, cx - r - thickness,
       cy - r - thickness, cx + r + thickness, cy + r + thickness, c);
}

void Canvas::Line(float x0, float y0, float x1, float y1, float width, const Color& c) {
  const float dx = x1 - x0, dy = y1 - y0;
  // The floor on the squared length keeps a zero-length line from dividing by zero; it then draws
  // a disc of diameter width.
  const float len2 = std::max(dx * dx + dy * dy, 1e-6f);
  Fill(
      [&](float x, float y) {
        const float t = std::clamp(((x - x0) * dx + (y - y0) * dy) / len2, 0.0f, 1.0f);
        return std::hypot(x - (x0 + t * dx), y - (y0 + t * dy)) - width / 2;
      },
      std::min(x0, x1) - width, std::min(y0, y1) - width, std::max(x0, x1) + width, std::max(y0, y1) + width, c);
}

void Canvas::Gradient(float x0, float y0, float x1, float y1, const Color& top, const Color& bottom) {
  for (int y = std::max(0, static_cast<int>(y0)); y < std::min(height_, static_cast<int>(std::ceil(y1))); ++y) {
    // Each row takes the colour at its centre, from top at y0 to bottom at y1, over a span of at
    // least 1; rows are blended, so a translucent gradient lets what lies below show.
    const float t = std::clamp((y + 0.5f - y0) / std::max(1.0f, y1 - y0), 0.0f, 1.0f);
    const Color c = Mix(top, bottom, t);
    for (int x = std::max(0, static_cast<int>(x0)); x < std::min(width_, static_cast<int>(std::ceil(x1))); ++x)
      Blend(x, y, c);
  }
}

void Canvas::Text(const Typeface& face, const std::u32string& text, float x, float y, const Color& c) {
  FT_Face f = face.Face();
  // The pen runs in 1/64 pixel like FreeType's advances; y is the baseline, and a glyph's top sits
  // bitmap_top above it since rows grow downward.
  long pen = static_cast<long>(std::lround(x * 64));
  const int baseline = static_cast<int>(std::lround(y));
  for (char32_t ch : text) {
    if (FT_Load_Char(f, ch, FT_LOAD_RENDER)) throw std::runtime_error("cannot render a character");
    const FT_GlyphSlot g = f->glyph;
    const int left = static_cast<int>((pen + 32) >> 6) + g->bitmap_left;
    const int top = baseline - g->bitmap_top;
    for (unsigned row = 0; row < g->bitmap.rows; ++row) {
      // Rows are pitch bytes apart; each byte is one pixel's coverage.
      const unsigned char* src = g->bitmap.buffer + static_cast<std::ptrdiff_t>(row) * g->bitmap.pitch;
      for (unsigned col = 0; col < g->bitmap.width; ++col)
        if (src[col]) Blend(left + static_cast<int>(col), top + static_cast<int>(row), c, src[col] / 255.0f);
    }
    pen += g->advance.x;
  }
}

void Canvas::CenteredText(const Typeface& face, const std::u32string& text, float x0, float y0, float x1, float y1,
                          const Color& c) {
  const float w = static_cast<float>(face.Width(text));
  // Centre the capitals: their height is about 0.73 of the ascender.
  const float capital = 0.73f * static_cast<float>(face.Ascender());
  // The baseline goes half the capital height below the box's centre: for y 0..40 and an ascender
  // of 20, capital is 14.6 and the baseline round(27.3) = 27.
  Text(face, text, std::round((x0 + x1 - w) / 2), std::round((y0 + y1 + capital) / 2), c);
}

Bytes Canvas::BGRA() const {
  Bytes out(pixels_.size() * 4);
  auto byte = [](float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
  for (std::size_t i = 0; i < pixels_.size(); ++i) {
    const Color& c = pixels_[i];
    // Bytes go blue, green, red, alpha, each clamped to 0..1 and rounded, colours not
    // premultiplied.
    out[4 * i] = byte(c.b);
    out[4 * i + 1] = byte(c.g);
    out[4 * i + 2] = byte(c.r);
    out[4 * i + 3] = byte(c.a);
  }
  return out;
}

Bytes InterfaceDDS(const Canvas& canvas) {
  embedgen::Image image(canvas.Width(), canvas.Height(), 4);
  image.pixels = canvas.BGRA();
  return embedgen::EncodeDDS(image);
}

}  // namespace content
