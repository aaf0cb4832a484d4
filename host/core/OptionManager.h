// OPT: the options service, holding the one IniFileClass of Options.ini.
// No lock: it is used on the host's thread only.
#pragma once

#include "IniFile.h"
#include "interfaces/opt.h"

class OptionManagerClass final : public OPTInterface {
 public:
  // Text room the options object keeps for values changed in the session.
  static constexpr int kExtraBytes = 61440;

  IniFileClass* optLoadOptionIniFile(const char* path) override;
  void optReloadOptionIniFile() override;
  int optGetOptionIniFile(IniFileClass** out) override;
  int optReleaseOptionIniFile(IniFileClass** ini) override;
  int optSaveOptionIniFile(IniFileClass** ini) override;
  int optSetReadOnly(int flag) override;

  // Start-up before registration: no object, count 0, read-write.
  void Initialize();
  // Deletes the held object, reporting references never given back.
  void Shutdown();

  IniFileClass* GetHeld() const { return m_OptionIniFile; }
  int GetReferenceCount() const { return m_ReferenceCount; }

 private:
  // The shared checks of release and save: 1 when the count was lowered.
  int GiveBack(IniFileClass** ini);

  IniFileClass* m_OptionIniFile = nullptr;
  int m_ReferenceCount = 0;
  int m_ReadOnly = 0;
};

// Reads every option key with its default, in the order of the options table,
// so that missing keys are added, then saves the object. The save's result.
int optWriteDefaults(IniFileClass* options);
