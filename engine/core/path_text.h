// The text of paths and names: folder, name and extension of a path, and
// ASCII case. Nothing here touches the file system.
//
// Data files may separate folders with "\", so "/" and "\" both end a folder
// here (except in FolderOf's kSystem mode). The extension is the text after
// the last "." of the last component only: a dot in a folder name ("a.b/c")
// never starts one, and a leading dot (".lua") does, so its whole name is the
// extension.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace engine::files {

// ASCII lower case of one byte; every other byte (also those above 127) as it is.
constexpr char LowerChar(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
// A blank of a text file: a space or any control byte.
constexpr bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }
// ASCII lower case, byte by byte, whatever the locale.
std::string Lower(std::string_view s);
// Every "\" replaced by "/".
std::string Slashes(std::string_view s);

// Where the last component starts: just after the last "/" or "\", else 0.
std::size_t NameStart(std::string_view path);
// The last component: "a/b.c" -> "b.c"; bare "b" -> "b"; trailing "a/" -> "".
std::string NameOf(std::string_view path);

// What FolderOf reads a path as.
enum class PathKind {
  kData,    // engine and data-file names: "/" or "\" separate; no folder is ""
  kSystem,  // a real path of this system: "/" alone separates; no folder is ".", "/b" is in "/"
};
// The text before the last separator, without it.
//   kData:   "a/b" -> "a", "a\b" -> "a", bare "b" -> "", "/b" -> "", trailing "a/b/" -> "a/b", "a.b/c" -> "a.b".
//   kSystem: "a/b" -> "a", "a\b" -> ".", bare "b" -> ".", "/b" -> "/", trailing "a/b/" -> "a/b".
std::string FolderOf(std::string_view path, PathKind kind = PathKind::kData);

// The extension without its dot, case kept: "a/b.TXT" -> "TXT", "a.tar.gz" -> "gz"; none -> "";
// "a.b/c" -> "" (dot in a folder); "a." -> ""; leading dot ".lua" -> "lua"; trailing "a.b/" -> "".
std::string ExtensionOf(std::string_view path);
// ExtensionOf in ASCII lower case: the key of the loader registries.
std::string LowerExtension(std::string_view path);
// The path without the extension and its dot: "a/b.c" -> "a/b"; "a.b/c" -> "a.b/c"; "a." -> "a";
// leading dot "d/.lua" -> "d/"; trailing "a.b/" -> "a.b/".
std::string WithoutExtension(std::string_view path);
// The last component without its extension: "a/b.c" -> "b"; ".lua" -> ""; "a.b/c" -> "c".
std::string StemOf(std::string_view path);
// The path with its extension replaced by `extension` (given without the dot), or added where there is
// none: "a/b.fbx" -> "a/b.gmf"; "a.b/c" -> "a.b/c.gmf"; "a." -> "a.gmf"; trailing "a/" -> "a/.gmf".
std::string ReplaceExtension(std::string_view path, std::string_view extension);

}  // namespace engine::files
