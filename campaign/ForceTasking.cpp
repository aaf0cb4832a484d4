// What a force lends the day's tasking: a squadron for a flight, the aircraft parked on its
// airfields, its transport and supply flights, and the ground groups of its front-line units.
#include <algorithm>
#include <cmath>

#include "AirUnit.h"
#include "CampaignEngine.h"
#include "CampaignForce.h"
#include "CampaignGlobals.h"
#include "GenerationMath.h"
#include "GroundUnit.h"
#include "MissionGlobals.h"
#include "MissionWords.h"
#include "Nations.h"
#include "StrategicNode.h"
#include "Text.h"
#include "common/PercentChance.h"
#include "interfaces/aircraft.h"

namespace {

// A negative type, a missing type list or a failed lookup ends in null, so callers can pass on a
// draw of -1 and test only the result.
AircraftTypeInfo* typeRecord(int type) {
  AircraftTypeInfo* info = nullptr;
  if (type >= 0 && g_Mission.aircraftTypes) g_Mission.aircraftTypes->GetType(type, &info);
  return info;
}

// 1 when the area lies within the mission's activity radius of the player's route.
int nearPlayerRoute(int area) {
  CampaignEngineClass* e = g_CampaignEngine;
  const TargetAreaClass* a = e ? e->World().GetTargetArea(area) : nullptr;
  return a && e->Generator().GetDistanceToPlayerRoute(a->m_Position) < e->Settings().distance.activationDist;
}

}  // namespace

// Draws a type by weight from the whole type list, or returns -1 when the definition's word for
// this mission is fixed or never, or the mission is neither transport nor an enabled FAC.
int CampaignForceClass::PickRandomTransportType(int missionType, const DateClass& date) const {
  if (!m_Definition || !g_CampaignEngine || !g_Mission.aircraftTypes) return -1;
  int word;
  if (missionType == MISSION_TRANSPORT)
    word = m_Definition->randomTransportType;
  else if (missionType == MISSION_FAC && m_Definition->useFac)
    word = m_Definition->randomFacType;
  else
    return -1;
  if (word == CHOICE_FIXED || word == CHOICE_NEVER) return -1;
  CampaignEngineClass& engine = *g_CampaignEngine;
  const NationClass* own = engine.Nations().GetNation(GetNationId());
  JetbodyTypeListClass& types = *g_Mission.aircraftTypes;
  WeightedChoiceClass choice;
  for (int i = 0; i < types.GetCount(); ++i) {
    const AircraftTypeInfo* t = typeRecord(i);
    if (!t || !types.TestTypeFlag(i, 1 << missionType, 0)) continue;
    int w = 0;
    // The nation's own types are weighed by their service at the date. Those of other friendly
    // nations join by export weight, and only when the word allows any; the rest stay at 0.
    if (own && strEqual(t->mission.nationName, own->m_Name.c_str(), 0))
      w = engine.Generator().GetAircraftTypeWeightAt(date, *t);
    else if (word == CHOICE_ANY && engine.msnCompareNationSide(t->mission.nationName, GetSide()) == 1)
      w = engine.Generator().GetAircraftExportWeightAt(date, *t);
    // Types failing the stricter flag test count half. The division is on integers, so a weight of
    // 1 becomes 0.
    if (!types.TestTypeFlag(i, 1 << missionType, 1)) w /= 2;
    choice.Add(i, w);
  }
  return choice.PickRandom();
}

// Weighs the active squadrons other than the player's for the request, draws one and assigns it at
// once. Returns 0 with no assignment made when nothing can be drawn.
int CampaignForceClass::ChooseAirUnitForMission(AircraftMissionClass* request,
                                                const std::vector<const AircraftMissionClass*>& flights,
                                                int surprisedDefender) {
  if (!request || !g_CampaignEngine) return 0;
  const int hour = g_CampaignEngine->CampaignTime().m_Hour;
  WeightedChoiceClass choice;
  for (int i = 0; i < GetAirUnitCount(); ++i) {
    const CampaignAirUnitClass* u = GetAirUnit(i);
    if (u->m_Active && !u->m_Gone && !u->IsPlayer()) choice.Add(i, u->GetMissionWeight(*request, &hour, flights, surprisedDefender));
  }
  const int drawn = choice.PickRandom();
  if (drawn < 0) return 0;
  GetAirUnit(drawn)->AssignToMission(request);
  return 1;
}

