// The cooperative mission's debrief: the mission's result for this pilot (his name, the mission,
// time, objective, rating and score) in the result table, the flight's statistics and events on
// two pages, the players and their status, and the chat. Continue waits until every player is
// on the debrief: the host goes on first, the others follow him back to the session's screen.
#pragma once

#include "NetDebrief.h"

class DebriefNetsortieClass : public NetDebriefClass {
 public:
  explicit DebriefNetsortieClass(MissionControlClass* owner);
  int InitMenuCode() override;
  void Refresh() override;

 protected:
  void ShowResultTable();
};
