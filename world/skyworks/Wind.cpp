/*
 * Computes the current wind from a base speed and direction plus a list of random changes. Read or
 * Set supplies the base, and Update advances each change's timer and offsets, sums them and stores
 * speed, direction and velocity.
 */
#include "Wind.h"

#include <cmath>
#include <cstdio>

#include "IniFile.h"
#include "interfaces/rnd.h"

namespace skyworks {
namespace {

constexpr float kDegrees = 0.017453292f;

// Returns the target itself once it is closer than one step, so Update's equality tests can tell
// that an offset has arrived.
float MoveTowards(float value, float target, float step) {
  if (std::fabs(target - value) < step) return target;
  return value + (target > value ? step : -step);
}

}  // namespace

void WindClass::Read(IniFileClass& ini) {
  const char* section = "BaseWindSection";
  m_BaseSpeed = ini.GetFloat(section, "BaseWindSpeed", 0.0f);
  m_BaseDirection = ini.GetFloat(section, "BaseWindDirection", 0.0f);
  m_Speed = m_BaseSpeed;
  m_Direction = m_BaseDirection;
  m_Changes.clear();
  char key[64];
  for (int n = 1;; ++n) {
    char prefix[32];
    snprintf(prefix, sizeof prefix, "WindChange[%02d]", n);
    snprintf(key, sizeof key, "%s.ChangeTime", prefix);
    // The list ends at the first number without a ChangeTime: entries 01, 02 and 04 yield two
    // changes.
    if (!ini.KeyExists(section, key)) break;
    WindChangeClass change;
    auto get = [&](const char* name) {
      snprintf(key, sizeof key, "%s.%s", prefix, name);
      return ini.GetFloat(section, key, 0.0f);
    };
    change.m_ChangeTime = get("ChangeTime");
    change.m_ChangeChance = get("ChangeChance");
    change.m_SpeedRate = get("SpeedRate");
    change.m_SpeedAmount = get("SpeedAmount");
    change.m_DirectionRate = get("DirectionRate");
    change.m_DirectionAmount = get("DirectionAmount");
    m_Changes.push_back(change);
  }
}

void WindClass::Free() { std::vector<WindChangeClass>().swap(m_Changes); }

void WindClass::Set(float directionDegrees, float speed, float gust) {
  m_BaseDirection = directionDegrees;
  m_BaseSpeed = speed;
  m_Gust = gust;
  // A zero time step refreshes speed, direction and velocity at once without moving the offsets.
  Update(0.0f, nullptr);
}

void WindClass::Update(float dt, RNDInterface* rnd) {
  float speed = m_BaseSpeed;
  float direction = m_BaseDirection;
  for (WindChangeClass& c : m_Changes) {
    c.m_Timer += dt;
    if (c.m_Timer > c.m_ChangeTime) {
      c.m_Timer = 0.0f;
      if (rnd && static_cast<int>(rnd->rndGetFloat(100.0f)) < c.m_ChangeChance) {
        float r = rnd->rndGetFloat(1.0f);
        float r2 = rnd->rndGetFloat(1.0f);
        // Maps a draw in 0..1 to a swing either way: r = 0.75 with an amount of 4 gives +2.
        c.m_TargetSpeedOffset = (2.0f * r - 1.0f) * c.m_SpeedAmount;
        c.m_TargetDirectionOffset = (2.0f * r2 - 1.0f) * c.m_DirectionAmount;
      }
    }
    c.m_SpeedOffset = MoveTowards(c.m_SpeedOffset, c.m_TargetSpeedOffset, dt * c.m_SpeedRate);
    // Once reached, the target becomes 0, so the wind drifts back to its base.
    if (c.m_SpeedOffset == c.m_TargetSpeedOffset) c.m_TargetSpeedOffset = 0.0f;
    c.m_DirectionOffset = MoveTowards(c.m_DirectionOffset, c.m_TargetDirectionOffset, dt * c.m_DirectionRate);
    // The gust scales the speed changes only; at 0 the direction still wanders.
    speed += c.m_SpeedOffset * m_Gust;
    direction += c.m_DirectionOffset;
  }
  if (speed < 0.0f) speed = 0.0f;
  // The base turns by the same whole circles, so the offsets never pile up turns.
  if (std::isfinite(direction)) {
    // 725 degrees gives 2 turns and becomes 5; -10 gives -1 turn and becomes 350.
    float turns = std::floor(direction / 360.0f);
    direction -= turns * 360.0f;
    m_BaseDirection -= turns * 360.0f;
    if (direction >= 360.0f) direction = 0.0f;  // rounding of a tiny negative angle
  }
  m_Speed = speed;
  m_Direction = direction;
  // The angle runs clockwise from +y, so 10 m/s at 90 degrees is about (10, 0, 0).
  m_Velocity = {speed * std::sin(direction * kDegrees), speed * std::cos(direction * kDegrees), 0.0f};
}

}  // namespace skyworks
