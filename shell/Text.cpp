/*
 * Handles zero-terminated 8-bit texts one byte at a time, without the C locale except where
 * numbers fall back to strtod() and strtol(). All comparisons end in compareBytes(), which folds
 * case on request, and the public functions replace or reject null before calling it. Printf
 * patterns from data are scanned conversion by conversion before their arguments are touched.
 * Number reading tries quick exact paths first and leaves unusual spellings to the C library.
 */
#include "Text.h"
#include "NumberText.h"
#include "TextFormat.h"

#include <charconv>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Shell.h"

namespace {

// The letters of the ANSI code page that case-fold: ASCII, and the Latin-1
// accented letters, whose upper and lower forms lie 32 apart (multiplication
// and division signs excluded).
unsigned char lowerByte(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + 32);
  // 215 is left out between the ranges. Byte 196 becomes 228, while 222 and 223 stay as they are.
  if ((c >= 192 && c <= 214) || (c >= 216 && c <= 221)) return static_cast<unsigned char>(c + 32);
  return c;
}

// Mirrors the ranges of lowerByte() shifted by 32; change both together, or a text would no longer
// survive a trip through both cases.
unsigned char upperByte(unsigned char c) {
  if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 32);
  if ((c >= 224 && c <= 246) || (c >= 248 && c <= 253)) return static_cast<unsigned char>(c - 32);
  return c;
}

// Compares up to n bytes or to the common end; LONG_MAX stands for no limit. Neither pointer may
// be null. Folding goes to lower case, which also affects order: '_' (95) sorts after 'Z' (90)
// without folding, but before every letter with it.
int compareBytes(const char* a, const char* b, long n, bool fold) {
  for (long i = 0; i < n; ++i) {
    // Unsigned, so that accented letters sort after ASCII even where char is signed.
    unsigned char ca = static_cast<unsigned char>(a[i]);
    unsigned char cb = static_cast<unsigned char>(b[i]);
    if (fold) {
      ca = lowerByte(ca);
      cb = lowerByte(cb);
    }
    // The terminator is smaller than any other byte, so "ab" comes before "abc" without a length
    // check.
    if (ca != cb) return ca < cb ? -1 : 1;
    if (ca == 0) return 0;
  }
  return 0;
}

}  // namespace

int strCompare(const char* a, const char* b) {
  if (!a) a = "";
  if (!b) b = "";
  return compareBytes(a, b, LONG_MAX, false);
}

int strCompareNoCase(const char* a, const char* b) {
  if (!a) a = "";
  if (!b) b = "";
  return compareBytes(a, b, LONG_MAX, true);
}

int strCompareNoCaseN(const char* a, const char* b, int n) {
  // Here 0 means no difference, whereas strEqualN() answers 0 for not equal when n is 0 or less.
  if (n <= 0) return 0;
  if (!a) a = "";
  if (!b) b = "";
  return compareBytes(a, b, n, true);
}

