// What the options screen and the control remap popup share about control maps: the map a
// player's "Inputbinds" names, the name a map is saved under, the text of a binding, and the
// loop that waits for the input to bind.
#pragma once

#include "interfaces/types.h"

class APPInterface;
class CLKInterface;
class CTLInterface;
class INPInterface;

// The map the option names: its file title without folder or extension. An empty name, or one
// that holds a folder separator, "..", or a drive, gives "Default" (the map must stay in the
// control map folder).
void mapNameFromOption(const char* option, char* out, int size);

// The file a typed save name becomes: every \ / : * ? " < > | turns into '_' (a drive means
// nothing here, the map stays in its folder) and ".INI" is added unless the name ends in it, so
// the map is listed and never overwrites "Default.bak". An empty or dots-only name keeps
// `current` (a name without extension). Answers out.
char* mapSaveFileName(const char* typed, const char* current, char* out, int size);

// "Device: Shift+Ctrl+Alt+Input" for a binding; 0 (and out empty) when the input manager cannot
// name it. Hats (type 6) may be named without their direction and given a suffix by the caller.
int bindingText(INPInterface* inp, const DeviceEventClass& event, char* out, int size);
// The modifier prefix alone ("Left Shift+" for 0x10 and so on).
void modifierPrefix(INPInterface* inp, int flags, char* out, int size);

// Waits for the input to bind: the events the input manager delivers go to Judge one at a time
// (an event arriving while one waits is dropped, the one judged before stays as the previous
// event). Runs until Judge accepts or cancels, or the program is told to end (a cancel). The
// loop sleeps a few milliseconds a round.
class InputCaptureClass {
 public:
  enum Verdict { WAIT, ACCEPT, CANCEL };
  // With bothCallbacks the capture takes the input manager's second callback too.
  InputCaptureClass(INPInterface* inp, CLKInterface* clk, APPInterface* app, bool bothCallbacks)
      : m_Inp(inp), m_Clk(clk), m_App(app), m_BothCallbacks(bothCallbacks) {}
  virtual ~InputCaptureClass() = default;

  // 1 with the accepted event in *out; 0 on a cancel. The caller gives the input back to the
  // menu (mnuAttachInput) afterwards.
  // The pending input is dropped first (inpFlush) and the clock restarted.
  int Run(DeviceEventClass* out);

 protected:
  // The pending event is Current(); `accepted` may be changed (state bits) before ACCEPT.
  virtual Verdict Judge(DeviceEventClass* accepted) = 0;
  const DeviceEventClass& Current() const { return m_Current; }
  const DeviceEventClass& Previous() const { return m_Previous; }
  // Hold time of a directional input, counted while Tracking() is on.
  bool Tracking() const { return m_Tracking; }
  void StartTracking() {
    m_Tracking = true;
    m_Hold = 0;
  }
  void StopTracking() { m_Tracking = false; }
  float Hold() const { return m_Hold; }
  INPInterface* Input() const { return m_Inp; }

 private:
  static void Deliver(const DeviceEventClass* event);
  INPInterface* m_Inp;
  CLKInterface* m_Clk;
  APPInterface* m_App;
  bool m_BothCallbacks;
  DeviceEventClass m_Current{}, m_Previous{};
  bool m_Pending = false, m_Tracking = false;
  float m_Hold = 0;
};

// Scan codes of the modifier keys (left and right Ctrl, Shift, Alt).
bool isModifierKey(int code);
