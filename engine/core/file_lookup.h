// Finding files by the names the engine keeps. The path table and the
// resolved paths are lower case and data files may separate folders with
// "\", while the file system is case-sensitive: every lookup here matches
// each component of a path without regard to case.
//
// Where several names in one folder differ only in case, the exact name
// wins; otherwise the first of them in byte order does, so the choice never
// depends on the order in which the file system lists a folder. Only ASCII
// letters are folded.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/path_text.h"
#include "engine/core/stream.h"

namespace engine::files {

// Lower, Slashes and the other name helpers come with path_text.h.

// Case-insensitive comparison of ASCII letters, "/" and "\" alike.
bool SameName(std::string_view a, std::string_view b);

// The path made absolute against the current folder, with "/" separators,
// empty, "." and ".." components folded and no trailing "/" (except for the
// root itself). Nothing is looked up on disk.
std::string Absolute(std::string_view path);

// The real path of the existing file or folder that `path` names without
// regard to case, or nothing. Relative paths stay relative.
std::optional<std::string> Resolve(std::string_view path);

// For creating a file: the existing folders of `path` resolved as above, the
// last component kept as given. Nothing when a folder is missing.
std::optional<std::string> ResolveForWrite(std::string_view path);

// Folder listings read by these lookups are kept while the folder stays
// unchanged, provided it had been left alone for this long when it was read
// (2 s by default). Tests shorten it; the kept listings are dropped.
void SetListingSettleTime(std::int64_t nanoseconds);

// Opens a plain file path for reading or for writing (created or truncated);
// this is the stream layer's file opener. Only regular files open for
// reading. Null when it cannot open.
Ref<Stream> OpenFile(const std::string& path, bool write);

}  // namespace engine::files
