#include "FlightFormat.h"

#include <cstdio>
#include <cstring>

#include "Text.h"

int fltIsNumberPattern(const char* pattern, FormatArgument kind) {
  const char* allowed = kind == FORMAT_INTEGER ? "diuxX" : kind == FORMAT_DOUBLE ? "fFeEgG" : "s";
  return strCountConversions(pattern, allowed) == 1;
}

int fltFormatInt(char* buffer, int size, const char* pattern, int value) {
  if (!buffer || size <= 0) return 0;
  buffer[0] = 0;
  if (!fltIsNumberPattern(pattern, FORMAT_INTEGER)) return 0;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  snprintf(buffer, static_cast<size_t>(size), pattern, value);
#pragma GCC diagnostic pop
  return 1;
}

int fltFormatDouble(char* buffer, int size, const char* pattern, double value) {
  if (!buffer || size <= 0) return 0;
  buffer[0] = 0;
  if (!fltIsNumberPattern(pattern, FORMAT_DOUBLE)) return 0;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  snprintf(buffer, static_cast<size_t>(size), pattern, value);
#pragma GCC diagnostic pop
  return 1;
}

int fltFormatIntOrPlain(char* buffer, int size, const char* pattern, int value) {
  if (!buffer || size <= 0) return 0;
  if (!fltFormatInt(buffer, size, pattern, value)) snprintf(buffer, static_cast<size_t>(size), "%s", pattern ? pattern : "");
  return 1;
}

int fltFormatText(char* buffer, int size, const char* pattern, const char* value) {
  if (!buffer || size <= 0) return 0;
  if (fltIsNumberPattern(pattern, FORMAT_TEXT)) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    snprintf(buffer, static_cast<size_t>(size), pattern, value ? value : "");
#pragma GCC diagnostic pop
  } else {
    snprintf(buffer, static_cast<size_t>(size), "%s", pattern ? pattern : "");
  }
  return 1;
}
