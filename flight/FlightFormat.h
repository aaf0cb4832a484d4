// Patterns from data files (screenshot names, loading pictures, the loading percentage) are
// printf patterns taking one number. They come from files a player can edit, so they are
// checked before use: one conversion of the expected kind, "%%" allowed, nothing else.
#pragma once

enum FormatArgument { FORMAT_INTEGER, FORMAT_DOUBLE, FORMAT_TEXT };

// 1 when the pattern holds exactly one conversion for the argument kind.
int fltIsNumberPattern(const char* pattern, FormatArgument kind);
// Formats the pattern with the value into buffer (always terminated); 0 and an empty buffer
// when the pattern is not a valid number pattern.
int fltFormatInt(char* buffer, int size, const char* pattern, int value);
int fltFormatDouble(char* buffer, int size, const char* pattern, double value);
// Message texts that may carry one number or one text: formatted when the pattern fits the
// argument, else copied as they stand. Always 1.
int fltFormatIntOrPlain(char* buffer, int size, const char* pattern, int value);
int fltFormatText(char* buffer, int size, const char* pattern, const char* value);
