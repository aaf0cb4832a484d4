// The cockpit's audio of the player's aircraft: the infrared seeker's growl and lock tone, and
// the breathing, stall buffet and wind sounds. One object each for the module; heard only while
// the player's view is in the cockpit.
#pragma once
#include <cstdint>

#include "AircraftType.h"

class IniFileClass;
struct AircraftFlightState;

enum GrowlTone : int { GROWL_TONE_NONE = 0, GROWL_TONE_SEARCH = 1, GROWL_TONE_LOCK = 2 };

class IrGrowlToneClass {
 public:
  // "GrowlSound" and "GrowlLockSound" of section "IRGrowl".
  void ReadSounds(IniFileClass& ini);
  void FreeNames();
  // Per flight: loads both sounds; nothing requested, no channel.
  void LoadSounds();
  int Request(int tone, int volume);
  // Per frame; the seeker must ask for its tone again each frame.
  int Update(int enabled);

  int GetCurrentTone() const { return m_Current; }
  int GetRequestedTone() const { return m_Requested; }
  int GetVolume() const { return m_Volume; }
  int GetChannel() const { return m_Channel; }

 private:
  char m_GrowlName[ACFT_NAME] = {};
  char m_LockName[ACFT_NAME] = {};
  int32_t m_GrowlSound = -1, m_LockSound = -1;
  int32_t m_Requested = 0, m_Current = 0;
  int32_t m_Channel = -1;
  int32_t m_Volume = 0;
};
extern IrGrowlToneClass g_GrowlTone;

// The volume and frequency of the wind at an airspeed: linear between the table's two speeds,
// held outside them; equal speeds step at that speed.
float acftWindValue(float speed, float lowSpeed, float lowValue, float highSpeed, float highValue);

class CockpitSoundClass {
 public:
  // Stops every channel first.
  void Bind(const AircraftSoundDataClass* typeSounds, AircraftFlightState* aircraft);
  void StopAll();
  void Update(int enabled, int windOn, int canopyOpen);

  int GetChannel(int which) const { return which >= 0 && which < 3 ? m_Channels[which] : -1; }

 private:
  void Play(int which, int sound, int volume);
  void Stop(int which);

  const AircraftSoundDataClass* m_Sounds = nullptr;
  AircraftFlightState* m_Aircraft = nullptr;
  int32_t m_Channels[3] = {-1, -1, -1};  // breathing, wind, stall
};
extern CockpitSoundClass g_CockpitSound;
