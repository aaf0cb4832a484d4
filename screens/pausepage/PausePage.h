// The system menu: a popup of buttons. Button 5 ends the menu phase with result 2, button 6 (or
// Escape) closes the popup, any other button replaces the menus with its destination. A button 5
// or 6 that names a destination opens it over the screen instead (a question before leaving).
#pragma once

#include "ScreenHandlerBase.h"

class PausePageClass : public ScreenHandlerBaseClass {
 public:
  int InputEvent(const DeviceEventClass* event) override;

 private:
  bool NamesDestination(int item) const;
};
