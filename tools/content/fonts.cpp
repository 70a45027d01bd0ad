#include "tools/content/fonts.h"

#include "tools/embedded/bitmap_font.h"

namespace content {

void AddFonts(FileSet& files, const std::string& trueTypeFace) {
  // The sizes are the em in pixels. The "7px" font is drawn at 9: at 7 its
  // lower-case letters would be 4 pixels high and no longer read.
  struct Font {
    const char* name;
    int pixels;
  };
  const Font fonts[] = {
      {"font_normal", 12},
      {"font_arial_7px", 9},
      {"font_arial_11px", 11},
      {"font_default_18px", 18},
  };
  for (const Font& f : fonts) {
    embedgen::FontDesign design;
    design.description = std::string(f.name) + ": DejaVu Sans, " + std::to_string(f.pixels) +
                       " pixels, ASCII and the German letters of Windows-1252.";
    design.glyphs = embedgen::PrintableAscii();
    // Windows-1252 agrees with Unicode on these letters.
    for (int code : kGermanLetters) design.glyphs.push_back({code, static_cast<std::uint32_t>(code)});
    design.charSize64 = f.pixels * 64;
    design.dpi = 72;
    const embedgen::FontFiles made = embedgen::RenderBitmapFont(trueTypeFace, design);
    files.Add(std::string(f.name) + ".ini", made.ini);
    files.Add(std::string(f.name) + ".dds", made.dds);
  }
}

}  // namespace content