// Fills a flight with aircraft standing on the field. The first attempt covers spans up to the
// normal spots' limit, the second those from there up to the large spots' limit, so the two passes
// divide the types between them.
int CampaignForceClass::CreateParkedFlight(AircraftMissionClass* flight, const AirfieldClass* field, int attempt, int alert,
                                           int atPlayerTarget) {
  if (!flight || !field) return 0;
  const AirfieldClass::ParkingSpots normal = field->GetParking(0);
  const AirfieldClass::ParkingSpots large = field->GetParking(1);
  const float minSpan = attempt ? normal.maxSpan : 0.0f;
  const float maxSpan = attempt ? large.maxSpan : normal.maxSpan;
  const int parkingChance = attempt ? large.chance : normal.chance;
  // A field at the player's target passes the full chance whatever the alert. Elsewhere an alert
  // doubles the field's own figure, for example from 30 to 60.
  const int chance = atPlayerTarget ? 100 : alert ? 2 * parkingChance : parkingChance;
  if (!rndPercentChance(chance)) return 0;
  WeightedChoiceClass choice;
  for (int i = 0; i < GetAirUnitCount(); ++i) {
    const CampaignAirUnitClass* u = GetAirUnit(i);
    // Only squadrons based on this field qualify, weighted by how many of their aircraft fit the
    // span range.
    if (u->m_Active && !u->m_Gone && u->m_Location == field->m_AreaIndex && nearPlayerRoute(u->m_Location))
      choice.Add(i, u->CountParkableAircraft(minSpan, maxSpan));
  }
  const int drawn = choice.PickRandom();
  return drawn >= 0 ? GetAirUnit(drawn)->FillParkedFlight(flight, field, attempt, alert) : 0;
}

// Picks a squadron at the area by its shortage. Supplies of 40 and 90 weigh 60 and 10, and if the
// first is drawn it is returned on a 60 percent roll. Null therefore means either no needy
// squadron or a failed roll.
CampaignAirUnitClass* CampaignForceClass::DrawSuppliedUnit(int area) const {
  WeightedChoiceClass choice;
  for (int i = 0; i < GetAirUnitCount(); ++i) {
    const CampaignAirUnitClass* u = GetAirUnit(i);
    if (u->m_Active && !u->m_Gone && u->m_Location == area && u->m_Supply < 100 && nearPlayerRoute(area))
      choice.Add(i, 100 - u->m_Supply);
  }
  const int drawn = choice.PickRandom();
  // The squadron's need is also the chance that the flight comes at all.
  return drawn >= 0 && rndPercentChance(choice.GetWeight(drawn)) ? GetAirUnit(drawn) : nullptr;
}

// Parks transports on the field's large spots for a squadron short of supply. The checks and draws
// come before the flight is written, and home, target and landing area are all this field because
// the aircraft only stand there.
int CampaignForceClass::CreateTransportFlight(AircraftMissionClass* flight, const AirfieldClass* field, const DateClass& date,
                                              int forced) {
  if (!flight || !field || !g_CampaignEngine) return 0;
  const AirfieldClass::ParkingSpots large = field->GetParking(1);
  const TargetAreaClass* area = g_CampaignEngine->World().GetTargetArea(field->m_AreaIndex);
  if (large.spots.empty() || !area || !rndPercentChance(large.chance)) return 0;
  const int type = PickRandomTransportType(MISSION_TRANSPORT, date);
  const AircraftTypeInfo* t = typeRecord(type);
  // The wingspan must be strictly below the limit of the large spots.
  if (!t || !(2 * t->halfSpan < large.maxSpan)) return 0;
  CampaignAirUnitClass* unit = DrawSuppliedUnit(field->m_AreaIndex);
  if (!unit) return 0;
  flight->m_AircraftType = type;
  flight->m_Alignment = GetSide();
  flight->m_Nation = static_cast<int16_t>(GetNationId());
  flight->m_HomeArea = flight->m_TargetArea = flight->m_LandingArea = field->m_AreaIndex;
  flight->m_TextureSet = static_cast<int16_t>(std::max(0, g_CampaignEngine->FindAircraftTextureSet(type, "", GetNationId(), 1)));
  flight->m_NationalMarking = static_cast<int16_t>(g_CampaignEngine->msnGetNationIdAtMissionDate(GetNationId()));
  if (const char* full = g_Mission.aircraftTypes->GetFullName(type)) strCopy(flight->m_Name, full, sizeof flight->m_Name);
  // The number grows with the squadron's lag behind the force. Supplies of 80 and 45 differ by 35,
  // giving 3.5, rounded up to 4, and so a cap of 5 aircraft if there are enough spots.
  const int k = std::clamp(cmpCeilToInt((m_Supply - unit->m_Supply) * 0.1f), 1, MISSION_UNITS);
  const int positions = std::min<int>(static_cast<int>(large.spots.size()), MISSION_UNITS);
  const int cap = std::min(k + 1, positions);
  // When spots outnumber the cap, a random start shifts the row so that the same first spots are
  // not always taken.
  const int start = cap < positions ? mathRandomInt(positions - cap) : 0;
  int number = mathRandomInt(101), placed = 0;
  for (int p = start; p < positions && placed < cap; ++p) {
    // Each spot rolls again unless forced, so the flight may end below its cap, with gaps between
    // the aircraft.
    if (!rndPercentChance(forced ? 100 : large.chance)) continue;
    const RunwayPointClass& spot = large.spots[static_cast<size_t>(p)];
    MissionAircraftEntry& e = flight->m_Aircraft[placed++];
    e.typeIndex = type;
    e.typeName[0] = 0;
    e.flags = GetSide() | g_Mission.flags.air;
    e.textureSet = flight->m_TextureSet;
    e.textureKey[0] = flight->m_NationalMarking;
    e.textureKey[1] = -1;
    // Numbers run on from a random start and wrap at 100, so neighbouring aircraft carry
    // consecutive ones.
    e.textureKey[2] = static_cast<int16_t>(number++ % 100);
    e.position[0] = area->m_Position.x + spot.x;
    e.position[1] = area->m_Position.y + spot.y;
    e.position[2] = 0;
    e.heading = spot.heading;
    e.groundStart = e.parked = 1;
  }
  // With no aircraft placed the squadron is not tied to the flight, although the flight's fields
  // have been written by now.
  if (placed == 0) return 0;
  flight->m_Size = static_cast<int16_t>(placed);
  unit->SetServiceFlight(2, flight->m_StatusIndex);
  return 1;
}

