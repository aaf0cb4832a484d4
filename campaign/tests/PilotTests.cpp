// The player's squadron after a mission: experience by its bands, the pilots who flew and those
// who did not, the weapons fired, jettisoned and lost with an aircraft, the replacements at the
// end of the turn; and the aces of the other squadrons, their kills and their losses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AirUnit.h"
#include "CampaignForce.h"
#include "CampaignGlobals.h"
#include "CampaignTestSupport.h"
#include "MissionWords.h"

namespace {

using campaigntest::CampaignTest;
using campaigntest::Graph;
using missiontest::ScriptedRND;
using campaigntest::kFriendly;

const Graph& kFields = campaigntest::kFieldsGraph;

std::string squadron(int n, int force, const std::string& keys) {
  return "[AirUnit00" + std::to_string(n) + "]\r\nUnitName=Sq" + std::to_string(n) + "\r\nForceID=" + std::to_string(force) +
         "\r\nBaseArea=" + (force == 1 ? "W1" : "E1") + "\r\nAircraftType=" + (force == 1 ? "Tiira" : "Kestrel") +
         "\r\nMaxAircraft=12\r\nMaxPilots=14\r\nSupply=100\r\n" + keys;
}

PilotInfo pilotInfo(const char* name, int status, int experience) {
  PilotInfo info{};
  strCopy(info.lastName, name, sizeof info.lastName);
  strCopy(info.service, "BLUE", sizeof info.service);
  info.status = static_cast<int16_t>(status);
  info.experience = static_cast<int16_t>(experience);
  return info;
}

class PilotTest : public CampaignTest {
 protected:
  // The graph, BLUE's squadron Sq1 the player's with its flight in the mission at index 0, and
  // the flight's status entry (four aircraft, all back).
  void StartPlayersFlight(const std::string& extra = "") {
    Build(kFields, squadron(1, 1, "StartAircraft=12\r\n") + extra);
    player = engine->GetForce(0)->GetAirUnit(0);
    player->m_Active = player->m_Operational = 1;
    player->SetPlayer(1);
    engine->SetPlayerUnit(player);
    auto* flight = new AircraftMissionClass;
    engine->InitAircraftMission(flight);
    flight->m_Size = 4;
    flight->m_AircraftType = 0;
    engine->Data().m_Flights.Append(flight);
    engine->Data().m_PlayerFlight = 0;
    engine->ResetStatus();
    ASSERT_EQ(1, engine->Status().m_EntryCount);
    Entry().m_StartMembers = Entry().m_LiveMembers = 4;
    for (int i = 0; i < 4; ++i) Entry().m_MemberIds[i] = 100 + i;
  }
  MissionStatusEntry& Entry() { return engine->Status().m_Entries[0]; }
  AircraftMissionClass& Flight() { return *engine->GetAircraftMission(0); }
  PilotClass* Pilot(int n) {
    PilotClass* p = nullptr;
    engine->SquadronRoster().GetAt(n, &p);
    return p;
  }
  void AddFlightPilot(const PilotInfo& info, int position, int morale) {
    PilotClass p(info);
    p.m_FlightPosition = position;
    p.SetMoraleA(morale);
    p.SetMoraleB(morale);
    p.SetSkillValue(50);
    engine->Roster().AddCopy(p);
  }
  // The event log of the test, in place of the mission's own.
  void Log(std::vector<MissionEventRecord> events) {
    m_Events = std::move(events);
    MissionStatusClass& s = engine->Status();
    m_SavedEvents = s.m_Events;
    m_SavedCapacity = s.m_EventCapacity;
    s.m_Events = m_Events.data();
    s.m_EventCount = static_cast<int16_t>(m_Events.size());
    s.m_EventCapacity = static_cast<int32_t>(m_Events.size());
  }
  void TearDown() override {
    if (engine && m_SavedEvents != reinterpret_cast<MissionEventRecord*>(-1)) {
      engine->Status().m_Events = m_SavedEvents;
      engine->Status().m_EventCapacity = m_SavedCapacity;
      engine->Status().m_EventCount = 0;
    }
    CampaignTest::TearDown();
  }
  static MissionEventRecord Event(int kind, int actor, int object, int value, int count) {
    MissionEventRecord e{};
    e.kind = static_cast<int16_t>(kind);
    e.actorId = actor;
    e.objectId = object;
    e.value = value;
    e.count = static_cast<int16_t>(count);
    return e;
  }

  CampaignAirUnitClass* player = nullptr;

