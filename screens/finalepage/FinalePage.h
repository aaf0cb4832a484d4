// The campaign end screen: the campaign's closing picture (from its folder) and situation
// text; any key, button or command moves on to [Navigation] NextScreen, once. Without a
// campaign (no CPE) the screen shows neither.
#pragma once

#include "ScreenHandlerBase.h"

class CPEInterface;

class FinalePageClass : public ScreenHandlerBaseClass {
 public:
  int InitMenuCode() override;
  int ExitMenuCode() override;
  int InputEvent(const DeviceEventClass* event) override;
  const char* NextScreen() const { return m_Next; }

 private:
  CPEInterface* m_Cpe = nullptr;
  char m_Next[260] = {};
  bool m_Left = false;
};
