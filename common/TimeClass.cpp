#include "TimeClass.h"

namespace {

// Floor division and its remainder, so that a negative field borrows exactly as
// repeated adding of the unit would, in one step however far out it is.
int64_t floorDiv(int64_t value, int64_t unit) {
  int64_t q = value / unit;
  return (value % unit < 0) ? q - 1 : q;
}

// Normalises the three fields given as wide values (a large second count must
// not overflow on its way into the minutes).
int normalizeWide(TimeClass& time, int64_t hour, int64_t minute, int64_t second) {
  int64_t carry = floorDiv(second, 60);
  second -= carry * 60;
  minute += carry;
  carry = floorDiv(minute, 60);
  minute -= carry * 60;
  hour += carry;
  int64_t days = floorDiv(hour, 24);
  hour -= days * 24;
  time.m_Hour = static_cast<int32_t>(hour);
  time.m_Minute = static_cast<int32_t>(minute);
  time.m_Second = static_cast<int32_t>(second);
  time.m_Days = static_cast<int32_t>(days);
  return time.m_Days;
}

}  // namespace

int TimeClass::Normalize() { return normalizeWide(*this, m_Hour, m_Minute, m_Second); }

TimeClass& TimeClass::Set(int hour, int minute, int second) {
  m_Hour = hour;
  m_Minute = minute;
  m_Second = second;
  Normalize();
  return *this;
}

TimeClass& TimeClass::AddSecondsTo(TimeClass& out, int seconds) const {
  normalizeWide(out, m_Hour, m_Minute, static_cast<int64_t>(m_Second) + seconds);
  return out;
}

void TimeClass::AddSeconds(int seconds) { AddSecondsTo(*this, seconds); }

TimeClass& TimeClass::Difference(TimeClass& out, const TimeClass& other) const {
  normalizeWide(out, static_cast<int64_t>(m_Hour) - other.m_Hour, static_cast<int64_t>(m_Minute) - other.m_Minute,
                static_cast<int64_t>(m_Second) - other.m_Second);
  return out;
}