 private:
  std::vector<MissionEventRecord> m_Events;
  MissionEventRecord* m_SavedEvents = reinterpret_cast<MissionEventRecord*>(-1);
  int32_t m_SavedCapacity = 0;
};

TEST(ExperienceAfterMission, FollowsTheBandsOfItsTable) {
  // Draws of half: mathRandomInt(2) gives 1, mathRandomInt(4) gives 2.
  ScriptedRND rnd({0.5f});
  const struct {
    int experience, status, kills, result;
  } cases[] = {
      {83, 1, 10, 91}, {95, 1, 3, 96},  {99, 1, 1, 99}, {99, 1, 2, 100}, {60, 1, 2, 63},  {60, 2, 2, 62},
      {45, 1, 0, 47},  {45, 2, 0, 46},  {30, 1, 1, 35}, {10, 1, 0, 17},  {80, 1, 20, 91}, {0, 2, 0, 6},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.result, cmpExperienceAfterMission(c.experience, c.status, c.kills))
        << c.experience << " status " << c.status << " kills " << c.kills;
}

// Two pilots flew: one came back with two air kills, a ground kill and a target; one bailed out
// over the enemy (missing) with his aircraft lost. Of those at home a missing pilot comes back
// on the 5 percent chance and a killed one never changes. No morale change passes 20 either way.
TEST_F(PilotTest, AFlownMissionCarriesThePilotsForward) {
  StartPlayersFlight();
  engine->Status().m_Result = 3;
  engine->SetCapturedCount(5);  // ten morale for everyone
  AddFlightPilot(pilotInfo("Aho", 0, 50), 0, 60);
  AddFlightPilot(pilotInfo("Berg", 0, 70), 1, 60);
  AddFlightPilot(pilotInfo("Corte", PILOT_MISSING, 40), -1, 60);
  AddFlightPilot(pilotInfo("Dahl", PILOT_KILLED, 40), -1, 60);
  PlayerMemberRecord* rec = engine->Status().m_PlayerMembers;
  rec[0] = PlayerMemberRecord{0, 0, 2, 1, 1, 0};
  rec[1] = PlayerMemberRecord{PILOT_MISSING, 4, 0, 0, 0, 0};
  Entry().m_LiveMembers = 3;
  Entry().m_Status = 1;
  {
    ScriptedRND rnd({0.0f});  // every chance succeeds, every draw is its smallest
    engine->_UpdateSquadronPilots();
  }
  ASSERT_EQ(4, engine->SquadronRoster().GetCount());
  PilotClass* aho = Pilot(0);
  EXPECT_EQ(1, aho->m_Info.missions);
  EXPECT_EQ(2, aho->m_Info.airKills);
  EXPECT_EQ(2, aho->m_Info.groundKills) << "a ground kill and a target";
  EXPECT_EQ(56, aho->m_Info.experience) << "40..59: the kills (4), 1 for a flight that did not fail, 1";
  EXPECT_EQ(52, aho->GetSkillValue()) << "one step by chance, one more below 60 after kills";
  // m = 2 x 2 + 1 - 4 (one lost) + 2 (rating 3) + 10 = 13.
  EXPECT_EQ(73, aho->GetMoraleB());
  EXPECT_EQ(aho->GetMoraleA(), aho->GetMoraleB());
  EXPECT_EQ(2, aho->m_Info.fatigue);
  PilotClass* berg = Pilot(1);
  EXPECT_EQ(PILOT_MISSING, berg->m_Info.status);
  // m = -8 (damage 4) - 4 + 2 + 10 = 0; fatigue 2 + 8.
  EXPECT_EQ(60, berg->GetMoraleB());
  EXPECT_EQ(10, berg->m_Info.fatigue);
  EXPECT_EQ(PILOT_FIT, Pilot(2)->m_Info.status) << "the missing pilot's 5 percent";
  EXPECT_EQ(58, Pilot(2)->GetMoraleB());
  EXPECT_EQ(PILOT_KILLED, Pilot(3)->m_Info.status);
  EXPECT_EQ(60, Pilot(3)->GetMoraleB()) << "a killed pilot never changes";
}

TEST_F(PilotTest, AMoraleChangeIsHeldToTwentyEitherWay) {
  // 30 up for 15 kills and 6 for the rating; 10 down for the damage, 3 for a friendly kill, 8
  // for two aircraft lost and 3 for the rating.
  const struct {
    int airKills, damage, friendly, live, result, morale;
  } cases[] = {{15, 0, 0, 4, 3, 70}, {0, 5, 1, 2, 0, 30}};
  for (const auto& c : cases) {
    StartPlayersFlight();
    engine->Status().m_Result = static_cast<int16_t>(c.result);
    Entry().m_LiveMembers = static_cast<int16_t>(c.live);
    AddFlightPilot(pilotInfo("Aho", 0, 50), 0, 50);
    engine->Status().m_PlayerMembers[0] =
        PlayerMemberRecord{0, static_cast<int16_t>(c.damage), static_cast<int16_t>(c.airKills), 0, 0, static_cast<int16_t>(c.friendly)};
    ScriptedRND rnd({0.5f});
    engine->_UpdateSquadronPilots();
    EXPECT_EQ(c.morale, Pilot(0)->GetMoraleB()) << c.airKills << " kills, damage " << c.damage;
  }
}

// Four aircraft: one lost with full racks (everything aboard leaves the stocks), one that fired
// a Dart of its four, one that jettisoned its stores (a bomb type flagged to stay aboard stays in
// the stocks), one that brought everything back.
TEST_F(PilotTest, WeaponsLeaveTheStocksAsTheyWereUsedOrLost) {
  weaponTypes.names = {"Dart", "Pommi250", "Neula"};
  weaponTypes.Record(0).subKind = 0x1000;
  weaponTypes.Record(1).subKind = 1;
  weaponTypes.Record(1).typeFlags = 0x1;
  weaponTypes.Record(2).subKind = 0x1000;
  StartPlayersFlight("Supply[001].WeaponType=Dart\r\nSupply[001].Quantity=40\r\nSupply[002].WeaponType=Pommi250\r\n"
                     "Supply[002].Quantity=20\r\nSupply[003].WeaponType=Neula\r\nSupply[003].Quantity=10\r\n");
  {
    ScriptedRND rnd({0.0f});
    player->Activate();
  }
  ASSERT_EQ(40, player->GetWeaponStock(0));
  const LoadoutStationClass loads[] = {{0, -1, 4, 0}, {1, -1, 2, 0}, {2, -1, 2, 0}};
  for (int a = 0; a < 4; ++a) {
    LoadoutStationClass stations[MISSION_STATIONS];
    for (auto& s : stations) s = LoadoutStationClass{-1, -1, 0, 0};
    for (int k = 0; k < 3; ++k) stations[k] = loads[k];
    Flight().m_Aircraft[a].SetStations(stations);
  }
  Entry().m_MemberStates[0] = 4;
  Log({Event(MISSION_EVENT_MISSILE_LAUNCH, 101, -1, 0, 1), Event(MISSION_EVENT_MISSILE_LAUNCH, 101, -1, 0, 9),
       Event(MISSION_EVENT_JETTISON, 102, -1, 0, 1), Event(MISSION_EVENT_MISSILE_LAUNCH, 999, -1, 0, 1)});
  engine->_ApplyWeaponUse();
  // Darts: 4 lost, then the second aircraft's 1 and (the count held to what it had) 3 more, the
  // third's 4 jettisoned.
  EXPECT_EQ(40 - 4 - 4 - 4, player->GetWeaponStock(0));
  EXPECT_EQ(20 - 2, player->GetWeaponStock(1)) << "the flagged bombs stay aboard a jettison";
  EXPECT_EQ(10 - 2 - 2, player->GetWeaponStock(2));
}

// With 8 fit pilots (the player is the ninth) and an effective strength of 12, three pilots join;
// after new aircraft the squadron fills up to its maximum pilots.
TEST_F(PilotTest, ReplacementsFillTheSquadronToItsStrength) {
  // A mercenary squadron above its strength draws up to its room for pilots: 5 x half.
  const struct {
    int newAircraft, mercenary, strength, joined;
  } cases[] = {{0, 0, 12, 3}, {4, 0, 12, 14 - 9}, {0, 1, 12, 3}, {0, 1, 5, 2}};
  for (const auto& c : cases) {
    StartPlayersFlight(c.mercenary ? "MercenaryUnit=TRUE\r\n" : "");
    for (int i = 0; i < 10; ++i) engine->SquadronRoster().AddCopy(PilotClass(pilotInfo("Pilot", i < 8 ? PILOT_FIT : PILOT_WOUNDED, 40)));
    player->m_Strength = static_cast<int16_t>(c.strength);
    player->m_Supply = 100;
    player->m_NewAircraft = c.newAircraft;
    ScriptedRND rnd({0.5f});
    engine->_ReplacePilots();
    EXPECT_EQ(10 + c.joined, engine->SquadronRoster().GetCount())
        << c.newAircraft << " new, mercenary " << c.mercenary << ", strength " << c.strength;
  }
}

// Another squadron's two aces fly its first positions: one shoots down one of the player's side's
// enemies and is then killed, the other bails out over his own field (back safely); a kill by a
// pilot who is no ace brings a new ace on the force's random ace chance.
TEST_F(PilotTest, TheOtherSquadronsAcesScoreAndFall) {
  StartPlayersFlight(squadron(2, 2, "StartAircraft=8\r\nExperience=70\r\nKnownAce[01].LastName=Volkov\r\n"
                                    "KnownAce[01].AirKills=12\r\nKnownAce[02].LastName=Orlov\r\nKnownAce[02].AirKills=7\r\n"));
  const_cast<ForceDefinition*>(engine->Definition().forces.GetAt(1))->allowRandomAces = 1;
  CampaignAirUnitClass* red = engine->GetForce(1)->GetAirUnit(0);
  ASSERT_EQ(2, red->CountAces(0));
  EXPECT_EQ(0, red->CountAces(1)) << "known aces wait for their date";
  {
    ScriptedRND rnd({0.5f});
    red->DailyUpdate(engine->CampaignDate());
  }
  ASSERT_EQ(2, red->CountAces(1));
  EXPECT_STREQ("Volkov", red->GetAce(0)->m_Info.lastName) << "most kills first";
  // RED's flight of four is the second flight of the mission.
  red->m_Active = 1;
  auto* flight = new AircraftMissionClass;
  engine->InitAircraftMission(flight);
  flight->m_StatusIndex = 1;
  engine->Data().m_Flights.Append(flight);
  red->AssignToMission(flight);
  flight->m_Size = 4;
  engine->ResetStatus();
  ASSERT_EQ(2, engine->Status().m_EntryCount);
  Flight().m_Alignment = kFriendly;
  Entry().m_StartMembers = Entry().m_LiveMembers = 4;
  for (int i = 0; i < 4; ++i) Entry().m_MemberIds[i] = 100 + i;
  MissionStatusEntry& e = engine->Status().m_Entries[1];
  e.m_StartMembers = e.m_LiveMembers = 4;
  for (int i = 0; i < 4; ++i) e.m_MemberIds[i] = 200 + i;
  MissionEventRecord bail = Event(MISSION_EVENT_LEFT_AIRCRAFT, 201, -1, 0, 1);
  bail.x = engine->World().GetTargetArea(Area("E1"))->m_Position.x;
  bail.y = engine->World().GetTargetArea(Area("E1"))->m_Position.y;
  Log({Event(MISSION_EVENT_DESTROYED, 200, 102, 0, 1), Event(MISSION_EVENT_AIRCRAFT_LOST, 200, -1, 0, 1), bail, Event(MISSION_EVENT_DESTROYED, 203, 103, 0, 1)});
  {
    ScriptedRND rnd({0.0f});
    red->ProcessMissionEvents(&engine->Status());
  }
  EXPECT_EQ(1, red->GetAceResult(0).airKills);
  EXPECT_EQ(PILOT_KILLED, red->GetAceResult(0).status);
  EXPECT_EQ(PILOT_FIT, red->GetAceResult(1).status) << "over his own area: back safely";
  EXPECT_EQ(2, red->m_AirKills);
  EXPECT_EQ(1, red->m_NewAce) << "5 + 70 - 60 percent";
  {
    ScriptedRND rnd({0.5f});
    red->EndTurn(nullptr, 0, 50, 50, 0);
  }
  ASSERT_EQ(3, red->CountAces(0));
  EXPECT_STREQ("Volkov", red->GetAce(0)->m_Info.lastName);
  EXPECT_EQ(13, red->GetAce(0)->m_Info.airKills);
  EXPECT_EQ(PILOT_KILLED, red->GetAce(0)->m_Info.status);
  EXPECT_EQ(4, red->m_NextPilotId) << "the new ace took id 3";
  for (int a = 0; a < 3; ++a) {
    const PilotClass* ace = red->GetAce(a);
    EXPECT_EQ(-1, ace->m_FlightPosition);
    if (ace->m_Id == 3) {
      EXPECT_LE(5, ace->m_Info.airKills) << "an ace from his first day";
    }
    if (ace->m_Id == 2) {
      EXPECT_EQ(1, ace->m_Info.missions) << "Orlov's first mission, back safely";
    }
  }
}

// A roster pilot with five air kills becomes an ace with the next id and stays one ace; the
// player's own entry goes at the next update.
TEST_F(PilotTest, ThePlayersSquadronListsItsAcesOnce) {
  StartPlayersFlight();
  PilotInfo hero = pilotInfo("Hero", 0, 60);
  hero.airKills = 5;
  engine->SquadronRoster().AddCopy(PilotClass(hero));
  PilotInfo rookie = pilotInfo("Rookie", 0, 10);
  rookie.airKills = 4;
  engine->SquadronRoster().AddCopy(PilotClass(rookie));
  PilotClass flagged(pilotInfo("Player", 0, 90));
  flagged.m_Remove = 1;
  player->Aces().AddCopy(flagged);
  player->UpdateAceList(engine->SquadronRoster());
  ASSERT_EQ(1, player->CountAces(0));
  EXPECT_STREQ("Hero", player->GetAce(0)->m_Info.lastName);
  EXPECT_EQ(1, player->GetAce(0)->m_Id);
  Pilot(0)->m_Info.airKills = 6;
  player->UpdateAceList(engine->SquadronRoster());
  ASSERT_EQ(1, player->CountAces(0)) << "the same pilot, refreshed";
  EXPECT_EQ(6, player->GetAce(0)->m_Info.airKills);
}

}  // namespace
