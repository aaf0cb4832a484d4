#include "InputManager.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Os.h"
#include "Shell.h"
#include "Text.h"
#include "WindowKeys.h"
#include "shell/Switches.h"

namespace stickreader {

namespace {

// A joystick axis gives an event once it moved this far since its last one.
constexpr int kAxisEventStep = 500;
// Wheel units per notch: the menu's lists scroll one row per 10 units by default.
constexpr int kWheelUnitsPerNotch = 10;

int ScaleSdlAxis(int value) {
  return std::clamp(value * 10000 / 32767, -10000, 10000);
}

int DirectionFromSdlHat(int hat) {
  switch (hat) {
    case SDL_HAT_UP: return 1;
    case SDL_HAT_RIGHTUP: return 2;
    case SDL_HAT_RIGHT: return 3;
    case SDL_HAT_RIGHTDOWN: return 4;
    case SDL_HAT_DOWN: return 5;
    case SDL_HAT_LEFTDOWN: return 6;
    case SDL_HAT_LEFT: return 7;
    case SDL_HAT_LEFTUP: return 8;
    default: return 0;
  }
}

// SDL's buttons 1 left, 2 middle, 3 right, 4 and 5 the side buttons.
int MouseCodeFromSdl(int button) {
  switch (button) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    case SDL_BUTTON_X1: return 3;
    case SDL_BUTTON_X2: return 4;
    default: return -1;
  }
}

int ModifierOfKey(int scanCode) {
  switch (scanCode) {
    case 42: case 54: return FLAG_SHIFT;
    case 29: case 157: return FLAG_CTRL;
    case 56: case 184: return FLAG_ALT;
    default: return 0;
  }
}

// Maps v from [fromLow, fromHigh] onto [toLow, toHigh] proportionally.
int Rescale(int v, int fromLow, int fromHigh, int toLow, int toHigh) {
  if (fromHigh <= fromLow) return toLow + (toHigh - toLow) / 2;
  int64_t r = toLow + int64_t(v - fromLow) * (toHigh - toLow) / (fromHigh - fromLow);
  return static_cast<int>(std::clamp<int64_t>(r, toLow, toHigh));
}

}  // namespace

InputManagerClass::~InputManagerClass() { Shutdown(); }

// ---- start and end ---------------------------------------------------------------

void InputManagerClass::Initialize() {
  if (m_Initialized) return;
  m_Initialized = true;
  if (SDL_InitSubSystem(SDL_INIT_EVENTS) == 0) {
    m_SdlEvents = true;
    SDL_AddEventWatch(&InputManagerClass::WatchEvent, this);
  } else {
    shellPrintf("Stickreader: no SDL events (%s); keyboard and mouse are silent", SDL_GetError());
  }
  const char* script = switchText(KeshSwitch::InputScript);
  if (script && *script) LoadScriptFile(script);
  if (m_Scripted) return;  // a script owns the input: no real joystick is opened
  if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0) {
    m_SdlJoysticks = true;
    for (int i = 0; i < SDL_NumJoysticks(); ++i) OpenJoystick(i);
  } else {
    shellPrintf("Stickreader: no SDL joysticks (%s)", SDL_GetError());
  }
}

void InputManagerClass::Shutdown() {
  if (!m_Initialized) return;
  if (m_SdlEvents) SDL_DelEventWatch(&InputManagerClass::WatchEvent, this);
  CloseJoysticks();
  if (m_SdlJoysticks) SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
  if (m_SdlEvents) SDL_QuitSubSystem(SDL_INIT_EVENTS);
  m_SdlEvents = m_SdlJoysticks = false;
  m_Initialized = false;
  {
    std::lock_guard<std::mutex> lock(m_RawLock);
    m_Raw.clear();
  }
  m_Pending.clear();
  // A module loaded again starts as new.
  m_First = m_Second = nullptr;
  m_Active = true;
  m_Scripted = false;
  m_Script = InputScriptClass();
  m_ScriptName.clear();
  m_StartFailure.clear();
  m_Frame = 0;
  DropHeldState();
  m_Range = {0, 0, 10000, 10000};
  m_MouseX = m_MouseY = m_MouseSentX = m_MouseSentY = 5000;
  m_Wheel = 0;
}

