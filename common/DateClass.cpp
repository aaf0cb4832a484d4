/*
 * Does calendar arithmetic on a year, month and day that may run out of range until Normalize
 * brings them back. Sums and differences are taken field by field in 64 bits, held to the 32-bit
 * range and then normalised; the in-place forms pass the object itself as output and return the
 * length of the month reached. Compare looks at the raw fields, so both dates must be normalised
 * for its answer to follow the calendar. Read does not normalise what it loads.
 */
#include "DateClass.h"

#include "ByteOrder.h"
#include "Shell.h"

namespace {

const int kMonthLength[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

int64_t floorDiv(int64_t value, int64_t unit) {
  int64_t q = value / unit;
  // Division rounds toward zero, so a negative remainder needs one step further down; unit must be
  // positive.
  return (value % unit < 0) ? q - 1 : q;
}

int clampToInt(int64_t v) {
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int>(v);
}

}  // namespace

int dateIsLeapYear(int year) {
  if (year <= 0 || year % 4 != 0) return 0;
  // Before 1582 every fourth year is a leap year, so 1500 has a 29 February while 1700 does not.
  if (year < 1582) return 1;
  return (year % 100 != 0 || year % 400 == 0) ? 1 : 0;
}

int DateClass::IsLeapYear() const { return dateIsLeapYear(m_Year); }

int DateClass::GetDaysInMonth() const {
  // A month out of range is folded into the year, 0 to December and 13 to January, to keep the
  // table index valid; 1LL stops the subtraction overflowing at the lowest int.
  int month = m_Month >= 1 && m_Month <= 12 ? m_Month : static_cast<int>(1 + ((m_Month - 1LL) % 12 + 12) % 12);
  return kMonthLength[month - 1] + (month == 2 && IsLeapYear() ? 1 : 0);
}

int DateClass::GetDayOfYear() const {
  int day = m_Day;
  for (int m = 1; m < m_Month && m <= 12; ++m) day += kMonthLength[m - 1];
  return day;
}

void DateClass::NormalizeMonth() {
  // Month 14 carries 1 and becomes February of the next year; month 0 carries -1 and becomes
  // December of the year before.
  int64_t carry = floorDiv(static_cast<int64_t>(m_Month) - 1, 12);
  m_Month = static_cast<int32_t>(m_Month - carry * 12);
  m_Year = clampToInt(m_Year + carry);
}

int DateClass::Normalize() {
  NormalizeMonth();
  // Whole Gregorian cycles first, so a count of millions of days does not walk
  // month by month: 400 years from any month on or after 1582 are exactly
  // 146097 days.
  const int kCycleDays = 146097;
  while (m_Day > kCycleDays && m_Year >= 1582 && m_Year <= INT32_MAX - 400) {
    m_Day -= kCycleDays;
    m_Year += 400;
  }
  // The year must still be 1582 or later after the step back, so that the whole 400 years follow
  // the Gregorian rule.
  while (m_Day < -kCycleDays && m_Year >= 1582 + 400) {
    m_Day += kCycleDays;
    m_Year -= 400;
  }
  while (m_Day < 1) {
    // The month steps back before its length is added, because the days are borrowed from the
    // earlier month: day 0 of March 2024 becomes 29 February.
    --m_Month;
    NormalizeMonth();
    m_Day += GetDaysInMonth();
  }
  // The length is taken afresh for each month: day 60 of January 2023 becomes day 29 of February,
  // then 1 March.
  for (int length = GetDaysInMonth(); m_Day > length; length = GetDaysInMonth()) {
    m_Day -= length;
    ++m_Month;
    NormalizeMonth();
  }
  return GetDaysInMonth();
}

DateClass& DateClass::Set(int year, int month, int day) {
  m_Year = year;
  m_Month = month;
  m_Day = day;
  Normalize();
  return *this;
}

// Day counts come from data (campaign spans, random offsets): a sum beyond the
// 32-bit range is held at its end rather than wrapped.
DateClass& DateClass::AddDaysTo(DateClass& out, int days) const {
  out = *this;
  out.m_Day = clampToInt(static_cast<int64_t>(m_Day) + days);
  out.Normalize();
  return out;
}

DateClass& DateClass::SubtractDaysTo(DateClass& out, int days) const {
  out = *this;
  out.m_Day = clampToInt(static_cast<int64_t>(m_Day) - days);
  out.Normalize();
  return out;
}

DateClass& DateClass::AddTo(DateClass& out, const DateClass& other) const {
  // Built apart and copied at the end, so out may be either operand.
  DateClass r;
  r.m_Year = clampToInt(static_cast<int64_t>(m_Year) + other.m_Year);
  r.m_Month = clampToInt(static_cast<int64_t>(m_Month) + other.m_Month);
  r.m_Day = clampToInt(static_cast<int64_t>(m_Day) + other.m_Day);
  r.Normalize();
  out = r;
  return out;
}

DateClass& DateClass::SubtractTo(DateClass& out, const DateClass& other) const {
  DateClass r;
  r.m_Year = clampToInt(static_cast<int64_t>(m_Year) - other.m_Year);
  r.m_Month = clampToInt(static_cast<int64_t>(m_Month) - other.m_Month);
  // Other acts as a span: 15 March 1975 less 1 month and 20 days gives day -5 of February, which
  // normalises to 26 January.
  r.m_Day = clampToInt(static_cast<int64_t>(m_Day) - other.m_Day);
  r.Normalize();
  out = r;
  return out;
}

int DateClass::NextDay() { return AddDaysTo(*this, 1).GetDaysInMonth(); }
int DateClass::PreviousDay() { return SubtractDaysTo(*this, 1).GetDaysInMonth(); }
int DateClass::AddDays(int days) { return AddDaysTo(*this, days).GetDaysInMonth(); }
int DateClass::SubtractDays(int days) { return SubtractDaysTo(*this, days).GetDaysInMonth(); }
int DateClass::Add(const DateClass& other) { return AddTo(*this, other).GetDaysInMonth(); }
int DateClass::Subtract(const DateClass& other) { return SubtractTo(*this, other).GetDaysInMonth(); }

int DateClass::Compare(const DateClass& o) const {
  if (m_Year != o.m_Year) return m_Year < o.m_Year ? -1 : 1;
  if (m_Month != o.m_Month) return m_Month < o.m_Month ? -1 : 1;
  if (m_Day != o.m_Day) return m_Day < o.m_Day ? -1 : 1;
  return 0;
}

int DateClass::Read(int file) {
  if (!g_Shell.fmg) return 0;
  uint8_t bytes[12];
  // The fields are set only once all 12 bytes have arrived, so a short read leaves the date as it
  // was.
  if (g_Shell.fmg->fmgReadFile(file, bytes, sizeof bytes) != 12) return 0;
  m_Year = static_cast<int32_t>(getLE32(bytes));
  m_Month = static_cast<int32_t>(getLE32(bytes + 4));
  m_Day = static_cast<int32_t>(getLE32(bytes + 8));
  return 1;
}

int DateClass::Write(int file) const {
  if (!g_Shell.fmg) return 0;
  uint8_t bytes[12];
  putLE32(bytes, static_cast<uint32_t>(m_Year));
  putLE32(bytes + 4, static_cast<uint32_t>(m_Month));
  putLE32(bytes + 8, static_cast<uint32_t>(m_Day));
  return g_Shell.fmg->fmgWriteFile(file, bytes, sizeof bytes) == 12 ? 1 : 0;
}
