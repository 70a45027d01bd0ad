#include "engine/core/file_lookup.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace engine::files {
namespace {

char FoldChar(char c) { return c == '\\' ? '/' : LowerChar(c); }

// A file descriptor closed when it goes out of scope.
class Fd {
 public:
  explicit Fd(int fd = -1) noexcept : fd_(fd) {}
  Fd(Fd&& o) noexcept : fd_(o.fd_) { o.fd_ = -1; }
  Fd& operator=(Fd&& o) noexcept {
    std::swap(fd_, o.fd_);
    return *this;
  }
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const noexcept { return fd_; }
  bool ok() const noexcept { return fd_ >= 0; }

 private:
  int fd_;
};

// The components of a "/"-separated path; empty and "." components dropped.
std::vector<std::string_view> Components(std::string_view p) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i <= p.size()) {
    std::size_t j = p.find('/', i);
    if (j == std::string_view::npos) j = p.size();
    std::string_view c = p.substr(i, j - i);
    if (!c.empty() && c != ".") out.push_back(c);
    i = j + 1;
  }
  return out;
}

bool Missing(int err) { return err == ENOENT || err == ENOTDIR; }

// Folder listings are kept across lookups, by folder identity, and trusted
// while the folder's modification and change times are those seen when it
// was listed. A listing is kept only once the folder has been left alone for
// a while: a change within the same clock tick as the listing would leave
// both times as they were.
struct Listing {
  timespec mtime{}, ctime{};
  std::unordered_map<std::string, std::vector<std::string>> byLowerName;  // names sorted
};

struct ListingCache {
  std::mutex lock;
  std::map<std::pair<dev_t, ino_t>, std::shared_ptr<const Listing>> byFolder;
  std::int64_t settleNs = 2'000'000'000;
};
ListingCache& Listings() {
  static auto* c = new ListingCache;
  return *c;
}
constexpr std::size_t kMaxListings = 1024;

std::int64_t Ns(const timespec& t) { return std::int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec; }
bool SameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

