// The engine's default bitmap font "Arial9": a glyph texture and its INI
// glyph table, rendered from a TrueType face. The engine fixes what the pair
// looks like from outside: 95 glyphs for the codes 32 to 126 in order (glyph
// 0 is the space), space width 3, glyphs 17 pixels high, and the byte sizes
// below. We draw it from DejaVu Sans, a free font.
#pragma once

#include <cstddef>
#include <string>

#include "bitmap_font.h"

namespace embedgen {

inline constexpr std::size_t kFontIniBytes = 9872;
inline constexpr std::size_t kFontDDSBytes = 65664;  // 128 x 128, B, G, R, A

// Renders the font from a TrueType file at 9 points and 96 dots per inch.
// Throws std::runtime_error when the face cannot be read or the result does
// not have the fixed sizes.
FontFiles RenderDefaultFont(const std::string& trueTypePath);

}  // namespace embedgen
