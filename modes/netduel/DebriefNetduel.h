// The dogfight's debrief: the session's kills, times shot down and ratio of the local pilot and
// his weapon statistics on one page, beside the score table of every player and the chat.
// Refly goes back to the dogfight's screen of the session.
#pragma once

#include <array>

#include "NetDebrief.h"

class DebriefNetduelClass : public NetDebriefClass {
 public:
  explicit DebriefNetduelClass(MissionControlClass* owner);
  int InitMenuCode() override;
  void Refresh() override;

 protected:
  void ShowResultPage();
  void CountOwnWeapons();

  std::array<int, 2> m_ScoresLeft{}, m_ScoresRight{};
  int m_WeaponTitleOffset = 0;
};

// The kill ratio as the debrief shows it: empty when never shot down (the caller shows n/a).
std::string netduelRatio(int kills, int losses);
