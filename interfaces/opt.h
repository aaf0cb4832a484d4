// OPT: the options service. It holds the one options object of Options.ini and
// lends it to modules with a reference count, so all see the same options.
#pragma once

class IniFileClass;

class OPTInterface {
 public:
  // Loads a new object in place of the held one (auto-create unless read-only);
  // owned by the service; null without memory. The old object lives on until
  // its last holder gives it back.
  virtual IniFileClass* optLoadOptionIniFile(const char* path) = 0;
  // Clears the held object and loads it again from its own path; nothing when none.
  virtual void optReloadOptionIniFile() = 0;
  // Lends the held object (count raised): 1, or 0 when none is held.
  virtual int optGetOptionIniFile(IniFileClass** out) = 0;
  // Gives a lent object back; *ini becomes null. Answers the count afterwards.
  virtual int optReleaseOptionIniFile(IniFileClass** ini) = 0;
  // Gives it back and saves the held object; the last one given back reloads it,
  // so earlier pointers to it are invalid. *ini becomes null. The save's result.
  virtual int optSaveOptionIniFile(IniFileClass** ini) = 0;
  // Answers the previous flag.
  virtual int optSetReadOnly(int flag) = 0;

 protected:
  ~OPTInterface() = default;
};
