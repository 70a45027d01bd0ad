/*
 * Keeps a lower-cased table from bare file names to full locations, so that an "abstract::" URL
 * opens a file by its name alone. RegisterAbstractPath walks a folder tree, including the entries
 * of ZIP archives named *.pak, and collects the pairs in sorted name order. It then enters them
 * under the table lock, where later finds replace earlier ones. AbstractPath turns a URL into a
 * lower-case key for each protocol, and OpenAbstract looks a name up and opens the stored location
 * for reading.
 */
#include "engine/core/abstract_path.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

#include "engine/core/file_lookup.h"
#include "engine/core/zip_archive.h"
#include "engine/core/zip_stream.h"

namespace engine::paths {
namespace {

using files::Lower;

struct Table {
  std::mutex lock;
  std::map<std::string, std::string, std::less<>> entries;
};
Table& T() {
  static auto* t = new Table;
  return *t;
}

// What one registration found, in the order it found it, so that later
// finds of the same key win when they enter the table.
struct Scan {
  // Device and inode pairs, so a folder reached twice through links is scanned once and link
  // cycles end.
  std::set<std::pair<dev_t, ino_t>> seen;  // folders already scanned
  std::vector<std::pair<std::string, std::string>> found;
};

bool IsArchiveName(std::string_view name) {
  // Requires more than four characters: "data.pak" counts as an archive, but a file named only
  // ".pak" does not.
  return name.size() > 4 && files::SameName(name.substr(name.size() - 4), ".pak");
}

// A key from a name that may hold "\" separators.
std::string Key(std::string_view name) { return Lower(files::Slashes(name)); }

void ScanArchive(const std::string& full, Scan& scan) {
  ZipArchive archive;
  if (!archive.Open(full)) return;  // not a ZIP archive: only its own name counts
  // Entries are stored as zip::<archive>//<entry>, the same form AbstractPath builds for zip URLs.
  const std::string prefix = "zip::" + full + "//";
  archive.ForEachEntry([&](std::string_view entry, ZipArchive::EntryPos) {
    const std::string bare = files::NameOf(entry);
    if (files::ExtensionOf(bare).empty()) return;  // folder entries and names without extension
    // Keyed by the bare name, so an entry deep inside the archive is found by its file name alone.
    scan.found.emplace_back(Lower(bare), Lower(prefix + std::string(entry)));
  });
}

// Scans the folder open on fd (taken over and closed) whose path is folder
// ("" for the root).
void ScanFolder(int fd, const std::string& folder, Scan& scan) {
  struct stat st;
  // On an fstat failure or a folder already seen, fd is closed here, because the caller handed it
  // over.
  if (::fstat(fd, &st) != 0 || !scan.seen.emplace(st.st_dev, st.st_ino).second) {
    ::close(fd);
    return;
  }
  // On success the DIR owns fd, and closedir at the end closes it.
  DIR* dir = ::fdopendir(fd);
  if (!dir) {
    ::close(fd);
    return;
  }
  struct Item {
    std::string name;
    unsigned char type;
  };
  std::vector<Item> items;
  while (dirent* e = ::readdir(dir)) {
    const std::string_view name(e->d_name);
    if (name == "." || name == "..") continue;
    items.push_back({std::string(name), e->d_type});
  }
  // Sorting by name makes the order of finds, and so which duplicate wins, independent of
  // readdir's order.
  std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.name < b.name; });

  const int dfd = ::dirfd(dir);
  for (const Item& item : items) {
    unsigned char type = item.type;
    // Links, and entries whose type readdir does not report, are checked with fstatat. With flags
    // 0 it follows links, so a link to a folder is scanned as a folder.
    if (type == DT_LNK || type == DT_UNKNOWN) {
      struct stat target;
      if (::fstatat(dfd, item.name.c_str(), &target, 0) != 0) continue;  // vanished, or a link to nothing
      type = S_ISREG(target.st_mode) ? DT_REG : S_ISDIR(target.st_mode) ? DT_DIR : DT_UNKNOWN;
    }
    // With folder "" for the root, the result is "/name", not "//name".
    const std::string full = folder + "/" + item.name;
    if (type == DT_REG) {
      scan.found.emplace_back(Lower(item.name), Lower(full));
      // The .pak file is entered under its own name before its contents.
      if (IsArchiveName(item.name)) ScanArchive(full, scan);
    } else if (type == DT_DIR) {
      const int child = ::openat(dfd, item.name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (child >= 0) ScanFolder(child, full, scan);
    }
  }
  ::closedir(dir);
}

std::string Lookup(std::string_view key) {
  auto& t = T();
  std::lock_guard guard(t.lock);
  auto it = t.entries.find(key);
  // An unknown key gives an empty string, which OpenAbstract treats as not found.
  return it == t.entries.end() ? std::string() : it->second;
}

}  // namespace

int RegisterAbstractPath(std::string_view folder) {
  // Resolving first keeps the stored paths canonical. A folder that does not resolve or open
  // registers nothing, and 0 is returned either way.
  const auto real = files::Resolve(files::Absolute(folder));
  if (!real) return 0;
  const int fd = ::open(real->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return 0;
  Scan scan;
  ScanFolder(fd, *real == "/" ? std::string() : *real, scan);

  auto& t = T();
  std::lock_guard guard(t.lock);
  // Entries from earlier registrations stay unless the same name is found again.
  for (auto& [key, value] : scan.found) t.entries.insert_or_assign(std::move(key), std::move(value));
  return 0;
}

std::string AbstractPath(std::string_view path) {
  // Without "::" the protocol is empty and the text is treated as a plain file path.
  const auto sep = path.find("::");
  const std::string_view protocol = sep == std::string_view::npos ? std::string_view() : path.substr(0, sep);
  auto is = [&](std::string_view name) { return files::SameName(protocol, name); };
  // Only reached when "::" was found, since the protocol must be non-empty to match.
  if (is("abstract")) return Lookup(Key(path.substr(sep + 2)));
  if (protocol.empty()) {
    // A plain path that does not resolve gives an empty key.
    if (path.empty() || !files::Resolve(path)) return {};
    return Lower(files::Absolute(path));
  }
  if (is("zip")) {
    std::string archive, entry;
    if (!zip::SplitUrl(path, archive, entry)) return {};
    return Lower("zip::" + files::Absolute(archive) + "//" + entry);
  }
  // incbin URLs are returned exactly as given, case included.
  if (is("incbin")) return std::string(path);
  return Lower(files::Slashes(path));
}

int ClearAbstractPaths() {
  auto& t = T();
  std::lock_guard guard(t.lock);
  t.entries.clear();
  return 0;
}

std::size_t Count() {
  auto& t = T();
  std::lock_guard guard(t.lock);
  return t.entries.size();
}

Ref<Stream> OpenAbstract(std::string_view url, bool write) {
  // Abstract locations are read-only, so any write request gets null.
  if (write) return nullptr;
  const auto sep = url.find("::");
  if (sep == std::string_view::npos) return nullptr;
  // Keys are bare names, so "abstract::Hit.WAV" looks up "hit.wav".
  const std::string key = Key(url.substr(sep + 2));
  if (key.empty()) return nullptr;
  const std::string value = Lookup(key);
  if (value.empty()) return nullptr;
  return streams::OpenRead(value);
}

}  // namespace engine::paths
