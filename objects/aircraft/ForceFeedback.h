// The force-feedback block of the aircraft module: six named effects of the "ForceFeedback"
// section of Jetbody.ini, created at every flight start when the joystick can play them, and
// started by the player's weapons, crashes, collisions and the view-shake step.
#pragma once

class IniFileClass;

enum ForceEffect : int {
  FFB_AERO_FORCE = 0,
  FFB_STALL_BUFFET,
  FFB_EXPLOSION,
  FFB_WEAPON_RELEASE,
  FFB_GUN_HIT,
  FFB_GUN_FIRE,
  FFB_EFFECT_COUNT
};

class AircraftForceFeedbackClass {
 public:
  AircraftForceFeedbackClass() = default;
  AircraftForceFeedbackClass(const AircraftForceFeedbackClass&) = delete;
  AircraftForceFeedbackClass& operator=(const AircraftForceFeedbackClass&) = delete;
  ~AircraftForceFeedbackClass() { Free(); }

  // The six names of "ForceFeedback"; a missing key leaves its effect without a name.
  void Read(IniFileClass& ini);
  void Free();
  // Only with FFB present and available; every id is -1 otherwise.
  void CreateEffects();
  void StartWeaponRelease();
  void StartExplosion();
  void GunFire(int firing);
  void AeroForce(int on, int gain);
  void StallBuffet(int on, int gain);

  const char* GetName(int effect) const { return effect >= 0 && effect < FFB_EFFECT_COUNT ? m_Names[effect] : nullptr; }
  int GetId(int effect) const { return effect >= 0 && effect < FFB_EFFECT_COUNT ? m_Ids[effect] : -1; }

 private:
  void Continuous(int effect, int on, int gain);

  char* m_Names[FFB_EFFECT_COUNT] = {};
  int m_Ids[FFB_EFFECT_COUNT] = {-1, -1, -1, -1, -1, -1};
};
extern AircraftForceFeedbackClass g_ForceFeedback;

// The view-shake values of one step (the cockpit's head motion and bob, the two continuous
// effects' gains), from the flight state values they depend on.
struct ViewShakeInput {
  int onGround;
  float forwardSpeed, stall, mach, airspeed, maxSpeedSeaLevel, loadFactor, maxG, heightAboveGround;
  float randomAmplitude;  // the bob's random part, in [0, 0.0003]
};
struct ViewShakeOutput {
  float headMotionScale, amplitude, frequency;
  int aeroGain;
  int stallOn, stallGain;
};
ViewShakeOutput acftViewShake(const ViewShakeInput& in);