// Calls fn with every name in the folder; false when it cannot be read.
template <class F>
bool ReadFolder(int dirfd, F&& fn) {
  int fd = ::openat(dirfd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  DIR* d = ::fdopendir(fd);
  if (!d) {
    ::close(fd);
    return false;
  }
  while (dirent* e = ::readdir(d)) fn(std::string_view(e->d_name));
  ::closedir(d);
  return true;
}

// The names in a folder that equal `name` without regard to case, other than
// `name` itself, in byte order.
std::vector<std::string> CaseVariants(int dirfd, std::string_view name) {
  std::vector<std::string> out;
  struct stat st;
  if (::fstatat(dirfd, "", &st, AT_EMPTY_PATH) != 0) return out;
  const auto key = std::make_pair(st.st_dev, st.st_ino);
  auto& cache = Listings();
  std::shared_ptr<const Listing> listing;
  std::int64_t settle;
  {
    std::lock_guard guard(cache.lock);
    auto it = cache.byFolder.find(key);
    if (it != cache.byFolder.end() && SameTime(it->second->mtime, st.st_mtim) && SameTime(it->second->ctime, st.st_ctim))
      listing = it->second;
    settle = cache.settleNs;
  }
  if (!listing) {
    timespec now;
    ::clock_gettime(CLOCK_REALTIME, &now);
    const bool keep = Ns(now) - std::max(Ns(st.st_mtim), Ns(st.st_ctim)) > settle;
    if (!keep) {
      // A folder that changed just now: look through it once, keep nothing.
      ReadFolder(dirfd, [&](std::string_view n) {
        if (n != name && SameName(n, name)) out.emplace_back(n);
      });
      std::sort(out.begin(), out.end());
      return out;
    }
    auto fresh = std::make_shared<Listing>();
    fresh->mtime = st.st_mtim;
    fresh->ctime = st.st_ctim;
    if (!ReadFolder(dirfd, [&](std::string_view n) { fresh->byLowerName[Lower(n)].emplace_back(n); })) return out;
    for (auto& entry : fresh->byLowerName) std::sort(entry.second.begin(), entry.second.end());
    std::lock_guard guard(cache.lock);
    if (cache.byFolder.size() >= kMaxListings) cache.byFolder.clear();
    cache.byFolder[key] = fresh;
    listing = std::move(fresh);
  }
  auto it = listing->byLowerName.find(Lower(name));
  if (it == listing->byLowerName.end()) return out;
  for (const auto& n : it->second)
    if (n != name) out.push_back(n);
  return out;
}

// Walks `path` component by component. Every component but the last must be
// a folder; the last must exist unless keepLast is set, in which case it is
// taken as given.
std::optional<std::string> Walk(std::string_view path, bool keepLast) {
  const std::string p = Slashes(path);
  if (p.empty()) return std::nullopt;
  const bool absolute = p[0] == '/';
  const auto parts = Components(p);
  std::string real = absolute ? "/" : "";
  if (parts.empty()) return absolute ? std::optional<std::string>("/") : std::optional<std::string>(".");

  Fd dir(absolute ? ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC) : -1);
  if (absolute && !dir.ok()) return std::nullopt;
  auto base = [&] { return dir.ok() ? dir.get() : AT_FDCWD; };
  auto append = [&](std::string_view name) {
    if (!real.empty() && real.back() != '/') real += '/';
    real += name;
  };

  for (std::size_t i = 0; i < parts.size(); ++i) {
    const std::string name(parts[i]);
    const bool last = i + 1 == parts.size();
    if (last && keepLast) {
      append(name);
      return real;
    }
    if (last) {
      struct stat st;
      if (::fstatat(base(), name.c_str(), &st, 0) == 0) {
        append(name);
        return real;
      }
      if (!Missing(errno)) return std::nullopt;
      for (const auto& v : CaseVariants(base(), name)) {
        if (::fstatat(base(), v.c_str(), &st, 0) == 0) {
          append(v);
          return real;
        }
      }
      return std::nullopt;
    }
    // A folder on the way: the exact name, else each variant in order until
    // one is a folder.
    Fd next(::openat(base(), name.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    std::string chosen = name;
    if (!next.ok()) {
      if (!Missing(errno) || name == "..") return std::nullopt;
      for (const auto& v : CaseVariants(base(), name)) {
        next = Fd(::openat(base(), v.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (next.ok()) {
          chosen = v;
          break;
        }
      }
      if (!next.ok()) return std::nullopt;
    }
    append(chosen);
    dir = std::move(next);
  }
  return real;
}

}  // namespace

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (FoldChar(a[i]) != FoldChar(b[i])) return false;
  return true;
}

std::string Absolute(std::string_view path) {
  std::string p = Slashes(path);
  if (p.empty() || p[0] != '/') {
    std::vector<char> buf(4096);
    while (!::getcwd(buf.data(), buf.size())) {
      if (errno != ERANGE || buf.size() > (1u << 20)) {
        buf.assign(2, '\0');
        buf[0] = '/';
        break;
      }
      buf.resize(buf.size() * 2);
    }
    p = std::string(buf.data()) + "/" + p;
  }
  std::vector<std::string_view> kept;
  for (std::string_view c : Components(p)) {
    if (c == "..") {
      if (!kept.empty()) kept.pop_back();
    } else {
      kept.push_back(c);
    }
  }
  std::string out;
  for (std::string_view c : kept) {
    out += '/';
    out += c;
  }
  return out.empty() ? "/" : out;
}

std::optional<std::string> Resolve(std::string_view path) { return Walk(path, false); }

std::optional<std::string> ResolveForWrite(std::string_view path) { return Walk(path, true); }

void SetListingSettleTime(std::int64_t nanoseconds) {
  auto& cache = Listings();
  std::lock_guard guard(cache.lock);
  cache.settleNs = nanoseconds;
  cache.byFolder.clear();
}

Ref<Stream> OpenFile(const std::string& path, bool write) {
  // The name as given first: one call when the case already matches. A
  // name with "\" is never created as given.
  const bool backslash = path.find('\\') != std::string::npos;
  if (!write || !backslash) {
    if (auto s = FileStream::Open(path, !write, write)) return s;
    if (!Missing(errno) && !backslash) return nullptr;
  }
  auto real = write ? ResolveForWrite(path) : Resolve(path);
  if (!real || *real == path) return nullptr;
  return FileStream::Open(*real, !write, write);
}

}  // namespace engine::files
