// MAT material files: text lines of a key, "=" and a value.
//
// Each line is trimmed and everything from the first "//" on is a comment
// (also inside double quotes). The key is the trimmed text before the first
// "="; the value is the text between the first and a second "=" (anything
// after a second "=" is dropped), trimmed, with every double quote removed.
// Lines without "=" are ignored; keys compare in lower case; numbers are read
// from the start of the text, and text that does not start with one reads
// as 0.
#pragma once

#include <string>
#include <string_view>

#include "engine/material/material_reference.h"

namespace engine {

struct MatLine {
  std::string key;    // as written (trimmed)
  std::string value;  // trimmed, double quotes removed
};

// Splits one line; false for a line without "=" (after its comment is cut).
bool ParseMatLine(std::string_view line, MatLine& out);

// The leading number of a text ("12abc" is 12, "abc" is 0, "1.5" as an
// integer is 1); leading blanks are skipped.
int MatInt(std::string_view text);
float MatFloat(std::string_view text);

// Reads a MAT file (any path form) into a new, unnamed reference, loading its
// textures and programs; null when the file cannot be opened. A texture or
// shader that cannot be loaded is a warning and leaves its slot or program
// empty (a missing program falls back to the default one for the material's
// textures).
//@lua global TMaterialReference LoadMaterialMat(string path)
Ref<TMaterialReference> LoadMaterialMat(std::string_view path);

}  // namespace engine
