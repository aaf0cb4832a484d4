// CLK: milliseconds from the monotonic clock, with per-tick frame times.
#pragma once
#include <cstdint>

#include "Os.h"
#include "interfaces/clk.h"

class ClockClass final : public CLKInterface {
 public:
  void clkReset() override;
  void clkSetStep(int value) override;
  int clkGetElapsedMs() override;
  float clkGetElapsedSeconds() override;
  void clkTick() override;
  int clkGetFrameMs() override;
  float clkGetFrameSeconds() override;
  float clkGetFrameRate() override;
  void clkWaitSinceTick(int ms) override;
  void clkSetFixedStep(int on, int ms) override;

  // Start-up before registration; minimum timer period in ms (1 on this platform).
  void Initialize(uint32_t minimumPeriod = 1);
  void Shutdown();

  // Not read back through the interface; kept for tests and the fixed-step users.
  int GetStep();

 private:
  uint32_t Now() const { return os::osTimeMs(); }
  void TickLocked();

  os::CriticalSection m_Lock;
  uint32_t m_Period = 0;
  uint32_t m_Start = 0;
  uint32_t m_PreviousElapsed = 0;
  uint32_t m_Step = 0;
  uint32_t m_ElapsedMs = 0;
  uint32_t m_FrameMs = 0;
  float m_ElapsedSeconds = 0;
  float m_FrameSeconds = 0;
  float m_FrameRate = -1;
  int m_FixedStepOn = 0;
  uint32_t m_FixedStepMs = 0;
  float m_InverseFixedStep = 0;
};
