// A log file of the test process's own, so that test programs running side
// by side in one folder can count the lines they wrote.
#pragma once

#include <string>

namespace test_support {

// Points the engine log at "<prefix>-<pid>.log" and starts it afresh.
void UseOwnLog(const std::string& prefix);
// Closes and removes that file.
void RemoveOwnLog();
// Everything logged so far.
std::string LogText();
// How often `text` occurs in the log so far.
int LogCount(const std::string& text);

// Opens a small window with a GL context once per process (a test failure
// when no display opens).
void EnsureWindow();

}  // namespace test_support
