/*
 * Elapsed and per-frame times are measured in milliseconds from m_Start, and only a tick refreshes
 * them; the getters return what the last tick stored. An accepted Initialize and clkReset both set
 * a new start and tick once, so values are valid before the first clkTick. TickLocked expects its
 * caller to hold m_Lock.
 */
#include "Clock.h"

#include <cmath>

#include "Shell.h"

void ClockClass::Initialize(uint32_t minimumPeriod) {
  os::CriticalLock lock(m_Lock);
  if (minimumPeriod >= 18) {
    shellPrintf("Not enough timer resolution (%d,%d)!", static_cast<int>(minimumPeriod), 1000000);
    m_Start = 0;
    return;
  }
  m_FixedStepOn = 0;
  m_FixedStepMs = 0;
  m_InverseFixedStep = 0;
  m_Period = minimumPeriod;
  m_Step = m_Period;
  m_Start = Now();
  m_PreviousElapsed = 0;
  m_FrameMs = 0;
  TickLocked();
}

void ClockClass::Shutdown() { m_Period = 0; }

void ClockClass::clkReset() {
  os::CriticalLock lock(m_Lock);
  m_Start = Now();
  m_PreviousElapsed = 0;
  m_FrameMs = 0;
  TickLocked();
}

void ClockClass::clkSetStep(int value) {
  os::CriticalLock lock(m_Lock);
  m_Step = static_cast<uint32_t>(value);
}

int ClockClass::clkGetElapsedMs() {
  os::CriticalLock lock(m_Lock);
  return static_cast<int>(m_ElapsedMs);
}

float ClockClass::clkGetElapsedSeconds() {
  os::CriticalLock lock(m_Lock);
  return m_ElapsedSeconds;
}

void ClockClass::clkTick() {
  os::CriticalLock lock(m_Lock);
  TickLocked();
}

void ClockClass::TickLocked() {
  m_FrameMs = 0;
  // Unsigned subtraction is the exact difference across the 2^32 wrap.
  uint32_t elapsed = os::osTimeDiff(Now(), m_Start);
  if (m_FixedStepOn) {
    m_Step = m_FixedStepMs;
    uint32_t sinceTick = elapsed - m_PreviousElapsed;
    if (sinceTick > m_FixedStepMs) {
      // Rounds the time since the last tick up to whole steps: with a fixed step of 20 ms and 45
      // ms gone, ceil(2.25) is 3 and m_Step becomes 60.
      auto n = static_cast<uint32_t>(std::ceil(static_cast<double>(sinceTick) / m_FixedStepMs));
      m_Step = m_FixedStepMs * n;
    }
  }
  m_ElapsedMs = elapsed;
  m_FrameMs = elapsed - m_PreviousElapsed;
  m_PreviousElapsed = elapsed;
  m_ElapsedSeconds = static_cast<float>(m_ElapsedMs) * 0.001f;
  m_FrameSeconds = static_cast<float>(m_FrameMs) * 0.001f;
  // A frame of 0 ms has no rate and gives -1 instead of a division by zero; a 20 ms frame gives
  // 50.
  m_FrameRate = m_FrameSeconds > 0 ? 1.0f / m_FrameSeconds : -1.0f;
}

int ClockClass::clkGetFrameMs() {
  os::CriticalLock lock(m_Lock);
  return static_cast<int>(m_FrameMs);
}

float ClockClass::clkGetFrameSeconds() {
  os::CriticalLock lock(m_Lock);
  return m_FrameSeconds;
}

float ClockClass::clkGetFrameRate() {
  os::CriticalLock lock(m_Lock);
  return m_FrameRate;
}

void ClockClass::clkWaitSinceTick(int ms) {
  os::CriticalLock lock(m_Lock);
  if (ms <= 0) return;
  // Spins until ms milliseconds have passed since the last tick, not since this call.
  // m_PreviousElapsed stays as it is, so the next tick counts the wait as part of its frame.
  while (os::osTimeDiff(Now(), m_Start) - m_PreviousElapsed < static_cast<uint32_t>(ms)) {
  }
}

void ClockClass::clkSetFixedStep(int on, int ms) {
  os::CriticalLock lock(m_Lock);
  if (on && ms > 0) {
    m_FixedStepOn = 1;
    m_FixedStepMs = static_cast<uint32_t>(ms);
    m_InverseFixedStep = 1.0f / static_cast<float>(ms);
  } else {
    m_FixedStepOn = 0;
    m_FixedStepMs = 0;
    m_InverseFixedStep = 0;
  }
}

int ClockClass::GetStep() {
  os::CriticalLock lock(m_Lock);
  return static_cast<int>(m_Step);
}
