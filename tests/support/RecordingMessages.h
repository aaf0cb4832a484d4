// MSG that keeps every on-screen message as it would be shown: the text formatted, and the
// colour it was given (white for the plain ones).
#pragma once
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "interfaces/msg.h"

// Both variadic message calls format their arguments at once and go through Add, which appends to
// shown; a test then reads that list, or just its texts, in call order. Clearing, loading and the
// input line leave the list unchanged.
class RecordingMessagesClass final : public MSGInterface {
 public:
  struct Shown {
    std::string text;
    std::vector<float> colour;
  };
  void msgLoad(const char*) override {}
  void msgClear() override {}
  void msgAddColorMessage(const float* colour, const char* format, ...) override {
    va_list args;
    va_start(args, format);
    // Four floats are copied, so colour must point to at least four, and the caller may reuse its
    // array afterwards.
    Add({colour[0], colour[1], colour[2], colour[3]}, format, args);
    va_end(args);
  }
  void msgAddMessage(const char* format, ...) override {
    va_list args;
    va_start(args, format);
    Add({1, 1, 1, 1}, format, args);
    va_end(args);
  }
  void msgSetColorInputLine(const float*, const char*, ...) override {}
  void msgSetInputLine(const char*, ...) override {}
  void msgUpdate(float) override {}
  void msgDraw() override {}
  std::vector<std::string> Texts() const {
    std::vector<std::string> out;
    for (const Shown& s : shown) out.push_back(s.text);
    return out;
  }

  std::vector<Shown> shown;

 private:
  void Add(std::vector<float> colour, const char* format, va_list args) {
    char text[1024];
    // Text beyond 1023 characters is cut off; the buffer stays terminated.
    std::vsnprintf(text, sizeof text, format, args);
    shown.push_back({text, std::move(colour)});
  }
};
