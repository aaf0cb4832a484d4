// Collects every message the debug system formats, for tests that check them.
#pragma once
#include <string>
#include <vector>

#include "core/DebugSystem.h"

// Attach registers the static Sink with this object's address as user pointer, and each message is
// appended to lines, so the capture must not move or die while the debug system can still call it.
struct DebugCapture {
  std::vector<std::string> lines;

  void Attach(DebugSystemClass& debug) { debug.SetSink(&DebugCapture::Sink, this); }
  // Compares whole messages, so a substring does not match.
  bool Contains(const std::string& text) const {
    for (const auto& l : lines)
      if (l == text) return true;
    return false;
  }
  int Count(const std::string& text) const {
    int n = 0;
    for (const auto& l : lines) n += l == text;
    return n;
  }
  void Clear() { lines.clear(); }

 private:
  static void Sink(void* user, const char* text) { static_cast<DebugCapture*>(user)->lines.emplace_back(text); }
};
