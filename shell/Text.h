// Text routines over 8-bit texts. Every routine accepts null pointers (and then
// does nothing or answers null or 0); routines with a buffer size never write
// past size - 1 characters plus the terminator.
#pragma once

// 1 for a null or empty text.
int strIsEmpty(const char* text);
void strClear(char* buffer);
// A copy through shellAlloc (a 1-byte text for an empty one); null for null or
// without memory. Release it with strFree.
char* strDuplicate(const char* text);
// Frees a strDuplicate copy and sets the pointer to null.
void strFree(char** text);
// 1 when equal. Two null-or-empty texts are equal.
int strEqual(const char* a, const char* b, int caseSensitive);
// The same over the first n bytes; 0 whenever n <= 0.
int strEqualN(const char* a, const char* b, int n, int caseSensitive);
// Copies at most size - 1 bytes and always terminates; answers destination.
char* strCopy(char* destination, const char* source, int size);
// Appends within a buffer of size bytes, terminated at size - 1; answers destination.
char* strAppend(char* destination, const char* source, int size);
void strTerminate(char* buffer, int size);
// Writes a zero at position; answers the position of the next character.
char* strSplitAt(char* position);
// In place; ASCII letters and the Latin-1 accented letters. Answer the text.
char* strUpper(char* text);
char* strLower(char* text);
char* strTrimLeft(char* text);
char* strTrimRight(char* text);
char* strTrim(char* text);

// Byte compares behind the routines above, shared by the containers.
// <0, 0, >0 as strcmp. The no-case forms fold ASCII and Latin-1 letters.
int strCompare(const char* a, const char* b);
int strCompareNoCase(const char* a, const char* b);
int strCompareNoCaseN(const char* a, const char* b, int n);
int strIsSpace(char c);

// Patterns read from data files go to printf: the number of conversions in the
// pattern when each is one of kinds (flags, width and precision allowed; "%%" is
// not a conversion), -1 when any other would read an argument (%s, %n, '*', a
// length modifier) or the pattern ends inside one.
int strCountConversions(const char* pattern, const char* kinds);
