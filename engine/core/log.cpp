/*
 * Holds the log's mode, file name and open file in one process-wide state. Each line goes to
 * stdout ending in LF and, from the first line on, to the log file, which is opened lazily with
 * "wb" and so truncated on the first line written. A failed open is remembered, so later lines
 * skip the file until ResetFile clears the flag. SetFileName takes effect only while the file is
 * not yet open, that is, before the first line or after ResetFile.
 */
#include "engine/core/log.h"

#include <cstdio>

#include "engine/core/error.h"
#include "engine/core/path_text.h"

namespace engine::log {
namespace {

struct LogState {
  int mode = 1;
  std::string fileName = "Engine.log";
  std::FILE* file = nullptr;
  bool openFailed = false;
};
LogState& LogS() {
  static auto* s = new LogState;
  return *s;
}

}  // namespace

void WriteLine(std::string_view text) {
  auto& s = LogS();
  // Mode 0 silences both the console and the file; any other value logs.
  if (s.mode == 0) return;
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
  if (!s.file) {
    // No second open is tried after a failure; only ResetFile allows one.
    if (s.openFailed) return;
    s.file = std::fopen(s.fileName.c_str(), "wb");
    if (!s.file) {
      s.openFailed = true;
      return;
    }
  }
  // The log file keeps the engine's CR LF line ends.
  std::fwrite(text.data(), 1, text.size(), s.file);
  std::fwrite("\r\n", 1, 2, s.file);
}

void Print(std::string_view text) {
  WriteLine(text);
  std::fflush(stdout);
}

void AppLog(std::string_view text, int flags) {
  std::string line(text);
  // With both flags set the line reads "Error: Warning: text", because the error prefix is added
  // last.
  if (flags & kWarning) line = "Warning: " + line;
  if (flags & kError) line = "Error: " + line;
  Print(line);
  // The error raised carries the prefixed text, not the text as given.
  if (flags & kError) RuntimeError(line);
}

void Error(std::string_view text) {
  AppLog(text, kError);
  RuntimeError(std::string(text));  // not reached: AppLog raised already
}

void SetMode(int mode) { LogS().mode = mode; }
int Mode() { return LogS().mode; }

std::string FileNameFor(std::string_view applicationFile) {
  std::string name = files::NameOf(applicationFile);
  // Example: "Game.v2.exe" gives "Game.log" since the cut is at the first dot; a name without a
  // dot is kept whole because find gives npos and substr then takes everything.
  return name.substr(0, name.find('.')) + ".log";
}

void SetFileName(std::string name) { LogS().fileName = std::move(name); }

void Flush() {
  std::fflush(stdout);
  if (LogS().file) std::fflush(LogS().file);
}

void ResetFile() {
  auto& s = LogS();
  if (s.file) std::fclose(s.file);
  s.file = nullptr;
  s.openFailed = false;
}

}  // namespace engine::log
