// The turn cycle after the flight: the flown mission resolved (the ground attack, the front line,
// the forces' results, the campaign's end), then applied (pilots, weapons, intelligence, the
// calendar, the forces' end of turn) and saved.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "AirUnit.h"
#include "CampaignEngine.h"
#include "CampaignForce.h"
#include "CampaignGlobals.h"
#include "Dir.h"
#include "FrontLine.h"
#include "GenerationMath.h"
#include "GroundUnit.h"
#include "IniFile.h"
#include "MissionFileIo.h"
#include "MissionGlobals.h"
#include "MissionWords.h"
#include "PercentChance.h"
#include "Shell.h"
#include "StrategicNode.h"
#include "Text.h"
#include "interfaces/opt.h"
#include "objects/base/SafePaths.h"

namespace {

// The ending's screen and text of a result code.
struct Ending {
  // Both are CTEXT indexes into m_ActiveTexts, not the texts themselves.
  int screen, text;
};

// The default branch serves the pilot's own endings (killed, captured, missing). It would also
// take CAMPAIGN_GOES_ON, so the caller asks only once the campaign has ended.
Ending endingOf(int code) {
  switch (code) {
    case CAMPAIGN_WON: return {CTEXT_WIN_SCREEN, CTEXT_WIN_TEXT};
    case CAMPAIGN_LOST: return {CTEXT_LOSE_SCREEN, CTEXT_LOSE_TEXT};
    case CAMPAIGN_STALLED:
    case CAMPAIGN_SQUADRON_GONE: return {CTEXT_STALL_SCREEN, CTEXT_STALL_TEXT};
    default: return {CTEXT_KIA_SCREEN, CTEXT_KIA_TEXT};
  }
}

}  // namespace

// The caller receives a pointer into m_Result, not a copy: the next resolve or turn overwrites the
// value it points to.
int CampaignEngineClass::cmpGetCampaignResult(int32_t** out) {
  shellPrintf("CampaignEngine::cmpGetCampaignResult");
  _ResolveMission();
  if (out) *out = &m_Result.code;
  return 1;
}

