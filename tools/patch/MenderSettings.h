// The [Mender] section of Mender.ini: the patch to apply unattended, and the
// seven fields the tool remembers between runs.
#pragma once
#include <string>

class IniFileClass;

namespace mender {

constexpr const char* kSettingsFile = ".\\Mender.ini";
constexpr const char* kSettingsSection = "Mender";
constexpr int kSettingsExtraBytes = 61440;
// Each name and directory is held in a text of this size.
constexpr int kFieldSize = 260;

struct MenderFields {
  std::string srcDirectory;
  std::string dstDirectory;
  std::string outDirectory;
  std::string srcFilename;
  std::string dstFilename;
  std::string patchFilename;
  std::string diffFilename;
};

// The seven keys; the missing ones are created with their defaults (the
// directories startDirectory, the names empty).
MenderFields readFields(IniFileClass& settings, const std::string& startDirectory);
// Writes the seven keys and saves the file; 1 when saved.
int writeFields(IniFileClass& settings, const MenderFields& fields);

struct UnattendedApply {
  bool requested = false;  // the key ApplyPatch exists
  std::string patchFile;
  std::string logFile;
};
// ApplyPatch and LogFile, read only when ApplyPatch exists.
UnattendedApply readUnattendedApply(IniFileClass& settings);

}  // namespace mender
