// The options file a screen module borrows from InitMenuCode to ExitMenuCode.
#pragma once

class IniFileClass;
class OPTInterface;

// The options file a screen module borrows from InitMenuCode to ExitMenuCode; Return writes
// it back.
class OptionsFileLoan {
 public:
  IniFileClass* Take();
  void Return();
  IniFileClass* Ini() const { return m_Ini; }

 private:
  OPTInterface* m_Opt = nullptr;
  IniFileClass* m_Ini = nullptr;
};
