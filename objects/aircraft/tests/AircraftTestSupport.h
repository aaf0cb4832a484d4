// What the aircraft data tests share: the core services (memory and the debug output the
// refusals go to), INI files written as text into memory, and the reference tables that Python
// writes at build time.
#pragma once
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "DataReaders.h"
#include "DebugCapture.h"
#include "IniFile.h"
#include "ListSettings.h"
#include "PlayerControlList.h"
#include "core/CoreServices.h"

// "[Section]" and "Key=Value" lines into an INI that lives in memory only.
inline std::unique_ptr<IniFileClass> iniFromText(const std::string& text) {
  auto ini = std::make_unique<IniFileClass>("memory.ini", 0, 1, 1 << 18);
  std::istringstream in(text);
  std::string line, section;
  while (std::getline(in, line)) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    size_t start = line.find_first_not_of(' ');
    if (start == std::string::npos || line[start] == ';') continue;
    line.erase(0, start);
    if (line[0] == '[') {
      section = line.substr(1, line.find(']') - 1);
      continue;
    }
    size_t eq = line.find('=');
    if (eq != std::string::npos) ini->SetString(section.c_str(), line.substr(0, eq).c_str(), line.substr(eq + 1).c_str());
  }
  return ini;
}

inline std::vector<std::string> referenceLines(const char* name) {
  std::ifstream in(std::string(JETBODY_REFERENCE_DIR) + "/" + name);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) lines.push_back(line);
  return lines;
}

class AircraftDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    capture.Attach(core.debug);
    ASSERT_EQ(1, coreInit(core));
    acftSetBuiltInAIDefaults(&g_ListSettings.ai, g_ListSettings.dogfight, g_ListSettings.attack);
  }
  void TearDown() override {
    g_PlayerControls.Free();
    g_ListSettings.Free();
    coreShutdown(core);
  }
  // A context over the text, the type (may be null) and the reference dimensions.
  AcftReadContext Context(IniFileClass& ini, AircraftTypeClass* type = nullptr, float S = 20, float b = 8,
                          float c = 2.5f) {
    AcftReadContext ctx;
    ctx.ini = &ini;
    ctx.type = type;
    ctx.area = S;
    ctx.span = b;
    ctx.chord = c;
    ctx.emptyMass = 5000;
    return ctx;
  }
  bool Logged(const std::string& part) const {
    for (const auto& l : capture.lines)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }

  DebugCapture capture;
  CoreServices core;
};
