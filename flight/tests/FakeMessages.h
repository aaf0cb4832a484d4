// A message system that keeps every message and the input line as the player would read them.
#pragma once
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "NullFakes.h"

class FakeMsg : public NullMSG {
 public:
  void msgAddMessage(const char* format, ...) override {
    va_list args;
    va_start(args, format);
    messages.push_back(Format(format, args));
    va_end(args);
  }
  void msgSetInputLine(const char* format, ...) override {
    va_list args;
    va_start(args, format);
    inputLine = Format(format, args);
    va_end(args);
  }
  static std::string Format(const char* format, va_list args) {
    char text[1024];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    vsnprintf(text, sizeof text, format, args);
#pragma GCC diagnostic pop
    return text;
  }
  std::vector<std::string> messages;
  std::string inputLine;
};

