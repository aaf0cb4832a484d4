// The hangar screen: the mission's name and date and the summary of the player's flight, with
// the buttons to fly (9) or go back (10). A definition naming [Navigation] MissionMode (the
// instant-action hangar) selects that mode and prepares a sortie first. Without a player
// flight there is no summary, and fly or the briefing is refused with a message.
#pragma once

#include "ScreenHandlerBase.h"

class BayPageClass : public ScreenHandlerBaseClass {
 public:
  int InputEvent(const DeviceEventClass* event) override;
  int InitMenuCode() override;
  bool HasFlight() const { return m_HasFlight; }

 private:
  void RefuseNoFlight();

  bool m_HasFlight = false;
};