// Works out the day without touching the world's alignments: captures go into the snapshot, the
// nodes' sides and the working front line. cmpUpdateCampaign later carries the line into the world
// through _ApplyFrontLine, so it has to run after this method.
void CampaignEngineClass::_ResolveMission() {
  m_Result = CampaignResultRecord{};
  m_Result.unitMoveArea = m_Result.newAircraftType = m_Result.capturedArea = m_Result.attackedArea = -1;
  // A day without an attacker takes nothing: an earlier day's captures must not count again.
  m_CapturedCount = 0;
  if (!m_PlayerUnit) return;
  const CampaignDataRecord& data = m_Definition.data;
  // The clamp matters beyond this method's arithmetic: 3 - rating must not go negative here, and
  // cmpUpdateCampaign uses the same clamped value as an index into a table of four.
  const int rating = std::clamp<int>(m_Status.m_Result, 0, 3);
  const MissionStatusEntry* own = GetEntry(m_Data.m_PlayerFlight);
  const AircraftMissionClass* flight = GetAircraftMission(m_Data.m_PlayerFlight);
  // The player's flight's part in the day, 0 to 200.
  int w = (own ? own->m_Value : 0) + 50;
  if (rating == 0) w = std::min(w, 75);
  if (rating == 1) w = std::min(w, 100);
  if (rating == 2 && w < 101) w = 100;
  if (rating == 3 && w < 126) w = 125;
  if (m_Header.difficulty == 0) w += 25;
  if (m_Header.difficulty == 2 && !(own && own->m_Status == 1)) w -= 10;

  // The snapshot has to exist before the first capture, because _CaptureArea changes no side
  // without it. The usage counts are read later by GetForceResult.
  _TakeAlignmentSnapshot();
  _CountAirfieldUsage();
  CampaignForceClass* attacker = m_Attacker;
  if (attacker) {
    _PrepareFrontLineGrid();
    shellPrintf("...checking front line movement...");
    const bool friendly = msnCompareSides(attacker->GetSide(), m_PlayerSide) == 1;
    m_Result.attackerFriendly = friendly ? 1 : 0;
    // The base chance of the main attack, seen from the attacker: w of 125 gives a friendly
    // attacker 75 and a hostile one -25, so a good day for the player also weakens the enemy's
    // attack.
    const int c = friendly ? std::clamp(w - 50, 0, 100) : 100 - w;
    // The capture reads the unit's location as the place the attack came from, so it goes first,
    // before the unit gets its move target.
    auto take = [&](CampaignGroundUnitClass* unit, int area) {
      _CaptureArea(area, unit->m_Location);
      unit->SetMoveTarget(area);
      attacker->MoveUpToArea(unit->m_Location);
    };
    int n = 3;
    bool mainTaken = false;
    CampaignForceClass* defender = _FindHostileForce(attacker->GetSide());
    CampaignGroundUnitClass* unit = attacker->GetPrimaryOffensiveUnit();
    const int o = unit ? unit->m_AttackTarget : -1;
    if (o >= 0) {
      m_Result.attackedArea = o;
      // The attacker's status entry lies at this index and the entry right after it is read as the
      // defender's. Without an attacker's entry nothing is decided here and m_AttackFailed keeps
      // the 1 set when the turn was prepared.
      const int p = m_Status.m_FirstGroundEntry + unit->m_Mission;
      const MissionStatusEntry* a = unit->m_Mission >= 0 ? GetEntry(p) : nullptr;
      if (a) {
        bool success;
        const int playerTarget = flight ? flight->m_TargetArea : -1;
        if (!defender || !defender->FindGroundUnitAt(o)) {
          success = true;
        } else if ((flight && flight->m_MissionType == MISSION_CAS) || (playerTarget != o && (rating == 0 || rating == 3)) ||
                   (playerTarget == o && rating != 1)) {
          // Here the player's rating alone decides: 2 or 3 carries a friendly attack, 0 or 1 a
          // hostile one. It applies when he flew close support, when he flew elsewhere with an
          // extreme rating, or when he flew to this very area with any rating but 1.
          success = (rating >= 2 && friendly) || (rating <= 1 && !friendly);
        } else {
          const MissionStatusEntry* b = GetEntry(p + 1);
          const int bLive = b ? b->m_LiveMembers : 0;
          // Unless the attacker's entry is decided with status 1, the survivors speak first: no
          // live attackers fails, no live defenders succeeds, and only with both standing is a
          // chance drawn. A decided entry fails only when the attackers are gone and defenders
          // remain.
          if (!(a->m_Decided && a->m_Status == 1))
            success = a->m_LiveMembers <= 0 ? false : bLive <= 0 ? true : _AttackSucceeds(unit, c) != 0;
          else
            success = a->m_LiveMembers > 0 || bLive <= 0;
        }
        if (success) {
          shellPrintf("...attack was success!");
          m_Result.capturedArea = o;
          // Clearing the attacked area marks the attack as carried: the counter-offensive test in
          // cmpUpdateCampaign looks for an area still standing here.
          m_Result.attackedArea = -1;
          take(unit, o);
          m_CapturedCount = 1;
          mainTaken = true;
        }
        attacker->m_AttackFailed = success ? 0 : 1;
      }
    }
    // What else the attacker may take today.
    if (m_SurpriseDay) {
      n = 2;
    } else {
      // The number of further defended areas that may fall. Friendly rating 2 gives 2, or 1 once
      // the main target is taken; a hostile attacker gets 1 from the same rating. Exactly 0 can
      // still become 1 through the supply check, while -1 stays.
      n = friendly ? rating : 3 - rating;
      if (mainTaken) --n;
      if (n == 0) n = attacker->SupplyCheck() ? 1 : 0;
    }
    if (defender) {
      const int d = defender->GetBaseArea();
      // Chance of the further attacks: supply 80 and rating 2 give a friendly attacker 20 + 35 =
      // 55, a hostile one 20 + 15 = 35.
      int c2 = attacker->m_Supply / 4 + (friendly ? rating * 10 + 15 : 35 - rating * 10);
      int secondTaken = -1;
      // Tries one more attack, leaving out the main target, the defender's base and, for the
      // tertiary unit, what the secondary has just taken. Node distances of 0 or -1 are refused
      // too, so an objective or an unreached area cannot fall this way.
      auto further = [&](CampaignGroundUnitClass* u, bool lowersBudget) {
        const int area = u ? u->m_AttackTarget : -1;
        if (area < 0 || area == o || area == d || (!lowersBudget && area == secondTaken)) return;
        StrategicNodeClass* node = _FindNodeByArea(area);
        if (!node || node->GetDistance(attacker->GetIndex()) <= 0) return;
        CampaignGroundUnitClass* held = defender->FindGroundUnitAt(area);
        // An area nobody holds falls whatever the budget. For a held one the draw comes last, so
        // none is made once n is used up.
        const bool taken = !held || (msnCompareSides(u->GetSide(), held->GetSide()) == 0 && n > 0 && _AttackSucceeds(u, c2));
        // Meeting a defender halves the chance for the next attack, whether or not this one
        // succeeds: 55 becomes 27.
        if (held) c2 /= 2;
        if (!taken) return;
        take(u, area);
        if (lowersBudget) {
          --n;
          secondTaken = area;
        }
        attacker->m_AttackFailed = 0;
        ++m_CapturedCount;
      };
      // The secondary unit has to go first: its success lowers n and fills secondTaken, and its
      // defender halves c2, all of which the tertiary attack reads.
      further(attacker->GetSecondaryOffensiveUnit(), true);
      further(attacker->GetTertiaryOffensiveUnit(), false);
    }
    // Runs after the attacks because their captures have updated the nodes' sides and may have
    // isolated further nodes. If the main target, attacked in vain, turns out to be cut off, it
    // still becomes the day's captured area.
    _TakeCutOffNodes(attacker, [&](CampaignGroundUnitClass* u, int area) {
      take(u, area);
      if (area == m_Result.attackedArea) {
        m_Result.capturedArea = area;
        m_Result.attackedArea = -1;
      }
    });
    // The sign tells whose gains these are: negative counts areas taken by the enemy of the
    // player.
    if (!friendly) m_CapturedCount = -m_CapturedCount;
    m_Grid.reset();
  }

  shellPrintf("...calling GetForceResult...");
  for (const auto& f : m_Forces) {
    // The day's value is mirrored around 100 for forces opposed to the player: w of 125 reaches
    // his own side as 125 and the enemy as 75.
    const int value = msnCompareSides(f->GetSide(), m_PlayerSide) == 0 ? 200 - w : w;
    f->GetForceResult(&m_Status, attacker != nullptr, value, m_AirfieldUsage.data());
    // Strikes that carried against the force's airfields cost it aircraft there.
    for (int k = 0; k < m_Data.m_Flights.GetCount(); ++k) {
      const AircraftMissionClass* strike = GetAircraftMission(k);
      const MissionStatusEntry* e = GetEntry(k);
      if (!strike || !e || strike->m_MissionType != MISSION_STRIKE || e->m_Status != 1) continue;
      if (m_Targets.FindAirfieldIndex(strike->m_TargetArea) == -1 ||
          msnCompareSides(strike->m_Alignment, f->GetSide()) != 0)
        continue;
      int amount;
      // A surprised force suffers the strike's full value, and from a friendly attacker at least w
      // - 50: a value of 20 with w of 125 costs 75.
      if (m_SurpriseDay && f.get() != attacker) {
        amount = e->m_Value;
        if (m_Result.attackerFriendly) {
          const int c = std::clamp(w - 50, 0, 100);
          amount = std::max(amount, c);
        }
      } else {
        // On an ordinary day the player's strike counts half and other strikes a tenth, in whole
        // numbers: a value of 60 gives 30 or 6.
        amount = k == m_Data.m_PlayerFlight ? e->m_Value / 2 : e->m_Value / 10;
      }
      f->ApplyAirRaidLosses(strike->m_TargetArea, amount);
    }
  }

  shellPrintf("...checking for campaign end...");
  if (attacker)
    for (const auto& f : m_Forces) {
      if (f.get() == attacker) continue;
      const int base = f->GetBaseArea();
      // A force is beaten when its base was captured or the snapshot shows it on the opposing
      // side. This must be read before _FreeAlignmentSnapshot below.
      if (base == m_Result.capturedArea || CompareSnapshotSide(base, f->GetSide()) == 0)
        m_Result.code = msnCompareSides(f->GetSide(), m_PlayerSide) == 0 ? CAMPAIGN_WON : CAMPAIGN_LOST;
    }
  const int position = m_Data.m_PlayerPosition;
  const int state = flight && position >= 0 && position < MISSION_UNITS ? m_Status.m_PlayerMembers[position].m_State : 0;
  const int rateDays = cmpCeilToInt(data.normalMissionRate + data.normalMissionRateDeviation);
  // The fall of a base outranks the pilot's fate, and the pilot's fate outranks the calendar, the
  // mission limit and the loss of the squadron.
  if (m_Result.code == CAMPAIGN_GOES_ON) {
    if (state == PILOT_KILLED)
      m_Result.code = CAMPAIGN_PLAYER_KILLED;
    else if (state == PILOT_CAPTURED)
      m_Result.code = CAMPAIGN_PLAYER_CAPTURED;
    else if (state == PILOT_MISSING)
      m_Result.code = CAMPAIGN_PLAYER_MISSING;
    else {
      int limit = data.maxMissions;
      if (m_Header.length == CAMPAIGN_SHORT) limit /= 2;
      if (m_Header.length == CAMPAIGN_LONG) limit *= 2;
      DateClass next = m_CampaignDate;
      next.AddDays(rateDays);
      // An end date counts only if it lies after the start date. The test looks one longest normal
      // interval ahead, so the campaign stalls when the next mission would fall past the end.
      if (data.endDate > data.startDate && next > data.endDate) m_Result.code = CAMPAIGN_STALLED;
      if (m_MissionCounter + 1 >= limit) m_Result.code = CAMPAIGN_STALLED;
      if (m_Result.code != CAMPAIGN_STALLED && !m_PlayerUnit->m_Operational) m_Result.code = CAMPAIGN_SQUADRON_GONE;
    }
  }

  m_CampaignStatus.screenPicture[0] = m_CampaignStatus.movie[0] = m_CampaignStatus.situationText[0] = 0;
  m_CampaignStatus.folder = m_CampaignFolder;
  if (m_Result.code == CAMPAIGN_GOES_ON) {
    m_Result.mercenary = m_PlayerUnit->IsMercenary();
    if (!m_Result.mercenary) {
      m_Result.newAircraftType = m_PlayerUnit->m_PendingType;
      m_Result.unitMoveArea = m_PlayerUnit->m_MoveTarget;
    } else {
      const float cost = m_MissionWeaponCost;
      // Pay is 10 per point of score and never negative: a score of 120 with weapons costing 500
      // pays 1200, nets 700 and raises the funds by 700. The new funds are only computed here;
      // cmpUpdateCampaign books them.
      m_Result.payment = std::max(0, m_Status.m_Score * 10);
      m_Result.netPayment = static_cast<int>(static_cast<float>(m_Result.payment) - cost);
      m_Result.newFunds = static_cast<int>(m_PlayerUnit->GetFunds() - cost + static_cast<float>(m_Result.payment));
    }
    strCopy(m_CampaignStatus.screenPicture, m_ActiveTexts[CTEXT_AIRFIELD_PAGE], sizeof m_CampaignStatus.screenPicture);
  } else {
    DateClass final = m_CampaignDate;
    // For these codes the closing text is dated no earlier than the campaign's end date, since the
    // war runs on without the player.
    if (m_Result.code >= CAMPAIGN_SQUADRON_GONE) {
      final.AddDays(rateDays);
      if (final < data.endDate) final = data.endDate;
    }
    const Ending ending = endingOf(m_Result.code);
    strCopy(m_CampaignStatus.screenPicture, m_ActiveTexts[ending.screen], sizeof m_CampaignStatus.screenPicture);
    _LoadSituationText(m_ActiveTexts[ending.text], final);
  }
  _FreeAlignmentSnapshot();
  m_AirfieldUsage.clear();
  shellPrintf("...done!");
}

