// Patterns from data files handed to printf (beside strCountConversions of Text.h).
#pragma once

// Formats the arguments by a pattern from data only when its conversions are exactly those of
// `expected`, in order ("ds": an int, then a text; 'd' also takes i, 'f' also e and g, 'x'
// also X; flags, width and precision allowed, "%%" is no conversion); otherwise the pattern is
// copied as it stands. 1 when formatted; a null pattern gives an empty text and 0.
int strFormatChecked(char* buffer, int size, const char* pattern, const char* expected, ...);
