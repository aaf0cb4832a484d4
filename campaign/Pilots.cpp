// The player's squadron after a flown mission: its pilots carried forward, the weapons its
// flight used taken from the stocks, and new pilots at the end of the turn.
#include <algorithm>
#include <map>

#include "AirUnit.h"
#include "CampaignEngine.h"
#include "CampaignGlobals.h"
#include "GenerationMath.h"
#include "LoadoutBuilder.h"
#include "common/PercentChance.h"
#include "interfaces/weapons.h"

namespace {

// Weapons of class 1 with this type flag stay aboard when the stores are jettisoned.
constexpr uint32_t kKeptOnJettison = 0x1;
constexpr int32_t kBombClass = 1;
constexpr int32_t kJettisonedClass = 5;

// Holds one mission's change of morale or fatigue to 20 points either way, before the result is
// held to 0 to 100.
int clampChange(int v) { return std::clamp(v, -20, 20); }

}  // namespace

void CampaignEngineClass::_AddSquadronPilot(const PilotClass& pilot) { m_SquadronRoster.AddCopy(pilot); }

// Replaces the squadron roster with a copy of m_Roster and works on that copy, pilot by pilot. A
// pilot whose flight position lies within the flight's starting members is judged by his member
// record; the others are treated as resting. Without an entry for the player's flight the member
// count is 0, so everybody rests.
void CampaignEngineClass::_UpdateSquadronPilots() {
  const int r = std::clamp<int>(m_Status.m_Result, 0, 3);
  const int q = m_CapturedCount;
  const MissionStatusEntry* e = GetEntry(m_Data.m_PlayerFlight);
  const int n = e ? e->m_StartMembers : 0;
  const int a = e ? e->m_LiveMembers : 0;
  const int word = e ? e->m_Status : 0;
  m_SquadronRoster.CopyFrom(m_Roster);
  for (int i = 0; i < m_SquadronRoster.GetCount(); ++i) {
    PilotClass* p = nullptr;
    m_SquadronRoster.GetAt(i, &p);
    PilotInfo& info = p->m_Info;
    const int morale = p->GetMoraleB(), fatigue = info.fatigue, position = p->m_FlightPosition;
    int m = 0, f = 0;
    if (position < 0 || position >= n || position >= MISSION_UNITS) {
      switch (info.status) {
        case PILOT_FIT:
          f = -1 - mathRandomInt(4);
          m = r >= 2 ? mathRandomInt(4) + 1 : 0;
          m += 2 * q;
          break;
        case PILOT_WOUNDED:
          f = fatigue < 51 ? -1 - mathRandomInt(4) : -2 - mathRandomInt(8);
          if (rndPercentChance(20)) info.status = PILOT_FIT;
          m = 2 * q;
          break;
        case PILOT_MISSING:
          if (rndPercentChance(5)) info.status = PILOT_FIT;
          m = -2;
          f = -1;
          break;
        default: continue;  // captured, killed and the not yet arrived change nothing
      }
    } else {
      const PlayerMemberRecord& rec = m_Status.m_PlayerMembers[position];
      // A member record with a state outside the pilot states is skipped whole: no mission
      // counted, no kills, and morale and fatigue stay as copied.
      if (rec.m_State < PILOT_FIT || rec.m_State > PILOT_KILLED) continue;
      const int air = rec.m_AirKills, ground = rec.m_GroundKills, targets = rec.m_TargetKills;
      const int friendly = rec.m_FriendlyKills, damage = rec.m_DamageState;
      info.missions = static_cast<int16_t>(info.missions + 1);
      info.airKills = static_cast<int16_t>(info.airKills + air);
      info.groundKills = static_cast<int16_t>(info.groundKills + ground + targets);
      info.status = rec.m_State;
      const int x = cmpExperienceAfterMission(info.experience, word, air + ground + targets);
      info.experience = static_cast<int16_t>(x);
      int skill = p->GetSkillValue();
      // The chance in percent of gaining a skill point. With skill 40, experience 50 and result 3
      // it is 60 * 50 / 100 + 15 = 45, plus 10 because skill trails experience, so 55. One air and
      // one ground kill add 2 + 1, giving 58. Below skill 60, result 3 or a kill then adds a
      // further point without a roll.
      int o = (100 - skill) * x / 100 + 5 * r;
      if (skill < x) o += x - skill;
      if (rndPercentChance(air + ground > 0 ? o + ground + 2 * air : o)) ++skill;
      if (skill < 60 && (r == 3 || air + ground > 0)) ++skill;
      p->SetSkillValue(std::clamp(skill, 0, 100));
      f = mathRandomInt(8) + 2;
      if (damage >= 1) {
        m = -2 * damage;
        f += 2 * damage;
      }
      if (friendly > 0) {
        f += mathRandomInt(4) + 1;
        m += -1 - mathRandomInt(4);
      }
      if (air > 0) m += 2 * air;
      if (ground > 0) m += ground;
      // Each member lost costs the survivors 4 points of morale: 4 started and 2 alive gives -8.
      if (a < n) m += 4 * (a - n);
      if (r == 0) m += -1 - mathRandomInt(4);
      if (r == 2) m += mathRandomInt(4) + 1;
      if (r == 3) m += mathRandomInt(8) + 2;
      m += 2 * q;
    }
    // The change is limited first, then the sum: morale 95 with a change of 30 becomes 95 + 20,
    // held to 100. Both morale values get the same result.
    const int newMorale = std::clamp(morale + clampChange(m), 0, 100);
    p->SetMoraleA(newMorale);
    p->SetMoraleB(newMorale);
    info.fatigue = static_cast<int16_t>(std::clamp(fatigue + clampChange(f), 0, 100));
  }
  if (m_PlayerUnit) m_PlayerUnit->UpdateAceList(m_SquadronRoster);
}

