// The campaign's debrief, roster, planning-map and loadout handlers, lent to the mission
// screen modules through the mission core's slots. The debrief ends a campaign turn: it
// evaluates the mission when it opens, and the player either accepts the result (the campaign
// goes on) or flies the mission again (the result is thrown away).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "AirUnit.h"
#include "CampaignEngine.h"
#include "Debrief.h"
#include "Loadout.h"
#include "PlanningMap.h"
#include "RosterScreen.h"
#include "interfaces/types.h"

class CPEInterface;
class PilotClass;

// ---- the rules the screens show, each on its own ---------------------------------------------------

// A sum of money in groups of three: "999", "1<sep>000", "1<sep>234<sep>567" (values below 1000,
// negative ones too, as they are).
std::string campaignFundsNumber(double value, const char* separator);
// A planning-map icon moved off its base so squadrons sharing one stay apart: slots 1 to 4 the
// diagonals, 5 to 8 twice as far along the axes; any other slot stays where it is.
void campaignOffsetIconPosition(double* x, double* y, int slot, double distance);
// Whether the player's side sees a squadron on the planning map: its own always; an enemy
// carrier squadron never; any other enemy with active known aces, intelligence above 30, or
// 11 to 30 when it is the first placed at its airfield.
bool campaignSquadronShown(bool playerSide, bool carrierBased, bool activeKnownAces, int intelligence, bool firstAtAirfield);
// Whether the player's side sees a ground unit: its own always, the enemy's from intelligence 11.
bool campaignGroundUnitShown(bool playerSide, int intelligence);
// The strength the player's side estimates: an enemy squadron's estimate less 5 within 2..20,
// a ground unit's less 10 within 10..100.
int campaignEstimatedAirStrength(int estimate);
int campaignEstimatedGroundStrength(int estimate);
// A waypoint's altitude (feet, or metres when metric) down to a hundred, its speed (knots, or
// km/h) down to ten.
int campaignWaypointAltitude(float metres, int metric);
int campaignWaypointSpeed(float metresPerSecond, int metric);
// A mercenary's price of an aircraft type of that quality: trunc(q^3 x 0.0002) thousands.
float campaignAircraftPrice(int quality);

// What changing one flight position's aircraft costs a mercenary squadron: the chosen type's
// price when the squadron owns fewer than the positions that would fly it, less the current
// type's price when it owns fewer than fly it now.
struct MercenaryChange {
  float cost = 0, refund = 0;
  float Net() const { return cost - refund; }
};
MercenaryChange campaignAircraftChange(int chosenType, int currentType, const std::vector<int>& flightTypes,
                                       const std::vector<int>& owned, const std::vector<float>& prices);
// The squadron's slots after the loadout closes: a position that chose a type the squadron owns
// beyond the flight swaps slots with that aircraft; an owned type a position gave up goes back
// into a free slot (nothing moves without one). squadron holds the 32 slots as the screen
// found them (type -1 out of service), flight the first n, chosen the type each position flies.
void campaignReturnSlots(AircraftSlot* squadron, AircraftSlot* flight, const std::vector<int>& chosen, int typeCount);

// ---- the handlers -------------------------------------------------------------------------------

class CampaignDebriefClass : public DebriefClass {
 public:
  // cpe answers the campaign's result, update and next mission (the engine's own when null).
  CampaignDebriefClass(MissionControlClass* owner, CampaignEngineClass* engine, CPEInterface* cpe = nullptr);

  int InputEvent(const DeviceEventClass* event) override;
  int InitMenuCode() override;
  int ExitMenuCode() override;
  int BuildSummaryText(char* out, int size, int flag) override;
  void Refresh() override;

  // "%s%s" of TXT_MENU_FUNDS_UNIT and the number, separated by TXT_MENU_FUNDS_SEP.
  std::string FormatFunds(double value) const;
  void SetHangarBackground();
  void ShowRatingPage();
  void ShowRosterPage();
  void AddRosterRow(PilotClass* pilot, int* y);

  const CampaignResultRecord* GetResult() const { return m_Result; }
  const char* GetEndScreen() const { return m_End; }

 private:
  CampaignEngineClass* m_Engine;
  CPEInterface* m_Cpe;
  const CampaignResultRecord* m_Result = nullptr;
  // The campaign as it stood before the evaluation; put back when the mission is flown again.
  std::vector<uint8_t> m_TurnState;
  int m_Columns[5] = {};
  char m_Main[KESH_MAX_PATH] = {};
  char m_Hangar[KESH_MAX_PATH] = {};
  char m_End[KESH_MAX_PATH] = {};
  char m_Award[KESH_MAX_PATH] = {};
};

