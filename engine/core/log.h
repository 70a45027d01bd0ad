// The engine log: every line goes to the console and to the log file
// ("Engine.log" in the current folder) while logging is on.
#pragma once

#include <string>
#include <string_view>

namespace engine::log {

enum Flags { kPlain = 0, kWarning = 1, kError = 2 };

// Writes one line; nothing at all while the mode is 0.
void WriteLine(std::string_view text);
// WriteLine, then flushes the console.
//@lua global void Print(string text)
void Print(std::string_view text);
// Print with "Warning: " (flag 1) and then "Error: " (flag 2) in front; with
// flag 2 the prefixed text is then raised as an engine error.
//@lua global void AppLog(string text, int flags)
void AppLog(std::string_view text, int flags);
inline void Warning(std::string_view text) { AppLog(text, kWarning); }
[[noreturn]] void Error(std::string_view text);

void SetMode(int mode);
int Mode();

// The log file's name, derived from the application file: its bare name
// without extension (cut at the first '.') plus ".log".
std::string FileNameFor(std::string_view applicationFile);
void SetFileName(std::string name);

// Flushes the log file (fatal exits do this before ending the process).
void Flush();

// Closes the log file and forgets an earlier failure to open it, so that the
// next line opens it again in the current folder. For tests.
void ResetFile();

}  // namespace engine::log
