// WindClass: the base wind of the file or the mission, bent by random changes.
#pragma once
#include <vector>

#include "VectorClass.h"

class IniFileClass;
class RNDInterface;

namespace skyworks {

struct WindChangeClass {
  float m_ChangeTime = 0.0f;    // seconds between chances
  float m_ChangeChance = 0.0f;  // percent
  float m_SpeedRate = 0.0f;     // m/s per second
  float m_SpeedAmount = 0.0f;   // m/s
  float m_DirectionRate = 0.0f;    // degrees per second
  float m_DirectionAmount = 0.0f;  // degrees
  float m_Timer = 0.0f;
  float m_SpeedOffset = 0.0f;
  float m_DirectionOffset = 0.0f;
  float m_TargetSpeedOffset = 0.0f;
  float m_TargetDirectionOffset = 0.0f;
};

class WindClass {
 public:
  // BaseWindSection of the environment file.
  void Read(IniFileClass& ini);
  void Free();
  void Set(float directionDegrees, float speed, float gust);
  // rnd may be null: the changes then never fire.
  void Update(float dt, RNDInterface* rnd);

  float GetDirectionDegrees() const { return m_Direction; }
  float GetSpeed() const { return m_Speed; }
  const VectorClass& GetVelocity() const { return m_Velocity; }
  int GetChangeCount() const { return static_cast<int>(m_Changes.size()); }

 private:
  float m_BaseSpeed = 0.0f;
  float m_BaseDirection = 0.0f;  // degrees, clockwise from +y
  float m_Speed = 0.0f;
  float m_Direction = 0.0f;  // degrees
  float m_Gust = 0.0f;       // 0 until envSetWind gives one
  VectorClass m_Velocity{};
  std::vector<WindChangeClass> m_Changes;
};

}  // namespace skyworks
