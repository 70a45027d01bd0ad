// 2D drawing into the current render target (buffer.h) in whole pixels from
// its top left: points, lines, filled rectangles, textured images and text in
// bitmap fonts (font.h), with one engine-wide drawing colour, blend mode,
// optional scissor viewport and current font. After each draw the engine's
// resting state is back: colour white, blending and alpha test off.
#pragma once

#include <optional>
#include <string_view>

#include "engine/core/object.h"
#include "engine/core/vec2.h"
#include "engine/core/vec4.h"

namespace engine {

class TGLFont;
class TTexture;

namespace draw2d {

// Blend modes of SetBlend.
enum BlendMode : int {
  kBlendNone = 0,      // the blend state is left as it is
  kBlendAlpha = 1,     // source alpha, one minus source alpha
  kBlendAdd = 2,       // one, one
  kBlendMultiply = 3,  // zero, source colour
  kBlendModulate2 = 4, // destination colour, source colour
  kBlendAlphaTest = 5, // the alpha test on (alpha above 0.5 passes)
};

// The embedded default font, made current by text drawing when none is.
inline constexpr std::string_view kDefaultFont = "incbin::Arial9";

//@lua include engine/render/font.h
//@lua include engine/texture/texture.h
//@lua global void SetBlend(int mode)
void SetBlend(int mode);
int GetBlend();
// The drawing colour; also the clear colour of ClearBuffer.
//@lua global void SetColor(TVec4& color)
//@lua global void SetColorf(float r, float g, float b, float a) = SetColor(TVec4{r, g, b, a})
void SetColor(const TVec4& color);
// The colour that leaves what is drawn as it is.
inline constexpr TVec4 kWhite{1, 1, 1, 1};
const TVec4& GetColor();
// With a rectangle (x, y, width, height) from the top left: stores it and
// switches the scissor test on over it; with none: clears it and switches
// the scissor test off.
//@lua global void SetViewport(TVec4* rect)
//@+ = SetViewport(rect ? std::optional<TVec4>(*rect) : std::optional<TVec4>())
void SetViewport(const std::optional<TVec4>& rect);
// The viewport, or (0, 0, graphics width, graphics height) when none is set.
//@lua global TVec4 GetViewport()
TVec4 GetViewport();
// The texture coordinates the far corner of a rectangle gets (1, 1 but
// while a rectangle texture is drawn).
const TVec2& ImageScale();

//@lua global void Plot(int x, int y)
void Plot(int x, int y);
// Both end pixels included.
//@lua global void DrawLine(int x1, int y1, int x2, int y2)
void DrawLine(int x1, int y1, int x2, int y2);
// A filled rectangle over the pixels x .. x + w - 1 and y .. y + h - 1
// (negative sizes extend the other way).
//@lua global void DrawRect(int x, int y, int width, int height)
void DrawRect(int x, int y, int w, int h);
// A textured rectangle; -1 for w or h takes the texture's width or height.
//@lua global void DrawImage(TTexture& texture, int x, int y, int width, int height)
void DrawImage(TTexture& texture, int x, int y, int w, int h);

// A font from the file pair path.dds and path.ini, or null.
//@lua global TGLFont LoadFont(string path)
Ref<TGLFont> LoadFont(std::string_view path);
//@lua global void SetFont(TGLFont* font)
void SetFont(TGLFont* font);
//@lua global TGLFont GetFont()
TGLFont* GetFont();
// Draws with the current font (the default font when none is current; the
// error "Failed to load default font." when that cannot be loaded).
//@lua global void DrawText(string text, int x, int y)
void DrawText(std::string_view text, int x, int y);
// Width and height with the current font (the default font when none is
// current); 0 when no font can be had.
//@lua global int TextWidth(string text)
int TextWidth(std::string_view text);
//@lua global int FontHeight()
int FontHeight();

}  // namespace draw2d

namespace render {
// Registers the font classes, installs texture drawing (TTexture::Draw) and
// sets the 2D defaults. Part of the render module's start-up.
void InitDraw2D();
}  // namespace render

}  // namespace engine
