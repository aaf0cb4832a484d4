// The medal list: every award of the current pilot, newest first; choosing a row opens the
// medal view of that award, Escape or the back button (item 2) go back.
#pragma once

#include "ScreenHandlerBase.h"

class TXTInterface;

class DecorationsPageClass : public ScreenHandlerBaseClass {
 public:
  int InitMenuCode() override;
  int ExitMenuCode() override;
  int InputEvent(const DeviceEventClass* event) override;
  const char* ViewScreen() const { return m_View; }
  int AwardCount() const { return m_Awards; }

 private:
  TXTInterface* m_Txt = nullptr;
  char m_View[260] = {};
  int m_Awards = 0;
};