// ---- the update ---------------------------------------------------------------------------------

int CampaignEngineClass::cmpUpdateCampaign() {
  // Applies what _ResolveMission left in m_Result, or what a turn without the player did. An ended
  // campaign takes the early branch: it is counted if won or stalled, its save is deleted and no
  // further turn is made.
  shellPrintf("CampaignEngine::cmpUpdateCampaign");
  shellPrintf("Post-Mission Situation Log");
  if (m_Result.code != CAMPAIGN_GOES_ON) {
    if (m_Result.code == CAMPAIGN_WON || m_Result.code == CAMPAIGN_STALLED) _CountCampaignInPilotRecord(1);
    const std::string path = SaveFilePath(m_SaveFileName);
    if (!path.empty() && fileExists(path.c_str(), 1) && !fileDelete(path.c_str()))
      shellPrintf("...campaign: the ended campaign's save %s could not be deleted.", path.c_str());
    FreeFrontLine();
    _WriteCampaignOptions();
    return 1;
  }
  if (!m_PlayerUnit) return 0;
  const int rating = std::clamp<int>(m_Status.m_Result, 0, 3);
  CampaignForceClass* attacker = m_Attacker;
  const int flew = m_Data.m_PlayerFlight != -1;
  const AircraftMissionClass* flight = GetAircraftMission(m_Data.m_PlayerFlight);
  // 1. The attacker's air offensive moves on.
  if (attacker) {
    const CampaignForceClass* own = _FindFriendlyForce(m_PlayerUnit->GetSide());
    const bool ours = attacker == own;
    // MoraleCheck stands last, so it is asked only when neither a phase strike nor the player's
    // rating already moves the offensive on.
    if ((m_PhaseStrike && ours) || (ours && rating == 3) || (!ours && rating == 0) || attacker->MoraleCheck())
      attacker->AdvancePhase();
  }
  m_PhaseStrike = 0;
  // 2. The player's squadron.
  bool missedDay = false;
  if (flew) {
    _UpdateSquadronPilots();
    const int position = m_Data.m_PlayerPosition;
    if (position >= 0 && position < MISSION_UNITS && m_Status.m_PlayerMembers[position].m_State != PILOT_FIT) {
      // A player who came back unfit loses a turn: the counter rises a second time, after
      // cmpCreateNextMission, and _TimeStep adds another normal interval.
      ++m_MissionCounter;
      missedDay = true;
    }
    _ApplyWeaponUse();
    if (flight && flight->m_MissionType == MISSION_RECON) {
      const int area = flight->m_TargetArea;
      m_World.RaiseTargetAreaDetection(area, 1, 100);
      // Chance by rating that the reconnaissance identifies what it saw. Rating 0 reveals the area
      // at level 1 but identifies nothing; rating 2 uses 40 for both the forces' intelligence and
      // level 2 detection.
      static constexpr int kIdentify[4] = {0, 10, 40, 60};
      const int chance = kIdentify[rating];
      if (chance > 0) {
        for (const auto& f : m_Forces)
          if (msnCompareSides(f->GetSide(), flight->m_Alignment) == 0) f->RaiseIntelligenceAt(area, chance);
        m_World.RaiseTargetAreaDetection(area, 2, chance);
      }
    }
    if (flight && flight->m_MissionType == MISSION_SEAD)
      if (CampaignForceClass* h = _FindHostileForce(m_PlayerSide)) {
        const int level = h->GetAirDefenseLevel();
        if ((rating == 3 && level >= 2) || (rating == 2 && level == 3)) h->SetAirDefenseChange(-1);
      }
  }
  // 3. What the day's flights showed the enemy.
  for (int k = 0; k < m_Data.m_Flights.GetCount(); ++k) {
    const AircraftMissionClass* f = GetAircraftMission(k);
    CampaignAirUnitClass* unit = _FindAirUnitForFlight(k);
    if (!f || !unit) continue;
    // Intelligence is split over two detection levels: 30 gives level 1 a value of 30, while 70
    // gives level 1 the full 100 and level 2 the remaining 20.
    const int i = unit->m_Intelligence;
    if (i < 51) {
      m_World.RaiseTargetAreaDetection(f->m_HomeArea, 1, i);
    } else {
      m_World.RaiseTargetAreaDetection(f->m_HomeArea, 1, 100);
      m_World.RaiseTargetAreaDetection(f->m_HomeArea, 2, i - 50);
    }
    if (f->m_TargetArea < 0) continue;
    // The player's own reconnaissance is left out because step 2 has already credited it by his
    // rating.
    if (f->m_MissionType == MISSION_RECON && k != m_Data.m_PlayerFlight) {
      m_World.RaiseTargetAreaDetection(f->m_TargetArea, 1, 100);
      m_World.RaiseTargetAreaDetection(f->m_TargetArea, 2, f->m_Size);
      for (const auto& force : m_Forces)
        if (msnCompareSides(force->GetSide(), f->m_Alignment) == 0) force->RaiseIntelligenceAt(f->m_TargetArea, 10);
    } else if (f->m_MissionType == MISSION_SWEEP || f->m_MissionType == MISSION_STRIKE) {
      m_World.RaiseTargetAreaDetection(f->m_TargetArea, 1, 25);
    }
  }
  // 4. The calendar.
  const float days = _TimeStep(missedDay);
  // 5. to 7.
  const bool newType = m_PlayerUnit->m_PendingType >= 0;
  if (newType) m_PlayerUnit->RestockWeapons(1, m_Header.weaponSupplyLevel);
  _ApplyFrontLine(attacker);
  _ReplacePilots();
  m_World.ResetTargetAreas(days, m_CampaignDate);
  _TakeTargetSnapshot();
  // 8. and 9.
  for (const auto& f : m_Forces) f->EndTurn(&m_Status);
  // An attack that failed against the player's extreme rating may lose the initiative: rating 0
  // behind a friendly attacker, rating 3 against a hostile one. A turn without the player leaves
  // attackedArea at -1 and never gets here.
  if (attacker && m_Result.attackedArea >= 0 && !m_SurpriseDay) {
    const bool friendly = msnCompareSides(attacker->GetSide(), m_PlayerSide) == 1;
    CampaignForceClass* defender = _FindHostileForce(attacker->GetSide());
    if (defender && ((rating == 0 && friendly) || (rating == 3 && !friendly)) && defender->TryCounterOffensive()) {
      attacker->m_HasInitiative = 0;
      attacker->m_GroundOffensive = OFFENSIVE_NONE;
    }
  }
  // 10. to 13.
  if (!newType) {
    const CampaignForceClass* force = GetForce(m_PlayerUnit->GetForceIndex());
    if ((force && force->m_ResupplyDue) || m_Header.weaponSupplyLevel == CAMPAIGN_SUPPLY_FULL)
      m_PlayerUnit->RestockWeapons(0, m_Header.weaponSupplyLevel);
  }
  if (m_PlayerUnit->IsMercenary()) m_PlayerUnit->SetFunds(static_cast<float>(m_Result.newFunds));
  // Turns run without a flight are not saved, so fast-forwarding to the squadron's first day
  // writes no save file.
  if (m_MissionCounter > 0 && flew) cpeSaveCampaign(m_SaveFileName);
  _WriteCampaignOptions();
  return 1;
}

