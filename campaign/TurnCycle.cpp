// Pieces of the turn cycle: whether a ground attack carries its objective, the mission's hour
// fitted to what the player's aircraft can fly, and the situation text filled in.
#include <algorithm>
#include <cmath>
#include <string>

#include "AirUnit.h"
#include "CampaignEngine.h"
#include "CampaignForce.h"
#include "GroundUnit.h"
#include "MissionGlobals.h"
#include "PercentChance.h"
#include "interfaces/aircraft.h"
#include "interfaces/txt.h"

namespace {

// Strength is scaled by the supply percentage and cut to a whole number before the experience
// percentage applies: strength 55, supply 50 and experience 80 give 27.5, cut to 27, then 21.6.
double effective(const CampaignGroundUnitClass& u) { return std::trunc(u.m_Strength * u.m_Supply / 100.0) * u.m_Experience * 0.01; }

}  // namespace

// Returns 0 without a draw when the unit has no target or the starting sides of target and unit do
// not compare as 0. A target without a defending unit falls without a draw too.
int CampaignEngineClass::_AttackSucceeds(CampaignGroundUnitClass* unit, int baseChance) {
  if (!unit || unit->m_AttackTarget < 0) return 0;
  const int area = unit->m_AttackTarget;
  if (CompareSideAtStart(area, unit->GetSide()) != 0) return 0;
  CampaignForceClass* own = GetForce(unit->GetForceIndex());
  CampaignForceClass* hostile = own ? _FindHostileForceOf(own) : nullptr;
  const CampaignGroundUnitClass* defender = hostile ? hostile->FindGroundUnitAt(area) : nullptr;
  if (!defender) return 1;
  const double a = effective(*unit), d = effective(*defender);
  // A defender without effective strength cannot hold; with neither side able to fight the
  // base chance decides.
  if (d <= 0) return a > 0 ? 1 : rndPercentChance(baseChance);
  if (a <= 0) return 0;
  const double x = a / d;
  // Each full multiple of superiority is worth 25 points, mirrored for the weaker side: 60 against
  // 40 gives +12, 40 against 60 gives -12.
  const double change = x > 1 ? std::trunc((x - 1) * 25) : -std::trunc((1 / x - 1) * 25);
  // The clamp comes before the cast because a tiny defender makes the ratio huge, and a double
  // outside the range of int has no defined conversion.
  return rndPercentChance(static_cast<int>(std::clamp(baseChance + change, -1000.0, 1000.0)));
}

void CampaignEngineClass::_AdjustTimeOfDay() {
  AircraftTypeInfo* type = nullptr;
  int capability = AIRCRAFT_DAY_ONLY;
  if (m_PlayerUnit && g_Mission.aircraftTypes && g_Mission.aircraftTypes->GetType(m_PlayerUnit->GetType(), &type) && type)
    capability = type->mission.dayNight;
  TimeClass& t = m_CampaignTime;
  if (t.m_Hour >= 7 && t.m_Hour <= 15) {
    if (capability == AIRCRAFT_NIGHT_ONLY) t.m_Hour = 16;
    return;
  }
  if (capability == AIRCRAFT_NIGHT_ONLY || (capability == AIRCRAFT_DAY_AND_NIGHT && rndPercentChance(10))) return;
  const bool evening = t.m_Hour >= 16;
  // Starts outside the day hours land between 6:45 and 7:44: 22:50 becomes 6:50, 3:20 becomes
  // 7:20. The evening test must read the hour before it is overwritten, since only evening starts
  // roll the date on.
  t.m_Hour = t.m_Minute < 45 ? 7 : 6;
  if (evening) m_CampaignDate.NextDay();
}

std::string CampaignEngineClass::_ExpandSituationText(const char* text) {
  constexpr size_t kLimit = 4095;
  const CampaignAirUnitClass* unit = m_PlayerUnit;
  auto value = [&](char key) -> std::string {
    if (!unit) return {};
    char buffer[512] = "";
    switch (key) {
      case 'a': {
        const char* name = g_Mission.aircraftTypes ? g_Mission.aircraftTypes->GetFullName(unit->GetType()) : nullptr;
        return name ? name : "";
      }
      case 'b': {
        char area[256] = "", location[256] = "";
        msnGetTargetAreaDisplayName(unit->m_Location, area, sizeof area, 1);
        msnGetTargetAreaLocationName(unit->m_Location, location, sizeof location);
        return std::string(area) + ", " + location;
      }
      case 'd':
        if (g_Mission.txt) g_Mission.txt->txtFormatDate(&m_CampaignDate, buffer, sizeof buffer, 6);
        return buffer;
      case 's': {
        const char* name = msnGetNationDisplayName(unit->GetNationId());
        return name ? name : "";
      }
      case 'u': return unit->GetName();
      default: return {};
    }
  };
  auto upper = [](std::string s) {
    for (char& c : s) {
      const unsigned char u = static_cast<unsigned char>(c);
      // The upper ranges are accented small letters of Latin-1, 32 above their capitals; 247 is
      // the division sign and stays.
      if ((u >= 'a' && u <= 'z') || (u >= 224 && u <= 246) || (u >= 248 && u <= 253)) c = static_cast<char>(u - 32);
    }
    return s;
  };
  std::string out;
  for (const char* p = text ? text : ""; *p && out.size() < kLimit; ++p) {
    if (*p != '#') {
      out += *p;
      continue;
    }
    const char key = p[1];
    // A lone # at the end is dropped; stopping here keeps p from stepping past the terminator.
    if (!key) break;
    ++p;
    if (key >= 'A' && key <= 'Z') out += upper(value(static_cast<char>(key + 32)));
    else out += value(key);
  }
  // A single expansion can overshoot the limit, which the loop tests only before each step.
  if (out.size() > kLimit) out.resize(kLimit);
  return out;
}
