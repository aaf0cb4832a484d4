// The records of the control manager: a named control with its bindings, and a
// ranged control (an axis) with the running state of its input.
#pragma once
#include <vector>

#include "interfaces/ctl.h"

class INPInterface;

namespace inputbinds {

struct RangedControlClass;

struct BindingClass {
  DeviceEventClass event;
  // The input's device was not here when the control map was read: the binding
  // never fires but keeps its place, so saving the map does not lose it.
  int absent;
};

class ControlClass {
 public:
  static constexpr int kBound = 1, kCharacterKey = 2;

  explicit ControlClass(const char* name);
  ~ControlClass();
  ControlClass(const ControlClass&) = delete;
  ControlClass& operator=(const ControlClass&) = delete;

  const char* GetName() const { return m_Name; }
  // Bindings that can fire, absent ones left out. Null when none.
  const DeviceEventClass* GetFirstBinding() const;
  bool HasBinding(const DeviceEventClass& event) const;
  // The input is one of this control's, an absent device's included.
  bool HoldsInput(const DeviceEventClass& event) const;
  // Non-zero from the first binding that INP reports held.
  int AskInputDown(INPInterface* input) const;

  char* m_Name;
  int m_Flags = 0;
  std::vector<BindingClass> m_Bindings;  // in the order added, absent ones in their place
  ControlCallback m_Callback = nullptr;
  int m_UserValue = 0;
  RangedControlClass* m_CenterTarget = nullptr;  // the ranged control this one centres
};

struct RangedControlClass {
  // Prepares the derived values from the settings and the axis control's first binding.
  RangedControlClass(const RangedControlSettings& settings, const DeviceEventClass* binding);

  // One update of dt seconds; keysSuspended while text entry is on.
  void Update(float dt, bool keysSuspended, INPInterface* input);
  // The axis back at its default value, the key part cleared.
  void Center();

  RangedControlSettings m_Settings;
  float m_Output = 0;
  float m_Axis = 0;
  float m_KeyOffset = 0;
  float m_AxisScale = 1;
  float m_Threshold = 0;     // dead zone in reading units
  int m_Centered = 0;        // the range runs through 0
  float m_KeySpeed = 0;      // units per second
  float m_CenterSpeed = 0;   // units per second
  int m_MouseCenter = 0;
  int m_InputMissing = 0;
  DeviceEventClass m_Primary{};
  DeviceEventClass m_Opposite{};
  ControlClass* m_Increase = nullptr;
  ControlClass* m_Decrease = nullptr;

 private:
  float Clamp(float value) const;
  float ReadMouse(float dt, INPInterface* input) const;
  float ReadJoystick(INPInterface* input) const;
};

// Moves value by delta, but back toward 0 at least at the self-centre speed c,
// never past 0, unless the input pushes harder.
float combineCentering(float value, float delta, float seconds, float c);

}  // namespace inputbinds
