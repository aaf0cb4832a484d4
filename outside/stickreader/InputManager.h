// The input manager (INP): keyboard, mouse and joysticks through SDL2, or the
// virtual devices of a scripted input file. SDL's events are seen through an
// event watch (the application shell owns the queue), kept here, and turned into
// input records that inpUpdate delivers to the callbacks.
#pragma once
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "InputNames.h"
#include "InputScript.h"
#include "interfaces/inp.h"

union SDL_Event;
struct _SDL_Joystick;

namespace stickreader {

class InputManagerClass final : public INPInterface {
 public:
  InputManagerClass() = default;
  InputManagerClass(const InputManagerClass&) = delete;
  InputManagerClass& operator=(const InputManagerClass&) = delete;
  ~InputManagerClass();

  // Starts SDL's event and joystick subsystems, opens the joysticks, and plays
  // the script that KESH_INPUT_SCRIPT names, if any.
  void Initialize();
  void Shutdown();

  // 1 when the script was taken. A refused script is reported ("Input script
  // <name> refused, line <n>: <reason>; the run ends"), asks the application to
  // end (nobody else would end an unattended run) and plays nothing.
  int LoadScriptFile(const char* path);
  int LoadScriptText(const char* text, const char* name);
  bool IsScripted() const { return m_Scripted; }

  // The SDL joystick behind a device number; null for none or a scripted one.
  _SDL_Joystick* GetJoystick(int device) const;

  // INPInterface
  void inpActivate(int mode) override;
  void inpSetEventCallback(InputEventCallback callback) override;
  void inpSetSecondEventCallback(InputEventCallback callback) override;
  void inpSetMouseRange(const KeshRect* range) override;
  void inpFlush() override;
  void inpUpdate() override;
  void inpEndUpdate() override;
  int inpIsInputDown(const DeviceEventClass* event) override;
  int inpIsInputValid(const DeviceEventClass* event) override;
  int inpGetMouseAxis(int code) override;
  int inpGetJoystickAxis(int device, int axis) override;
  int inpIsTrackIRAvailable() override;
  int inpParseInputName(const char* name, DeviceEventClass* out) override;
  int inpGetInputName(const DeviceEventClass* event, char* buffer, int length) override;
  int inpGetDeviceName(const DeviceEventClass* event, char* buffer, int length) override;
  int inpCopyInputName(const DeviceEventClass* event, char* buffer, int length) override;
  void inpGetMousePosition(int* x, int* y) override;
  void inpSetMousePosition(int x, int y) override;
  int inpIsMouseButtonDown(int button) override;
  char* inpGetStartFailure(char* buffer, int size) override;

 private:
  // What the event watch keeps of an SDL event until inpUpdate.
  struct RawInput {
    enum Kind { KEY, MOTION, MOUSE_BUTTON, WHEEL, JOY_AXIS, JOY_BUTTON, JOY_HAT, JOY_ADDED, JOY_REMOVED };
    Kind kind;
    int a, b, c;  // by kind: code, state / x, y, window / instance, number, value
  };
  struct Joystick {
    _SDL_Joystick* joystick = nullptr;
    int32_t instance = -1;
    std::string guid;
    std::string name;
    bool present = false;
    int axes = 0, buttons = 0, hats = 0;
    int axis[kJoyAxes] = {};
    int axisSent[kJoyAxes] = {};  // the value of the last axis event
    int hat[kMaxJoyHats] = {};
    std::vector<uint8_t> buttonDown;
  };

  static int WatchEvent(void* user, SDL_Event* event);
  void Queue(const RawInput& raw);
  void OpenJoystick(int index);
  void CloseJoysticks();
  Joystick* FindJoystick(int device);
  Joystick* FindInstance(int32_t instance);
  void MakeScriptedJoysticks(int lastDevice);

  // The device state, shared by real and scripted input; each change that is
  // an event goes to m_Pending.
  void ApplyRaw(const RawInput& raw);
  void ApplyScript(const ScriptAction& action);
  void SetButton(const DeviceEventClass& input, int down);
  void SetMouse(int x, int y);
  void TurnWheel(int notches);
  void SetJoyAxis(Joystick& joy, int axis, int value);
  void SetHat(Joystick& joy, int device, int hat, int direction);
  void QueueAxisEvents();
  int HeldModifiers() const;
  void DropHeldState();
  void SyncSentAxes();
  void Deliver(const DeviceEventClass& event);
  void Report(const std::string& text);
  // Reports a script that cannot play and asks the application to end.
  void RefuseScript(const std::string& text);

  bool m_Initialized = false;
  bool m_SdlEvents = false;
  bool m_SdlJoysticks = false;
  bool m_Active = true;
  InputEventCallback m_First = nullptr;
  InputEventCallback m_Second = nullptr;

  std::mutex m_RawLock;  // the watch may run on another thread
  std::vector<RawInput> m_Raw;
  std::deque<DeviceEventClass> m_Pending;

  uint8_t m_KeyDown[256] = {};
  uint8_t m_MouseDown[kMouseButtons] = {};
  KeshRect m_Range = {0, 0, 10000, 10000};
  int m_MouseX = 5000, m_MouseY = 5000;
  int m_MouseSentX = 5000, m_MouseSentY = 5000;
  int m_Wheel = 0;
  std::vector<Joystick> m_Joysticks;  // device DEVICE_FIRST_JOYSTICK + index

  bool m_Scripted = false;
  InputScriptClass m_Script;
  std::string m_ScriptName;
  std::string m_StartFailure;  // why the script was refused
  uint32_t m_Frame = 0;
  uint32_t m_StartMs = 0;
};

}  // namespace stickreader
