// TimeClass: a time of day. A change that runs past midnight reports the whole
// days in the day carry; the owner moves them into its date.
#pragma once
#include <cstdint>

class TimeClass {
 public:
  TimeClass() = default;

  // Brings seconds and minutes into 0..59 and hours into 0..23; the days moved
  // out of the hours become the day carry (the earlier carry is dropped).
  // Returns the day carry.
  int Normalize();
  int GetDays() const { return m_Days; }
  // Seconds since midnight.
  int GetTotalSeconds() const { return m_Hour * 3600 + m_Minute * 60 + m_Second; }
  TimeClass& Set(int hour, int minute, int second);
  TimeClass& AddSecondsTo(TimeClass& out, int seconds) const;
  // Negative values go back.
  void AddSeconds(int seconds);
  // out = this - other field by field; its day carry is negative when other is later.
  TimeClass& Difference(TimeClass& out, const TimeClass& other) const;

  int32_t m_Hour = 0;
  int32_t m_Minute = 0;
  int32_t m_Second = 0;
  int32_t m_Days = 0;
};
static_assert(sizeof(TimeClass) == 16);
