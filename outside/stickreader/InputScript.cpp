/*
 * Parses a text script into a flat list of timed actions and decides, call by call, which of them
 * act. Parse comes first; Play then runs BeginCall, which may move to the next section, and asks
 * IsDue about the pending actions in file order. m_FiredAt runs parallel to m_Actions and holds
 * the call an action fired in, 0 while pending, so frame numbers must start at 1. Sections advance
 * one at a time, on a flush reported through NoteFlush or on a file that has appeared.
 */
#include "InputScript.h"

#include <strings.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <sstream>

#include "InputNames.h"

namespace stickreader {

namespace {

bool ToInt(const std::string& word, long low, long high, int* out) {
  // strtol turns an empty word into 0 without complaint, hence this check. Below, *end catches
  // words like "12x" and errno a number too large for long.
  if (word.empty()) return false;
  errno = 0;
  char* end = nullptr;
  long v = strtol(word.c_str(), &end, 10);
  if (errno || *end || v < low || v > high) return false;
  *out = static_cast<int>(v);
  return true;
}

bool IsPressable(const DeviceEventClass& e) {
  return e.type == INPUT_KEY || e.type == INPUT_MOUSE_BUTTON || e.type == INPUT_JOY_BUTTON;
}

// "down" or "up" into a pressed state; -1 otherwise.
int StateWord(const std::string& word) {
  if (strcasecmp(word.c_str(), "down") == 0) return 1;
  if (strcasecmp(word.c_str(), "up") == 0) return 0;
  return -1;
}

}  // namespace

// Waits for the releases of tap and click too, which SectionDone leaves out. An empty script is
// finished at once.
bool InputScriptClass::IsFinished() const {
  for (uint32_t f : m_FiredAt)
    if (!f) return false;
  return true;
}

bool InputScriptClass::SectionDone() const {
  // A release is skipped here because it depends on its press alone and still fires after the
  // section has moved on.
  for (size_t i = 0; i < m_Actions.size(); ++i)
    if (m_Actions[i].section <= m_Section && m_Actions[i].follows < 0 && !m_FiredAt[i]) return false;
  return true;
}

// Only sets a flag, which the next BeginCall uses up, so several flushes between two calls still
// advance one section.
void InputScriptClass::NoteFlush() {
  // A flush before the first call, or while lines of this phase wait, is not the next phase's.
  if (m_Section >= 0 && m_Section + 1 < m_Sections && m_SectionFile[size_t(m_Section + 1)].empty() && SectionDone())
    m_FlushSeen = true;
}

// The first call opens section 0 without a condition. The file is looked for only once the lines
// before it are done, so one that exists earlier does not cut them short.
void InputScriptClass::BeginCall(uint32_t frame, uint32_t ms) {
  // A part that waits for a file begins at the first call that sees it, its lines above done.
  if (m_Section >= 0 && m_Section + 1 < m_Sections && !m_SectionFile[size_t(m_Section + 1)].empty() && SectionDone() &&
      access(m_SectionFile[size_t(m_Section + 1)].c_str(), F_OK) == 0)
    m_FlushSeen = true;
  if (m_Section < 0 || m_FlushSeen) {
    ++m_Section;
    // The current call becomes call 1, at 0 ms, of the new section, and Play tests the actions
    // against these values in the same call.
    m_SectionFrame = frame;
    m_SectionMs = ms;
    m_FlushSeen = false;
  }
}

bool InputScriptClass::IsDue(size_t i, uint32_t frame, uint32_t ms) const {
  const ScriptAction& a = m_Actions[i];
  // Strictly earlier, because Play reaches the release later in the same pass as its press; with
  // <= both would fall into one call.
  if (a.follows >= 0) return m_FiredAt[a.follows] && m_FiredAt[a.follows] < frame;
  if (a.section != m_Section) return false;
  // If the section began at call 40, @3 acts at call 42, as 42 - 40 + 1 = 3; @0 and @1 both act at
  // call 40. A kind of time that was not given counts as met.
  return (!a.byFrame || a.frame <= frame - m_SectionFrame + 1) && (!a.byMs || a.ms <= ms - m_SectionMs);
}

bool InputScriptClass::Parse(const char* text, size_t size, std::string* error) {
  // Resets everything so that one object can parse again. m_SectionFile keeps an empty entry for
  // section 0, since its size must equal m_Sections.
  m_Actions.clear();
  m_FiredAt.clear();
  m_LastJoystick = 0;
  m_Sections = 1;
  m_SectionFile.assign(1, std::string());
  m_Section = -1;
  m_FlushSeen = false;
  std::string all(text ? text : "", text ? size : 0);
  std::istringstream lines(all);
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string reason;
    if (!ParseLine(line, number, &reason)) {
      if (error) *error = "line " + std::to_string(number) + ": " + reason;
      m_Actions.clear();
      m_LastJoystick = 0;
      m_Sections = 1;
      m_SectionFile.assign(1, std::string());
      return false;
    }
  }
  m_FiredAt.assign(m_Actions.size(), 0);
  return true;
}

