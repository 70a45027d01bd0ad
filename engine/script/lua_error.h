// TLuaError: a Lua error text taken apart into file, line and message.
#pragma once

#include <string>

#include "engine/core/class_registry.h"

namespace engine::script {

class TLuaError : public Object {
  ENGINE_CLASS(TLuaError)
 public:
  std::string fulltext;  // the whole text as Lua reported it
  std::string text;      // the message part; fulltext until a location is found
  std::string file;      // the script named in the error, or ""
  int linenumber = -1;   // the line named in the error, or -1

  // Parses an error text. The forms Lua gives are
  //   [string "path"]:line: message   (chunks named by their bare path)
  //   path:line: message
  // A drive colon ("C:/...") and colons inside quotes do not split; a quoted
  // colon shows as "|" in the message part.
  static Ref<TLuaError> Create(const std::string& s);
};

}  // namespace engine::script
