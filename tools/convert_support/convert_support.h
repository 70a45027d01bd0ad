// Shared pieces of the converter programs (modelconv, sceneconv).
//
// A converter either writes its whole output file or leaves none: the bytes
// go to a temporary name in the output's folder and are renamed into place
// once complete. A failure is one line on standard error, "<program>: <why>",
// and a non-zero exit status; the engine logs that line.
#pragma once

#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>

namespace convert {

// Exit statuses of the converter programs.
constexpr int kExitConverted = 0;
constexpr int kExitFailed = 1;  // unreadable, unsupported or unwritable
constexpr int kExitUsage = 2;   // wrong arguments

// A conversion that cannot go on; the text says why, for a person.
class Failure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Runs the program's work: a Failure (or any other exception) becomes the
// line "<program>: <text>" on standard error and kExitFailed.
int RunConverter(const char* program, const std::function<void()>& work);

// The first `size` bytes of a file (fewer when it is shorter). Throws a
// Failure naming the file when it cannot be opened or is not a plain file.
std::string ReadHead(const std::string& path, std::size_t size);

// What kind of scene file the first bytes show.
bool LooksLikeFBX(const std::string& head);      // binary or text FBX
bool LooksLikeCollada(const std::string& head);  // a COLLADA document

// The path with its extension (after the last dot of the last component)
// replaced by `extension`, given without the dot.
std::string WithExtension(const std::string& path, const std::string& extension);

// Writes the bytes as the file at `path`, replacing any file there, through
// a temporary file in the same folder that is renamed into place. On
// failure no new file is left behind and a Failure tells why.
void ReplaceFile(const std::string& path, const void* data, std::size_t size);

// A path in double quotes, for messages.
std::string Quoted(const std::string& path);

}  // namespace convert
