// The abstract path table: assets are named by bare file name
// ("abstract::rock.dds") and found wherever a file of that name was
// registered last, loose in a folder or inside a ".pak" archive.
//
// Keys are bare names in lower case; values are lower-case full paths with
// "/" separators, or "zip::" + archive path + "//" + entry name for archive
// entries. A later registration of the same key replaces the value.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "engine/core/stream.h"

namespace engine::paths {

// Scans a folder and everything below it into the table: every file under
// its bare name, and every entry with an extension of every ".pak" archive
// under the entry's bare name. Folder listings are taken in byte order, so
// the last one registered does not depend on the file system. Each folder is
// scanned once per call, which ends symbolic-link loops; entries that vanish
// or links that lead nowhere are skipped. A folder that cannot be listed
// registers nothing. Returns 0.
//@lua global int RegisterAbstractPath(string path)
int RegisterAbstractPath(std::string_view folder);

// Resolves a path:
//   "abstract::" + name  the table's value for the bare name, or "";
//   "zip::" + archive + "//" + entry  the absolute lower-case form, or ""
//                        when "//" is missing;
//   "incbin::" + name    unchanged;
//   a plain path         its absolute path in lower case, or "" when no
//                        file or folder of that name exists;
//   any other protocol   lower case with "/" separators.
//@lua global string AbstractPath(string path)
std::string AbstractPath(std::string_view path);

// Empties the table. Returns 0.
//@lua global int ClearAbstractPaths()
int ClearAbstractPaths();

// Number of keys in the table.
std::size_t Count();

// The stream layer's handler of the "abstract" protocol: opens the table's
// value for reading. Null for a missing key and for a request to write
// (abstract paths are read-only).
Ref<Stream> OpenAbstract(std::string_view url, bool write);

}  // namespace engine::paths
