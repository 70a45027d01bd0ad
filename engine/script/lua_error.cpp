/*
 * Splits a Lua error text into file, line and message for TLuaError. Create rewrites the text
 * (backslashes to slashes, a drive colon hidden as "//", the "[string " prefix and every "]"
 * dropped), turns colons inside quotes into "|", and splits on the colons left. The first part
 * gives the file, the second the line and the last the message.
 */
#include "engine/script/lua_error.h"

#include <cstdlib>
#include <vector>

namespace engine::script {
namespace {

void ReplaceAll(std::string& s, const std::string& from, const std::string& to) {
  // The search resumes after the inserted text, so a replacement that contains the searched text
  // is not replaced again.
  for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
    s.replace(at, from.size(), to);
}

void RemoveAll(std::string& s, char c) { std::erase(s, c); }

std::vector<std::string> Split(const std::string& s, char sep) {
  std::vector<std::string> parts(1);
  for (char c : s) {
    if (c == sep)
      parts.emplace_back();
    else
      parts.back() += c;
  }
  return parts;
}

// The leading integer of a text, 0 when it has none.
int LeadingInt(const std::string& s) { return static_cast<int>(std::strtol(s.c_str(), nullptr, 10)); }

}  // namespace

const ClassInfo& TLuaError::StaticClass() {
  return DescribeClass<TLuaError, Object>("TLuaError");
}

Ref<TLuaError> TLuaError::Create(const std::string& input) {
  Ref<TLuaError> e = New<TLuaError>();
  e->fulltext = e->text = input;
  // A text from NoteCannotOpen or LoadFile carries no location: text stays equal to fulltext and
  // linenumber stays -1.
  if (input.compare(0, 11, "cannot open") == 0) return e;

  std::string s = input;
  ReplaceAll(s, "\\", "/");
  ReplaceAll(s, ":/", "//");  // keeps a drive colon out of the split
  if (s.compare(0, 8, "[string ") == 0) s.erase(0, 8);
  RemoveAll(s, ']');

  // Colons inside quotes are not separators.
  std::string t;
  bool quoted = false;
  for (char c : s) {
    if (c == '"' || c == '\'') quoted = !quoted;
    t += (c == ':' && quoted) ? '|' : c;
  }

  const std::vector<std::string> parts = Split(t, ':');
  // A text still starting with '[' leaves file empty. For example, "[string "a.lua"]:12: boom"
  // becomes "\"a.lua\":12: boom", which splits into "\"a.lua\"", "12" and " boom".
  if (!t.empty() && t[0] != '[') {
    std::string file = parts[0];
    RemoveAll(file, '"');
    ReplaceAll(file, "//", ":/");
    e->file = file;
  }
  if (parts.size() >= 2) e->linenumber = LeadingInt(parts[1]);
  // With no third part the message stays the whole input, as set above.
  if (parts.size() >= 3) e->text = parts.back();
  return e;
}

}  // namespace engine::script
