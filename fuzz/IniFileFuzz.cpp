// libFuzzer entry: the input bytes are an INI file, read through the real file
// manager from a temporary base directory, then read, changed and saved.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "IniFile.h"
#include "Shell.h"
#include "core/CoreServices.h"

namespace {

// Owns what lasts through the fuzzing process: the core services and a temporary directory. dir
// stays empty when mkdtemp fails, and the entry function then returns before it writes a file.
struct FuzzSetup {
  CoreServices core;
  std::string dir;
  std::string input;

  FuzzSetup() {
    coreInit(core);
    char pattern[] = "/tmp/kesh-inifuzz-XXXXXX";
    // mkdtemp replaces the X's in pattern itself, so pattern has to be a writable array and holds
    // the real path afterwards.
    if (mkdtemp(pattern)) dir = pattern;
    core.files.fmgSetBaseDirectory((dir + "/").c_str());
    input = dir + "/fuzz.ini";
  }
  ~FuzzSetup() {
    // The core goes down first, so the directory it has as its base is removed only afterwards.
    coreShutdown(core);
    if (!dir.empty()) std::filesystem::remove_all(dir);
  }
};

// The static is built on the first input and shared by later ones, so the core starts once per
// process.
FuzzSetup& setup() {
  static FuzzSetup instance;
  return instance;
}

void writeInput(const std::string& path, const uint8_t* data, size_t size) {
  FILE* file = fopen(path.c_str(), "wb");
  if (!file) return;
  if (size) fwrite(data, 1, size, file);
  fclose(file);
}

// Names the file itself uses, so that reads and writes hit real keys.
void exercise(IniFileClass& ini) {
  // Names are copied out before the reads and writes below, so SetInt cannot disturb a walk that
  // is still going on.
  std::vector<std::string> sections;
  if (ini.FirstSection() == 0) {
    do {
      char name[300];
      ini.GetSectionName(name, sizeof name);
      sections.emplace_back(name);
      ini.NextSection();
    } while (ini.GetSectionIndex() >= 0 && sections.size() < 64);
  }
  char text[128];
  for (const std::string& section : sections) {
    std::vector<std::string> keys;
    int count = ini.GetKeyCount(section.c_str());
    if (ini.FirstKey(section.c_str()) == 0) {
      for (int i = 0; i < count && i < 64; ++i) {
        char name[300];
        ini.GetKeyName(section.c_str(), name, sizeof name);
        keys.emplace_back(name);
        ini.NextKey(section.c_str());
      }
    }
    int n = 0;
    for (const std::string& key : keys) {
      const char* s = section.c_str();
      const char* k = key.c_str();
      // The getters and SetInt take turns by key position. n is already one higher inside the
      // cases, so the sixth key (5 % 6) is set to 6.
      switch (n++ % 6) {
        case 0: ini.GetInt(s, k, 1); break;
        case 1: ini.GetFloat(s, k, 1.0f); break;
        case 2: ini.GetString(s, k, "d", text, sizeof text, n % 3); break;
        case 3: ini.GetBool(s, k, 1); break;
        case 4: ini.GetHex(s, k, 1); break;
        case 5: ini.SetInt(s, k, n); break;
      }
    }
  }
  ini.SetString("Fuzz", "Text", "value");
  ini.SetInt("Fuzz", "Int", 7);
  ini.SetFloat("Fuzz", "Float", 0.5f);
  ini.SetBool("Fuzz", "Bool", 1);
  ini.SetHex("Fuzz", "Hex", 0xBEEF);
  // This value carries a line break and a section header, to try how Save and the later read treat
  // them.
  ini.SetString("Fuzz", "Text", "line\r\n[Injected]");
  ini.GetInt("Fuzz", "Text", 0);
  ini.CountSections("S%d");
  ini.CountKeys("Fuzz", "K%d");
  ini.RenameSection("Renamed", "Fuzz");
  ini.DeleteKey("Renamed", "Int");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzSetup& s = setup();
  if (s.dir.empty()) return 0;
  writeInput(s.input, data, size);
  {
    // The lowest bit of the size varies the second argument: a 5-byte input passes 1, a 6-byte one
    // 0.
    IniFileClass ini("fuzz.ini", static_cast<int>(size & 1), 0, 256);
    exercise(ini);
    ini.Save("fuzz-out.ini");
    // What we wrote must read back without trouble.
    IniFileClass back("fuzz-out.ini", 0, 0, 0);
    exercise(back);
  }
  return 0;
}
