/*
 * Keeps one line of text with its separator characters and splits a fresh copy of it for each
 * token or option lookup, so the stored text is never altered by a query. Split writes zeros into
 * that copy and hands out pointers into it; FindToken and GetToken trim and use whole tokens,
 * while the option getters share FindOptionValue to match a name:value prefix. The numeric getters
 * use the default only when nothing was found: a value that is present but not a number reads as
 * 0.
 */
#include "CommandLine.h"

#include <cstdlib>
#include <cstring>

#include "Text.h"

namespace {

// Two tokens have at least one separator between them, so the 1023 characters that fit before the
// final zero make at most 512 tokens; the array of 513 cannot fill up.
constexpr int kMaxTokens = CommandLineClass::kTextSize / 2 + 1;

}  // namespace

CommandLineClass::CommandLineClass(int argumentCount, const char* const* arguments) {
  strCopy(m_Separators, " ", kSeparatorSize);
  for (int i = 1; arguments && i < argumentCount; ++i) {
    strAppend(m_Text, arguments[i], kTextSize);
    strAppend(m_Text, " ", kTextSize);
  }
  m_HasText = m_Text[0] != 0;
}

CommandLineClass::CommandLineClass(const char* text) {
  strCopy(m_Text, text, kTextSize);
  strCopy(m_Separators, " ", kSeparatorSize);
  m_HasText = m_Text[0] != 0;
}

CommandLineClass::CommandLineClass(const char* text, const char* separators) {
  strCopy(m_Text, text, kTextSize);
  strCopy(m_Separators, separators, kSeparatorSize);
  // Works on the member copy, so the caller's text keeps its quotes. Each quote turns into one
  // blank, after which a separator can split again.
  StripQuotes(m_Text);
  m_HasText = m_Text[0] != 0;
}

void CommandLineClass::StripQuotes(char* text) {
  if (!text) return;
  for (; *text; ++text)
    if (*text == '"') *text = ' ';
}

// A separator splits only where a word starts: at the start of the text, after
// white space, or after another splitting separator ("--x"). So "-n:Jean-Luc"
// keeps its hyphen. A separator that is white space itself always splits.
int CommandLineClass::Split(char* copy, char** tokens, int maxTokens) const {
  int count = 0;
  bool atWordStart = true;  // the text start, or just after a split or blank
  bool inToken = false;
  for (char* p = copy; *p; ++p) {
    bool separator = m_Separators[0] && std::strchr(m_Separators, *p);
    // With "-" as separator, "-n:Jean-Luc -x" gives "n:Jean-Luc " and "x": the inner hyphen
    // follows a letter and stays, the last one follows a blank and splits. The blank remains in
    // the first token, which is why callers trim.
    if (separator && (atWordStart || strIsSpace(*p))) {
      *p = 0;
      inToken = false;
      atWordStart = true;
      continue;
    }
    if (!inToken) {
      if (count == maxTokens) break;
      tokens[count++] = p;
      inToken = true;
    }
    atWordStart = strIsSpace(*p);
  }
  return count;
}

int CommandLineClass::FindToken(const char* name) const {
  if (!m_HasText || strIsEmpty(name)) return -1;
  char copy[kTextSize];
  char* tokens[kMaxTokens];
  strCopy(copy, m_Text, kTextSize);
  int count = Split(copy, tokens, kMaxTokens);
  for (int i = 0; i < count; ++i)
    if (strCompareNoCase(strTrim(tokens[i]), name) == 0) return i;
  return -1;
}

// On a 0 answer buffer is left untouched, so the caller must not read it then.
int CommandLineClass::GetToken(int index, char* buffer, int size) const {
  if (!m_HasText || index < 0) return 0;
  char copy[kTextSize];
  char* tokens[kMaxTokens];
  strCopy(copy, m_Text, kTextSize);
  int count = Split(copy, tokens, kMaxTokens);
  if (index >= count) return 0;
  strCopy(buffer, strTrim(tokens[index]), size);
  return 1;
}

int CommandLineClass::GetTokenInt(int index, int defaultValue) const {
  char token[kTextSize];
  if (!GetToken(index, token, kTextSize)) return defaultValue;
  return static_cast<int>(std::atol(token));
}

float CommandLineClass::GetTokenFloat(int index, float defaultValue) const {
  char token[kTextSize];
  if (!GetToken(index, token, kTextSize)) return defaultValue;
  return static_cast<float>(std::strtod(token, nullptr));
}

// The result points into copy, just past the colon, so copy must hold kTextSize bytes and outlive
// the use of the result.
const char* CommandLineClass::FindOptionValue(const char* name, char* copy) const {
  if (!m_HasText || strIsEmpty(name)) return nullptr;
  char key[kTextSize];
  strCopy(key, name, kTextSize);
  size_t length = std::strlen(key);
  // "n" and "n:" therefore ask for the same option, and the colon keeps "n" from matching
  // "name:x". The empty-name check above makes length - 1 a valid index.
  if (key[length - 1] != ':') strAppend(key, ":", kTextSize);
  length = std::strlen(key);
  char* tokens[kMaxTokens];
  strCopy(copy, m_Text, kTextSize);
  int count = Split(copy, tokens, kMaxTokens);
  for (int i = 0; i < count; ++i) {
    // Only the left side is trimmed, so blanks after the value stay in the answer.
    char* token = strTrimLeft(tokens[i]);
    if (std::strncmp(token, key, length) == 0) return token + length;
  }
  return nullptr;
}

// An option with nothing after its colon counts as found: the answer is 1 with an empty text.
int CommandLineClass::GetOption(const char* name, char* buffer, int size) const {
  char copy[kTextSize];
  const char* value = FindOptionValue(name, copy);
  if (!value) return 0;
  strCopy(buffer, value, size);
  return 1;
}

int CommandLineClass::GetOptionInt(const char* name, int defaultValue) const {
  char copy[kTextSize];
  const char* value = FindOptionValue(name, copy);
  return value ? static_cast<int>(std::atol(value)) : defaultValue;
}

float CommandLineClass::GetOptionFloat(const char* name, float defaultValue) const {
  char copy[kTextSize];
  const char* value = FindOptionValue(name, copy);
  return value ? static_cast<float>(std::strtod(value, nullptr)) : defaultValue;
}