class CampaignRosterClass : public RosterClass {
 public:
  CampaignRosterClass(MissionControlClass* owner, CampaignEngineClass* engine) : RosterClass(owner), m_Engine(engine) {}
  int InitMenuCode() override;
  // The positions the roster may fill: the formation's, no more than the squadron's strength.
  int GetCapacity() const { return m_Capacity; }

 private:
  CampaignEngineClass* m_Engine;
  CampaignAirUnitClass* m_Squadron = nullptr;
};

// The planning map with the campaign's squadrons and ground units, as far as the player's side
// knows the enemy's. Its squadron icons carry the squadron (not a flight) as their object.
class CampaignPlanningMapClass : public PlanningMapClass {
 public:
  CampaignPlanningMapClass(MissionControlClass* owner, CampaignEngineClass* engine)
      : PlanningMapClass(owner), m_Engine(engine) {}

  int InitMenuCode() override;
  // The squadrons, in the flights' place.
  void AddFlightIcons() override;
  void AddUnitIcons() override;
  // The squadron bound to the icon; without an icon, the player's.
  void ShowFlightInfo(AircraftMissionClass* flight, PlanningMapIcon* icon) override;
  void ShowGroundUnitInfo(void* unit, PlanningMapIcon* icon) override;
  void ShowWaypointInfo(MissionWaypointClass* waypoint, PlanningMapIcon* icon) override;

  void ShowSquadronInfo(CampaignAirUnitClass* squadron, PlanningMapIcon* icon);
  void OffsetIconPosition(double* x, double* y, int slot) const { campaignOffsetIconPosition(x, y, slot, m_BaseOffsetDist); }
  // 0 or 3 (air), 1 or 4 (ground): hostile or not to the player's side.
  int GetAlignmentIconKind(int side, bool air) const;
  CampaignAirUnitClass* GetPlayerSquadron() const { return m_Squadron; }

 private:
  bool PlayersSide(int side) const;

  CampaignEngineClass* m_Engine;
  CampaignAirUnitClass* m_Squadron = nullptr;
  bool m_ShowLandunitType = true;
  double m_BaseOffsetDist = 6000;
};

// The loadout tied to the player's squadron: its aircraft, nation, name and numbers. A
// mercenary squadron buys aircraft and stores against its funds; the purchase is what the
// campaign charges the squadron when the turn is taken.
class CampaignLoadoutClass : public LoadoutClass {
 public:
  CampaignLoadoutClass(MissionControlClass* owner, CampaignEngineClass* engine) : LoadoutClass(owner), m_Engine(engine) {}

  int InitMenuCode() override;
  int ExitMenuCode() override;
  void FillAircraftList() override;
  void OnAircraftChanged() override;
  void OnTextureSetChanged() override;
  void FillNationList() override;
  void OnNationChanged() override;
  void ShowSelectedNation() override;
  int ReadNationSelection() override;
  void FillSquadronList() override;
  void OnSquadronChanged() override;
  void ShowSelectedSquadron() override;
  void ReadSquadronSelection() override;
  void FillAircraftNumberList() override;
  void ShowSelectedAircraftNumber() override;
  void OnAircraftNumberChanged() override;
  void ShowStationLoadout(int group) override;
  void SetSupplyStock() override;
  void ShowAllStations() override;

  float GetAircraftPrice(int type) const;
  // The absolute value in groups of three; with the unit "<unit> <number>".
  std::string FormatFunds(double value, bool withUnit) const;
  void ShowPurchaseList();

  bool IsMercenary() const { return m_Mercenary; }
  float GetRemainingFunds() const { return m_Remaining; }
  float GetPurchaseTotal() const { return m_Total; }

 private:
  // What the stores loaded on one aircraft entry cost.
  float LoadedValue(const struct MissionAircraftEntry& entry) const;
  int TypeCount() const;

  CampaignEngineClass* m_Engine;
  CampaignAirUnitClass* m_Squadron = nullptr;
  int m_Position = 0;
  bool m_Mercenary = false;
  float m_Starting = 0, m_Remaining = 0, m_Total = 0;
  AircraftSlot m_SquadronSlots[CAMPAIGN_SLOTS] = {};
  AircraftSlot m_FlightSlots[CAMPAIGN_SLOTS] = {};
  std::vector<int> m_Owned;
};
