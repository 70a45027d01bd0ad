/*
 * Starts child processes for the game's program tests with fork and execl, passing no arguments
 * beyond the program's own path, after changing into workingDir and setting the given environment
 * variables. RunProgram drains both output pipes with poll until both reach end of file or the
 * deadline passes, then reaps the child. SpawnProgram returns at once with the child's pid and the
 * write end of its stdin pipe, leaving the waiting and closing to the caller. The remaining
 * functions are small helpers for temporary folders, copies and whole-file reads.
 */
#include "tests/game/program_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace swtest {

ProgramResult RunProgram(const std::string& program, const std::string& workingDir,
                         const std::map<std::string, std::string>& environment, int limitSeconds) {
  ProgramResult result;
  int in[2], out[2], err[2];
  // A failed pipe returns the default result: exitStatus -1, not killed, no output.
  if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) return result;
  pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    close(in[0]);
    close(in[1]);
    close(out[0]);
    close(out[1]);
    close(err[0]);
    close(err[1]);
    // 126 reports a failed chdir and 127 a failed exec; both reach the caller as an ordinary exit
    // status.
    if (chdir(workingDir.c_str()) != 0) _exit(126);
    // The last argument 1 lets listed values replace inherited ones.
    for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  // The parent drops the child's ends so that a read returns end of file once the child closes its
  // side.
  close(in[0]);
  close(out[1]);
  close(err[1]);
  // in[1] stays open: the child's standard input never ends while it runs.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limitSeconds);
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  int open = 2;
  char buf[4096];
  while (open > 0) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // At the deadline the child gets SIGKILL and killed is set; waitpid below still reaps it.
    if (left.count() <= 0) {
      result.killed = true;
      kill(pid, SIGKILL);
      break;
    }
    // The poll timeout is the time left in milliseconds. A timeout or an error just loops back to
    // check the deadline again.
    if (poll(fds, 2, static_cast<int>(left.count())) <= 0) continue;
    for (int i = 0; i < 2; ++i) {
      // POLLHUP is included so that a closed stream is read once more, returns 0 and is closed.
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
      // A read of 0 or an error closes that stream and sets its fd to -1, which poll then ignores.
      ssize_t n = read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        (i == 0 ? result.out : result.err).append(buf, static_cast<size_t>(n));
      } else {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
  }
  int status = 0;
  waitpid(pid, &status, 0);
  for (auto& f : fds)
    if (f.fd >= 0) close(f.fd);
  close(in[1]);
  // Only a normal exit of a child that was not killed sets exitStatus; death by signal leaves -1.
  if (!result.killed && WIFEXITED(status)) result.exitStatus = WEXITSTATUS(status);
  return result;
}

int SpawnProgram(const std::string& program, const std::string& workingDir,
                 const std::map<std::string, std::string>& environment, const std::string& outputFile, int* stdinFd) {
  int in[2];
  if (pipe(in) != 0) return -1;
  pid_t pid = fork();
  if (pid == 0) {
    // The file is opened in the child, so a failure shows up as exit status 126; stdout and stderr
    // share it.
    int out = open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0) _exit(126);
    dup2(in[0], 0);
    dup2(out, 1);
    dup2(out, 2);
    close(in[0]);
    close(in[1]);
    close(out);
    if (chdir(workingDir.c_str()) != 0) _exit(126);
    for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  // Ownership of the write end passes to the caller; closing it gives the child end of file.
  close(in[0]);
  *stdinFd = in[1];
  return pid;
}

std::string MakeTempFolder(const std::string& prefix) {
  // mkdtemp fills in the XXXXXX in place; on failure the result is an empty string.
  std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "XXXXXX")).string();
  char* made = mkdtemp(pattern.data());
  return made ? std::string(made) : std::string();
}

void CopyFile(const std::string& from, const std::string& to) {
  std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
  // The mode bits are copied too, so an executable copy stays executable.
  std::filesystem::permissions(to, std::filesystem::status(from).permissions());
}

std::string ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

}  // namespace swtest
