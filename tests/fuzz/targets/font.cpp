// Glyph tables of bitmap fonts (the ".ini" of a font): the table read, then
// every character measured as text drawing measures it.
#include "engine/render/font.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Start();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FreshFolder();
  const std::string path = fuzz::WriteFile("font.ini", fuzz::Text(data, size));
  auto font = engine::New<engine::TGLFont>();
  if (!font->LoadFontIni(path)) {
    fuzz::Clean();
    return 0;
  }
  std::string all;
  for (int c = 1; c < 256; ++c) all.push_back(static_cast<char>(c));
  (void)font->TextLen(all);
  (void)font->GetHeight();
  (void)font->GetIniLineByKey("NumFonts");
  fuzz::Clean();
  return 0;
}
