// The script functions that belong to no engine class or command: text and
// console helpers, lists, the run-time error, and loading a surface file into
// a mesh. Scripts call them as global functions (the class is static and has
// no class of its own in Lua: its methods are called on one hidden instance).
#pragma once

#include <string>

#include "engine/core/object.h"
#include "engine/mesh/mesh.h"
#include "engine/scene/list.h"
#include "engine/surface/surface.h"

namespace engine::glue {

//@lua class static noclass
class ScriptFunctions {
 public:
  // A one-character string of the character code (its low byte).
  //@lua string Chr(int code)
  std::string Chr(int code) const;
  // Writes the prompt to the log and returns the next line of standard
  // input without its line end; "" at the end of the input.
  //@lua string Input(string prompt)
  std::string Input(const std::string& prompt) const;
  // A non-serious message: a log line and a line on standard error.
  //@lua void Notify(string text)
  void Notify(const std::string& text) const;
  // An engine run-time error with the text: inside a script it ends the
  // process after the script's traceback.
  //@lua void RunTimeError(string text)
  [[noreturn]] void RunTimeError(const std::string& text) const;
  //@lua TList CreateList()
  Ref<TList> CreateList() const;
  // One surface read from a surface file (a stream or a path) into the mesh,
  // or a lone surface without one; null when the file does not open or is of
  // another version.
  //@lua TSurface LoadSurface(source source, TMesh* mesh) = self->LoadSurface(source.stream, source.path, mesh)
  Ref<TSurface> LoadSurface(Stream* stream, const std::string& path, TMesh* mesh) const;
};

}  // namespace engine::glue
