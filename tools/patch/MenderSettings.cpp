/*
 * Moves the tool's fields between the settings file and plain structs. Reading can itself add keys
 * to the settings, so the order of tests and reads matters.
 */
#include "MenderSettings.h"

#include "IniFile.h"

namespace mender {

namespace {

std::string readText(IniFileClass& settings, const char* key, const std::string& defaultValue) {
  char buffer[kFieldSize] = {};
  settings.GetString(kSettingsSection, key, defaultValue.c_str(), buffer, sizeof buffer);
  return buffer;
}

}  // namespace

MenderFields readFields(IniFileClass& settings, const std::string& startDirectory) {
  MenderFields fields;
  fields.srcDirectory = readText(settings, "SrcDirectory", startDirectory);
  fields.dstDirectory = readText(settings, "DstDirectory", startDirectory);
  fields.outDirectory = readText(settings, "OutDirectory", startDirectory);
  fields.srcFilename = readText(settings, "SrcFilename", "");
  fields.dstFilename = readText(settings, "DstFilename", "");
  fields.patchFilename = readText(settings, "PatchFilename", "");
  fields.diffFilename = readText(settings, "DiffFilename", "");
  return fields;
}

int writeFields(IniFileClass& settings, const MenderFields& fields) {
  const std::pair<const char*, const std::string*> keys[] = {
      {"SrcDirectory", &fields.srcDirectory},   {"DstDirectory", &fields.dstDirectory},
      {"OutDirectory", &fields.outDirectory},   {"SrcFilename", &fields.srcFilename},
      {"DstFilename", &fields.dstFilename},     {"PatchFilename", &fields.patchFilename},
      {"DiffFilename", &fields.diffFilename},
  };
  int ok = 1;
  // SetString stands before ok in the expression, so the remaining keys are still written after
  // one has failed.
  for (const auto& [key, value] : keys) ok = settings.SetString(kSettingsSection, key, value->c_str()) && ok;
  // Save likewise runs whatever ok holds; the result is 1 only when the keys and the save all
  // succeeded.
  return settings.Save(nullptr) && ok;
}

UnattendedApply readUnattendedApply(IniFileClass& settings) {
  UnattendedApply apply;
  // The test has to come before the read: reading a missing key creates it, and an ApplyPatch key
  // made that way would count as a request from then on.
  apply.requested = settings.KeyExists(kSettingsSection, "ApplyPatch") != 0;
  if (apply.requested) {
    apply.patchFile = readText(settings, "ApplyPatch", "");
    apply.logFile = readText(settings, "LogFile", "");
  }
  return apply;
}

}  // namespace mender
