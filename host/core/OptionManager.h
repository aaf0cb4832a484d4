// OPT: the options service, holding the one IniFileClass of Options.ini.
// No lock: it is used on the host's thread only.
#pragma once

#include <vector>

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
  // Objects replaced by a load while still lent.
  int GetReplacedCount() const { return static_cast<int>(m_Replaced.size()); }

 private:
  // An object that a load replaced while it was lent: it lives until its last
  // holder gives it back.
  struct Replaced {
    IniFileClass* ini;
    int count;
  };

  // The shared checks of release and save: 1 when the count was lowered.
  int GiveBack(IniFileClass** ini);
  std::vector<Replaced>::iterator FindReplaced(const IniFileClass* ini);
  // Lowers its count, deleting it with its last holder; the count afterwards.
  int GiveBackReplaced(std::vector<Replaced>::iterator replaced);

  IniFileClass* m_OptionIniFile = nullptr;
  int m_ReferenceCount = 0;
  int m_ReadOnly = 0;
  std::vector<Replaced> m_Replaced;
};

// Reads every option key with its default, in the order of the options table,
// so that missing keys are added, then saves the object. The save's result.
int optWriteDefaults(IniFileClass* options);
