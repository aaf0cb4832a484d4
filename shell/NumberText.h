// strtod and strtol (base 10) of a text, with the same answers (the C locale's form): a plain
// decimal number is read without the C library's locale and multi-precision work, anything
// else (leading blanks, '+', hexadecimal, out of range) by the C library itself.
#pragma once

double strToDouble(const char* text);
long strToLong(const char* text);