void InputManagerClass::Report(const std::string& text) {
  shellPrintf("%s", text.c_str());
  fprintf(stderr, "%s\n", text.c_str());
}

// ---- the script ----------------------------------------------------------------------

// A script stands for a player who is not there: without it nobody would end the run.
void InputManagerClass::RefuseScript(const std::string& text) {
  Report(text + "; the run ends");
  m_StartFailure = text;
  if (g_Shell.app) g_Shell.app->appRequestExit();
}

char* InputManagerClass::inpGetStartFailure(char* buffer, int size) {
  if (buffer && size > 0) strCopy(buffer, m_StartFailure.c_str(), size);
  return buffer;
}

int InputManagerClass::LoadScriptFile(const char* path) {
  int fd = os::osOpenRead(path);
  if (fd < 0) {
    RefuseScript(std::string("Input script ") + path + " refused: the file cannot be read");
    return 0;
  }
  std::string text;
  char block[4096];
  for (int n; (n = os::osRead(fd, block, sizeof block)) > 0;) text.append(block, n);
  os::osClose(fd);
  return LoadScriptText(text.c_str(), path);
}

int InputManagerClass::LoadScriptText(const char* text, const char* name) {
  std::string error;
  InputScriptClass script;
  if (!script.Parse(text, text ? strlen(text) : 0, &error)) {
    RefuseScript(std::string("Input script ") + name + " refused, " + error);
    return 0;
  }
  m_Script = script;
  m_ScriptName = name;
  m_Scripted = true;
  m_Frame = 0;
  CloseJoysticks();
  MakeScriptedJoysticks(m_Script.GetLastJoystick());
  shellPrintf("Input script %s: %d commands", name, static_cast<int>(m_Script.GetActions().size()));
  return 1;
}

void InputManagerClass::MakeScriptedJoysticks(int lastDevice) {
  for (int device = DEVICE_FIRST_JOYSTICK; device <= lastDevice; ++device) {
    Joystick joy;
    joy.name = "Scripted joystick " + std::to_string(device - DEVICE_FIRST_JOYSTICK + 1);
    joy.present = true;
    joy.axes = kJoyAxes;
    joy.buttons = kMaxJoyButtons;
    joy.hats = kMaxJoyHats;
    joy.buttonDown.assign(kMaxJoyButtons, 0);
    m_Joysticks.push_back(joy);
  }
}

void InputManagerClass::ApplyScript(const ScriptAction& a) {
  switch (a.kind) {
    case ScriptAction::BUTTON:
      SetButton(a.input, a.input.flags & FLAG_STATE_MASK);
      break;
    case ScriptAction::MOUSE:
      SetMouse(a.x, a.y);
      break;
    case ScriptAction::WHEEL:
      TurnWheel(a.value);
      break;
    case ScriptAction::AXIS:
      if (Joystick* joy = FindJoystick(a.device)) SetJoyAxis(*joy, a.code, a.value);
      break;
    case ScriptAction::HAT:
      if (Joystick* joy = FindJoystick(a.device)) SetHat(*joy, a.device, a.code, a.value);
      break;
    case ScriptAction::QUIT:
      shellPrintf("Input script %s: quit (line %d)", m_ScriptName.c_str(), a.line);
      if (g_Shell.app) g_Shell.app->appRequestExit();
      break;
  }
}

// ---- SDL ----------------------------------------------------------------------------------

