/*
 * Plays the infrared seeker's tone and the cockpit's breathing, wind and stall sounds through the
 * sound manager. The tone's names are read first, then loaded; after that each Request lasts for
 * one Update, which starts, changes or stops the sound. The cockpit sounds need no requests: their
 * Update derives them from the bound aircraft's flight state. In both classes a channel of -1
 * means nothing is playing.
 */
#include "IrGrowlTone.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "FlightState.h"
#include "IniFile.h"
#include "ListSettings.h"
#include "ObjectWorld.h"
#include "interfaces/snd.h"

IrGrowlToneClass g_GrowlTone;
CockpitSoundClass g_CockpitSound;

void IrGrowlToneClass::ReadSounds(IniFileClass& ini) {
  ini.GetString("IRGrowl", "GrowlSound", "", m_GrowlName, sizeof m_GrowlName);
  ini.GetString("IRGrowl", "GrowlLockSound", "", m_LockName, sizeof m_LockName);
}

void IrGrowlToneClass::FreeNames() {
  m_GrowlName[0] = m_LockName[0] = '\0';
}

// A sound without a name keeps the id -1, which Update treats as silence.
void IrGrowlToneClass::LoadSounds() {
  m_GrowlSound = m_LockSound = -1;
  SNDInterface* snd = g_ObjWorld.snd;
  if (snd && m_GrowlName[0]) snd->sndLoadSound(&m_GrowlSound, m_GrowlName, 0);
  if (snd && m_LockName[0]) snd->sndLoadSound(&m_LockSound, m_LockName, 0);
  m_Requested = m_Current = 0;
  m_Channel = -1;
  m_Volume = 0;
}

int IrGrowlToneClass::Request(int tone, int volume) {
  m_Requested = tone;
  m_Volume = std::clamp(volume, 0, 100);
  return tone;
}

int IrGrowlToneClass::Update(int enabled) {
  SNDInterface* snd = g_ObjWorld.snd;
  const int sound = m_Requested == GROWL_TONE_LOCK ? m_LockSound : m_Requested == GROWL_TONE_SEARCH ? m_GrowlSound : -1;
  if (enabled && m_Requested != GROWL_TONE_NONE && snd && sound >= 0) {
    // A channel still playing the other tone is stopped first, so search and lock never share it.
    if (m_Channel != -1 && m_Current != m_Requested) snd->sndStopSound(&m_Channel);
    snd->sndPlaySound(&m_Channel, sound, 0);
    if (m_Channel != -1) snd->sndSetVolume(m_Channel, m_Volume);
  } else if (m_Channel != -1) {
    if (snd) snd->sndStopSound(&m_Channel);
    m_Channel = -1;
  }
  m_Current = m_Requested;
  // Clearing the request makes the tone stop at the next Update unless it is requested again. The
  // returned tone is the one asked for, even if nothing could be played.
  m_Requested = GROWL_TONE_NONE;
  return m_Current;
}

// The division is reached only with speed strictly between the limits, so equal limits cannot
// divide by zero. From 20 at 100 to 60 at 300, a speed of 150 gives 30.
float acftWindValue(float speed, float lowSpeed, float lowValue, float highSpeed, float highValue) {
  if (speed <= lowSpeed) return lowValue;
  if (speed >= highSpeed) return highValue;
  return lowValue + (highValue - lowValue) * (speed - lowSpeed) / (highSpeed - lowSpeed);
}

void CockpitSoundClass::Bind(const AircraftSoundDataClass* typeSounds, AircraftFlightState* aircraft) {
  // The old sounds stop before the pointers change, so none runs on for the new aircraft.
  StopAll();
  m_Sounds = typeSounds;
  m_Aircraft = aircraft;
}

void CockpitSoundClass::Stop(int which) {
  if (m_Channels[which] == -1) return;
  if (SNDInterface* snd = g_ObjWorld.snd) snd->sndStopSound(&m_Channels[which]);
  m_Channels[which] = -1;
}

void CockpitSoundClass::StopAll() {
  for (int i = 0; i < 3; ++i) Stop(i);
}

// Channel 0 is breathing, 1 wind and 2 stall. A missing sound stops its channel.
void CockpitSoundClass::Play(int which, int sound, int volume) {
  SNDInterface* snd = g_ObjWorld.snd;
  if (!snd || sound < 0) return Stop(which);
  snd->sndPlaySound(&m_Channels[which], sound, 0);
  if (m_Channels[which] != -1) snd->sndSetVolume(m_Channels[which], std::clamp(volume, 0, 100));
}

void CockpitSoundClass::Update(int enabled, int windOn, int canopyOpen) {
  const AircraftFlightState* f = m_Aircraft;
  if (!enabled || !f || !m_Sounds) return StopAll();
  const float startG = g_ListSettings.blackoutStartG;
  // Each G above the blackout start adds 50 percent: 1.5 over gives 75, and 2 or more gives full
  // volume.
  if (f->loadFactor > startG)
    Play(0, m_Sounds->ids[SOUND_BREATHING], static_cast<int>(std::min((f->loadFactor - startG) * 50.0f, 100.0f)));
  else
    Stop(0);
  if (f->mach < 1.0f && m_Sounds->ids[SOUND_STALL] >= 0 && f->stallValue > 0.0f)
    Play(2, m_Sounds->ids[SOUND_STALL], static_cast<int>(f->stallValue * 100.0f));
  else
    Stop(2);
  const WindSoundDataClass& w = canopyOpen ? g_ListSettings.windOpen : g_ListSettings.windClosed;
  const float speed = f->airspeed;
  // Wind and stall sounds are silent from Mach 1 upwards.
  if (windOn && f->mach < 1.0f && m_Sounds->ids[SOUND_WIND] >= 0 && speed > w.minSpeed) {
    const int volume = static_cast<int>(acftWindValue(speed, w.minVolumeSpeed, w.minVolume, w.maxVolumeSpeed, w.maxVolume));
    Play(1, m_Sounds->ids[SOUND_WIND], volume);
    // The table's pitch is a factor of the recorded rate; the sound manager takes percent.
    if (m_Channels[1] != -1 && g_ObjWorld.snd)
      g_ObjWorld.snd->sndSetFrequency(
          m_Channels[1], static_cast<int>(std::lround(100.0f * acftWindValue(speed, w.minFrequencySpeed, w.minFrequency,
                                                                           w.maxFrequencySpeed, w.maxFrequency))));
  } else {
    Stop(1);
  }
}
