// The campaign's debrief, roster, planning-map and loadout handlers, lent to the mission
// screen modules through the mission core's slots. They show the mission as the core's own
// handlers do; the campaign's screens build on them.
#pragma once

#include "Debrief.h"
#include "Loadout.h"
#include "PlanningMap.h"
#include "RosterScreen.h"

class CampaignDebriefClass : public DebriefClass {
 public:
  using DebriefClass::DebriefClass;
};

class CampaignRosterClass : public RosterClass {
 public:
  using RosterClass::RosterClass;
};

class CampaignPlanningMapClass : public PlanningMapClass {
 public:
  using PlanningMapClass::PlanningMapClass;
};

class CampaignLoadoutClass : public LoadoutClass {
 public:
  using LoadoutClass::LoadoutClass;
};
