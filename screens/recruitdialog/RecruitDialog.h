// The new-pilot popup: last name, first name and callsign (edits 3, 4, 5); button 1 makes the
// pilot when the names keep the rules (else a message box tells the rule broken, nothing is
// made), button 2 closes without one.
#pragma once

#include "ScreenHandlerBase.h"

class RecruitDialogClass : public ScreenHandlerBaseClass {
 public:
  int InputEvent(const DeviceEventClass* event) override;
  // The create button: 1 when the pilot was made (and the popup closed).
  int Create();
};