int InputManagerClass::WatchEvent(void* user, SDL_Event* e) {
  auto* self = static_cast<InputManagerClass*>(user);
  switch (e->type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      if (!e->key.repeat)  // edge-triggered: the menus and the control map repeat themselves
        if (int code = win::winScanCodeFromSdl(e->key.keysym.scancode))
          self->Queue({RawInput::KEY, code, e->type == SDL_KEYDOWN, 0});
      break;
    case SDL_MOUSEMOTION:
      self->Queue({RawInput::MOTION, e->motion.x, e->motion.y, static_cast<int>(e->motion.windowID)});
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      int code = MouseCodeFromSdl(e->button.button);
      if (code >= 0) self->Queue({RawInput::MOUSE_BUTTON, code, e->type == SDL_MOUSEBUTTONDOWN, 0});
      break;
    }
    case SDL_MOUSEWHEEL: {
      int y = e->wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e->wheel.y : e->wheel.y;
      if (y) self->Queue({RawInput::WHEEL, y, 0, 0});
      break;
    }
    case SDL_JOYAXISMOTION:
      self->Queue({RawInput::JOY_AXIS, e->jaxis.which, e->jaxis.axis, e->jaxis.value});
      break;
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP:
      self->Queue({RawInput::JOY_BUTTON, e->jbutton.which, e->jbutton.button, e->type == SDL_JOYBUTTONDOWN});
      break;
    case SDL_JOYHATMOTION:
      self->Queue({RawInput::JOY_HAT, e->jhat.which, e->jhat.hat, e->jhat.value});
      break;
    case SDL_JOYDEVICEADDED:
      self->Queue({RawInput::JOY_ADDED, e->jdevice.which, 0, 0});
      break;
    case SDL_JOYDEVICEREMOVED:
      self->Queue({RawInput::JOY_REMOVED, e->jdevice.which, 0, 0});
      break;
    default:
      break;
  }
  return 1;
}

void InputManagerClass::Queue(const RawInput& raw) {
  std::lock_guard<std::mutex> lock(m_RawLock);
  // Anything held past a very long stall is stale.
  if (m_Raw.size() >= 4096) return;
  m_Raw.push_back(raw);
}

void InputManagerClass::OpenJoystick(int index) {
  if (!m_SdlJoysticks) return;
  SDL_JoystickID instance = SDL_JoystickGetDeviceInstanceID(index);
  if (instance >= 0 && FindInstance(instance)) return;  // announced again after we opened it
  SDL_Joystick* handle = SDL_JoystickOpen(index);
  if (!handle) {
    shellPrintf("Stickreader: joystick %d cannot be opened (%s)", index, SDL_GetError());
    return;
  }
  char guid[33];
  SDL_JoystickGetGUIDString(SDL_JoystickGetGUID(handle), guid, sizeof guid);
  // A stick plugged in again keeps its device number, so its bindings still hold.
  Joystick* joy = nullptr;
  for (Joystick& j : m_Joysticks)
    if (!j.present && j.guid == guid) {
      joy = &j;
      break;
    }
  if (!joy) {
    if (static_cast<int>(m_Joysticks.size()) >= kMaxJoysticks) {
      SDL_JoystickClose(handle);
      return;
    }
    m_Joysticks.emplace_back();
    joy = &m_Joysticks.back();
  }
  joy->joystick = handle;
  joy->instance = SDL_JoystickInstanceID(handle);
  joy->guid = guid;
  const char* name = SDL_JoystickName(handle);
  joy->name = name && *name ? name : "Joystick";
  joy->present = true;
  joy->axes = std::min(SDL_JoystickNumAxes(handle), kJoyAxes);
  joy->buttons = std::min(SDL_JoystickNumButtons(handle), kMaxJoyButtons);
  joy->hats = std::min(SDL_JoystickNumHats(handle), kMaxJoyHats);
  joy->buttonDown.assign(joy->buttons, 0);
  for (int a = 0; a < kJoyAxes; ++a)
    joy->axis[a] = joy->axisSent[a] = a < joy->axes ? ScaleSdlAxis(SDL_JoystickGetAxis(handle, a)) : 0;
  for (int h = 0; h < kMaxJoyHats; ++h)
    joy->hat[h] = h < joy->hats ? DirectionFromSdlHat(SDL_JoystickGetHat(handle, h)) : 0;
  shellPrintf("Stickreader: joystick %d \"%s\": %d axes, %d buttons, %d hats",
              static_cast<int>(joy - m_Joysticks.data()) + 1, joy->name.c_str(), joy->axes, joy->buttons,
              joy->hats);
}

void InputManagerClass::CloseJoysticks() {
  for (Joystick& j : m_Joysticks)
    if (j.joystick) SDL_JoystickClose(j.joystick);
  m_Joysticks.clear();
}