bool InputScriptClass::ParseLine(const std::string& line, int number, std::string* reason) {
  std::istringstream in(line);
  std::vector<std::string> w;
  for (std::string word; in >> word;) w.push_back(word);
  if (w.empty() || w[0][0] == '#') return true;

  if (w[0] == "after") {
    // The path is a single word, so one with spaces fails this count and ends in the error below.
    if (w.size() == 3 && w[1] == "file") {
      ++m_Sections;
      m_SectionFile.push_back(w[2]);
      return true;
    }
    if (w.size() != 2 || w[1] != "flush") return *reason = "expected \"after flush\" or \"after file <path>\"", false;
    ++m_Sections;
    m_SectionFile.emplace_back();
    return true;
  }
  ScriptAction a;
  a.line = number;
  a.section = m_Sections - 1;
  size_t first = 0;  // the command's word
  for (; first < w.size() && w[first][0] == '@'; ++first) {
    std::string at = w[first].substr(1);
    bool ms = at.size() > 2 && at.compare(at.size() - 2, 2, "ms") == 0;
    if (ms) at.erase(at.size() - 2);
    int when = 0;
    // ToInt comes first because at is empty for a lone '@'; the digit check then refuses "@+5",
    // which strtol would accept.
    if (!ToInt(at, 0, INT32_MAX, &when) || !isdigit(static_cast<unsigned char>(at[0])))
      return *reason = "bad time \"" + w[first] + "\"", false;
    if (ms ? a.byMs : a.byFrame)
      return *reason = "a second " + std::string(ms ? "millisecond" : "call") + " time \"" + w[first] + "\"", false;
    (ms ? a.byMs : a.byFrame) = true;
    (ms ? a.ms : a.frame) = static_cast<uint32_t>(when);
  }
  if (first == 0)
    return *reason = "expected @<frame> or @<ms>ms before the command, found \"" + w[0] + "\"", false;
  if (first == w.size()) return *reason = "no command after the time", false;
  // Drops all but the last time word: "@5 @200ms tap KEY_A" has first = 2 and becomes "@200ms tap
  // KEY_A", so the arguments start at w[2] however many times were given.
  w.erase(w.begin(), w.begin() + static_cast<long>(first) - 1);  // the command at w[1], as below

  const std::string& cmd = w[1];
  size_t args = w.size() - 2;
  auto needs = [&](size_t n, const char* usage) {
    if (args == n) return true;
    *reason = std::string("expected \"") + usage + "\"";
    return false;
  };
  auto noteDevice = [&](int device) {
    if (device >= DEVICE_FIRST_JOYSTICK && device > m_LastJoystick) m_LastJoystick = device;
  };
  auto pushFollowUp = [&](ScriptAction second) {
    // Refers to the action pushed last, so the press must already be in m_Actions: with it at
    // index 7 the size is 8 and follows is 7.
    second.follows = static_cast<int>(m_Actions.size()) - 1;
    m_Actions.push_back(second);
  };

  if (cmd == "key" || cmd == "tap") {
    bool tap = cmd == "tap";
    if (!needs(tap ? 1 : 2, tap ? "tap <name>" : "key <name> down|up")) return false;
    DeviceEventClass e{};
    if (!inputParseName(w[2].c_str(), &e)) return *reason = "unknown input name \"" + w[2] + "\"", false;
    // A state other than 1 turns away names with :UP, since the command itself says whether the
    // key goes down or up.
    if (!IsPressable(e) || (e.flags & ~FLAG_STATE_MASK) || (e.flags & FLAG_STATE_MASK) != 1)
      return *reason = "\"" + w[2] + "\" is not a plain key or button (modifiers are keys of their own)", false;
    int state = tap ? 1 : StateWord(w[3]);
    if (state < 0) return *reason = "expected down or up, found \"" + w[3] + "\"", false;
    a.kind = ScriptAction::BUTTON;
    e.flags = state;
    a.input = e;
    noteDevice(e.device);
    m_Actions.push_back(a);
    if (tap) {
      a.input.flags = 0;
      pushFollowUp(a);
    }
    return true;
  }
  if (cmd == "button") {
    if (!needs(2, "button <n> down|up")) return false;
    int code = 0;
    // Counts from 0, unlike the names: "button 0 down" gives the same record as "key MOUSE_BUTTON1
    // down".
    if (!ToInt(w[2], 0, kMouseButtons - 1, &code))
      return *reason = "mouse button \"" + w[2] + "\" outside 0.." + std::to_string(kMouseButtons - 1), false;
    int state = StateWord(w[3]);
    if (state < 0) return *reason = "expected down or up, found \"" + w[3] + "\"", false;
    a.kind = ScriptAction::BUTTON;
    a.input = {INPUT_MOUSE_BUTTON, DEVICE_MOUSE, code, state};
    m_Actions.push_back(a);
    return true;
  }
  if (cmd == "mouse" || cmd == "click") {
    if (!needs(2, cmd == "mouse" ? "mouse <x> <y>" : "click <x> <y>")) return false;
    if (!ToInt(w[2], INT32_MIN, INT32_MAX, &a.x) || !ToInt(w[3], INT32_MIN, INT32_MAX, &a.y))
      return *reason = "bad mouse position \"" + w[2] + " " + w[3] + "\"", false;
    a.kind = ScriptAction::MOUSE;
    m_Actions.push_back(a);
    if (cmd == "click") {
      // The copy keeps the move's times and section, so both act in one call, the move first. The
      // release then follows the press, not the move.
      ScriptAction press = a;
      press.kind = ScriptAction::BUTTON;
      press.input = {INPUT_MOUSE_BUTTON, DEVICE_MOUSE, 0, 1};
      m_Actions.push_back(press);
      press.input.flags = 0;
      pushFollowUp(press);
    }
    return true;
  }
  if (cmd == "wheel") {
    if (!needs(1, "wheel <notches>")) return false;
    if (!ToInt(w[2], -1000, 1000, &a.value) || a.value == 0)
      return *reason = "wheel notches \"" + w[2] + "\" not in -1000..1000 or 0", false;
    a.kind = ScriptAction::WHEEL;
    m_Actions.push_back(a);
    return true;
  }
  if (cmd == "axis") {
    if (!needs(3, "axis <device> <axis> <value>")) return false;
    if (!ToInt(w[2], DEVICE_FIRST_JOYSTICK, DEVICE_FIRST_JOYSTICK + kMaxJoysticks - 1, &a.device))
      return *reason = "joystick device \"" + w[2] + "\" outside 2.." +
                       std::to_string(DEVICE_FIRST_JOYSTICK + kMaxJoysticks - 1), false;
    if (!ToInt(w[3], 0, kJoyAxes - 1, &a.code)) return *reason = "axis \"" + w[3] + "\" outside 0..5", false;
    if (!ToInt(w[4], -10000, 10000, &a.value))
      return *reason = "axis value \"" + w[4] + "\" outside -10000..10000", false;
    a.kind = ScriptAction::AXIS;
    noteDevice(a.device);
    m_Actions.push_back(a);
    return true;
  }
  if (cmd == "hat") {
    if (!needs(3, "hat <device> <hat> <direction>")) return false;
    if (!ToInt(w[2], DEVICE_FIRST_JOYSTICK, DEVICE_FIRST_JOYSTICK + kMaxJoysticks - 1, &a.device))
      return *reason = "joystick device \"" + w[2] + "\" outside 2.." +
                       std::to_string(DEVICE_FIRST_JOYSTICK + kMaxJoysticks - 1), false;
    if (!ToInt(w[3], 0, kMaxJoyHats - 1, &a.code))
      return *reason = "hat \"" + w[3] + "\" outside 0.." + std::to_string(kMaxJoyHats - 1), false;
    a.value = inputDirectionFromName(w[4].c_str());
    // The name is tried before the number. The test is < 0 because 0 is a valid result, CENTER.
    if (a.value < 0 && !ToInt(w[4], 0, 8, &a.value))
      return *reason = "unknown hat direction \"" + w[4] + "\"", false;
    a.kind = ScriptAction::HAT;
    noteDevice(a.device);
    m_Actions.push_back(a);
    return true;
  }
  if (cmd == "quit") {
    if (!needs(0, "quit")) return false;
    a.kind = ScriptAction::QUIT;
    m_Actions.push_back(a);
    return true;
  }
  *reason = "unknown command \"" + cmd + "\"";
  return false;
}

}  // namespace stickreader
