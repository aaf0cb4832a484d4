// The base screen: after the campaign's situation text (when there is one) a teletype page
// types out the mission's date and time, its place and the theatre, a character at a time
// with typewriter sounds; then (or on any input) it moves on to [Navigation] NextScreen and
// hands the following screens the player aircraft's hangar picture.
#pragma once

#include <string>

#include "ScreenHandlerBase.h"

class TextAreaItemClass;

class AirfieldPageClass : public ScreenHandlerBaseClass {
 public:
  static constexpr int kMaxSounds = 7;

  void Update() override;
  int InputEvent(const DeviceEventClass* event) override;
  int InitMenuCode() override;
  int ExitMenuCode() override;

  const std::string& Line(int n) const { return m_Lines[n]; }
  int Shown() const { return m_Shown; }
  int Stage() const { return m_Stage; }
  int SoundCount() const { return m_SoundCount; }
  bool Done() const { return m_Done; }
  int TypeRate() const { return m_TypeRate; }

 private:
  void MoveOn();
  void Rebuild(bool entering);

  std::string m_Lines[3];
  int m_Shown = 0;   // characters of the current line shown
  int m_Stage = 0;   // the line being typed
  int m_Elapsed = 0, m_Accumulator = 0, m_TypeRate = 0, m_StartDelay = 0, m_Timer = 0;
  char m_Next[260] = {};
  int m_Sounds[kMaxSounds] = {};
  int m_SoundCount = 0;
  int m_AircraftType = -1;
  bool m_Done = false;
};