// Moves date and clock on and returns the days passed, which ResetTargetAreas then uses. It also
// raises what is known of the attacker's primary unit and of a captured area.
float CampaignEngineClass::_TimeStep(bool missedDay) {
  const CampaignDataRecord& data = m_Definition.data;
  float rate = data.normalMissionRate, spread = data.normalMissionRateDeviation;
  CampaignForceClass* attacker = m_Attacker;
  if (attacker) {
    CampaignGroundUnitClass* primary = attacker->GetPrimaryOffensiveUnit();
    if (primary) {
      primary->RaiseIntelligence(mathRandomInt(25) + 20, 0);
      m_World.RaiseTargetAreaDetection(primary->m_Location, 2, 10);
    }
    if (attacker->m_HasInitiative) {
      rate = data.offensiveMissionRate;
      spread = data.offensiveMissionRateDeviation;
    }
    if (m_Result.capturedArea >= 0) {
      m_World.RaiseTargetAreaDetection(m_Result.capturedArea, 2, 50);
      if (primary) primary->RaiseIntelligence(10, 0);
    }
  }
  float d = mathRandomFloat(spread) + rate;
  d = cmpScaleByLength(d);
  d *= m_PlayerUnit ? m_PlayerUnit->GetMissionRateFactor() : 1.0f;
  // Added after the scaling, so the penalty for a missed day is one plain normal interval,
  // whatever the campaign's length or the unit's factor.
  if (missedDay) d += data.normalMissionRate;
  // From two days on, only whole days count (2.7 moves the date by 2) and hour and weather are
  // drawn anew. Shorter steps run on the clock: 0.5 adds 43200 seconds plus the time flown, at
  // most an hour.
  if (d >= 2) {
    m_CampaignDate.AddDays(static_cast<int>(d));
    m_WeatherChoice = 0;
    m_RandomTime = 1;
  } else {
    const float flown = std::min(m_Status.m_EndElapsedTime, 3600.0f);
    m_CampaignTime.AddSeconds(static_cast<int>(d * 86400) + static_cast<int>(flown));
    m_CampaignDate.AddDays(m_CampaignTime.m_Days);
    // The clock's surplus days have just gone into the date; left standing, they would be added
    // again on the next short step.
    m_CampaignTime.m_Days = 0;
    if (rndPercentChance(static_cast<int>(d * 50))) m_WeatherChoice = 0;
    m_RandomTime = 0;
  }
  return d;
}

