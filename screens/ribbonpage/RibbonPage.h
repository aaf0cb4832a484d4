// The medal view: the award the medal list chose (the menu's user value) with its picture,
// background and citation; any key, button or command returns to the medal list.
#pragma once

#include "ScreenHandlerBase.h"

class MSNInterface;
class TXTInterface;

class RibbonPageClass : public ScreenHandlerBaseClass {
 public:
  int InitMenuCode() override;
  int ExitMenuCode() override;
  int InputEvent(const DeviceEventClass* event) override;
  const char* ExitScreen() const { return m_Exit; }

 private:
  MSNInterface* m_Msn = nullptr;
  TXTInterface* m_Txt = nullptr;
  char m_Exit[260] = {};
};
