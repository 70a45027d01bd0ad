/*
 * Plays a text script of input events, keyed by frame number, into the input state. On the first
 * InjectDueScriptedInput, the file named by the environment variable is read, parsed line by line
 * by ParseInputScript into ScriptedEvents, and handed to SetInputScript, which sorts them stably
 * by frame and rewinds. Each later call uses Apply on every event not yet applied whose frame is
 * at or below the given one, through the same change functions as the SDL pump. envChecked stops
 * the environment from being consulted again, including after a script has been set directly.
 */
#include "engine/platform/input_script.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>

#include "engine/core/log.h"
#include "engine/core/stream.h"
#include "engine/platform/input.h"
#include "engine/platform/keymap.h"
#include "engine/platform/test_seams.h"

namespace engine::platform {
namespace {

// next indexes the first event not yet applied in the frame-sorted list.
struct ScriptState {
  bool envChecked = false;
  std::vector<ScriptedEvent> events;
  std::size_t next = 0;
};
ScriptState& ScriptS() {
  static auto* s = new ScriptState;
  return *s;
}

// The whole word must be a number, so "12x" is refused; from_chars accepts a leading minus but not
// a plus.
bool ParseInt(std::string_view s, long& out) {
  if (s.empty()) return false;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && end == s.data() + s.size();
}

bool ParseInt(std::string_view s, int& out) {
  long v = 0;
  // The range limit keeps the value well inside int before the narrowing cast.
  if (!ParseInt(s, v) || v < -1000000 || v > 1000000) return false;
  out = static_cast<int>(v);
  return true;
}

bool ParseUpDown(std::string_view s, int& out) {
  if (s == "down") out = 1;
  else if (s == "up") out = 0;
  else return false;
  return true;
}

// Splits off the next blank-separated word.
std::string_view NextWord(std::string_view& rest) {
  // Example: for "  key A down" the word is "key" and rest becomes " A down"; once no word
  // remains, an empty view is returned, which callers use to refuse trailing words.
  std::size_t b = rest.find_first_not_of(" \t");
  if (b == std::string_view::npos) {
    rest = {};
    return {};
  }
  rest.remove_prefix(b);
  std::size_t e = rest.find_first_of(" \t");
  std::string_view w = rest.substr(0, e);
  rest = e == std::string_view::npos ? std::string_view{} : rest.substr(e);
  return w;
}

// One line: "<frame> <event> <arguments>"; false when it does not parse.
bool ParseLine(std::string_view line, ScriptedEvent& ev) {
  std::string_view rest = line;
  // Negative frames are refused.
  if (!ParseInt(NextWord(rest), ev.frame) || ev.frame < 0) return false;
  std::string_view what = NextWord(rest);
  if (what == "key") {
    ev.kind = ScriptedEvent::kKey;
    // keymap::FromName gives 0 for an unknown name, and that rejects the line.
    ev.a = keymap::FromName(NextWord(rest));
    return ev.a != 0 && ParseUpDown(NextWord(rest), ev.b) && NextWord(rest).empty();
  }
  if (what == "mouse") {
    ev.kind = ScriptedEvent::kButton;
    // Only buttons 1 to 3 are accepted.
    return ParseInt(NextWord(rest), ev.a) && ev.a >= 1 && ev.a < input::kButtonCount &&
           ParseUpDown(NextWord(rest), ev.b) && NextWord(rest).empty();
  }
  if (what == "move") {
    ev.kind = ScriptedEvent::kMove;
    return ParseInt(NextWord(rest), ev.a) && ParseInt(NextWord(rest), ev.b) && NextWord(rest).empty();
  }
  if (what == "wheel") {
    ev.kind = ScriptedEvent::kWheel;
    return ParseInt(NextWord(rest), ev.a) && NextWord(rest).empty();
  }
  if (what == "text") {
    ev.kind = ScriptedEvent::kText;
    // The text is the rest of the line after the leading blanks, with inner and trailing blanks
    // kept; an empty text is refused.
    std::size_t b = rest.find_first_not_of(" \t");
    if (b == std::string_view::npos) return false;
    ev.text = std::string(rest.substr(b));
    return true;
  }
  if (what == "char") {
    ev.kind = ScriptedEvent::kText;
    int c = 0;
    // A character code from 1 to 255 becomes a one-byte text, applied like "text".
    if (!ParseInt(NextWord(rest), c) || c < 1 || c > 255 || !NextWord(rest).empty()) return false;
    ev.text = std::string(1, static_cast<char>(c));
    return true;
  }
  if (what == "close") {
    ev.kind = ScriptedEvent::kClose;
    return NextWord(rest).empty();
  }
  if (what == "suspend" || what == "resume") {
    ev.kind = ScriptedEvent::kSuspend;
    // a is 1 for suspend and 0 for resume.
    ev.a = what == "suspend";
    return NextWord(rest).empty();
  }
  return false;
}

void Apply(const ScriptedEvent& ev) {
  switch (ev.kind) {
    case ScriptedEvent::kKey: {
      using namespace keymap;
      // The sided codes move their generic key as a real key does.
      switch (ev.a) {
        case kLeftShift:
        case kRightShift: input::SidedKeyChange(kShift, ev.a, ev.b); break;
        case kLeftControl:
        case kRightControl: input::SidedKeyChange(kControl, ev.a, ev.b); break;
        case kLeftMenu:
        case kRightMenu: input::SidedKeyChange(kMenu, ev.a, ev.b); break;
        // Plain shift, ctrl and alt move only the generic code, with no side.
        default: input::KeyChange(ev.a, ev.b);
      }
      break;
    }
    case ScriptedEvent::kButton: input::ButtonChange(ev.a, ev.b); break;
    case ScriptedEvent::kMove: input::MouseMovedTo(ev.a, ev.b); break;
    case ScriptedEvent::kWheel: input::WheelMoved(ev.a); break;
    // The script's text is 8-bit, like the characters of GetChar.
    case ScriptedEvent::kText:
      // Each byte is queued as it is, so a UTF-8 sequence becomes several characters.
      for (char c : ev.text) input::TypeChar(static_cast<unsigned char>(c));
      break;
    case ScriptedEvent::kClose: input::RequestClose(); break;
    case ScriptedEvent::kSuspend: input::SetSuspended(ev.a); break;
  }
}

void LoadInputScript() {
  const char* path = std::getenv(kInputScriptVariable);
  // An unset or empty variable means no script.
  if (!path || !*path) return;
  Ref<FileStream> f = FileStream::Open(path, true, false);
  // After a failed open nothing is set, and since envChecked is already true the file is not tried
  // again.
  if (!f) {
    log::Warning(std::string("Failed to open input script \"") + path + "\"");
    return;
  }
  const std::vector<std::uint8_t> bytes = f->ReadAll();
  std::vector<std::string> errors;
  auto events = ParseInputScript(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), &errors);
  for (const auto& e : errors) log::Warning(std::string("Input script \"") + path + "\": " + e);
  log::Print("Playing input script \"" + std::string(path) + "\" (" + std::to_string(events.size()) + " events)");
  // An empty result still goes through SetInputScript, which leaves scripted input inactive.
  SetInputScript(std::move(events));
}

}  // namespace

