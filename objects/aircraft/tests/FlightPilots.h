// Test pilots for the harness: small feedback loops that fly the sample jet the way the tests
// need (level at a speed, a bank, a pull), through the stand-in control map.
#pragma once
#include <algorithm>
#include <cmath>

#include "FlightHarness.h"
#include "JetbodyClass.h"

// Holds an altitude through the flight path angle and the pitch attitude, and a speed with the
// throttle (when speed >= 0).
struct LevelPilot {
  double altitude = 0;
  float speed = -1;
  float bank = 0;       // radians, right positive
  float pitchI = 0, throttleI = 0;
  float throttle = 0.6f;
  float kp = 8.0f, ki = 2.0f, kq = 0.5f, kh = 0.001f;
  bool squared = false;
  bool holdBank = true;  // else the roll input is left alone  // the flight model squares the stick (level 2): the pilot takes its root

  float Stick(float input) const { return squared ? std::copysign(std::sqrt(std::fabs(input)), input) : input; }

  void Fly(FlightHarness& h, int id) {
    const float dt = h.StepTime();
    AircraftSample s = h.Sample(id);
    const float v = std::max(s.speed(), 1.0f);
    const float gammaCommand = std::clamp(float(altitude - s.position.z) * kh, -0.15f, 0.15f);
    const float gamma = std::asin(std::clamp(s.velocity.z / v, -1.0f, 1.0f));
    const float error = gammaCommand - gamma;
    pitchI = std::clamp(pitchI + error * dt, -2.0f, 2.0f);
    // A pull (negative input) raises the path; the pitch rate damps it.
    const float cosBank = std::max(std::cos(s.angles.z), 0.2f);
    float pitch = -(kp * error + ki * pitchI) / cosBank + kq * s.rates.x;
    HarnessInputs& in = h.Inputs();
    // The auto-trim adds itself to the stick: the pilot holds what the total should be.
    in.pitch = Stick(std::clamp(pitch - h.Aircraft(id)->Control().m_Trim, -1.0f, 1.0f));
    if (holdBank) in.roll = Stick(std::clamp(2.0f * (bank - s.angles.z) - 0.5f * s.rates.y, -1.0f, 1.0f));
    if (speed >= 0) {
      const float e = speed - v;
      throttleI = std::clamp(throttleI + e * dt * 0.02f, -1.0f, 1.0f);
      in.throttle = std::clamp(throttle + 0.05f * e + throttleI, 0.0f, 1.0f);
    }
  }
};
