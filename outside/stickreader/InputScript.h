// The scripted input file that drives unattended runs (KESH_INPUT_SCRIPT).
//
// One command per line; blank lines and lines starting with '#' are skipped.
//
//   @<n> <command>      in the n-th call of inpUpdate (the first call is @1; @0 acts there too)
//   @<n>ms <command>    in the first call at which n milliseconds have passed since the first call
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
  bool byMs = false;
  uint32_t when = 0;        // update count or milliseconds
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

  // Hands every action due in this call to the caller, in file order, and
  // marks it done. frame counts calls from 1; ms is the time since the first.
  template <class F>
  void Play(uint32_t frame, uint32_t ms, F&& act) {
    for (size_t i = 0; i < m_Actions.size(); ++i) {
      if (m_FiredAt[i]) continue;
      const ScriptAction& a = m_Actions[i];
      bool due = a.follows >= 0 ? m_FiredAt[a.follows] && m_FiredAt[a.follows] < frame
                                : a.when <= (a.byMs ? ms : frame);
      if (!due) continue;
      m_FiredAt[i] = frame;
      act(a);
    }
  }
  bool IsFinished() const;

 private:
  bool ParseLine(const std::string& line, int number, std::string* reason);

  std::vector<ScriptAction> m_Actions;
  std::vector<uint32_t> m_FiredAt;  // 0 while pending
  int m_LastJoystick = 0;
};

}  // namespace stickreader
