/*
 * Finds and runs external programs with posix_spawn and collects their output. FindProgram
 * resolves a name to an executable path. RunProcess spawns it with standard input from /dev/null
 * and stdout and stderr on two pipes, and gives the child the current environment merged with the
 * caller's entries. It reads both pipes with poll until they close or the timeout passes, then
 * reaps the child and splits the collected text into lines.
 */
#include "engine/platform/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "engine/platform/dynlib.h"
#include "engine/platform/test_seams.h"

extern char** environ;

namespace engine::platform {
namespace {

bool Executable(const std::string& path) { return access(path.c_str(), X_OK) == 0; }

// Cuts collected bytes into lines; a last line without a line end counts.
std::vector<std::string> Lines(const std::string& text) {
  // Example: "a\r\nb" gives "a" and "b"; "a\n" gives only "a", and empty text gives no lines.
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t nl = text.find('\n', start);
    std::size_t end = nl == std::string::npos ? text.size() : nl;
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  return lines;
}

std::vector<std::string> Environment(const std::vector<std::string>& extra) {
  std::vector<std::string> env;
  auto nameOf = [](const std::string& e) { return e.substr(0, e.find('=')); };
  // An extra entry, either "NAME=value" or a bare "NAME", drops every current entry of that name;
  // only the extras containing '=' are then added.
  for (char** e = environ; e && *e; ++e) {
    std::string entry(*e);
    bool replaced = false;
    for (const auto& x : extra) replaced = replaced || nameOf(x) == nameOf(entry);
    if (!replaced) env.push_back(std::move(entry));
  }
  for (const auto& x : extra)
    if (x.find('=') != std::string::npos) env.push_back(x);  // a bare name only removes
  return env;
}

void CloseFd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

}  // namespace

std::string FindProgram(const std::string& name) {
  if (name.empty()) return {};
  // A name with a slash is checked as given, with no search.
  if (name.find('/') != std::string::npos) return Executable(name) ? name : std::string();
  // The test seam may name another folder to take the engine folder's place.
  const char* seam = std::getenv(kProgramDirVariable);
  // The engine folder, or the folder the seam names, is searched before PATH.
  const std::string local = (seam && *seam ? std::string(seam) : EngineFolder()) + "/" + name;
  if (Executable(local)) return local;
  const char* path = std::getenv("PATH");
  // A fixed list of folders is used when PATH is unset.
  std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
  std::size_t start = 0;
  // Empty segments, such as from "::" or a trailing colon, are skipped rather than taken as the
  // current folder.
  while (start <= dirs.size()) {
    std::size_t colon = dirs.find(':', start);
    std::string dir = dirs.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
    if (!dir.empty()) {
      std::string candidate = dir + "/" + name;
      if (Executable(candidate)) return candidate;
    }
    if (colon == std::string::npos) break;
    start = colon + 1;
  }
  return {};
}

ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& arguments,
                         const ProcessOptions& options) {
  ProcessResult result;
  const std::string file = FindProgram(program);
  if (file.empty()) {
    result.failure = "program not found: " + program;
    return result;
  }

  int out[2] = {-1, -1}, err[2] = {-1, -1};
  // O_CLOEXEC keeps the child from inheriting extra copies of the pipe ends; dup2 clears the flag
  // on the copies placed at 1 and 2.
  if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
    result.failure = std::string("pipe: ") + std::strerror(errno);
    CloseFd(out[0]), CloseFd(out[1]), CloseFd(err[0]), CloseFd(err[1]);
    return result;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);

  std::vector<std::string> argStrings;
  // argv[0] is the program as the caller named it, not the resolved path.
  argStrings.push_back(program);
  argStrings.insert(argStrings.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // argv and envp point into argStrings and envStrings, which must live until posix_spawn returns.
  for (auto& a : argStrings) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> envStrings = Environment(options.environment);
  std::vector<char*> envp;
  for (auto& e : envStrings) envp.push_back(e.data());
  envp.push_back(nullptr);

  pid_t pid = -1;
  const int rc = posix_spawn(&pid, file.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // The parent closes its write ends at once so that its reads reach end of file when the child
  // closes its own.
  CloseFd(out[1]);
  CloseFd(err[1]);
  if (rc != 0) {
    result.failure = "cannot start " + file + ": " + std::strerror(rc);
    CloseFd(out[0]);
    CloseFd(err[0]);
    return result;
  }
  result.started = true;

  std::string outText, errText;
  const auto start = std::chrono::steady_clock::now();
  char buf[4096];
  while (out[0] >= 0 || err[0] >= 0) {
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    int wait = -1;
    // The remaining time is recomputed from the start on every pass; for example, with timeoutMs
    // 5000 and 4200 spent, poll waits 800. A timeoutMs of 0 or below means waiting without limit.
    if (options.timeoutMs > 0) {
      auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
      wait = static_cast<int>(options.timeoutMs - spent.count());
      if (wait <= 0) {
        // After the kill the loop ends, and the child is still reaped below.
        kill(pid, SIGKILL);
        result.timedOut = true;
        break;
      }
    }
    int n = poll(fds, 2, wait);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    for (int i = 0; i < 2; ++i) {
      // Closed pipes hold -1, which poll ignores; a hang-up or error is read too, so that its read
      // returns 0 or fails and the pipe is closed.
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      ssize_t got = read(fds[i].fd, buf, sizeof buf);
      if (got > 0)
        (i == 0 ? outText : errText).append(buf, static_cast<std::size_t>(got));
      else if (got == 0 || errno != EINTR)
        CloseFd(i == 0 ? out[0] : err[0]);
    }
  }
  CloseFd(out[0]);
  CloseFd(err[0]);

  int status = 0;
  // waitpid is retried while a signal interrupts it.
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // exitCode is the exit status, or the negated signal number after a signal, for example -9 after
  // the timeout's SIGKILL.
  if (WIFEXITED(status))
    result.exitCode = WEXITSTATUS(status);
  else if (WIFSIGNALED(status))
    result.exitCode = -WTERMSIG(status);
  result.output = Lines(outText);
  result.errors = Lines(errText);
  return result;
}

}  // namespace engine::platform
