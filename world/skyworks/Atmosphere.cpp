/*
 * Computes air properties by altitude into tables that share the same 128 points, then serves them
 * by interpolation. Build comes first; SetAltitude then works out one index and fraction, which
 * GetCurrent applies to whichever table is asked for. Gravity is kept beside the tables and does
 * not depend on altitude.
 */
#include "Atmosphere.h"

#include <cmath>

namespace skyworks {
namespace {

// Layers of the 1976 U.S. Standard Atmosphere by geopotential altitude (km).
constexpr int kLayers = 8;
constexpr double kBase[kLayers] = {0, 11, 20, 32, 47, 51, 71, 84.852};
constexpr double kBaseTemp[kLayers] = {288.15, 216.65, 216.65, 228.65, 270.65, 270.65, 214.65, 186.946};
constexpr double kLapse[kLayers] = {-6.5, 0, 1, 2.8, 0, -2.8, -2, 0};  // K/km
// Ratios to sea-level pressure, one per layer base, in step with the arrays above.
constexpr double kBasePressure[kLayers] = {1,          0.2233611,    0.05403295,   0.0085666784,
                                           0.0010945601, 0.00066063531, 0.000039046834, 3.68501e-6};
constexpr double kGMR = 34.163195;  // g0 M / R, K/km
constexpr double kEarthRadius = 6369.0;  // km

struct Ratios {
  double temperature, pressure, density;
};

Ratios StandardRatios(double zKm) {
  double h = zKm * kEarthRadius / (zKm + kEarthRadius);
  int layer = kLayers - 1;
  for (int i = 0; i < kLayers - 1; ++i) {
    if (h < kBase[i + 1]) {
      layer = i;
      break;
    }
  }
  double dh = h - kBase[layer];
  double t = kBaseTemp[layer] + kLapse[layer] * dh;
  // A layer of constant temperature needs the exponential form, since the power form would divide
  // by a zero lapse rate.
  double p = kLapse[layer] == 0.0 ? kBasePressure[layer] * std::exp(-kGMR * dh / kBaseTemp[layer])
                                  : kBasePressure[layer] * std::pow(kBaseTemp[layer] / t, kGMR / kLapse[layer]);
  double theta = t / 288.15;
  return {theta, p, p / theta};
}

}  // namespace

void AtmosphereClass::Build() {
  float values[TableCount][kPoints];
  for (int i = 0; i < kPoints; ++i) {
    Ratios r = StandardRatios(i * 0.5);
    // 288.16, not 288.15: the tables have always carried it.
    double temperature = 288.16 * r.temperature;
    double sound = 20.061 * std::sqrt(temperature);
    values[Density][i] = static_cast<float>(1.225 * r.density);
    values[Pressure][i] = static_cast<float>(101325.0 * r.pressure);
    values[Temperature][i] = static_cast<float>(temperature);
    values[SpeedOfSound][i] = static_cast<float>(sound);
    // Interpolated on its own, so between points it is close to, not exactly, the reciprocal of
    // the speed of sound.
    values[InverseSpeedOfSound][i] = static_cast<float>(1.0 / sound);
    values[DensityRatioRoot][i] = static_cast<float>(std::sqrt(r.density));
  }
  for (int t = 0; t < TableCount; ++t) {
    m_Tables[t].m_Extrapolate = 0;
    m_Tables[t].Create(kPoints, kStep, 0.0f, values[t]);
  }
  m_Index = m_SavedIndex = 0;
  m_Fraction = m_SavedFraction = 0.0f;
}

void AtmosphereClass::Free() {
  for (auto& table : m_Tables) table.Free();
  m_Index = m_SavedIndex = 0;
  m_Fraction = m_SavedFraction = 0.0f;
  m_Gravity = 0.0f;
  m_GravityVector = {};
}

// At 1250 m, d is 2.5, giving index 2 and fraction 0.5. A second call overwrites the saved
// position, so calls cannot be nested deeper than one.
void AtmosphereClass::SetAltitude(float altitude) {
  m_SavedIndex = m_Index;
  m_SavedFraction = m_Fraction;
  int count = m_Tables[0].GetCount();
  float d = altitude / kStep;
  float n = std::floor(d);
  // The negated comparison also catches NaN.
  if (count < 2 || !(n >= 0.0f)) {
    m_Index = 0;
    m_Fraction = 0.0f;
  } else if (n >= static_cast<float>(count - 1)) {
    // Stopping at count - 2 keeps m_Index + 1 a valid point.
    m_Index = count - 2;
    m_Fraction = 1.0f;
  } else {
    m_Index = static_cast<int>(n);
    m_Fraction = d - n;
  }
}

float AtmosphereClass::GetCurrent(Table table) const {
  const LookupTable1DClass& t = m_Tables[table];
  if (t.GetCount() < 2) return t.GetCount() == 1 ? t.GetValues()[0] : t.m_Default;
  const float* v = t.GetValues();
  return v[m_Index] + (v[m_Index + 1] - v[m_Index]) * m_Fraction;
}

void AtmosphereClass::SetGravity(float acceleration, const VectorClass& forceVector) {
  m_Gravity = acceleration;
  m_GravityVector = forceVector * acceleration;
}

}  // namespace skyworks
