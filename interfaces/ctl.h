// CTL: the control manager. Turns raw input into named controls (commands and axes bound
// in the control map), and offers a text-entry mode with key repeat.
// A control's id is its index: deleting a control moves every later one down by one.
#pragma once
#include <cstdint>
#include "types.h"

// state: the event's low four bits (1 pressed, 0 released).
using ControlCallback = void (*)(int controlId, int state, int userValue);
// Called on a key's release, whatever its modifiers; the last two arguments are 0.
using KeyCallback = void (*)(int scanCode, int unused1, int unused2);

// Settings of a ranged control (an axis). Control ids are resolved from the control map.
struct RangedControlSettings {
  int32_t axisControlId;
  int32_t limitToRange;     // 1
  float defaultValue;       // 0
  float maximum;            // 1000
  float minimum;            // -1000
  float deadZone;           // percent, 5
  float saturation;         // percent, 95
  int32_t reverseJoystick;  // 0
  float mouseScale;         // 1
  float selfCenterRate;     // 1
  int32_t useMouseRate;     // 0
  int32_t reverseMouse;     // 0
  int32_t useTrackIR;       // 0
  int32_t allowKeyControl;  // 0
  int32_t increaseControlId;
  int32_t decreaseControlId;
  int32_t centerControlId;
  float keyControlRate;     // 2
};

class CTLInterface {
 public:
  // Empty or null gives ".\".
  virtual void ctlSetDirectory(const char* directory) = 0;
  virtual void ctlGetDirectory(char* buffer, int length) = 0;
  // 1 when the file was found.
  virtual int ctlLoadControlFile(const char* file, int fixed) = 0;
  // Deletes every control, ranged control and key callback.
  virtual void ctlClearControls() = 0;
  // 1 when the file was written; 0 when it could not be (the old file is then untouched).
  virtual int ctlSaveControlFile(const char* file) = 0;
  virtual void ctlActivate(int on) = 0;
  // The first bound control with an equal binding; -1 when none or null.
  virtual int ctlGetControlForEvent(const DeviceEventClass* event) = 0;
  // -1 when no control has the name (compared without case).
  virtual int ctlGetControlId(const char* name) = 0;
  virtual void ctlSetCallbackById(int id, ControlCallback callback, int userValue) = 0;
  virtual void ctlSetCallback(const char* name, ControlCallback callback, int userValue) = 0;
  virtual void ctlDispatchEvent(const DeviceEventClass* event) = 0;
  // 0 while inactive, and for a character key while text entry is on.
  virtual int ctlIsControlDown(int id) = 0;
  // The ranged control of axis control id; 0 while inactive or when there is none.
  virtual float ctlGetAxisValue(int id) = 0;
  virtual void ctlUpdate(float seconds) = 0;
  // Seconds.
  virtual void ctlSetKeyRepeat(float rate, float delay) = 0;
  virtual void ctlSetTextEntry(int on) = 0;
  virtual int ctlIsTextEntry() = 0;
  virtual void ctlClearEntryText() = 0;
  // At most 255 characters; null clears.
  virtual void ctlSetEntryText(const char* text) = 0;
  virtual void ctlGetEntryText(char* buffer, int length) = 0;
  // The one global callback (user value 0); null clears.
  virtual void ctlSetControlCallback(ControlCallback callback) = 0;
  virtual void ctlAddKeyCallback(int scanCode, KeyCallback callback) = 0;
  virtual void ctlRemoveKeyCallback(int scanCode, KeyCallback callback) = 0;
  // 0 when out is null or there is none.
  virtual int ctlGetRangedControl(int id, RangedControlSettings* out) = 0;
  // Stored only: the axis changes when the ranged control is next created.
  virtual int ctlSetRangedControl(int id, const RangedControlSettings* settings) = 0;
  // id -1: every ranged control. Stored only, as ctlSetRangedControl.
  virtual void ctlSetSaturation(int id, int percent) = 0;
  virtual void ctlSetDeadZone(int id, int percent) = 0;
  virtual int ctlGetSaturation(int id) = 0;
  virtual int ctlGetDeadZone(int id) = 0;
  virtual int ctlIsBoundEvent(const DeviceEventClass* event) = 0;
  // The event is copied; 0 for a bad id.
  virtual int ctlAddBinding(int id, const DeviceEventClass* event) = 0;
  // Null removes every binding.
  virtual void ctlRemoveBinding(int id, const DeviceEventClass* event) = 0;
  virtual int ctlGetControlCount() = 0;
  // The id of the control of that name, made when missing; -1 on failure.
  virtual int ctlAddControl(const char* name) = 0;
  // The ids the ranged controls keep follow their controls; ids held by callers do not.
  virtual void ctlDeleteControl(int id) = 0;
  // Owned by the control; valid until it is deleted. Null for a bad id.
  virtual const char* ctlGetControlName(int id) = 0;
  // Owned by the control; valid until its bindings change. Null when none or a bad id.
  virtual const DeviceEventClass* ctlGetFirstBinding(int id) = 0;
  virtual void ctlAddRangedControl(const RangedControlSettings* settings) = 0;
  // Turns on only with a head tracker present.
  virtual void ctlEnableTrackIR(int on) = 0;
  virtual int ctlUsesTrackIR(int id) = 0;
  // id -1: every ranged control.
  virtual void ctlResetRangedControl(int id) = 0;

 protected:
  ~CTLInterface() = default;
};
