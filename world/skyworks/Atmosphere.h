// AtmosphereClass: the standard atmosphere as six tables by altitude, and gravity.
#pragma once
#include "LookupTable1DClass.h"
#include "VectorClass.h"

namespace skyworks {

class AtmosphereClass {
 public:
  enum Table { Density, Pressure, Temperature, SpeedOfSound, InverseSpeedOfSound, DensityRatioRoot, TableCount };
  static constexpr int kPoints = 128;
  static constexpr float kStep = 500.0f;  // metres between points

  // The 1976 U.S. Standard Atmosphere at 0, 500, ... 63500 m.
  void Build();
  void Free();
  // Direct look-up; the end values beyond the table.
  float Get(Table table, float altitude) const { return m_Tables[table].Interpolate(altitude); }

  // Saves the current position (one level) and positions every table at altitude.
  void SetAltitude(float altitude);
  void RestoreAltitude() { m_Index = m_SavedIndex; m_Fraction = m_SavedFraction; }
  float GetCurrent(Table table) const;

  void SetGravity(float acceleration, const VectorClass& forceVector);
  float GetGravity() const { return m_Gravity; }
  const VectorClass& GetGravityVector() const { return m_GravityVector; }

 private:
  LookupTable1DClass m_Tables[TableCount];
  float m_Gravity = 0.0f;
  VectorClass m_GravityVector{};
  int m_Index = 0;
  float m_Fraction = 0.0f;
  int m_SavedIndex = 0;
  float m_SavedFraction = 0.0f;
};

}  // namespace skyworks
