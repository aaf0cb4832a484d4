// The scripted input file that drives unattended runs (KESH_INPUT_SCRIPT).
//
// One command per line; blank lines and lines starting with '#' are skipped.
//
//   @<n> <command>         in the n-th call of inpUpdate (the first call is @1; @0 acts there too)
//   @<n>ms <command>       in the first call at which n milliseconds have passed since the first call
//   @<n> @<m>ms <command>  once both hold
//   after flush            the lines below count their calls and milliseconds from the first call
//                          after the program's next inpFlush that comes once every line above has
//                          acted: a new phase (a flight begun, the menus back) whatever the loading took
//   after file <path>      the same from the first call at which the file exists: what another
//                          program reached (a test makes the file when it sees it)
//
// Commands (numbers are the input records' own: device 2 is JOY1, axis 0 is X,
// mouse button 0 is the left one; names are those of InputNames.h):
//   key <name> down|up        a key or button by name: KEY_SPACE, MOUSE_BUTTON1, JOY1_BUTTON3
//   tap <name>                down now, up in the next call
//   mouse <x> <y>             moves the mouse, in the current mouse range
//   button <n> down|up        mouse button n (0 left, 1 right, 2 middle, 3 and 4 the side buttons)
//   click <x> <y>             moves the mouse, left button down now, up in the next call
//   wheel <notches>           turns the wheel (positive: away from the player)
//   axis <dev> <axis> <value> joystick axis 0..5 of device 2 and up to -10000..10000
//   hat <dev> <hat> <dir>     hat 0..3 to direction 0..8 or UP, UPRIGHT, ... UPLEFT, CENTER
//   quit                      asks the application to end
//
// Commands due in the same call act in file order. A script with any bad line
// is refused whole: the first error is reported with its line number.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "interfaces/types.h"

namespace stickreader {

struct ScriptAction {
  enum Kind { BUTTON, MOUSE, WHEEL, AXIS, HAT, QUIT };
  Kind kind = QUIT;
  int line = 0;
  int section = 0;          // counted from the script's start (0) or from the n-th "after flush"
  bool byFrame = false, byMs = false;
  uint32_t frame = 0;       // calls of the section, from 1
  uint32_t ms = 0;          // milliseconds since the section's first call
  int follows = -1;         // index of the action this one follows by one call (tap, click)
  DeviceEventClass input{};  // BUTTON: the input, pressed state in flags
  int device = 0, code = 0, value = 0, x = 0, y = 0;
};

class InputScriptClass {
 public:
  // False with "line <n>: <reason>" in *error; the script is then empty.
  bool Parse(const char* text, size_t size, std::string* error);
  const std::vector<ScriptAction>& GetActions() const { return m_Actions; }
  // The highest joystick device the script uses; below DEVICE_FIRST_JOYSTICK when none.
  int GetLastJoystick() const { return m_LastJoystick; }
  // The section whose lines are playing; -1 before the first call.
  int GetSection() const { return m_Section; }

  // The program dropped its pending input: the next section starts with the
  // next call, once every line before it has acted.
  void NoteFlush();

  // Hands every action due in this call to the caller, in file order, and
  // marks it done. frame counts calls from 1; ms is the time since the first.
  template <class F>
  void Play(uint32_t frame, uint32_t ms, F&& act) {
    BeginCall(frame, ms);
    for (size_t i = 0; i < m_Actions.size(); ++i) {
      if (m_FiredAt[i] || !IsDue(i, frame, ms)) continue;
      m_FiredAt[i] = frame;
      act(m_Actions[i]);
    }
  }
  bool IsFinished() const;

 private:
  bool ParseLine(const std::string& line, int number, std::string* reason);
  void BeginCall(uint32_t frame, uint32_t ms);
  bool IsDue(size_t i, uint32_t frame, uint32_t ms) const;
  // Every line up to the current section has acted (the releases of tap and click aside).
  bool SectionDone() const;

  std::vector<ScriptAction> m_Actions;
  std::vector<uint32_t> m_FiredAt;  // 0 while pending
  int m_LastJoystick = 0;
  int m_Sections = 1;
  // Per section: the file that begins it, empty for a flush.
  std::vector<std::string> m_SectionFile{std::string()};
  // The current section and where it began.
  int m_Section = -1;
  uint32_t m_SectionFrame = 0, m_SectionMs = 0;
  bool m_FlushSeen = false;
};

}  // namespace stickreader
