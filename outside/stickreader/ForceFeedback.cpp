/*
 * Plays force feedback effects on a joystick through SDL's haptic interface, and can also print
 * each request for a virtual device. An effects file gives named definitions; creating an effect
 * copies one, uploads it to the open device and answers its index in the effect list as the id.
 * Start, stop, gain and status calls then work by that id. Effects belong to the device they were
 * uploaded to, so changing the device or the file discards them and their ids, while the
 * definitions survive a change of device.
 */
#include "ForceFeedback.h"

#include <SDL.h>
#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "IniFile.h"
#include "InputManager.h"
#include "Os.h"
#include "Shell.h"
#include "shell/Switches.h"

namespace stickreader {

ForceFeedbackClass::~ForceFeedbackClass() { Shutdown(); }

void ForceFeedbackClass::Initialize() {
  const char* v = switchText(KeshSwitch::FfbVirtual);
  // With the switch at "1" the calls are printed and effects can be created even without a device.
  m_Virtual = v && strcmp(v, "1") == 0;
  // No haptic subsystem is normal (a headless run, a container): FFB is then unavailable.
  m_SdlHaptic = SDL_InitSubSystem(SDL_INIT_HAPTIC) == 0;
  if (!m_SdlHaptic) shellPrintf("Stickreader: no SDL haptic devices (%s)", SDL_GetError());
}

void ForceFeedbackClass::Shutdown() {
  // Effects and device must go before the haptic subsystem they depend on. Clearing the flag keeps
  // a second call, such as the destructor's, from quitting the subsystem twice.
  ffbShutdown();
  if (m_SdlHaptic) SDL_QuitSubSystem(SDL_INIT_HAPTIC);
  m_SdlHaptic = false;
}

void ForceFeedbackClass::CloseDevice() {
  if (m_Haptic) SDL_HapticClose(m_Haptic);
  m_Haptic = nullptr;
}

void ForceFeedbackClass::ffbSetDevice(const DeviceEventClass* event) {
  if (m_Virtual) shellPrintf("FFB: set device %d", event ? event->device : -1);
  DestroyEffects();  // they were made on the old device
  CloseDevice();
  // A null event ends here with the old device closed, which is how feedback is switched off.
  if (!event || !m_SdlHaptic || !m_Input) return;
  SDL_Joystick* joystick = m_Input->GetJoystick(event->device);
  if (!joystick || SDL_JoystickIsHaptic(joystick) != SDL_TRUE) return;
  m_Haptic = SDL_HapticOpenFromJoystick(joystick);
  if (!m_Haptic) shellPrintf("Stickreader: force feedback cannot start (%s)", SDL_GetError());
}

void ForceFeedbackClass::ffbInitialize(const char* file) {
  m_Definitions.clear();
  DestroyEffects();
  if (m_Virtual) shellPrintf("FFB: initialize %s", file ? file : "(none)");
  if (!file || !*file) return;
  IniFileClass ini(file, 0, 0, 0);
  if (ini.IsNew()) {
    shellPrintf("Stickreader: force feedback file %s not found", file);
    return;
  }
  // Sections run Effect01, Effect02 and so on without a gap. The first missing number ends the
  // reading, so sections after it are not seen.
  for (int n = 1;; ++n) {
    char section[24];
    snprintf(section, sizeof section, "Effect%02d", n);
    if (!ini.SectionExists(section)) break;
    Definition d;
    char text[KESH_MAX_PATH];
    d.name = ini.GetString(section, "Name", "", text, sizeof text);
    ini.GetString(section, "Type", "CONSTANT", text, sizeof text, 1);
    if (strcmp(text, "SINE") == 0) d.type = SINE;
    else if (strcmp(text, "RUMBLE") == 0) d.type = RUMBLE;
    else if (strcmp(text, "CONSTANT") != 0)
      shellPrintf("Stickreader: force feedback effect %s has unknown type %s; CONSTANT taken", section, text);
    // Magnitude runs from 0 to 10000. A period is at least 1 ms, and a duration of 0 means the
    // effect plays until it is stopped.
    d.magnitude = std::clamp(ini.GetInt(section, "Magnitude", 10000), 0, 10000);
    d.periodMs = std::max(1, ini.GetInt(section, "Period", 100));
    d.durationMs = std::max(0, ini.GetInt(section, "Duration", 0));
    m_Definitions.push_back(d);
  }
}

void ForceFeedbackClass::DestroyEffects() {
  // Must run while the device is still open, because SDL needs it to free the effects.
  for (Effect& e : m_Effects)
    if (m_Haptic && e.sdlId >= 0) SDL_HapticDestroyEffect(m_Haptic, e.sdlId);
  m_Effects.clear();
}

void ForceFeedbackClass::ffbShutdown() {
  if (m_Virtual && !m_Effects.empty()) shellPrintf("FFB: shutdown");
  DestroyEffects();
  m_Definitions.clear();
  CloseDevice();
}

void ForceFeedbackClass::ffbStopAllEffects() {
  if (m_Virtual) shellPrintf("FFB: stop all effects");
  if (m_Haptic) SDL_HapticStopAll(m_Haptic);
  for (Effect& e : m_Effects) e.playing = false;
}

int ForceFeedbackClass::ffbIsAvailable() { return m_Haptic || m_Virtual ? 1 : 0; }

// An id is an index into the list, so it stays good until the list is cleared. The pointer is for
// immediate use: adding an effect may move the others.
ForceFeedbackClass::Effect* ForceFeedbackClass::FindEffect(int id) {
  return id >= 0 && id < static_cast<int>(m_Effects.size()) ? &m_Effects[id] : nullptr;
}

// Sends the effect with its gain to the device: a new effect, or an update.
// Answers the device's id, -1 on failure.
int ForceFeedbackClass::Upload(Effect& e, bool update) {
  if (!m_Haptic) return -1;
  SDL_HapticEffect fx;
  memset(&fx, 0, sizeof fx);
  uint32_t length = e.def.durationMs ? static_cast<uint32_t>(e.def.durationMs) : SDL_HAPTIC_INFINITY;
  // Scales magnitude and gain to SDL's signed 16-bit range. Magnitude 10000 at gain 50 gives 5000,
  // then 16383. Multiplying first keeps the precision, and the largest product, about 328 million,
  // still fits an int.
  int level = e.def.magnitude * e.gain / 100 * 32767 / 10000;
  switch (e.def.type) {
    case CONSTANT:
      fx.type = SDL_HAPTIC_CONSTANT;
      fx.constant.direction.type = SDL_HAPTIC_CARTESIAN;
      fx.constant.direction.dir[0] = 1;
      fx.constant.length = length;
      fx.constant.level = static_cast<Sint16>(level);
      break;
    case SINE:
      fx.type = SDL_HAPTIC_SINE;
      fx.periodic.direction.type = SDL_HAPTIC_CARTESIAN;
      fx.periodic.direction.dir[0] = 1;
      fx.periodic.length = length;
      fx.periodic.period = static_cast<Uint16>(std::min(e.def.periodMs, 65535));
      fx.periodic.magnitude = static_cast<Sint16>(level);
      break;
    case RUMBLE:
      fx.type = SDL_HAPTIC_LEFTRIGHT;
      fx.leftright.length = length;
      // The rumble motors take an unsigned 16-bit strength, so the level is doubled: 32767 becomes
      // 65534.
      fx.leftright.large_magnitude = fx.leftright.small_magnitude = static_cast<Uint16>(level * 2);
      break;
  }
  if (update) return SDL_HapticUpdateEffect(m_Haptic, e.sdlId, &fx) == 0 ? e.sdlId : -1;
  return SDL_HapticNewEffect(m_Haptic, &fx);
}

int ForceFeedbackClass::ffbCreateEffect(const char* name) {
  if (!name || !ffbIsAvailable()) return -1;
  const Definition* def = nullptr;
  // Names compare without case. The search runs to the end, so of two definitions with the same
  // name the later one is used.
  for (const Definition& d : m_Definitions)
    if (strcasecmp(d.name.c_str(), name) == 0) def = &d;
  if (!def) {
    if (m_Virtual) shellPrintf("FFB: create %s: no such effect", name);
    return -1;
  }
  Effect e;
  e.def = *def;
  if (m_Haptic) {
    e.sdlId = Upload(e, false);
    // A failed upload leaves before the effect joins the list, so no id is spent on it.
    if (e.sdlId < 0) {
      shellPrintf("Stickreader: force feedback effect %s cannot be made (%s)", name, SDL_GetError());
      return -1;
    }
  }
  m_Effects.push_back(e);
  int id = static_cast<int>(m_Effects.size()) - 1;
  if (m_Virtual) shellPrintf("FFB: create %s = %d", name, id);
  return id;
}

void ForceFeedbackClass::ffbStartEffect(int id) {
  Effect* e = FindEffect(id);
  if (!e) return;
  if (m_Virtual) shellPrintf("FFB: start %d", id);
  // If the device refuses to run the effect, it is not marked as playing.
  if (m_Haptic && e->sdlId >= 0 && SDL_HapticRunEffect(m_Haptic, e->sdlId, 1) != 0) return;
  e->playing = true;
  // The clock check in ffbIsEffectPlaying counts from here, so starting again begins the duration
  // anew.
  e->startMs = os::osTimeMs();
}

void ForceFeedbackClass::ffbStopEffect(int id) {
  Effect* e = FindEffect(id);
  if (!e) return;
  if (m_Virtual) shellPrintf("FFB: stop %d", id);
  if (m_Haptic && e->sdlId >= 0) SDL_HapticStopEffect(m_Haptic, e->sdlId);
  e->playing = false;
}

int ForceFeedbackClass::ffbIsEffectPlaying(int id) {
  Effect* e = FindEffect(id);
  if (!e || !e->playing) return 0;
  if (m_Haptic && e->sdlId >= 0 && (SDL_HapticQuery(m_Haptic) & SDL_HAPTIC_STATUS))
    return SDL_HapticGetEffectStatus(m_Haptic, e->sdlId) == 1;
  // Without a status from the device, an effect with a duration ends by the clock.
  if (e->def.durationMs && os::osTimeDiff(os::osTimeMs(), e->startMs) >= static_cast<uint32_t>(e->def.durationMs))
    e->playing = false;
  return e->playing ? 1 : 0;
}

void ForceFeedbackClass::ffbSetEffectGain(int id, int gain) {
  Effect* e = FindEffect(id);
  if (!e) return;
  // The clamped gain is kept in the effect, so it also holds when no device is open. With a
  // device, the update carries it over under the same id.
  e->gain = std::clamp(gain, 0, 100);
  if (m_Virtual) shellPrintf("FFB: gain %d = %d", id, e->gain);
  if (m_Haptic && e->sdlId >= 0) Upload(*e, true);
}

}  // namespace stickreader
