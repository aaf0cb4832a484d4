/*
 * Plays joystick effects for the player's aircraft and works out how its cockpit view shakes.
 * Names come from the ini file first, then CreateEffects turns them into ids of the force-feedback
 * service, and the start and stop calls do nothing for an id of -1. JetbodyClass::UpdateViewShake
 * gathers flight values, passes them through the stateless acftViewShake, and sends the results to
 * the cockpit and to the two continuous effects.
 */
#include "ForceFeedback.h"

#include <algorithm>
#include <cmath>

#include "AircraftModule.h"
#include "IniFile.h"
#include "IniValues.h"
#include "JetbodyClass.h"
#include "ObjectWorld.h"
#include "Text.h"
#include "interfaces/ffb.h"

AircraftForceFeedbackClass g_ForceFeedback;

namespace {

// The order must match ForceEffect, because Read uses the same index for the key and for the name
// it stores.
const char* const kForceEffectKeys[FFB_EFFECT_COUNT] = {"AeroForceEffect",     "StallBuffetEffect", "ExplosionEffect",
                                                   "WeaponReleaseEffect", "GunHitEffect",      "GunFireEffect"};

FFBInterface* service() { return g_Jetbody.ffb; }

}  // namespace

void AircraftForceFeedbackClass::Read(IniFileClass& ini) {
  // Frees the names of an earlier read and also resets the ids, so CreateEffects has to run after
  // each Read.
  Free();
  for (int e = 0; e < FFB_EFFECT_COUNT; ++e) {
    char text[INI_VALUE_SIZE];
    ini.GetString("ForceFeedback", kForceEffectKeys[e], "", text, sizeof text);
    m_Names[e] = text[0] ? strDuplicate(text) : nullptr;
  }
}

void AircraftForceFeedbackClass::Free() {
  for (char*& name : m_Names) strFree(&name);
  for (int& id : m_Ids) id = -1;
}

void AircraftForceFeedbackClass::CreateEffects() {
  for (int& id : m_Ids) id = -1;
  FFBInterface* ffb = service();
  if (!ffb || !ffb->ffbIsAvailable()) return;
  for (int e = 0; e < FFB_EFFECT_COUNT; ++e)
    if (m_Names[e]) m_Ids[e] = ffb->ffbCreateEffect(m_Names[e]);
}

void AircraftForceFeedbackClass::StartWeaponRelease() {
  if (m_Ids[FFB_WEAPON_RELEASE] != -1 && service()) service()->ffbStartEffect(m_Ids[FFB_WEAPON_RELEASE]);
}

void AircraftForceFeedbackClass::StartExplosion() {
  if (m_Ids[FFB_EXPLOSION] != -1 && service()) service()->ffbStartEffect(m_Ids[FFB_EXPLOSION]);
}

void AircraftForceFeedbackClass::GunFire(int firing) {
  const int id = m_Ids[FFB_GUN_FIRE];
  FFBInterface* ffb = service();
  if (id == -1 || !ffb) return;
  // The playing check lets this be called on every step of a burst without restarting the effect.
  if (!firing)
    ffb->ffbStopEffect(id);
  else if (!ffb->ffbIsEffectPlaying(id))
    ffb->ffbStartEffect(id);
}

void AircraftForceFeedbackClass::Continuous(int effect, int on, int gain) {
  const int id = m_Ids[effect];
  FFBInterface* ffb = service();
  if (id == -1 || !ffb) return;
  if (!on) {
    ffb->ffbStopEffect(id);
    return;
  }
  // The gain is set before the start, so the effect begins at the right strength, and it is set
  // again on each call while playing. The clamp matters at high speed: Mach 2 asks for 50 + 50 * 4
  // = 250 and gets 100.
  ffb->ffbSetEffectGain(id, std::clamp(gain, 0, 100));
  if (!ffb->ffbIsEffectPlaying(id)) ffb->ffbStartEffect(id);
}

