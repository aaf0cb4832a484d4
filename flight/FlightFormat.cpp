/*
 * Formats one value into the caller's buffer through a pattern that came from data. The public
 * functions meet in formatChecked, which empties the buffer and has fltIsNumberPattern test the
 * pattern before snprintf sees it; the two message variants fall back to the pattern's plain text.
 */
#include "FlightFormat.h"

#include <cstdio>
#include <cstring>

#include "Text.h"

int fltIsNumberPattern(const char* pattern, FormatArgument kind) {
  const char* allowed = kind == FORMAT_INTEGER ? "diuxX" : kind == FORMAT_DOUBLE ? "fFeEgG" : "s";
  return strCountConversions(pattern, allowed) == 1;
}

namespace {

// The pattern is checked against the value's kind before it reaches printf.
template <class Value>
int formatChecked(char* buffer, int size, const char* pattern, FormatArgument kind, Value value) {
  if (!buffer || size <= 0) return 0;
  buffer[0] = 0;
  // For an integer, "Shot%03d" with 7 gives "Shot007"; "%d of %d" is refused and leaves the buffer
  // empty.
  if (!fltIsNumberPattern(pattern, kind)) return 0;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  snprintf(buffer, static_cast<size_t>(size), pattern, value);
#pragma GCC diagnostic pop
  return 1;
}

}  // namespace

int fltFormatInt(char* buffer, int size, const char* pattern, int value) {
  return formatChecked(buffer, size, pattern, FORMAT_INTEGER, value);
}

int fltFormatDouble(char* buffer, int size, const char* pattern, double value) {
  return formatChecked(buffer, size, pattern, FORMAT_DOUBLE, value);
}

int fltFormatIntOrPlain(char* buffer, int size, const char* pattern, int value) {
  if (!buffer || size <= 0) return 0;
  // The refused pattern is an argument of "%s" here, so its percent signs are copied, not
  // interpreted.
  if (!fltFormatInt(buffer, size, pattern, value)) snprintf(buffer, static_cast<size_t>(size), "%s", pattern ? pattern : "");
  return 1;
}

int fltFormatText(char* buffer, int size, const char* pattern, const char* value) {
  if (!buffer || size <= 0) return 0;
  if (!formatChecked(buffer, size, pattern, FORMAT_TEXT, value ? value : ""))
    snprintf(buffer, static_cast<size_t>(size), "%s", pattern ? pattern : "");
  return 1;
}
