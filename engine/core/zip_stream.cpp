/*
 * Opens ZIP entries as in-memory, read-only streams. Open resolves and stats the archive, opens a
 * ZipArchive, and finds the entry through a per-archive name index cached across opens. It then
 * looks up the archive's password and reads the entry whole into a ZipStream. Two process-wide
 * stores, each behind its own mutex, hold state between calls: passwords keyed by the canonical
 * archive path, and directory indexes keyed by the resolved real path. OpenUrl is the protocol
 * entry point; it splits the URL and delegates to Open.
 */
#include "engine/core/zip_stream.h"

#include <sys/stat.h>

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "engine/core/error.h"
#include "engine/core/file_lookup.h"
#include "engine/core/log.h"
#include "engine/core/zip_archive.h"

namespace engine {

const ClassInfo& ZipStream::StaticClass() {
  // Registers ZipStream under the name "TZipStream" as a subclass of MemoryStream.
  return DescribeClass<ZipStream, MemoryStream>("TZipStream", [](auto&) {});
}

namespace zip {
namespace {

struct PasswordStore {
  std::mutex lock;
  std::map<std::string, std::string, std::less<>> byArchive;
};
PasswordStore& Passwords() {
  // Allocated once and never deleted, so the store stays usable during static destruction at exit.
  static auto* p = new PasswordStore;
  return *p;
}

std::optional<std::string> FindPassword(std::string_view archivePath) {
  // Canonicalized exactly as SetPassword does, so spellings of the same archive path that
  // CanonicalArchivePath maps alike find one password.
  const std::string key = CanonicalArchivePath(archivePath);
  auto& store = Passwords();
  std::lock_guard guard(store.lock);
  auto it = store.byArchive.find(key);
  if (it == store.byArchive.end()) return std::nullopt;
  return it->second;
}

// The directory of an archive by entry name, so that opening one entry does
// not read the whole directory. An index is kept per real path and trusted
// only while the file's identity, size and times are unchanged; even then
// each position is checked against the entry's name before use.
struct ArchiveIndex {
  // A snapshot of the file's identity and times taken when the index was built.
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = 0;
  timespec mtime{}, ctime{};
  // Folded name -> entries of that name in archive order.
  std::unordered_map<std::string, std::vector<std::pair<std::string, ZipArchive::EntryPos>>> entries;

