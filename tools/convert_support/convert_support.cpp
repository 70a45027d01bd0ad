/*
 * Shared steps for the converter programs. RunConverter turns any exception from the work into one
 * stderr line and an exit status. ReadHead reads a file's first bytes for the LooksLike checks.
 * ReplaceFile writes through a hidden temporary file in the target folder, flushes it and renames
 * it over the target. A signal handler shares pendingFile with ReplaceFile and removes the
 * temporary file if the program is stopped between mkstemp and the rename.
 */
#include "tools/convert_support/convert_support.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <vector>

namespace convert {

namespace {

// Reads errno when called, so callers take the message before close or unlink can change errno.
std::string SystemError() { return std::strerror(errno); }

// The temporary file being written, removed when a signal ends the program
// before it was renamed into place.
char pendingFile[PATH_MAX];

// Restoring the default action and raising the signal again ends the process as that signal
// normally would.
void RemovePendingAndDie(int number) {
  if (pendingFile[0]) unlink(pendingFile);
  std::signal(number, SIG_DFL);
  std::raise(number);
}

void WatchSignals() {
  for (int s : {SIGINT, SIGTERM, SIGHUP}) std::signal(s, RemovePendingAndDie);
}

void SetPending(const std::string& path) {
  if (path.size() >= sizeof pendingFile) return;  // mkstemp would have refused it
  std::memcpy(pendingFile, path.c_str(), path.size() + 1);
}

void ClearPending() { pendingFile[0] = '\0'; }

// Keeps writing after short writes and retries on EINTR; on any other error it returns false and
// leaves errno set.
bool WriteAll(int fd, const void* data, std::size_t size) {
  const auto* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = write(fd, p, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

int RunConverter(const char* program, const std::function<void()>& work) {
  try {
    work();
    return kExitConverted;
  } catch (const std::exception& e) {
    std::cerr << program << ": " << e.what() << std::endl;
  } catch (...) {
    std::cerr << program << ": the conversion failed for an unknown reason" << std::endl;
  }
  return kExitFailed;
}

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

// Directories and devices are refused. Reading stops at `size` bytes or end of file, so asking for
// 64 bytes of a 20-byte file returns 20.
std::string ReadHead(const std::string& path, std::size_t size) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw Failure("cannot open " + Quoted(path) + ": " + SystemError());
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    throw Failure("cannot read " + Quoted(path) + ": it is not a file");
  }
  std::string head(size, '\0');
  std::size_t got = 0;
  while (got < size) {
    const ssize_t n = read(fd, head.data() + got, size - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const std::string why = SystemError();
      close(fd);
      throw Failure("cannot read " + Quoted(path) + ": " + why);
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  close(fd);
  head.resize(got);
  return head;
}

bool LooksLikeFBX(const std::string& head) {
  static const std::string kBinary = "Kaydara FBX Binary";
  // The binary form starts with its magic; the text form only needs its marker somewhere in the
  // head.
  return head.compare(0, kBinary.size(), kBinary) == 0 || head.find("FBXHeaderExtension") != std::string::npos;
}

bool LooksLikeCollada(const std::string& head) { return head.find("<COLLADA") != std::string::npos; }

std::string WithExtension(const std::string& path, const std::string& extension) {
  const auto slash = path.find_last_of('/');
  const auto nameStart = slash == std::string::npos ? 0 : slash + 1;
  auto dot = path.rfind('.');
  // A dot before the last slash belongs to a folder: "a/b.c/model" with "mdl" gives
  // "a/b.c/model.mdl", and "x/m.fbx" gives "x/m.mdl".
  if (dot == std::string::npos || dot < nameStart) dot = path.size();
  return path.substr(0, dot) + "." + extension;
}

void ReplaceFile(const std::string& path, const void* data, std::size_t size) {
  const auto slash = path.find_last_of('/');
  // "out.bin" gives ".", "/out.bin" gives "/" and "a/out.bin" gives "a". Keeping the temporary
  // file in the target's folder puts it on the same filesystem, so the rename can replace the
  // target.
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  // Hidden and marked, so a left-over from a power cut is recognisable.
  std::string pattern = (folder == "/" ? "" : folder) + "/." + name + ".partial-XXXXXX";
  std::vector<char> temp(pattern.begin(), pattern.end());
  temp.push_back('\0');

  // The handlers are in place before mkstemp, so a signal right after the file appears still finds
  // it recorded.
  WatchSignals();
  const int fd = mkstemp(temp.data());
  if (fd < 0) throw Failure("cannot write " + Quoted(path) + ": " + SystemError());
  SetPending(temp.data());
  auto fail = [&](const std::string& why) {
    unlink(temp.data());
    ClearPending();
    throw Failure("cannot write " + Quoted(path) + ": " + why);
  };
  // mkstemp makes the file private; the result gets the usual permissions.
  const mode_t mask = umask(0);
  umask(mask);
  // fsync before the rename, so the new name never points at data not yet on disk.
  const bool written = fchmod(fd, 0666 & ~mask) == 0 && WriteAll(fd, data, size) && fsync(fd) == 0;
  const std::string why = written ? std::string() : SystemError();
  // A close error is reported only when writing succeeded; otherwise the earlier reason is kept.
  if (close(fd) != 0 && written) fail(SystemError());
  if (!written) fail(why);
  if (std::rename(temp.data(), path.c_str()) != 0) fail(SystemError());
  ClearPending();
}

}  // namespace convert