InputManagerClass::Joystick* InputManagerClass::FindJoystick(int device) {
  int i = device - DEVICE_FIRST_JOYSTICK;
  if (i < 0 || i >= static_cast<int>(m_Joysticks.size()) || !m_Joysticks[i].present) return nullptr;
  return &m_Joysticks[i];
}

InputManagerClass::Joystick* InputManagerClass::FindInstance(int32_t instance) {
  for (Joystick& j : m_Joysticks)
    if (j.present && j.instance == instance) return &j;
  return nullptr;
}

_SDL_Joystick* InputManagerClass::GetJoystick(int device) const {
  int i = device - DEVICE_FIRST_JOYSTICK;
  if (i < 0 || i >= static_cast<int>(m_Joysticks.size()) || !m_Joysticks[i].present) return nullptr;
  return m_Joysticks[i].joystick;
}

// ---- device state ------------------------------------------------------------------------

void InputManagerClass::ApplyRaw(const RawInput& r) {
  if (r.kind == RawInput::JOY_ADDED) {
    OpenJoystick(r.a);
    return;
  }
  if (r.kind == RawInput::JOY_REMOVED) {
    if (Joystick* joy = FindInstance(r.a)) {
      SDL_JoystickClose(joy->joystick);
      joy->joystick = nullptr;
      joy->present = false;
      shellPrintf("Stickreader: joystick \"%s\" removed", joy->name.c_str());
    }
    return;
  }
  if (!m_Active) return;  // released devices: nothing is seen until they are taken again
  switch (r.kind) {
    case RawInput::KEY:
      SetButton({INPUT_KEY, DEVICE_KEYBOARD, r.a, 1}, r.b);
      break;
    case RawInput::MOUSE_BUTTON:
      SetButton({INPUT_MOUSE_BUTTON, DEVICE_MOUSE, r.a, 1}, r.b);
      break;
    case RawInput::WHEEL:
      TurnWheel(r.a);
      break;
    case RawInput::MOTION: {
      // The window's pointer maps onto the range proportionally, at any window size.
      int w = 0, h = 0;
      if (SDL_Window* window = SDL_GetWindowFromID(r.c)) SDL_GetWindowSize(window, &w, &h);
      if (w <= 0 || h <= 0) {
        SetMouse(m_Range.left + r.a, m_Range.top + r.b);
      } else {
        SetMouse(m_Range.left + static_cast<int>(int64_t(r.a) * (m_Range.right - m_Range.left + 1) / w),
                 m_Range.top + static_cast<int>(int64_t(r.b) * (m_Range.bottom - m_Range.top + 1) / h));
      }
      break;
    }
    case RawInput::JOY_AXIS:
      if (Joystick* joy = FindInstance(r.a))
        if (r.b < joy->axes) SetJoyAxis(*joy, r.b, ScaleSdlAxis(r.c));
      break;
    case RawInput::JOY_BUTTON:
      if (Joystick* joy = FindInstance(r.a))
        if (r.b < joy->buttons)
          SetButton({INPUT_JOY_BUTTON, DEVICE_FIRST_JOYSTICK + static_cast<int>(joy - m_Joysticks.data()), r.b, 1},
                    r.c);
      break;
    case RawInput::JOY_HAT:
      if (Joystick* joy = FindInstance(r.a))
        if (r.b < joy->hats)
          SetHat(*joy, DEVICE_FIRST_JOYSTICK + static_cast<int>(joy - m_Joysticks.data()), r.b,
                 DirectionFromSdlHat(r.c));
      break;
    default:
      break;
  }
}

int InputManagerClass::HeldModifiers() const {
  int flags = 0;
  if (m_KeyDown[42] || m_KeyDown[54]) flags |= FLAG_SHIFT;
  if (m_KeyDown[29] || m_KeyDown[157]) flags |= FLAG_CTRL;
  if (m_KeyDown[56] || m_KeyDown[184]) flags |= FLAG_ALT;
  return flags;
}

