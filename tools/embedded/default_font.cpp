/*
 * Fills a FontDesign with the default font's fixed settings, renders it and checks both outputs'
 * byte sizes.
 */
#include "default_font.h"

#include <stdexcept>

#include "bitmap_font.h"

namespace embedgen {

FontFiles RenderDefaultFont(const std::string& trueTypePath) {
  FontDesign design;
  design.description = "Arial9, the engine's default font: DejaVu Sans at 9 points, 96 dpi.";
  design.glyphs = PrintableAscii();
  design.charSize64 = 9 * 64;
  design.dpi = 96;
  design.glyphHeight = 17;
  design.spaceWidth = 3;
  design.atlasWidth = design.atlasHeight = 128;
  design.tableBytes = kFontIniBytes;
  FontFiles files = RenderBitmapFont(trueTypePath, design);
  // The DDS size follows from the 128 x 128 four-channel atlas: 128 + 128 * 128 * 4 = 65664.
  if (files.ini.size() != kFontIniBytes || files.dds.size() != kFontDDSBytes)
    throw std::runtime_error("the font files do not have their fixed sizes");
  return files;
}

}  // namespace embedgen
