// DateClass: a calendar date. Leap years follow the Gregorian rule from 1582 on
// and the Julian rule (every fourth year) before; a year of 0 or less is never
// a leap year. Every change normalises the date.
#pragma once
#include <cstdint>

class DateClass {
 public:
  DateClass() = default;

  int IsLeapYear() const;
  int GetDaysInMonth() const;
  // Counts February as 28 days in every year: the sky code wants it so.
  int GetDayOfYear() const;
  // Month into 1..12, each 12 moving the year by one.
  void NormalizeMonth();
  // Month first, then days below 1 or past the month's end into the months
  // before or after. Returns the length of the month reached.
  int Normalize();
  DateClass& Set(int year, int month, int day);

  DateClass& AddDaysTo(DateClass& out, int days) const;
  DateClass& SubtractDaysTo(DateClass& out, int days) const;
  // Years, months and days added (subtracted) field by field, then normalised.
  DateClass& AddTo(DateClass& out, const DateClass& other) const;
  DateClass& SubtractTo(DateClass& out, const DateClass& other) const;
  int NextDay();
  int PreviousDay();
  int AddDays(int days);
  int SubtractDays(int days);
  int Add(const DateClass& other);
  int Subtract(const DateClass& other);

  bool operator==(const DateClass& o) const { return m_Year == o.m_Year && m_Month == o.m_Month && m_Day == o.m_Day; }
  bool operator!=(const DateClass& o) const { return !(*this == o); }
  bool operator<(const DateClass& o) const { return Compare(o) < 0; }
  bool operator<=(const DateClass& o) const { return Compare(o) <= 0; }
  bool operator>(const DateClass& o) const { return Compare(o) > 0; }
  bool operator>=(const DateClass& o) const { return Compare(o) >= 0; }
  // -1, 0 or 1: year, then month, then day.
  int Compare(const DateClass& o) const;

  // Three little-endian int32 (year, month, day) through FMG; 1 when all 12
  // bytes moved.
  int Read(int file);
  int Write(int file) const;

  int32_t m_Year = 0;
  int32_t m_Month = 1;
  int32_t m_Day = 1;
};
static_assert(sizeof(DateClass) == 12);

// Whole-year rule behind DateClass::IsLeapYear.
int dateIsLeapYear(int year);
