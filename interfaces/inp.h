// INP: the input manager. Owns keyboard, mouse and joysticks, delivers events from inside
// inpUpdate and answers polling questions.
#pragma once
#include "types.h"

// Called from inside inpUpdate; the event is valid for the call only.
using InputEventCallback = void (*)(const DeviceEventClass* event);

class INPInterface {
 public:
  // 0 releases the devices (held state is dropped); 1 and 2 (by a click) take them.
  virtual void inpActivate(int mode) = 0;
  // An event goes to the first callback when set, else to the second. Null clears.
  virtual void inpSetEventCallback(InputEventCallback callback) = 0;
  virtual void inpSetSecondEventCallback(InputEventCallback callback) = 0;
  // Range of the mouse position and of mouse axes 0 and 1.
  virtual void inpSetMouseRange(const KeshRect* range) = 0;
  // Drops pending input.
  virtual void inpFlush() = 0;
  // Polls and delivers the events.
  virtual void inpUpdate() = 0;
  virtual void inpEndUpdate() = 0;
  // Non-zero while held (with every modifier of the event); a joystick axis answers its
  // position.
  virtual int inpIsInputDown(const DeviceEventClass* event) = 0;
  // 0 when the input does not exist here.
  virtual int inpIsInputValid(const DeviceEventClass* event) = 0;
  // Codes 0, 1: the position in the mouse range; 2: the wheel, cumulative.
  virtual int inpGetMouseAxis(int code) = 0;
  // -10000..10000.
  virtual int inpGetJoystickAxis(int device, int axis) = 0;
  virtual int inpIsTrackIRAvailable() = 0;
  // The control map file's name of an input; 0 when the name is unknown.
  virtual int inpParseInputName(const char* name, DeviceEventClass* out) = 0;
  // 0 when the input has no name.
  virtual int inpGetInputName(const DeviceEventClass* event, char* buffer, int length) = 0;
  // Display texts for the remap screens; 1 on success.
  virtual int inpGetDeviceName(const DeviceEventClass* event, char* buffer, int length) = 0;
  virtual int inpCopyInputName(const DeviceEventClass* event, char* buffer, int length) = 0;
  // In the mouse range.
  virtual void inpGetMousePosition(int* x, int* y) = 0;
  virtual void inpSetMousePosition(int x, int y) = 0;
  // 0 left, 1 right.
  virtual int inpIsMouseButtonDown(int button) = 0;
  // Why the scripted input the run was started with was refused (the script cannot be read or
  // parsed), copied into buffer; "" when none was. The host then ends the run non-zero.
  // Answers buffer.
  virtual char* inpGetStartFailure(char* buffer, int size) = 0;

 protected:
  ~INPInterface() = default;
};