int strIsSpace(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

int strIsEmpty(const char* text) { return !text || !*text; }

void strClear(char* buffer) {
  if (buffer) *buffer = 0;
}

char* strDuplicate(const char* text) {
  if (!text) return nullptr;
  size_t length = std::strlen(text);
  char* copy = static_cast<char*>(shellAlloc(length + 1));
  if (copy) std::memcpy(copy, text, length + 1);
  return copy;
}

void strFree(char** text) {
  if (!text || !*text) return;
  shellFree(*text);
  *text = nullptr;
}

int strEqual(const char* a, const char* b, int caseSensitive) {
  // Settled first, so that null never reaches compareBytes() and a null text equals an empty one.
  bool emptyA = strIsEmpty(a), emptyB = strIsEmpty(b);
  if (emptyA || emptyB) return emptyA && emptyB;
  return compareBytes(a, b, LONG_MAX, !caseSensitive) == 0;
}

int strEqualN(const char* a, const char* b, int n, int caseSensitive) {
  if (n <= 0) return 0;
  bool emptyA = strIsEmpty(a), emptyB = strIsEmpty(b);
  if (emptyA || emptyB) return emptyA && emptyB;
  return compareBytes(a, b, n, !caseSensitive) == 0;
}

char* strCopy(char* destination, const char* source, int size) {
  if (!destination || size <= 0) return destination;
  // Looks at no more than size - 1 bytes, so a longer source need not be terminated. With size 4,
  // "hello" becomes "hel".
  size_t n = source ? strnlen(source, size_t(size - 1)) : 0;
  // memmove: callers copy a text over a later part of itself (trimming).
  if (n) std::memmove(destination, source, n);
  destination[n] = 0;
  return destination;
}

char* strAppend(char* destination, const char* source, int size) {
  if (!destination || size <= 0) return destination;
  // A destination without a terminator counts as full and gets its zero at size - 1. With size 8,
  // "abcde" plus "xyz" has room for 2 more bytes and gives "abcdexy".
  size_t length = strnlen(destination, size_t(size - 1));
  size_t n = source ? strnlen(source, size_t(size - 1) - length) : 0;
  if (n) std::memmove(destination + length, source, n);
  destination[length + n] = 0;
  return destination;
}

void strTerminate(char* buffer, int size) {
  if (buffer && size > 0) buffer[size - 1] = 0;
}

char* strSplitAt(char* position) {
  if (!position) return nullptr;
  *position = 0;
  // If position was already the terminator, this points past the text and must not be read as one.
  return position + 1;
}

char* strUpper(char* text) {
  if (!text) return nullptr;
  for (char* p = text; *p; ++p) *p = static_cast<char>(upperByte(static_cast<unsigned char>(*p)));
  return text;
}

char* strLower(char* text) {
  if (!text) return nullptr;
  for (char* p = text; *p; ++p) *p = static_cast<char>(lowerByte(static_cast<unsigned char>(*p)));
  return text;
}

char* strTrimLeft(char* text) {
  if (!text) return nullptr;
  char* p = text;
  while (*p && strIsSpace(*p)) ++p;
  // The text moves to the front, so the caller's pointer stays the start of its block. The + 1
  // takes the terminator along.
  if (p != text) std::memmove(text, p, std::strlen(p) + 1);
  return text;
}

char* strTrimRight(char* text) {
  if (!text) return nullptr;
  size_t length = std::strlen(text);
  while (length && strIsSpace(text[length - 1])) text[--length] = 0;
  return text;
}

// Trimming the right end first leaves fewer bytes for the left trim to move.
char* strTrim(char* text) { return strTrimLeft(strTrimRight(text)); }

namespace {
// p just after a '%' that opens a conversion: past its flags, width and precision, at its
// letter (the terminator when the pattern ends inside it).
const char* conversionLetter(const char* p) {
  while (*p && strchr("-+ #0", *p)) ++p;
  while (*p >= '0' && *p <= '9') ++p;
  // Digits after the point are optional, since printf reads a lone '.' as precision 0.
  if (*p == '.') {
    ++p;
    while (*p >= '0' && *p <= '9') ++p;
  }
  return p;
}
}  // namespace

// With kinds "f", "%5.1f km" gives 1, while "%lf" gives -1 because the scan stops at the 'l'.
int strCountConversions(const char* pattern, const char* kinds) {
  if (!pattern || !kinds) return -1;
  int conversions = 0;
  for (const char* p = pattern; *p; ++p) {
    if (*p != '%') continue;
    ++p;
    if (*p == '%') continue;
    p = conversionLetter(p);
    // The terminator is tested first because strchr() would find it at the end of kinds.
    if (!*p || !strchr(kinds, *p)) return -1;
    ++conversions;
  }
  return conversions;
}

namespace {
// Letters grouped here read the same argument type, so swapping them within a group cannot misread
// the argument list.
bool conversionMatches(char actual, char wanted) {
  switch (wanted) {
    case 'd': return actual == 'd' || actual == 'i';
    case 'f': return actual == 'f' || actual == 'e' || actual == 'E' || actual == 'g' || actual == 'G';
    case 'x': return actual == 'x' || actual == 'X';
    default: return actual == wanted;
  }
}
// Walks both texts in step. Too many conversions or a wrong kind fail inside the loop, too few at
// the final test.
bool conversionsAre(const char* pattern, const char* expected) {
  const char* want = expected;
  for (const char* p = pattern; *p; ++p) {
    if (*p != '%') continue;
    ++p;
    if (*p == '%') continue;
    p = conversionLetter(p);
    if (!*p || !*want || !conversionMatches(*p, *want)) return false;
    ++want;
  }
  return *want == 0;
}
}  // namespace

// The letters in expected must describe the arguments really passed; no compiler check covers
// them. A text cut at size still answers 1.
int strFormatChecked(char* buffer, int size, const char* pattern, const char* expected, ...) {
  if (!buffer || size <= 0) return 0;
  // Done before the pattern is read, so the pattern must not lie in the buffer.
  buffer[0] = 0;
  if (!pattern) return 0;
  if (!expected || !conversionsAre(pattern, expected)) {
    strCopy(buffer, pattern, size);
    return 0;
  }
  va_list args;
  va_start(args, expected);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  vsnprintf(buffer, static_cast<size_t>(size), pattern, args);
#pragma GCC diagnostic pop
  va_end(args);
  return 1;
}

namespace {

// A text the fast readers take: an optional '-', then a digit (or '.' and a digit for a double).
bool plainNumberStart(const char* p, bool fraction) {
  if (*p == '-') ++p;
  // "0x" is refused because from_chars would stop after the 0, while strtod() reads a hexadecimal
  // number.
  if (*p >= '0' && *p <= '9') return !(p[0] == '0' && (p[1] == 'x' || p[1] == 'X'));
  return fraction && *p == '.' && p[1] >= '0' && p[1] <= '9';
}

// The whole numbers of a data file ("60", "-120" before a comma): at most 15 digits, so the
// value is exact as a double, and not followed by what would make strtod read on (a fraction,
// an exponent, a hexadecimal 'x'). 1 with the value, else 0.
int plainWholeNumber(const char* p, double* value) {
  const bool negative = *p == '-';
  if (negative) ++p;
  long long n = 0;
  int digits = 0;
  for (; *p >= '0' && *p <= '9'; ++p, ++digits) {
    // A sixteenth digit gives up: 999999999999999 is still below 2^53, up to which a double holds
    // every whole number.
    if (digits == 15) return 0;
    n = n * 10 + (*p - '0');
  }
  // "60," gives 60, but "60.5" and a lone "-" go back to the caller's next method.
  if (digits == 0 || *p == '.' || *p == 'e' || *p == 'E' || *p == 'x' || *p == 'X') return 0;
  *value = negative ? -static_cast<double>(n) : static_cast<double>(n);
  return 1;
}

}  // namespace

// Whole numbers first, then from_chars, which always takes '.' as the decimal sign. Leading
// spaces, '+', hexadecimal and out-of-range values fall through to strtod().
double strToDouble(const char* text) {
  if (!text) return 0.0;
  double whole = 0;
  if (plainWholeNumber(text, &whole)) return whole;
  if (plainNumberStart(text, true)) {
    double value = 0;
    const std::from_chars_result r = std::from_chars(text, text + std::strlen(text), value);
    if (r.ec == std::errc()) return value;
  }
  return std::strtod(text, nullptr);
}

long strToLong(const char* text) {
  if (!text) return 0;
  if (plainNumberStart(text, false)) {
    long value = 0;
    const std::from_chars_result r = std::from_chars(text, text + std::strlen(text), value);
    // A value too large for long fails here, and strtol() then answers LONG_MAX or LONG_MIN.
    if (r.ec == std::errc()) return value;
  }
  return std::strtol(text, nullptr, 10);
}