std::vector<ScriptedEvent> ParseInputScript(std::string_view text, std::vector<std::string>* errors) {
  std::vector<ScriptedEvent> events;
  int lineNo = 0;
  // Lines end at '\n' with any '\r' removed; blank and '#' lines are skipped but still counted, so
  // reported numbers match the file.
  while (!text.empty()) {
    std::size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    // A last line without a line end is still parsed.
    text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::size_t b = line.find_first_not_of(" \t");
    if (b == std::string_view::npos || line[b] == '#') continue;
    ScriptedEvent ev;
    if (ParseLine(line, ev))
      events.push_back(std::move(ev));
    else if (errors)
      errors->push_back("line " + std::to_string(lineNo) + " not understood: " + std::string(line));
  }
  return events;
}

void SetInputScript(std::vector<ScriptedEvent> events) {
  // Stable sorting keeps file order among events of the same frame.
  std::stable_sort(events.begin(), events.end(),
                   [](const ScriptedEvent& a, const ScriptedEvent& b) { return a.frame < b.frame; });
  auto& s = ScriptS();
  // Marking the environment as checked stops a later first InjectDueScriptedInput from replacing
  // this list with the file named by the environment.
  s.envChecked = true;
  s.events = std::move(events);
  s.next = 0;
}

// Stays true after the last event has been applied, because the list is not cleared, so window
// focus events remain ignored.
bool ScriptedInputActive() { return !ScriptS().events.empty(); }

void InjectDueScriptedInput(long frame) {
  auto& s = ScriptS();
  if (!s.envChecked) {
    s.envChecked = true;
    LoadInputScript();
  }
  while (s.next < s.events.size() && s.events[s.next].frame <= frame) Apply(s.events[s.next++]);
}

}  // namespace engine::platform