void AircraftForceFeedbackClass::AeroForce(int on, int gain) { Continuous(FFB_AERO_FORCE, on, gain); }
void AircraftForceFeedbackClass::StallBuffet(int on, int gain) { Continuous(FFB_STALL_BUFFET, on, gain); }

// ---- view shake ----------------------------------------------------------------------------------------

ViewShakeOutput acftViewShake(const ViewShakeInput& in) {
  ViewShakeOutput out{};
  // Speed share used by the ground roll and low flight: 25 gives 0.5, and 50 or more gives 1.
  const float s = std::min(1.0f, 0.02f * in.forwardSpeed);
  out.headMotionScale = in.onGround && in.forwardSpeed < 10.0f ? 0.1f * in.forwardSpeed : 1.0f;
  float a = in.randomAmplitude, f = 10.0f;
  if (in.onGround) {
    f = 20.0f * s + 10.0f;
    a = 0.001f * s;
  } else {
    if (in.stall > 0.0f) {
      // A stall replaces the base frequency, while the terms below add to it. At stall 0.5 the
      // frequency is 25 and the amplitude gains 0.001.
      f = 10.0f * (in.stall + 1.0f) + 10.0f;
      a += 0.001f * in.stall + 0.0005f;
    }
    if (in.mach > 0.8f && in.mach < 1.0f) {
      // Grows from 0 at Mach 0.8 towards 1 at Mach 1, where the shake stops at once. Mach 0.9
      // gives 0.5, so 17.5 more frequency and 0.0004 more amplitude.
      const float m = 5.0f * (in.mach - 0.8f);
      f += 5.0f * m + 15.0f;
      a += 0.0008f * m;
    }
    if (in.airspeed > in.maxSpeedSeaLevel) {
      const float k = std::min(1.0f, 0.025f * (in.airspeed - in.maxSpeedSeaLevel));
      f += 20.0f * k;
      a += 0.001f * k;
    }
    if (in.loadFactor > in.maxG) {
      const float k = std::min(1.0f, in.loadFactor - in.maxG);
      f += 20.0f * k;
      a += 0.001f * k;
    }
    if (in.heightAboveGround < 200.0f) {
      const float h = 0.005f * s * (200.0f - in.heightAboveGround);
      f += 10.0f * h;
      a += 0.0008f * h;
    }
    // Several causes can add up in the air, so their sum is capped here. The ground branch needs
    // no cap, as its formulas end at 30 and 0.001.
    f = std::min(f, 30.0f);
    a = std::min(a, 0.002f);
  }
  out.amplitude = a;
  out.frequency = f;
  out.aeroGain = static_cast<int>(50.0f + 50.0f * in.mach * in.mach);
  out.stallOn = in.stall > 0.0f;
  out.stallGain = out.stallOn ? static_cast<int>(100.0f * in.stall) : 0;
  return out;
}

void JetbodyClass::UpdateViewShake() {
  if (!m_Type || !IsPlayersAircraft()) return;
  const AircraftFlightState& fs = m_Flight;
  ViewShakeInput in{};
  in.onGround = fs.wheelsOnGround > 0 || (fs.flags & FLIGHT_ON_GROUND) != 0;
  in.forwardSpeed = m_Body.bodyVelocity.y;
  in.stall = fs.stallValue;
  in.mach = fs.mach;
  in.airspeed = fs.airspeed;
  in.maxSpeedSeaLevel = m_Type->flightControl.maxSpeedSeaLevel;
  in.loadFactor = fs.loadFactor;
  in.maxG = m_Type->flightControl.maxG;
  in.heightAboveGround = fs.heightAboveGround;
  in.randomAmplitude = objRandomFloat(0.0003f);
  const ViewShakeOutput out = acftViewShake(in);
  m_Cockpit.SetHeadMotionScale(out.headMotionScale);
  m_Cockpit.SetHeadBob(out.amplitude, out.frequency);
  g_ForceFeedback.AeroForce(1, out.aeroGain);
  g_ForceFeedback.StallBuffet(out.stallOn, out.stallGain);
}
