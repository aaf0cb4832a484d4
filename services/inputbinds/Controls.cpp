/*
 * Matches and polls the input events bound to a control, and turns the input of an axis into a
 * value in the units of its range. The ranged control derives its scales and speeds once, in its
 * constructor, from the settings and a binding. Update then applies them to the mouse, stick or
 * hat reading and adds a part steered by keys, which it gets by polling two other controls. The
 * key part is kept apart in m_KeyOffset, so it can centre itself while a stick is held still.
 */
#include "Controls.h"

#include <algorithm>
#include <cmath>

#include "Text.h"
#include "interfaces/inp.h"

namespace inputbinds {

namespace {

constexpr int kTypeMouseAxis = 2, kTypeJoystickAxis = 4, kTypeDirectional = 6;
constexpr float kMouseScale = 0.0016666667f;  // a mouse reading 0..10000 into the range
constexpr float kShortestFrame = 1.1920929e-7f;

bool Equal(const DeviceEventClass& a, const DeviceEventClass& b) {
  return a.type == b.type && a.device == b.device && a.code == b.code && a.flags == b.flags;
}

}  // namespace

ControlClass::ControlClass(const char* name) : m_Name(strDuplicate(name)) {}

ControlClass::~ControlClass() { strFree(&m_Name); }

// The pointer leads into m_Bindings, so it goes stale once a binding is added or removed.
const DeviceEventClass* ControlClass::GetFirstBinding() const {
  for (const BindingClass& b : m_Bindings)
    if (!b.absent) return &b.event;
  return nullptr;
}

bool ControlClass::HasBinding(const DeviceEventClass& event) const {
  for (const BindingClass& b : m_Bindings)
    if (!b.absent && Equal(b.event, event)) return true;
  return false;
}

bool ControlClass::HoldsInput(const DeviceEventClass& event) const {
  for (const BindingClass& b : m_Bindings)
    if (Equal(b.event, event)) return true;
  return false;
}

int ControlClass::AskInputDown(INPInterface* input) const {
  // A null input reads as not held, which lets Update poll its key controls without a check of its
  // own.
  if (!input || !(m_Flags & kBound)) return 0;
  for (const BindingClass& b : m_Bindings) {
    if (b.absent) continue;
    if (int down = input->inpIsInputDown(&b.event)) return down;
  }
  return 0;
}

float combineCentering(float value, float delta, float seconds, float c) {
  if (!(c > 0)) return value + delta;
  // With value 1000, c 1000 and 0.0625 s the step is -62.5, so no input gives 937.5, while a delta
  // of -100 is the stronger and gives 900. The -value bound makes the last step land on 0. A delta
  // that pushes further out skips this branch and is not slowed.
  if (value > 0 && delta <= 0) {
    float step = std::max(-c * seconds, -value);
    return delta >= step ? value + step : value + delta;
  }
  if (value < 0 && delta >= 0) {
    float step = std::min(c * seconds, -value);
    return delta <= step ? value + step : value + delta;
  }
  return value + delta;
}

RangedControlClass::RangedControlClass(const RangedControlSettings& settings, const DeviceEventClass* binding)
    : m_Settings(settings) {
  const RangedControlSettings& s = m_Settings;
  if (binding) {
    switch (binding->type) {
      case kTypeMouseAxis:
        m_Primary = *binding;
        // For -1000..1000 at mouseScale 1 this is about 3.33 per count, so 300 counts from the
        // centre reach an end of the range.
        m_AxisScale = (s.maximum - s.minimum) * s.mouseScale * kMouseScale;
        if (s.reverseMouse) m_AxisScale = -m_AxisScale;
        m_MouseCenter = binding->code == 0 || binding->code == 1 ? 5000 : 0;
        break;
      case kTypeJoystickAxis: {
        m_Primary = *binding;
        float saturation = std::clamp(s.saturation, 0.0f, 100.0f);
        m_Threshold = s.deadZone * 100;
        m_Centered = s.minimum * s.maximum < 0;
        m_AxisScale = s.maximum / ((saturation - s.deadZone) * 100);
        // A one-sided range is spread over the whole travel of the stick, -10000 to 10000, twice
        // the length of one side, hence half the scale.
        if (!m_Centered) m_AxisScale *= 0.5f;
        if (s.reverseJoystick) m_AxisScale = -m_AxisScale;
        break;
      }
      case kTypeDirectional: {
        int d = binding->flags & 0xF;
        // The eight directions pair up four apart: 1 with 5, 4 with 8. Outside 1 to 8 m_Primary
        // stays zeroed, and Update leaves the axis at its default value.
        if (d >= 1 && d <= 8) {
          m_Primary = *binding;
          m_Opposite = *binding;
          m_Opposite.flags = (binding->flags & ~0xF) | (d <= 4 ? d + 4 : d - 4);
        }
        break;
      }
      default:
        break;
    }
  }
  m_Axis = s.defaultValue;
  m_CenterSpeed = std::fabs(s.maximum - s.minimum) * s.selfCenterRate * 0.5f;
  m_KeySpeed = std::fabs(s.maximum - s.minimum) * s.keyControlRate * 0.5f;
}

float RangedControlClass::Clamp(float value) const {
  if (!m_Settings.limitToRange) return value;
  return std::min(std::max(value, m_Settings.minimum), m_Settings.maximum);
}

float RangedControlClass::ReadMouse(float dt, INPInterface* input) const {
  float v = static_cast<float>(input->inpGetMouseAxis(m_Primary.code) - m_MouseCenter) * m_AxisScale;
  // The frame time check keeps a zero dt out of the division; such an update uses the plain offset
  // instead.
  float axis = m_Settings.useMouseRate && dt > kShortestFrame
                   ? v / dt
                   : combineCentering(m_Settings.defaultValue, v, dt, m_CenterSpeed);
  return Clamp(axis);
}

float RangedControlClass::ReadJoystick(INPInterface* input) const {
  float r = static_cast<float>(input->inpGetJoystickAxis(m_Primary.device, m_Primary.code));
  float past;
  if (m_Centered) {
    past = r > 0 ? r - m_Threshold : r + m_Threshold;
    // Inside the dead zone the reading crosses 0 (or reaches it).
    if (past == 0 || (r > 0) != (past > 0)) return 0;
  } else if (m_Settings.reverseJoystick) {
    past = r - 10000 + m_Threshold;
    if (!(past < 0)) return 0;
  } else {
    // The stick rests at -10000 here, so travel counts from that end: with a dead zone of 5 a
    // reading of 0 is 9500 past it. A reversed stick rests at +10000 and gives negative travel,
    // which its negative scale turns positive again.
    past = r + 10000 - m_Threshold;
    if (!(past > 0)) return 0;
  }
  return Clamp(past * m_AxisScale);
}

void RangedControlClass::Update(float dt, bool keysSuspended, INPInterface* input) {
  const RangedControlSettings& s = m_Settings;
  m_Axis = s.defaultValue;
  if (!m_InputMissing && input) {
    switch (m_Primary.type) {
      case kTypeMouseAxis:
        m_Axis = ReadMouse(dt, input);
        break;
      case kTypeJoystickAxis:
        m_Axis = ReadJoystick(input);
        break;
      case kTypeDirectional: {
        // A hat tells only whether it is held, so its position builds up over the updates. Both
        // directions held cancel out.
        float d = 0;
        if (input->inpIsInputDown(&m_Primary)) d += dt * m_KeySpeed;
        if (input->inpIsInputDown(&m_Opposite)) d -= dt * m_KeySpeed;
        // Limited like the other inputs: a held hat must not run the axis past its range.
        m_Axis = Clamp(combineCentering(m_Output, d, dt, m_CenterSpeed));
        break;
      }
      default:
        break;
    }
  }
  m_Output = m_Axis;
  if (s.allowKeyControl && !keysSuspended) {
    float k = 0;
    if (m_Increase && m_Increase->AskInputDown(input)) k += dt * m_KeySpeed;
    if (m_Decrease && m_Decrease->AskInputDown(input)) k -= dt * m_KeySpeed;
    m_KeyOffset = combineCentering(m_KeyOffset, k, dt, m_CenterSpeed);
    m_Output = Clamp(m_Axis + m_KeyOffset);
    // The offset is taken back from the limited output so it cannot pile up beyond the range: axis
    // 800 plus offset 300 at a maximum of 1000 leaves 200, and the opposite key acts at once.
    m_KeyOffset = m_Output - m_Axis;
  }
}

void RangedControlClass::Center() {
  m_Axis = m_Settings.defaultValue;
  m_Output = m_Axis;
  m_KeyOffset = 0;
}

}  // namespace inputbinds
