// Shader source text: the generated header that goes in front of every
// source, and the reader that expands include directives.
//
// An include directive is a line whose first word is "include" in any case,
// followed by a file name (double quotes are dropped; the name is taken in
// lower case). A name without ":" is relative to the folder of the file that
// names it; every lookup ignores case. The directive line becomes an empty
// line and the included text goes in its place.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace engine {

// "#version " + version (when it is not 0), the defines, then
// "#define TB_MAX_PASS_SIZE " + pass size, "#define TB_INSTANCED" with
// instancing and "#define TB_SM4 " with instancing and shader model 4 (the
// start-up flags of shader_environment.h). Each line ends with a line feed;
// defines that do not end with one get it, so the next line stays whole.
std::string ShaderHeader(std::string_view defines, int version);

// Nesting deeper than this is refused (no legitimate source comes close).
inline constexpr int kMaxShaderIncludeDepth = 32;

// Reads a source file (any path form) with its includes expanded. Nothing
// when the file or an included file cannot be opened, or when an include
// names a file that is being included already; problems with included files
// are logged as warnings naming both files, the top file is the caller's to
// report.
std::optional<std::string> LoadShaderSource(std::string_view path);

}  // namespace engine
