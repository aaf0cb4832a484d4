// The high-score popup: the current pilot's callsign in edit item 2; its button (item 1, or
// Escape) closes it.
#pragma once

#include "ScreenHandlerBase.h"

class TXTInterface;

class LeaderDialogClass : public ScreenHandlerBaseClass {
 public:
  int InitMenuCode() override;
  int ExitMenuCode() override;
  int InputEvent(const DeviceEventClass* event) override;

 private:
  TXTInterface* m_Txt = nullptr;
};