// input: type, device and code of a key or button. One event per change of
// state; the modifier bits are those held besides the key itself, so a
// modifier pressed alone binds (and fires) as plainly as any other key.
void InputManagerClass::SetButton(const DeviceEventClass& input, int down) {
  uint8_t* held = nullptr;
  if (input.type == INPUT_KEY && input.code > 0 && input.code < 256) {
    held = &m_KeyDown[input.code];
  } else if (input.type == INPUT_MOUSE_BUTTON && input.code >= 0 && input.code < kMouseButtons) {
    held = &m_MouseDown[input.code];
  } else if (input.type == INPUT_JOY_BUTTON) {
    Joystick* joy = FindJoystick(input.device);
    if (joy && input.code >= 0 && input.code < joy->buttons) held = &joy->buttonDown[input.code];
  }
  if (!held || *held == (down ? 1 : 0)) return;
  int modifiers = HeldModifiers();
  if (input.type == INPUT_KEY) modifiers &= ~ModifierOfKey(input.code);
  *held = down ? 1 : 0;
  m_Pending.push_back({input.type, input.device, input.code, (down ? 1 : 0) | modifiers});
}

void InputManagerClass::SetMouse(int x, int y) {
  m_MouseX = std::clamp(x, m_Range.left, m_Range.right);
  m_MouseY = std::clamp(y, m_Range.top, m_Range.bottom);
}

void InputManagerClass::TurnWheel(int notches) {
  int step = notches > 0 ? kWheelUnitsPerNotch : -kWheelUnitsPerNotch;
  for (int i = 0; i < std::abs(notches); ++i) {
    m_Wheel += step;
    m_Pending.push_back({INPUT_MOUSE_AXIS, DEVICE_MOUSE, kWheelCode, 1});
  }
}

void InputManagerClass::SetJoyAxis(Joystick& joy, int axis, int value) {
  if (axis >= 0 && axis < joy.axes) joy.axis[axis] = std::clamp(value, -10000, 10000);
}

void InputManagerClass::SetHat(Joystick& joy, int device, int hat, int direction) {
  if (hat < 0 || hat >= joy.hats || joy.hat[hat] == direction) return;
  joy.hat[hat] = direction;
  m_Pending.push_back({INPUT_DIRECTION, device, hat, direction});
}

// Motion gives at most one event per axis per update, after the buttons.
void InputManagerClass::QueueAxisEvents() {
  if (m_MouseX != m_MouseSentX) m_Pending.push_back({INPUT_MOUSE_AXIS, DEVICE_MOUSE, 0, 0});
  if (m_MouseY != m_MouseSentY) m_Pending.push_back({INPUT_MOUSE_AXIS, DEVICE_MOUSE, 1, 0});
  m_MouseSentX = m_MouseX;
  m_MouseSentY = m_MouseY;
  for (size_t i = 0; i < m_Joysticks.size(); ++i) {
    Joystick& joy = m_Joysticks[i];
    if (!joy.present) continue;
    for (int a = 0; a < joy.axes; ++a)
      if (std::abs(joy.axis[a] - joy.axisSent[a]) > kAxisEventStep) {
        joy.axisSent[a] = joy.axis[a];
        m_Pending.push_back({INPUT_JOY_AXIS, DEVICE_FIRST_JOYSTICK + static_cast<int>(i), a, 0});
      }
  }
}

void InputManagerClass::SyncSentAxes() {
  m_MouseSentX = m_MouseX;
  m_MouseSentY = m_MouseY;
  for (Joystick& joy : m_Joysticks)
    for (int a = 0; a < kJoyAxes; ++a) joy.axisSent[a] = joy.axis[a];
}

void InputManagerClass::DropHeldState() {
  std::fill(std::begin(m_KeyDown), std::end(m_KeyDown), 0);
  std::fill(std::begin(m_MouseDown), std::end(m_MouseDown), 0);
  for (Joystick& joy : m_Joysticks) std::fill(joy.buttonDown.begin(), joy.buttonDown.end(), 0);
}

void InputManagerClass::Deliver(const DeviceEventClass& event) {
  if (m_First) m_First(&event);
  else if (m_Second) m_Second(&event);
}

// ---- INPInterface ------------------------------------------------------------------------

void InputManagerClass::inpActivate(int mode) {
  bool active = mode != 0;
  if (!active && !m_Scripted) {
    DropHeldState();
    inpFlush();
  }
  m_Active = active;
}

void InputManagerClass::inpSetEventCallback(InputEventCallback callback) { m_First = callback; }
void InputManagerClass::inpSetSecondEventCallback(InputEventCallback callback) { m_Second = callback; }

