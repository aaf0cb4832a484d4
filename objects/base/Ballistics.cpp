/*
 * Works out weapon drag and flies a released weapon as a point mass until it meets the target's
 * height or range. The drag functions choose a coefficient by Mach number; the impact and aiming
 * functions fill a Flight with the release state and step it through the phases they model, in the
 * order ignition delay, boost, sustain and coast. The last step usually overshoots, so the result
 * is taken back along it. Gravity and air come from g_ObjWorld; without an environment the drag
 * factor is zero and the weapon flies as in a vacuum.
 */
#include "Ballistics.h"

#include <cmath>

#include "ObjectWorld.h"
#include "interfaces/env.h"

namespace {

// A bad record or a world without gravity must not step forever.
constexpr int kMaxSteps = 100000;

float clampf(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

// seconds x rate rounded, within 1..most; written out so that a huge or NaN time cannot
// overflow the conversion.
int phaseSteps(float seconds, float rate, int most) {
  float n = seconds * rate;
  // Written as a negated test so that NaN lands here too. At rate 20 with most 100, 2.5 s gives 50
  // steps, 8 s gives 100 longer ones, and 0 s gives one step of no length, which Step ignores.
  if (!(n >= 1.0f)) return 1;
  if (n >= static_cast<float>(most)) return most;
  return static_cast<int>(std::lround(n));
}

// The base drag term by Mach number, taken off while the motor burns. The pieces meet at their
// ends: Mach 0.9 lies halfway between 0.135 and 0.1963 at about 0.166, and the cubic starts at
// about 0.1963 at Mach 1.2.
float poweredBase(float m) {
  if (m <= 0.8f) return 0.135f;
  if (m < 1.0f) {
    float t = (m - 0.8f) * 5.0f;
    return (1.0f - t) * 0.135f + t * 0.1963f;
  }
  if (m <= 1.2f) return 0.1963f;
  return 0.2957f - 0.0956f * m + 0.0111f * m * m - 0.0004f * m * m * m;
}

float gravity() { return g_ObjWorld.gravity; }

// A point mass in world axes (x, y horizontal, z the height above the target).
struct Flight {
  VectorClass v;
  float x = 0.0f, y = 0.0f, h = 0.0f;
  float k = 0.0f;             // 0.5 rho S / m
  float inverseSound = 0.0f;  // s/m
  float lastDt = 0.0f;

  // Zero when inverseSound was left at zero, which selects the subsonic coefficient.
  float Mach() const { return v.Length() * inverseSound; }
  // A phase of no length is no step: the cut-back keeps the last real one.
  void Step(float dt, float cd, float thrust, const VectorClass& e) {
    if (!(dt > 0.0f)) return;
    float g = gravity();
    // Drag acts against the velocity and grows with its square: one factor of speed is in v, the
    // other in Length().
    VectorClass dv = v * (-dt * k * cd * v.Length());
    dv.z -= g * dt;
    // Thrust is counted in multiples of gravity, so 10 adds ten g along e; e must have unit length
    // for that to hold.
    if (thrust != 0.0f) dv = dv + e * (g * dt * thrust);
    VectorClass vNew = v + dv;
    VectorClass d = (vNew * 3.0f - v) * (dt * 0.5f);
    v = vNew;
    x += d.x;
    y += d.y;
    h += d.z;
    lastDt = dt;
  }
  // Back along the last step to the target's height.
  void CutBack(float out[2]) const {
    // The height change of the last step at its final velocity. With h = -2, a fall of 50 per
    // second and a 0.1 s step it is -5, so f is 0.4 and four tenths of the step's horizontal
    // travel is taken back. Level flight has no crossing and keeps x and y.
    float along = lastDt * v.z;
    float f = along != 0.0f ? h / along : 0.0f;
    out[0] = x - f * lastDt * v.x;
    out[1] = y - f * lastDt * v.y;
  }
};

float dragFactor(float density, const WeaponTypeRecord* type) {
  return type->mass > 0.0f ? 0.5f * density * type->referenceArea / type->mass : 0.0f;
}

float coastStep(float h) {
  float g = gravity();
  // A hundredth of the free fall time from height h at rest: 500 m with gravity 10 falls in 10 s
  // and gives 0.1 s steps. Without gravity the longest step is used.
  float t = g > 0.0f ? std::sqrt(2.0f * h / g) * 0.01f : 1.0f;
  return clampf(t, 0.05f, 1.0f);
}

}  // namespace

float balSupersonicDrag(const WeaponTypeRecord* type, double altitude) {
  float s = type->supersonicDrag;
  float k = static_cast<float>(altitude);
  // The record's value grows with altitude, by about 6 percent at 10000, and the raised value
  // stops at 5. A result that is not above the record's value, NaN included, falls back to it.
  float v = s * (1.0f - 7.27e-10f * k + 6.12e-10f * k * k);
  if (!(v > s)) return s;
  return v < 5.0f ? v : 5.0f;
}

float balDragCoefficient(double altitude, float mach, const WeaponTypeRecord* type) {
  float c0 = type->subsonicDrag;
  if (mach <= 0.8f) return c0;
  float ss = balSupersonicDrag(type, altitude);
  // At Mach 1.2 the bracket is 0.7576 + 0.1067 = 0.8643, so this branch joins the flat one below
  // without a jump. It must be tested before the Mach 1.0 case, which would otherwise catch it.
  if (mach > 1.2f) return ss * (0.9091f / mach + 0.1067f);
  if (mach >= 1.0f) return ss * 0.8643f;
  float t = (mach - 0.8f) * 5.0f;
  return (1.0f - t) * c0 + t * 0.8643f * ss;
}

float balDragCoefficientPowered(double altitude, float mach, const WeaponTypeRecord* type) {
  // The exhaust fills the low pressure area behind the body, so a burning motor removes part of
  // the base drag: about 0.112 at Mach 1.1.
  return balDragCoefficient(altitude, mach, type) - 0.5714f * poweredBase(mach);
}

float balManeuverLimit(float q, float factor, const WeaponTypeRecord* type) {
  float lift = 2.0f * type->missile.liftCoefficient * type->referenceArea * q * factor;
  float most = gravity() * type->guidance.maneuverLimit;
  // At low dynamic pressure the lift is the bound, at high pressure the record's limit times
  // gravity.
  return lift < most ? lift : most;
}

float balRoundDragFactor(float density, float speedOfSound, const GunTypeRecord* gun) {
  float divisor = gun->dragDivisor > 0.0f ? gun->dragDivisor : 1.0f;
  return density * speedOfSound * gun->dragFactor * 0.8f / divisor;
}

void balBombImpactOffset(float out[2], float a, float b, const VectorClass* velocity, const WeaponTypeRecord* type) {
  out[0] = out[1] = 0.0f;
  float h = a - b;
  if (!(h > 0.0f)) return;
  Flight f;
  f.v = *velocity;
  f.h = h;
  // One density, taken midway between release and target, serves the whole fall. The subsonic
  // coefficient is used throughout, so the speed of sound is not needed.
  f.k = g_ObjWorld.env ? dragFactor(g_ObjWorld.env->envGetAirDensity((a + b) * 0.5f), type) : 0.0f;
  float dt = coastStep(h);
  static const VectorClass kNone{0.0f, 0.0f, 0.0f};
  for (int i = 0; i < kMaxSteps && f.h > 0.0f; ++i) f.Step(dt, type->subsonicDrag, 0.0f, kNone);
  f.CutBack(out);
}

void balPoweredImpactOffset(float out[2], float a, float b, const VectorClass* velocity, const WeaponTypeRecord* type,
                            const VectorClass* e) {
  out[0] = out[1] = 0.0f;
  float h = a - b;
  if (!(h > 0.0f)) return;
  ENVInterface* env = g_ObjWorld.env;
  Flight f;
  f.v = *velocity;
  f.h = h;
  auto readAtmosphere = [&] {
    f.k = env ? dragFactor(env->envGetCurrentAirDensity(), type) : 0.0f;
    f.inverseSound = env ? env->envGetCurrentInverseSpeedOfSound() : 0.0f;
  };
  // Each set altitude is matched by a restore before the function returns; an early exit added in
  // between must restore it too.
  if (env) env->envSetAtmosphereAltitude(a);
  readAtmosphere();
  if (type->missile.ignitionDelay > 0.0f) f.Step(type->missile.ignitionDelay, balDragCoefficient(a, f.Mach(), type), 0.0f, *e);
  int n = phaseSteps(type->missile.boostDuration, 20.0f, 100);
  float dt = type->missile.boostDuration / static_cast<float>(n);
  for (int i = 0; i < n; ++i) f.Step(dt, balDragCoefficientPowered(a, f.Mach(), type), type->missile.boostThrust, *e);
  if (env) {
    // The first altitude is given back before the second is set. The rest of the flight uses the
    // air halfway down to the target: 2000 above a target at 100 reads it at 1100.
    env->envRestoreAtmosphereAltitude();
    env->envSetAtmosphereAltitude(b + f.h * 0.5f);
  }
  readAtmosphere();
  if (type->missile.sustainDuration > 0.0f) {
    n = phaseSteps(type->missile.sustainDuration, 20.0f, 100);
    dt = type->missile.sustainDuration / static_cast<float>(n);
    for (int i = 0; i < n && f.h > 0.0f; ++i)
      f.Step(dt, balDragCoefficientPowered(b + f.h, f.Mach(), type), type->missile.sustainThrust, *e);
  }
  if (f.h > 0.0f) {
    dt = coastStep(f.h);
    for (int i = 0; i < kMaxSteps && f.h > 0.0f; ++i) f.Step(dt, balDragCoefficient(b + f.h, f.Mach(), type), 0.0f, *e);
  }
  if (env) env->envRestoreAtmosphereAltitude();
  f.CutBack(out);
}

float balAimElevation(float a, float b, float range, const VectorClass* velocity, const WeaponTypeRecord* type,
                      const VectorClass* direction) {
  ENVInterface* env = g_ObjWorld.env;
  // The vertical plane toward the target: x along the ground, h the height above the target.
  Flight f;
  f.v = {std::sqrt(velocity->x * velocity->x + velocity->y * velocity->y), 0.0f, velocity->z};
  // The target is the origin, so x counts up from -range to zero. The horizontal speed is taken as
  // pointing at the target.
  f.x = -range;
  f.h = a - b;
  VectorClass e{std::sqrt(direction->x * direction->x + direction->y * direction->y), 0.0f, direction->z};
  e.Normalize();
  // The current atmosphere is used as it stands; unlike balPoweredImpactOffset, no altitude is set
  // here.
  f.k = env ? dragFactor(env->envGetCurrentAirDensity(), type) : 0.0f;
  f.inverseSound = env ? env->envGetCurrentInverseSpeedOfSound() : 0.0f;
  if (type->missile.ignitionDelay > 0.0f) f.Step(type->missile.ignitionDelay, type->subsonicDrag, 0.0f, e);
  // Coarser steps than for the impact point: a 4 s boost gives 25 steps of 0.16 s.
  int n = phaseSteps(type->missile.boostDuration, 10.0f, 25);
  float dt = type->missile.boostDuration / static_cast<float>(n);
  for (int i = 0; i < n; ++i) f.Step(dt, balDragCoefficientPowered(a, f.Mach(), type), type->missile.boostThrust, e);
  if (type->missile.sustainDuration > 0.0f) {
    n = phaseSteps(type->missile.sustainDuration, 10.0f, 25);
    dt = type->missile.sustainDuration / static_cast<float>(n);
    for (int i = 0; i < n && f.x < 0.0f; ++i)
      f.Step(dt, balDragCoefficientPowered(a, f.Mach(), type), type->missile.sustainThrust, e);
  }
  if (f.x < 0.0f && f.h > 0.0f) {
    // The step grows with range: 10000 m gives 0.44 s, and short ranges stay at 0.1 s.
    dt = clampf(range * 0.0022f * 0.02f, 0.1f, 1.0f);
    for (int i = 0; i < kMaxSteps && f.h > 0.0f && f.x < 0.0f; ++i)
      f.Step(dt, balDragCoefficient(b + f.h, f.Mach(), type), 0.0f, e);
  }
  // Below the target's height only the range is taken back along the last step; the height
  // stays where the step left it, so a target at the release height shows the fall.
  float endX = f.x, endZ = f.h;
  if (!(f.h > 0.0f)) {
    float along = f.lastDt * f.v.z;
    if (along != 0.0f) endX -= f.h / along * f.lastDt * f.v.x;
  } else {
    float along = f.lastDt * f.v.x;
    if (along != 0.0f) {
      // Past the target's range but still above it, both axes go back by the same share of the
      // step: x = 20 after a step of 50 takes back 0.4 of it.
      float t = f.x / along;
      endX -= t * f.lastDt * f.v.x;
      endZ -= t * f.lastDt * f.v.z;
    }
  }
  // The end height is measured from the target, so the release height is taken off first. Released
  // 1000 above and passing a target 4000 ahead at height 100, the line falls 900 over 4000, about
  // -0.22 rad.
  return std::atan2(endZ - (a - b), endX + range);
}