  // Any change in device, inode, size, modification time or status-change time makes the index
  // stale and forces a rebuild.
  bool Matches(const struct stat& st) const {
    return dev == st.st_dev && ino == st.st_ino && size == st.st_size && mtime.tv_sec == st.st_mtim.tv_sec &&
           mtime.tv_nsec == st.st_mtim.tv_nsec && ctime.tv_sec == st.st_ctim.tv_sec &&
           ctime.tv_nsec == st.st_ctim.tv_nsec;
  }
};

struct IndexCache {
  std::mutex lock;
  // Entries are shared and const, so a caller keeps a consistent snapshot even while another
  // thread replaces the cached one.
  std::map<std::string, std::shared_ptr<const ArchiveIndex>> byPath;
};
IndexCache& Indexes() {
  static auto* c = new IndexCache;
  return *c;
}

std::string Fold(std::string_view name) { return files::Lower(files::Slashes(name)); }

// Returns the cached index when the stat still matches. Otherwise it builds a new one outside the
// lock, so two threads may both build and the later store wins.
std::shared_ptr<const ArchiveIndex> IndexOf(const std::string& realPath, const struct stat& st, ZipArchive& archive) {
  auto& cache = Indexes();
  {
    std::lock_guard guard(cache.lock);
    auto it = cache.byPath.find(realPath);
    if (it != cache.byPath.end() && it->second->Matches(st)) return it->second;
  }
  auto index = std::make_shared<ArchiveIndex>();
  index->dev = st.st_dev;
  index->ino = st.st_ino;
  index->size = st.st_size;
  index->mtime = st.st_mtim;
  index->ctime = st.st_ctim;
  // The walk moves the archive's cursor, which is why FindEntry positions it again afterwards.
  const bool whole = archive.ForEachEntry([&](std::string_view name, ZipArchive::EntryPos pos) {
    index->entries[Fold(name)].emplace_back(std::string(name), pos);
  });
  std::lock_guard guard(cache.lock);
  // An index from a damaged directory is still returned for this call but never cached, and any
  // older cached one is removed.
  if (whole) cache.byPath[realPath] = index;
  else cache.byPath.erase(realPath);
  return index;
}

void ForgetIndex(const std::string& realPath) {
  auto& cache = Indexes();
  std::lock_guard guard(cache.lock);
  cache.byPath.erase(realPath);
}

// Makes the entry current: an exact name wins, else the first name that
// matches without regard to case.
bool FindEntry(ZipArchive& archive, const std::string& realPath, const struct stat& st, std::string_view entry) {
  const auto index = IndexOf(realPath, st, archive);
  auto it = index->entries.find(Fold(entry));
  if (it == index->entries.end()) return false;
  // Entries in the bucket are in archive order, so front() is the first loose match unless an
  // exact stored name turns up in the loop.
  const auto* chosen = &it->second.front();
  for (const auto& candidate : it->second) {
    if (candidate.first == entry) {
      chosen = &candidate;
      break;
    }
  }
  // The file looked unchanged but the position no longer holds that name; dropping the index makes
  // the next open rebuild it.
  if (archive.GoTo(chosen->second, chosen->first)) return true;
  // The archive changed under the index: read its directory afresh.
  ForgetIndex(realPath);
  return archive.Locate(entry);
}

}  // namespace

std::string CanonicalArchivePath(std::string_view archivePath) { return files::Lower(files::Absolute(archivePath)); }

void SetPassword(std::string_view archivePath, std::string_view password) {
  const std::string key = CanonicalArchivePath(archivePath);
  auto& store = Passwords();
  std::lock_guard guard(store.lock);
  // A later call for the same canonical path replaces the earlier password.
  store.byArchive[key] = std::string(password);
}

bool SplitUrl(std::string_view url, std::string& archive, std::string& entry) {
  // Whatever precedes the first "::" is skipped, and without "::" the whole URL is parsed.
  // "zip::/games/a.zip//tex/b.dds" gives archive "/games/a.zip" and entry "tex/b.dds".
  const auto sep = url.find("::");
  const std::string rest = files::Slashes(sep == std::string_view::npos ? url : url.substr(sep + 2));
  const auto split = rest.find("//");
  // The split is at the first "//", so an archive path that itself contains "//" splits there.
  if (split == std::string::npos) return false;
  archive = rest.substr(0, split);
  entry = rest.substr(split + 2);
  return !archive.empty() && !entry.empty();
}

Ref<Stream> OpenUrl(std::string_view url, bool write) {
  // A write request always returns null.
  if (write) return nullptr;  // archives are read-only
  std::string archive, entry;
  if (!SplitUrl(url, archive, entry)) return nullptr;
  return ZipStream::Open(archive, entry);
}

}  // namespace zip

ZipStream::ZipStream(std::vector<std::uint8_t> bytes, std::string archive, std::string entry)
    : MemoryStream(std::move(bytes)), archive_(std::move(archive)), entry_(std::move(entry)) {}

// Any write attempt throws instead of changing the stream's bytes.
void ZipStream::WriteBytes(const void*, std::size_t) { throw StreamError("Archive entries are read-only"); }

Ref<ZipStream> ZipStream::Open(std::string_view archivePath, std::string_view entry) {
  const auto real = files::Resolve(archivePath);
  // A missing archive, a non-regular file or an absent entry returns null without logging; only a
  // read failure on an existing entry is logged.
  if (!real) return nullptr;
  struct stat st;
  if (::stat(real->c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
  ZipArchive archive;
  if (!archive.Open(*real) || !zip::FindEntry(archive, *real, st, entry)) return nullptr;

  // The password is looked up by the path the caller gave, canonicalized, not by the resolved real
  // path.
  const auto password = zip::FindPassword(archivePath);
  std::vector<std::uint8_t> bytes;
  std::string error;
  if (!archive.ReadCurrent(password ? &*password : nullptr, bytes, error)) {
    log::Warning("Failed to read \"" + std::string(entry) + "\" from archive \"" + *real + "\": " + error);
    return nullptr;
  }
  // Records the resolved real path and the entry name as the caller asked for it, which may differ
  // in case from the stored name.
  return New<ZipStream>(std::move(bytes), *real, std::string(entry));
}

}  // namespace engine
