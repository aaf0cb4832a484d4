#include "FlightFormat.h"

#include <cstdio>
#include <cstring>

int fltIsNumberPattern(const char* pattern, FormatArgument kind) {
  if (!pattern) return 0;
  int conversions = 0;
  for (const char* p = pattern; *p; ++p) {
    if (*p != '%') continue;
    ++p;
    if (*p == '%') continue;
    while (*p && strchr("-+ #0", *p)) ++p;
    while (*p >= '0' && *p <= '9') ++p;
    if (*p == '.') {
      ++p;
      while (*p >= '0' && *p <= '9') ++p;
    }
    const char* allowed = kind == FORMAT_INTEGER ? "diuxX" : kind == FORMAT_DOUBLE ? "fFeEgG" : "s";
    if (!*p || !strchr(allowed, *p)) return 0;
    ++conversions;
  }
  return conversions == 1;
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
