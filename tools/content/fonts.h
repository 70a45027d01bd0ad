// The game's four bitmap fonts, drawn from DejaVu Sans with the printable
// ASCII characters and the German letters of Windows-1252 that the game's
// texts use (Ä Ö Ü ß ä ö ü).
#pragma once

#include <string>

#include "tools/content/content_files.h"

namespace content {

// Codes of the German letters in Windows-1252.
inline constexpr int kGermanLetters[] = {0xC4, 0xD6, 0xDC, 0xDF, 0xE4, 0xF6, 0xFC};

void AddFonts(FileSet& files, const std::string& trueTypeFace);

}  // namespace content
