// Child processes started with an argument vector (never through a shell),
// their standard output and error read through pipes, line by line.
#pragma once

#include <string>
#include <vector>

namespace engine::platform {

struct ProcessOptions {
  // "NAME=value" entries added to (or replacing in) the inherited environment;
  // a bare "NAME" removes that variable.
  std::vector<std::string> environment;
  // Ends the child when it runs longer; 0 waits as long as it takes.
  int timeoutMs = 0;
};

struct ProcessResult {
  bool started = false;
  bool timedOut = false;
  int exitCode = -1;  // the exit status, or -signal when a signal ended it
  std::vector<std::string> output;  // standard output lines, without line ends
  std::vector<std::string> errors;  // standard error lines
  std::string failure;              // why it did not start
};

// The program file for a name: a name with "/" as it stands; a bare name from
// the engine's folder first (or the folder of the THORNBEAM_PROGRAM_DIR test
// seam), then from the folders of PATH. Empty when no executable file is
// found.
std::string FindProgram(const std::string& name);

// Runs a program to its end with `arguments` after the program's name, its
// standard input empty, and collects its output. Both pipes are read while it
// runs, so a child that writes much cannot stall.
ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& arguments,
                         const ProcessOptions& options = {});

}  // namespace engine::platform
