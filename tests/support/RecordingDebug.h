// A debug system for tests that stand in for the core: it keeps every message it formats.
#pragma once
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "interfaces/dbg.h"

class RecordingDebug final : public DBGInterface {
 public:
  void dbgPrint(const char* format, ...) override {
    char text[1024];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    lines.emplace_back(text);
  }
  void dbgReserved1(intptr_t, intptr_t, intptr_t, intptr_t) override {}
  void dbgReserved2(intptr_t, intptr_t, intptr_t) override {}
  void dbgSetOutputLevel(int) override {}
  void dbgReserved4(intptr_t) override {}

  bool Contains(const std::string& text) const {
    for (const std::string& line : lines)
      if (line == text) return true;
    return false;
  }
  std::vector<std::string> lines;
};
