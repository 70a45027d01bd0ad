// Runs a program as a child process for the game's program tests: standard
// input stays an open pipe that nothing writes to (a program that waits for a
// key would hang on it), standard output and error are collected, and a
// program that does not end within the limit is killed and reported.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace swtest {

struct ProgramResult {
  int exitStatus = -1;   // -1 when it did not exit normally
  bool killed = false;   // still running at the limit
  std::string out, err;
};

ProgramResult RunProgram(const std::string& program, const std::string& workingDir,
                         const std::map<std::string, std::string>& environment, int limitSeconds);

// Starts a program without waiting: standard output and error go to
// outputFile, standard input is an open pipe (its write end in *stdinFd).
// Returns the child's process id, or -1.
int SpawnProgram(const std::string& program, const std::string& workingDir,
                 const std::map<std::string, std::string>& environment, const std::string& outputFile, int* stdinFd);

// A fresh folder below the system's temporary folder.
std::string MakeTempFolder(const std::string& prefix);
void CopyFile(const std::string& from, const std::string& to);
std::string ReadFile(const std::string& path);

}  // namespace swtest