// Charges the unit's stocks with what the player's flight used. A lost aircraft is charged its
// whole load; for the others the event list is replayed against what was aboard, so launches and
// jettisons together never charge more than was loaded.
void CampaignEngineClass::_ApplyWeaponUse() {
  AircraftMissionClass* flight = GetAircraftMission(m_Data.m_PlayerFlight);
  const MissionStatusEntry* e = GetEntry(m_Data.m_PlayerFlight);
  if (!flight || !e || !m_PlayerUnit) return;
  CampaignAirUnitClass& unit = *m_PlayerUnit;
  const int members = std::clamp<int>(e->m_StartMembers, 0, std::min(MISSION_UNITS, MISSION_ENTRY_MEMBERS));
  for (int i = 0; i < members; ++i) {
    const MissionAircraftEntry& aircraft = flight->m_Aircraft[i];
    if (e->m_MemberStates[i] >= 4) {
      // A lost aircraft takes everything it carried.
      for (int s = 0; s < MISSION_STATIONS; ++s) {
        const LoadoutStationClass st = aircraft.GetStation(s);
        if (st.m_WeaponType >= 0 && st.m_Quantity > 0) unit.ConsumeWeapon(st.m_WeaponType, st.m_Quantity);
      }
      continue;
    }
    // Stations are added up by type because a launch event names a weapon type and no station.
    std::map<int, int> aboard;  // weapon type: quantity, in type order
    for (int s = 0; s < MISSION_STATIONS; ++s) {
      const LoadoutStationClass st = aircraft.GetStation(s);
      if (st.m_WeaponType >= 0 && st.m_Quantity > 0) aboard[st.m_WeaponType] += st.m_Quantity;
    }
    const int id = e->m_MemberIds[i];
    for (int k = 0; k < m_Status.m_EventCount && k < m_Status.m_EventCapacity && m_Status.m_Events; ++k) {
      const MissionEventRecord& ev = m_Status.m_Events[k];
      // A member id of -1 matches no event, so that aircraft is charged nothing.
      if (id == -1 || ev.actorId != id) continue;
      if (ev.kind == MISSION_EVENT_MISSILE_LAUNCH) {
        auto it = aboard.find(ev.value);
        if (it == aboard.end()) continue;
        // A negative count is taken as 0, and a count above what is left as what is left: 4 aboard
        // and 6 reported uses 4.
        const int used = std::min<int>(std::max<int>(ev.count, 0), it->second);
        unit.ConsumeWeapon(ev.value, used);
        it->second -= used;
      } else if (ev.kind == MISSION_EVENT_JETTISON || ev.kind == MISSION_EVENT_JETTISON_CLASS) {
        for (auto& [type, left] : aboard) {
          const WeaponTypeRecord* w = LoadoutBuilderClass::WeaponType(type);
          if (left <= 0 || !w) continue;
          // A full jettison drops everything but class 1 weapons with the keep flag; the class
          // jettison drops class 5 alone.
          const bool leaves = ev.kind == MISSION_EVENT_JETTISON ? !(w->subKind == kBombClass && (w->typeFlags & kKeptOnJettison))
                                                        : w->subKind == kJettisonedClass;
          if (!leaves) continue;
          unit.ConsumeWeapon(type, left);
          // The type now counts as gone, so a later event of this aircraft cannot charge it again.
          left = 0;
        }
      }
    }
  }
}

// Brings the roster up to the number of pilots the unit needs. Wounded, missing and lost pilots
// stay in the list but do not count as present, so the list can grow beyond that number.
void CampaignEngineClass::_ReplacePilots() {
  if (!m_PlayerUnit) return;
  CampaignAirUnitClass& unit = *m_PlayerUnit;
  int fit = 0;
  for (int i = 0; i < m_SquadronRoster.GetCount(); ++i) {
    PilotClass* p = nullptr;
    m_SquadronRoster.GetAt(i, &p);
    if (p && p->m_Info.status == PILOT_FIT) ++fit;
  }
  // The player is one of the squadron's pilots.
  const int b = 1 + fit;
  int e;
  if (unit.IsMercenary()) {
    e = unit.GetEffectiveStrength() - b;
    // A mercenary unit with more pilots than its strength draws from its free places, scaled by
    // supply: 16 places, 10 taken and supply 50 give 6 * 50 / 100 = 3 as the argument of the draw.
    if (e < 0) e = mathRandomInt((unit.GetMaxPilots() - b) * unit.m_Supply / 100);
  } else {
    // New aircraft raise the goal from effective strength to the full pilot count. With strength
    // 12 and 9 fit pilots beside the player, 12 - 10 = 2 are added.
    e = (unit.m_NewAircraft > 0 ? unit.GetMaxPilots() : unit.GetEffectiveStrength()) - b;
  }
  if (e >= 1) m_SquadronRoster.AddNewPilots(m_PlayerNation ? m_PlayerNation : m_Nations.GetNation(unit.GetNationId()), e);
}