void CampaignEngineClass::_WriteCampaignOptions() {
  OPTInterface* opt = nullptr;
  IniFileClass* options = nullptr;
  if (!shellGetInterface("OPT", &opt) || !opt) return;
  if (opt->optGetOptionIniFile(&options) && options) {
    const bool running = m_Result.code == CAMPAIGN_GOES_ON;
    // LoadCampaign goes to 0 once the campaign has ended, and the save name is then left as it
    // was.
    options->SetInt("Campaign", "LoadCampaign", running ? 1 : 0);
    if (running) options->SetString("Campaign", "CampaignSavename", m_SaveFileName);
    if (!opt->optSaveOptionIniFile(&options)) shellPrintf("...campaign: the options could not be saved.");
  }
  shellReleaseInterface("OPT", &opt);
}

// ---- situation texts ------------------------------------------------------------------------------

void CampaignEngineClass::_LoadSituationText(const char* file, const DateClass& date) {
  if (!m_PlayerUnit || strIsEmpty(file)) return;
  // The name comes from the campaign's files: a file of the campaign's folder or the campaigns
  // folder, never one elsewhere.
  if (!objIsPlainName(file)) {
    shellPrintf("...campaign: situation text %s is not a file of the campaign folder.", file);
    return;
  }
  std::vector<uint8_t> bytes;
  dirPush();
  bool found = false;
  // The campaign's own folder is searched first. The second try changes back to the common folder,
  // because dirChange may have moved into the campaign's. The result is kept in found so that
  // dirPop runs on every path after dirPush.
  if (_ChangeToCampaignsFolder()) {
    if (dirChange(m_CampaignFolder) && fileExists(file, 0)) found = msnReadWholeFile(file, bytes) != 0;
    if (!found && _ChangeToCampaignsFolder() && fileExists(file, 0)) found = msnReadWholeFile(file, bytes) != 0;
  }
  dirPop();
  if (!found) return;
  const DateClass saved = m_CampaignDate;
  // The date key of the text reads m_CampaignDate, so the wanted date is put there for the
  // expansion and the real one restored right after.
  m_CampaignDate = date;
  const std::string text = _ExpandSituationText(std::string(bytes.begin(), bytes.end()).c_str());
  m_CampaignDate = saved;
  strCopy(m_CampaignStatus.situationText, text.c_str(), sizeof m_CampaignStatus.situationText);
}