void InputManagerClass::inpSetMouseRange(const KeshRect* range) {
  if (!range) return;
  if (range->right < range->left || range->bottom < range->top) {
    shellPrintf("Stickreader: mouse range %d,%d-%d,%d ignored", range->left, range->top, range->right,
                range->bottom);
    return;
  }
  // The mouse keeps its place in proportion, so it does not jump when a screen changes the range.
  int x = Rescale(m_MouseX, m_Range.left, m_Range.right, range->left, range->right);
  int y = Rescale(m_MouseY, m_Range.top, m_Range.bottom, range->top, range->bottom);
  m_Range = *range;
  m_MouseX = m_MouseSentX = x;
  m_MouseY = m_MouseSentY = y;
}

void InputManagerClass::inpFlush() {
  {
    std::lock_guard<std::mutex> lock(m_RawLock);
    m_Raw.clear();
  }
  m_Pending.clear();
  SyncSentAxes();
  if (m_Scripted) m_Script.NoteFlush();
}

void InputManagerClass::inpUpdate() {
  if (m_SdlEvents && !m_Scripted) SDL_PumpEvents();  // boxes and captures run inpUpdate without the shell's pump
  if (++m_Frame == 1) m_StartMs = os::osTimeMs();
  if (m_Scripted) {
    {
      std::lock_guard<std::mutex> lock(m_RawLock);
      m_Raw.clear();  // a script owns the input
    }
    uint32_t ms = os::osTimeDiff(os::osTimeMs(), m_StartMs);
    int section = m_Script.GetSection();
    m_Script.Play(m_Frame, ms, [this](const ScriptAction& a) { ApplyScript(a); });
    if (m_Script.GetSection() != section && section >= 0)
      shellPrintf("Input script %s: after flush %d, from call %u at %u ms", m_ScriptName.c_str(), m_Script.GetSection(),
                  m_Frame, ms);
  } else {
    std::vector<RawInput> raw;
    {
      std::lock_guard<std::mutex> lock(m_RawLock);
      raw.swap(m_Raw);
    }
    for (const RawInput& r : raw) ApplyRaw(r);
  }
  QueueAxisEvents();
  // A callback may flush, change the callbacks or run a modal loop that
  // updates again: take one event at a time.
  while (!m_Pending.empty()) {
    DeviceEventClass e = m_Pending.front();
    m_Pending.pop_front();
    Deliver(e);
  }
}

void InputManagerClass::inpEndUpdate() {}

int InputManagerClass::inpIsInputDown(const DeviceEventClass* e) {
  if (!e) return 0;
  auto modifiersHeld = [&] { return (HeldModifiers() & e->flags & FLAG_MODIFIERS) == (e->flags & FLAG_MODIFIERS); };
  switch (e->type) {
    case INPUT_KEY:
      return e->device == DEVICE_KEYBOARD && e->code > 0 && e->code < 256 && m_KeyDown[e->code] && modifiersHeld();
    case INPUT_MOUSE_BUTTON:
      return e->device == DEVICE_MOUSE && e->code >= 0 && e->code < kMouseButtons && m_MouseDown[e->code] &&
             modifiersHeld();
    case INPUT_MOUSE_AXIS:
      return e->device == DEVICE_MOUSE ? inpGetMouseAxis(e->code) : 0;
    case INPUT_JOY_AXIS:
      return inpGetJoystickAxis(e->device, e->code);
    case INPUT_JOY_BUTTON: {
      Joystick* joy = FindJoystick(e->device);
      return joy && e->code >= 0 && e->code < joy->buttons && joy->buttonDown[e->code] && modifiersHeld();
    }
    case INPUT_DIRECTION: {
      Joystick* joy = FindJoystick(e->device);
      int want = e->flags & FLAG_STATE_MASK;
      if (!joy || e->code < 0 || e->code >= joy->hats || want > 8) return 0;
      int now = joy->hat[e->code];
      if (want == 0 || now == 0) return now == want;
      // A cardinal direction also holds on its two neighbouring diagonals.
      int apart = (now - want + 8) % 8;
      return apart == 0 || ((want % 2) == 1 && (apart == 1 || apart == 7));
    }
    default:
      return 0;
  }
}

