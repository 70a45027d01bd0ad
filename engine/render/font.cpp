/*
 * Loads a bitmap font from two files, a texture at path + ".dds" and glyph metrics as key=value
 * lines at path + ".ini", then measures and draws 8-bit text as one textured quad per glyph.
 * Create must succeed before drawing, because LoadFontIni fills the glyph table F and CharLookup,
 * which maps byte codes to glyph numbers. TextLen and DrawText advance the pen by the same rule,
 * so a measured width matches the drawn one: a space adds SpaceWidth, and a glyph adds A before it
 * and C after it.
 */
#include "engine/render/font.h"

#include <GL/glew.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <string>

#include "engine/core/stream.h"
#include "engine/texture/texture_commands.h"

namespace engine {
namespace {

std::string_view SkipBlanks(std::string_view v) {
  while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
  return v;
}

}  // namespace

const ClassInfo& TGLFontInfo::StaticClass() {
  return DescribeClass<TGLFontInfo, Object>("TGLFontInfo");
}

const ClassInfo& TGLFont::StaticClass() {
  return DescribeClass<TGLFont, Object>("TGLFont");
}

// Blanks and a single '+' are skipped first because from_chars accepts neither. Anything after the
// digits is ignored, while non-numeric or out-of-range text gives 0, so " +12px" reads as 12.
int IniInt(std::string_view value) {
  value = SkipBlanks(value);
  if (!value.empty() && value.front() == '+') value.remove_prefix(1);
  int v = 0;
  const auto r = std::from_chars(value.data(), value.data() + value.size(), v);
  return r.ec == std::errc() ? v : 0;
}

// GetIniLineByKey has already turned commas into points, so "1,5" reads as 1.5. Unreadable text
// gives 0.
float IniFloat(std::string_view value) {
  value = SkipBlanks(value);
  if (!value.empty() && value.front() == '+') value.remove_prefix(1);
  float v = 0;
  const auto r = std::from_chars(value.data(), value.data() + value.size(), v);
  return r.ec == std::errc() ? v : 0.0f;
}

// Before a table is loaded, every slot is empty and every code maps to glyph 0.
TGLFont::TGLFont() : F(kTableSize), CharLookup(kTableSize, 0) {}

// A MaxHeight of 0 means the height is not yet known. If no glyph is taller than 0, it is searched
// again on each call.
int TGLFont::GetHeight() {
  if (MaxHeight == 0)
    for (const Ref<TGLFontInfo>& g : F)
      if (g) MaxHeight = std::max(MaxHeight, g->Hgt);
  return MaxHeight;
}

// If the texture fails to load, the result is 0 and the ini file is never read.
int TGLFont::Create(std::string_view path) {
  const std::string base(path);
  if (!LoadFontTexture(base + ".dds")) return 0;
  return LoadFontIni(base + ".ini");
}

// The corners go top-left, top-right, bottom-right, bottom-left at depth -z, with (u1, v1) at the
// top-left corner.
void TGLFont::DrawQuadRT(float left, float top, float right, float bottom, float u1, float v1, float u2, float v2,
                         float z) {
  glBegin(GL_QUADS);
  glTexCoord2f(u1, v1);
  glVertex3f(left, top, -z);
  glTexCoord2f(u2, v1);
  glVertex3f(right, top, -z);
  glTexCoord2f(u2, v2);
  glVertex3f(right, bottom, -z);
  glTexCoord2f(u1, v2);
  glVertex3f(left, bottom, -z);
  glEnd();
}

int TGLFont::LoadFontTexture(std::string_view path) {
  TexInd = LoadTexture(path, 0);
  return TexInd ? 1 : 0;
}

// The key must open the line: "1A=" must not find "11A=" or "21A=".
std::string TGLFont::GetIniLineByKey(std::string_view key) const {
  const std::string* found = nullptr;
  // A key whose only "=" ends it opens exactly the lines whose text up to
  // their first "=" is the key.
  if (!key.empty() && key.find('=') == key.size() - 1 && ini_names_for == ini_lines.size()) {
    // The index keeps the first line of each key, so this gives the same line that the scan below
    // would find.
    const auto at = ini_names.find(std::string(key));
    if (at != ini_names.end()) found = &ini_lines[at->second];
  } else {
    for (const std::string& line : ini_lines)
      if (std::string_view(line).starts_with(key)) {
        found = &line;
        break;
      }
  }
  if (!found) return std::string();
  const std::string& line = *found;
  // The value is the text between the first and second "=", so "3A=5=x" gives "5".
  const std::size_t eq = line.find('=');
  if (eq == std::string::npos) return std::string();
  const std::size_t end = line.find('=', eq + 1);
  std::string value = line.substr(eq + 1, end == std::string::npos ? std::string::npos : end - eq - 1);
  std::replace(value.begin(), value.end(), ',', '.');
  return value;
}

// The result is 0 only when the file cannot be opened. Empty lines are dropped.
int TGLFont::LoadFontIni(std::string_view path) {
  Ref<Stream> in = streams::OpenRead(path);
  if (!in) return 0;
  ini_lines.clear();
  while (!in->Eof()) {
    std::string line = in->ReadLine();
    if (!line.empty()) ini_lines.push_back(std::move(line));
  }
  in->Close();
  ini_names.clear();
  for (std::size_t i = 0; i < ini_lines.size(); ++i) {
    const std::size_t eq = ini_lines[i].find('=');
    if (eq != std::string::npos) ini_names.emplace(ini_lines[i].substr(0, eq + 1), i);
  }
  // This records which line list the index was built for, and GetIniLineByKey uses the index only
  // while the two sizes agree.
  ini_names_for = ini_lines.size();

  // A table may claim more glyphs than there are slots, or fewer than none.
  NUMFONTS = std::clamp(IniInt(GetIniLineByKey("NumFont")), 0, kTableSize);
  SpaceWidth = IniInt(GetIniLineByKey("SpaceWidth"));
  MaxHeight = 0;
  // The old glyphs and lookups are cleared so that a smaller second table leaves none of them
  // behind.
  std::fill(F.begin(), F.end(), nullptr);
  std::fill(CharLookup.begin(), CharLookup.end(), 0);
  for (int i = 0; i < NUMFONTS; ++i) {
    const std::string n = std::to_string(i);
    Ref<TGLFontInfo> g = New<TGLFontInfo>();
    g->charCode = GetIniLineByKey(n + "Char=");
    const int code = IniInt(g->charCode);
    // Code 0 and codes outside the table get no lookup. When two glyphs claim the same code, the
    // later one wins.
    if (code >= 1 && code < kTableSize) CharLookup[static_cast<std::size_t>(code)] = i;
    g->A = IniInt(GetIniLineByKey(n + "A="));
    g->C = IniInt(GetIniLineByKey(n + "C="));
    g->Wid = IniInt(GetIniLineByKey(n + "Wid="));
    g->Hgt = IniInt(GetIniLineByKey(n + "Hgt="));
    g->x1 = IniFloat(GetIniLineByKey(n + "X1="));
    g->y1 = IniFloat(GetIniLineByKey(n + "Y1="));
    g->x2 = IniFloat(GetIniLineByKey(n + "X2="));
    g->y2 = IniFloat(GetIniLineByKey(n + "Y2="));
    F[static_cast<std::size_t>(i)] = std::move(g);
  }
  return 1;
}

// Texts are 8-bit (Windows-1252): every byte is a code 0 to 255. Code 255
// has no lookup slot and, like every code without an entry, takes glyph 0.
TGLFontInfo* TGLFont::Glyph(unsigned char code) const {
  // With NUMFONTS at 0, index 0 fails the bound and the byte draws nothing.
  const int index = code < kTableSize ? CharLookup[code] : 0;
  return index >= 0 && index < NUMFONTS ? F[static_cast<std::size_t>(index)].get() : nullptr;
}

// Advances add up in 64 bits: a damaged table's metrics (any int each)
// cannot overflow a text's width or pen position; a width beyond int's
// range is clamped to it.
int TGLFont::TextLen(std::string_view text) {
  std::int64_t width = 0;
  for (const char ch : text) {
    const auto code = static_cast<unsigned char>(ch);
    if (code == ' ') {
      width += SpaceWidth;
    } else if (const TGLFontInfo* g = Glyph(code)) {
      width += std::int64_t{g->A} + g->C;
    }
  }
  return static_cast<int>(std::clamp<std::int64_t>(width, std::numeric_limits<int>::min(),
                                                   std::numeric_limits<int>::max()));
}

// Face culling is switched off for the glyph quads and switched back on afterwards, whatever its
// state was before. The texture target is enabled only while a valid texture is bound.
void TGLFont::DrawText(int x, int y, std::string_view text, float z) {
  if (text.empty()) return;
  GLenum target = 0;
  if (TexInd && TexInd->IsValid()) {
    target = static_cast<GLenum>(TexInd->Target());
    glEnable(target);
    TexInd->Bind(0);
  }
  glDisable(GL_CULL_FACE);
  std::int64_t pen = x;
  for (const char ch : text) {
    const auto code = static_cast<unsigned char>(ch);
    if (code == ' ') {
      pen += SpaceWidth;
      continue;
    }
    const TGLFontInfo* g = Glyph(code);
    if (!g) continue;
    // With the pen at 10, A = 1, Wid = 8 and C = 9, the quad spans x = 11 to 19 and the pen moves
    // to 20.
    const std::int64_t left = pen + g->A;
    DrawQuadRT(static_cast<float>(left), static_cast<float>(y), static_cast<float>(left + g->Wid),
               static_cast<float>(std::int64_t{y} + g->Hgt), g->x1, g->y1, g->x2, g->y2, z);
    pen = left + g->C;
  }
  glEnable(GL_CULL_FACE);
  if (target) glDisable(target);
}

}  // namespace engine
