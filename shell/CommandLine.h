// CommandLineClass: a command-line text split into tokens at separator
// characters. Options read as name:value tokens, flags as bare names.
#pragma once

class CommandLineClass {
 public:
  // Joins the arguments after the program name, each followed by a blank;
  // separators " ".
  CommandLineClass(int argumentCount, const char* const* arguments);
  // Separators " ".
  explicit CommandLineClass(const char* text);
  // Every double quote of the text becomes a blank.
  CommandLineClass(const char* text, const char* separators);

  // Index of the first token equal (trimmed, any case) to name, or -1.
  int FindToken(const char* name) const;
  // Copies the trimmed token; 0 when there is no such token.
  int GetToken(int index, char* buffer, int size) const;
  int GetTokenInt(int index, int defaultValue) const;
  float GetTokenFloat(int index, float defaultValue) const;
  // The text after "name:" of the first token that begins with it (exact
  // compare), untrimmed; 0 when no token matches.
  int GetOption(const char* name, char* buffer, int size) const;
  int GetOptionInt(const char* name, int defaultValue) const;
  float GetOptionFloat(const char* name, float defaultValue) const;

  static void StripQuotes(char* text);

  const char* GetText() const { return m_Text; }
  int HasText() const { return m_HasText; }

  static constexpr int kTextSize = 1024;
  static constexpr int kSeparatorSize = 128;

 private:
  // Splits a copy of the text; answers the token count.
  int Split(char* copy, char** tokens, int maxTokens) const;
  // The token's start in copy, or null.
  const char* FindOptionValue(const char* name, char* copy) const;

  char m_Text[kTextSize] = {};
  char m_Separators[kSeparatorSize] = {};
  int m_HasText = 0;
};
