// A small software canvas for the content's pictures: colours in floats,
// shapes drawn with anti-aliased edges from their signed distance, text
// drawn with FreeType, and the DDS files made from a finished picture.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <functional>
#include <string>
#include <vector>

#include "tools/content/content_files.h"

namespace content {

struct Color {
  float r = 0, g = 0, b = 0, a = 1;
};
Color Rgb(int r, int g, int b, float a = 1);
Color Mix(const Color& x, const Color& y, float t);

// A TrueType face at one pixel size.
class Typeface {
 public:
  Typeface(const std::string& path, int pixelSize);
  ~Typeface();
  Typeface(const Typeface&) = delete;
  Typeface& operator=(const Typeface&) = delete;

  // The advance of a text in pixels.
  int Width(const std::u32string& text) const;
  // Ascender and descender in whole pixels.
  int Ascender() const;
  int Descender() const;
  FT_Face Face() const { return face_; }

 private:
  FT_Library library_ = nullptr;
  FT_Face face_ = nullptr;
};

class Canvas {
 public:
  Canvas(int width, int height, Color fill = {0, 0, 0, 0});

  int Width() const { return width_; }
  int Height() const { return height_; }
  Color& At(int x, int y) { return pixels_[static_cast<std::size_t>(y) * width_ + x]; }
  const Color& At(int x, int y) const { return pixels_[static_cast<std::size_t>(y) * width_ + x]; }

  // Lays `c` over a pixel with the coverage (0 to 1) times its alpha.
  void Blend(int x, int y, const Color& c, float coverage = 1);
  // Every pixel from a function of its centre (x + 0.5, y + 0.5).
  void Shade(const std::function<Color(float x, float y)>& fn);
  // Lays `c` wherever the signed distance (negative inside) of a shape is
  // below half a pixel, with the edge pixels partly covered; only the box
  // x0..x1, y0..y1 is visited.
  void Fill(const std::function<float(float x, float y)>& distance, float x0, float y0, float x1, float y1,
            const Color& c);

  void Rect(float x0, float y0, float x1, float y1, const Color& c, float radius = 0);
  // The outline of a rounded rectangle, `thickness` wide, inside the box.
  void Frame(float x0, float y0, float x1, float y1, float thickness, const Color& c, float radius = 0);
  void Disc(float cx, float cy, float r, const Color& c);
  void Ring(float cx, float cy, float r, float thickness, const Color& c);
  void Line(float x0, float y0, float x1, float y1, float width, const Color& c);
  // Vertical gradient over the box from `top` to `bottom`.
  void Gradient(float x0, float y0, float x1, float y1, const Color& top, const Color& bottom);
  // Text with its left end at x and its baseline at y.
  void Text(const Typeface& face, const std::u32string& text, float x, float y, const Color& c);
  // Text centred in the box, horizontally and on the capital height.
  void CenteredText(const Typeface& face, const std::u32string& text, float x0, float y0, float x1, float y1,
                    const Color& c);

  // Pixels as B, G, R, A bytes, rows from the top.
  Bytes BGRA() const;

 private:
  int width_, height_;
  std::vector<Color> pixels_;
};

// Signed distance of a point to a rounded box (negative inside).
float BoxDistance(float x, float y, float x0, float y0, float x1, float y1, float radius);

// A DDS file of one uncompressed level (32-bit B, G, R, A): the form for
// the interface's pictures, drawn pixel for pixel.
Bytes InterfaceDDS(const Canvas& canvas);

}  // namespace content
