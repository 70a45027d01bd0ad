#include "engine/mesh/model_converter.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine/core/file_lookup.h"
#include "engine/core/log.h"
#include "engine/core/path_text.h"
#include "engine/core/stream.h"
#include "engine/platform/process.h"

namespace engine {

namespace {

constexpr const char* kNewer = "Converted GMF file is newer than source file.  No conversion will be performed.";

bool HasProtocol(const std::string& path) { return path.find("::") != std::string::npos; }

// The real name on disk of a plain path, found without regard to case.
std::string RealPath(const std::string& path) {
  auto real = files::Resolve(path);
  return real ? *real : std::string();
}

// A path as a converter's argument: the real name when there is one, and
// never one a program could take for an option.
std::string ArgumentPath(const std::string& path) {
  std::string arg = RealPath(path);
  if (arg.empty()) arg = path;
  return arg.starts_with('-') ? "./" + arg : arg;
}

bool IsFile(const std::string& realPath) {
  struct stat st {};
  return !realPath.empty() && stat(realPath.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Modification time in nanoseconds; 0 for a missing file.
std::int64_t ModTime(const std::string& path) {
  const std::string real = RealPath(path);
  struct stat st {};
  if (real.empty() || stat(real.c_str(), &st) != 0) return 0;
  return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

// A file that a conversion will replace, moved to a fresh name beside it
// until the conversion has succeeded.
class SetAside {
 public:
  // False when the file is there and cannot be moved.
  bool Move(const std::string& path) {
    original_ = RealPath(path);
    if (original_.empty()) return true;  // nothing there
    std::string pattern = original_ + ".previous-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = mkstemp(name.data());
    if (fd < 0) return false;
    close(fd);
    aside_ = name.data();
    if (std::rename(original_.c_str(), aside_.c_str()) != 0) {
      std::remove(aside_.c_str());
      aside_.clear();
      return false;
    }
    return true;
  }
  // The conversion failed: the file goes back, unless the converter left
  // something of the same name.
  void Restore() {
    if (aside_.empty()) return;
    if (!IsFile(original_)) std::rename(aside_.c_str(), original_.c_str());
    std::remove(aside_.c_str());
    aside_.clear();
  }
  // The conversion succeeded: the old file goes.
  void Drop() {
    if (!aside_.empty()) std::remove(aside_.c_str());
    aside_.clear();
  }
  ~SetAside() { Restore(); }

 private:
  std::string original_, aside_;
};

// Runs a converter to its end and logs its output. False, with the warning,
// when it cannot be started.
bool RunConverter(const char* program, const std::vector<std::string>& arguments) {
  const platform::ProcessResult r = platform::RunProcess(program, arguments);
  if (!r.started) {
    log::Warning(std::string(program) + " not found.");
    return false;
  }
  for (const auto& line : r.output) log::Print(line);
  for (const auto& line : r.errors) log::Print(line);
  return true;
}

// Files inside archives cannot be converted; a GMF file converted earlier
// and packed beside the source is used as it is.
int ConvertInArchive(const std::string& path, const std::string& target) {
  Ref<Stream> converted;
  try {
    converted = streams::OpenRead(target);
  } catch (const EngineError&) {
  }
  if (converted) {
    converted->Close();
    return 1;
  }
  log::Warning("Failed to convert \"" + path + "\": a file inside an archive cannot be converted.");
  return 0;
}

}  // namespace

int ConvertFBXToGMF(const std::string& path) {
  const std::string target = files::ReplaceExtension(path, "gmf");
  if (HasProtocol(path)) return ConvertInArchive(path, target);
  if (ModTime(target) > ModTime(path)) {
    log::Print(kNewer);
    return 1;
  }
  log::Print("Converting mesh \"" + path + "\"...");
  SetAside previous;
  if (!previous.Move(target)) {
    log::Warning("Failed to delete file \"" + target + "\".");
    return 0;
  }
  if (!RunConverter("modelconv", {ArgumentPath(path)})) return 0;
  if (!IsFile(RealPath(target))) {
    log::Warning("Failed to convert \"" + path + "\".");
    return 0;
  }
  previous.Drop();
  return 1;
}

int ConvertDAEToGMF(const std::string& path) {
  const std::string target = files::ReplaceExtension(path, "gmf");
  if (HasProtocol(path)) return ConvertInArchive(path, target);
  if (ModTime(target) > ModTime(path)) {
    log::Print(kNewer);
    return 1;
  }
  const std::string intermediate = files::ReplaceExtension(path, "fbx");
  log::Print("Converting mesh \"" + path + "\"...");
  SetAside previous;
  if (!previous.Move(intermediate)) {
    log::Warning("Failed to delete file \"" + intermediate + "\".");
    return 0;
  }
  const std::string source = ArgumentPath(path);
  if (!RunConverter("sceneconv", {source, files::ReplaceExtension(source, "fbx"), "0"})) return 0;
  if (!IsFile(RealPath(intermediate))) {
    log::Warning("Failed to convert \"" + path + "\".");
    return 0;
  }
  previous.Drop();
  return ConvertFBXToGMF(intermediate);
}

}  // namespace engine