int InputManagerClass::inpIsInputValid(const DeviceEventClass* e) {
  if (!e) return 0;
  switch (e->type) {
    case INPUT_KEY:
      return e->device == DEVICE_KEYBOARD && win::winFindKeyByScanCode(e->code) != nullptr;
    case INPUT_MOUSE_AXIS:
      return e->device == DEVICE_MOUSE && e->code >= 0 && e->code <= kWheelCode;
    case INPUT_MOUSE_BUTTON:
      return e->device == DEVICE_MOUSE && e->code >= 0 && e->code < kMouseButtons;
    case INPUT_JOY_AXIS: {
      Joystick* joy = FindJoystick(e->device);
      return joy && e->code >= 0 && e->code < joy->axes;
    }
    case INPUT_JOY_BUTTON: {
      Joystick* joy = FindJoystick(e->device);
      return joy && e->code >= 0 && e->code < joy->buttons;
    }
    case INPUT_DIRECTION: {
      Joystick* joy = FindJoystick(e->device);
      return joy && e->code >= 0 && e->code < joy->hats && (e->flags & FLAG_STATE_MASK) <= 8;
    }
    default:
      return 0;
  }
}

int InputManagerClass::inpGetMouseAxis(int code) {
  switch (code) {
    case 0: return m_MouseX;
    case 1: return m_MouseY;
    case kWheelCode: return m_Wheel;
    default: return 0;
  }
}

int InputManagerClass::inpGetJoystickAxis(int device, int axis) {
  Joystick* joy = FindJoystick(device);
  return joy && axis >= 0 && axis < joy->axes ? joy->axis[axis] : 0;
}

int InputManagerClass::inpIsTrackIRAvailable() { return 0; }

int InputManagerClass::inpParseInputName(const char* name, DeviceEventClass* out) {
  return inputParseName(name, out) ? 1 : 0;
}

int InputManagerClass::inpGetInputName(const DeviceEventClass* e, char* buffer, int length) {
  std::string name;
  if (!e || !inputFormatName(*e, &name)) return 0;
  return inputCopyText(name, buffer, length);
}

int InputManagerClass::inpGetDeviceName(const DeviceEventClass* e, char* buffer, int length) {
  if (!e) return 0;
  if (e->device == DEVICE_KEYBOARD) return inputCopyText("Keyboard", buffer, length);
  if (e->device == DEVICE_MOUSE) return inputCopyText("Mouse", buffer, length);
  int i = e->device - DEVICE_FIRST_JOYSTICK;
  if (i < 0 || i >= static_cast<int>(m_Joysticks.size())) return 0;
  return inputCopyText(m_Joysticks[i].name, buffer, length);
}

int InputManagerClass::inpCopyInputName(const DeviceEventClass* e, char* buffer, int length) {
  std::string name;
  if (!e || !inputDisplayName(*e, &name)) return 0;
  return inputCopyText(name, buffer, length);
}

void InputManagerClass::inpGetMousePosition(int* x, int* y) {
  if (x) *x = m_MouseX;
  if (y) *y = m_MouseY;
}

void InputManagerClass::inpSetMousePosition(int x, int y) {
  SetMouse(x, y);
  m_MouseSentX = m_MouseX;
  m_MouseSentY = m_MouseY;
  if (m_Scripted || !m_SdlEvents) return;
  // Move the real pointer too, or the next motion would jump back.
  SDL_Window* window = SDL_GetMouseFocus();
  int w = 0, h = 0;
  if (window) SDL_GetWindowSize(window, &w, &h);
  if (w > 0 && h > 0)
    SDL_WarpMouseInWindow(window,
                          static_cast<int>(int64_t(m_MouseX - m_Range.left) * w / (m_Range.right - m_Range.left + 1)),
                          static_cast<int>(int64_t(m_MouseY - m_Range.top) * h / (m_Range.bottom - m_Range.top + 1)));
}

int InputManagerClass::inpIsMouseButtonDown(int button) {
  return button >= 0 && button < kMouseButtons && m_MouseDown[button];
}

}  // namespace stickreader
