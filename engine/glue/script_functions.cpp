/*
 * Implements the script-global helpers. Most methods pass straight to an engine or log routine.
 * Input wraps standard input, and LoadSurface wraps the surface loader.
 */
#include "engine/glue/script_functions.h"

#include <iostream>

#include "engine/core/error.h"
#include "engine/core/log.h"
#include "engine/script/lua_state.h"
#include "engine/surface/surface_commands.h"

namespace engine::glue {

// Masking keeps only the low byte, so 321 (0x141) gives the character with code 0x41.
std::string ScriptFunctions::Chr(int code) const { return std::string(1, static_cast<char>(code & 0xff)); }

std::string ScriptFunctions::Input(const std::string& prompt) const {
  log::Print(prompt);
  std::string line;
  // At the end of input or on a read failure, the stream's error flags are cleared so a later call
  // can read again, and an empty string is returned.
  if (!std::getline(std::cin, line)) {
    std::cin.clear();
    return {};
  }
  // Drops a trailing carriage return, so a line ending in CR LF reads the same as one ending in
  // LF.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

void ScriptFunctions::Notify(const std::string& text) const { script::Notify(text, false); }

void ScriptFunctions::RunTimeError(const std::string& text) const { engine::RuntimeError(text); }

Ref<TList> ScriptFunctions::CreateList() const { return NewList(); }

Ref<TSurface> ScriptFunctions::LoadSurface(Stream* stream, const std::string& path, TMesh* mesh) const {
  // A given stream takes precedence over the path.
  Ref<TSurface> s = stream ? engine::LoadSurface(*stream) : engine::LoadSurface(path);
  if (!s || !mesh) return s;
  // Both boxes are refreshed after the append so they take in the new surface.
  mesh->AppendSurface(*s);
  mesh->UpdateLocalAABB();
  mesh->UpdateAABB();
  return s;
}

}  // namespace engine::glue
