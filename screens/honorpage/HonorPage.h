// The award screen after a mission that won a medal: the pilot's newest award with its
// picture, background and citation; the first key, button or command moves on to the screen the
// mission manager names next.
#pragma once

#include "ScreenHandlerBase.h"

class MSNInterface;
class TXTInterface;

class HonorPageClass : public ScreenHandlerBaseClass {
 public:
  int InitMenuCode() override;
  int ExitMenuCode() override;
  int InputEvent(const DeviceEventClass* event) override;

 private:
  MSNInterface* m_Msn = nullptr;
  TXTInterface* m_Txt = nullptr;
  bool m_Left = false;
};
