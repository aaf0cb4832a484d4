// Records what the input manager hands to its two callbacks.
#pragma once
#include <string>
#include <vector>

#include "interfaces/types.h"

struct RecordedEvent {
  int callback;  // 1 first, 2 second
  DeviceEventClass event;
};

inline std::vector<RecordedEvent>& RecordedEvents() {
  static std::vector<RecordedEvent> events;
  return events;
}
inline void RecordFirst(const DeviceEventClass* e) { RecordedEvents().push_back({1, *e}); }
inline void RecordSecond(const DeviceEventClass* e) { RecordedEvents().push_back({2, *e}); }

inline std::string Describe(const DeviceEventClass& e) {
  std::string text = "{";
  for (int v : {int(e.type), int(e.device), int(e.code)}) text.append(std::to_string(v)).append(", ");
  return text.append(std::to_string(e.flags)).append("}");
}
// The events as text, so a failing check shows all of them.
inline std::string DescribeRecorded() {
  std::string text;
  for (const RecordedEvent& r : RecordedEvents()) text += (r.callback == 1 ? "1:" : "2:") + Describe(r.event) + " ";
  return text;
}