// Sends transports from the force's base towards the airfield, with no landing area, for a
// squadron drawn by its shortage. The squadron is linked to the flight only on success, under
// service 1 where the parked flight uses 2.
int CampaignForceClass::CreateSupplyFlight(AircraftMissionClass* flight, const AirfieldClass* field, const DateClass& date) {
  if (!flight || !field || !g_CampaignEngine) return 0;
  const int type = PickRandomTransportType(MISSION_TRANSPORT, date);
  if (!typeRecord(type)) return 0;
  CampaignAirUnitClass* unit = DrawSuppliedUnit(field->m_AreaIndex);
  if (!unit) return 0;
  // The chance is twice the supply gap: force 60 and squadron 45 give 30 percent. A squadron below
  // 25 gets at least 10, even when the force is no better off.
  int f = 2 * (m_Supply - unit->m_Supply);
  if (f < 1) f = 0;
  if (unit->m_Supply < 25 && f <= 10) f = 10;
  if (!rndPercentChance(f)) return 0;
  flight->m_AircraftType = type;
  flight->m_Alignment = GetSide();
  flight->m_Nation = static_cast<int16_t>(GetNationId());
  flight->m_HomeArea = GetBaseArea();
  flight->m_TargetArea = field->m_AreaIndex;
  flight->m_LandingArea = -1;
  flight->m_NationalMarking = static_cast<int16_t>(g_CampaignEngine->msnGetNationIdAtMissionDate(GetNationId()));
  flight->m_TextureSet = static_cast<int16_t>(std::max(0, g_CampaignEngine->FindAircraftTextureSet(type, "", GetNationId(), 1)));
  // The cast truncates toward zero, so a gap below 100 either way leaves d at 0. The clamp below
  // then holds the size between 1 and 3, whatever the gap.
  const int d = static_cast<int>((m_Supply - unit->m_Supply) * -0.01f);
  flight->m_Size = static_cast<int16_t>(std::clamp(mathRandomInt(2 - d) + 1, 1, 3));
  for (int i = 0; i < flight->m_Size; ++i) {
    MissionAircraftEntry& e = flight->m_Aircraft[i];
    e.typeIndex = type;
    e.flags = GetSide() | g_Mission.flags.air;
    e.textureSet = flight->m_TextureSet;
    e.textureKey[0] = flight->m_NationalMarking;
  }
  if (const char* full = g_Mission.aircraftTypes->GetFullName(type)) strCopy(flight->m_Name, full, sizeof flight->m_Name);
  unit->SetServiceFlight(1, flight->m_StatusIndex);
  return 1;
}

// Only an active unit on the front line and near the player's route gets a group. The unit itself
// may still decline, which also returns 0.
int CampaignForceClass::CreateGroundMission(int index, GroundMissionClass* group) {
  CampaignGroundUnitClass* u = GetGroundUnit(index);
  if (!u || !group || !u->m_Active || u->m_Gone || !u->IsOnFrontLine() || !nearPlayerRoute(u->m_Location)) return 0;
  // A unit already in the day's battle has its group; a second one would stand nowhere.
  return u->FillDefenceMission(group) ? 1 : 0;
}
