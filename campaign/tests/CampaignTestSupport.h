// The campaign engine in the test process, on the mission core's fakes: a terrain whose target
// files lie in the test's folder, a nation list of BLUE and RED, the aircraft, ground and weapon
// type lists by name, and the mission manager's folders (campaigns among them) in the test's
// own folder. Each test writes its campaign files and starts the engine.
#pragma once
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "CampaignEngine.h"
#include "CampaignForce.h"
#include "CampaignGlobals.h"
#include "MissionTestSupport.h"
#include "AirUnit.h"
#include "CarrierUnit.h"
#include "GroundUnit.h"
#include "StrategicNode.h"
#include "interfaces/weapons.h"

namespace campaigntest {

// A hand-drawn graph: areas (km) with their sides, roads between them, a front line (km) and the
// two forces' base areas.
struct GraphArea {
  const char* name;
  double x, y;
  bool friendly;
  const char* target = "Depot";  // the area's one target
};
struct Graph {
  const char* name;
  std::vector<GraphArea> areas;
  std::vector<std::pair<const char*, const char*>> roads;
  std::vector<std::pair<double, double>> line;
  const char *friendlyBase, *enemyBase;
};

using missiontest::kEnemy;
using missiontest::kFriendly;
using missiontest::kNeutral;

// Types that fly every mission (as primary roles unless told otherwise), with the sample jets'
// radii and speed.
class CampaignAircraftTypes : public missiontest::FakeAircraftTypes {
 public:
  int TestTypeFlag(int, int, int primaryOnly) override { return primaryOnly ? primary : 1; }
  int primary = 1;
};

// Weapons with records: each name gets a record of its own (the test fills the fields).
class CampaignWeaponTypes : public missiontest::FakeWeaponTypes {
 public:
  int GetType(int i, WeaponTypeRecord** out) override {
    records.resize(names.size());
    WeaponTypeRecord* r = i >= 0 && i < GetCount() ? &records[static_cast<size_t>(i)] : nullptr;
    if (r) strCopy(r->name, names[static_cast<size_t>(i)].c_str(), sizeof r->name);
    if (out) *out = r;
    return r ? 1 : 0;
  }
  WeaponTypeRecord& Record(int i) {
    records.resize(names.size());
    return records[static_cast<size_t>(i)];
  }
  std::vector<WeaponTypeRecord> records;
};

// Knows the sample terrain's name, as the terrain engine answers for installed terrains.
class CampaignTER : public missiontest::FakeTER {
 public:
  int terFindTerrain(const char* name) override { return strEqual(name, "Harjuranta", 0) ? 0 : -1; }
};

// One day of the forces as the turn runs them around a mission: each force's daily update, the
// attacker's attacking units, each force's result (the front active, a neutral rating) and its
// end of turn; the calendar one day on. The number of forces that chose an attack.
inline int RunForcesDay(CampaignEngineClass& engine) {
  const DateClass today = engine.CampaignDate();
  engine._TakeAlignmentSnapshot();
  engine._CountAirfieldUsage();
  for (int f = 0; f < engine.GetForceCount(); ++f) {
    CampaignForceClass* force = engine.GetForce(f);
    force->ResetForMission();
    force->ClearAttackTargets();
    force->DailyUpdate(today);
    force->AttachCarrierSquadrons();
  }
  for (int n = 0; n < engine.GetNodeCount(); ++n) engine.GetNode(n)->RefreshSide();
  int attacks = 0;
  for (int f = 0; f < engine.GetForceCount(); ++f) {
    CampaignForceClass* force = engine.GetForce(f);
    if (force->m_HasInitiative && force->CheckGroundOffensive()) attacks += force->ChooseOffensiveUnits() >= 0;
  }
  for (int f = 0; f < engine.GetForceCount(); ++f) engine.GetForce(f)->GetForceResult(nullptr, 1, 100, engine.AirfieldUsage().data());
  for (int f = 0; f < engine.GetForceCount(); ++f) engine.GetForce(f)->EndTurn(nullptr);
  engine._FreeAlignmentSnapshot();
  DateClass next = today;
  next.NextDay();
  engine.SetCampaignDate(next);
  return attacks;
}

// The header the campaign screen fills for a new Coast War with HavLLv 11 at normal settings.
inline CampaignHeader CoastWarHeader() {
  CampaignHeader h{};
  strCopy(h.pilotName, "Ace Pilot", sizeof h.pilotName);
  strCopy(h.campaignName, "Coast War", sizeof h.campaignName);
  strCopy(h.service, "BLUE", sizeof h.service);
  strCopy(h.unitName, "HavLLv 11", sizeof h.unitName);
  h.difficulty = 1;
  h.length = CAMPAIGN_NORMAL;
  h.aircraftSupplyLevel = CAMPAIGN_SUPPLY_NORMAL;
  h.weaponSupplyLevel = CAMPAIGN_SUPPLY_NORMAL;
  return h;
}

// The mission's status as the mission core leaves it after a flight: an entry per flight and
// ground group with every member home, the entries' words alternating success and failure at
// half value, the mission rated, the player's flight's word and value as given.
inline void ReportFlownMission(CampaignEngineClass& engine, int rating, int status, int value, float seconds) {
  engine.ResetStatus();
  MissionStatusClass* s = nullptr;
  engine.msnGetMissionStatus(&s);
  if (!s) return;
  const int flights = engine.Data().m_Flights.GetCount();
  s->m_FirstGroundEntry = static_cast<int16_t>(flights);
  for (int e = 0; e < s->m_EntryCount; ++e) {
    MissionStatusEntry& entry = s->m_Entries[e];
    const int size = e < flights ? engine.GetAircraftMission(e)->m_Size : engine.GetGroundMission(e - flights)->m_Size;
    entry.m_LiveMembers = entry.m_StartMembers = static_cast<int16_t>(size);
    engine.msnSetFlightStatus(e, e % 3 == 0 ? 1 : 2, 50);
  }
  s->m_Result = static_cast<int16_t>(rating);
  s->m_Score = static_cast<int16_t>(rating * 100);
  s->m_EndElapsedTime = seconds;
  if (engine.Data().m_PlayerFlight >= 0) engine.msnSetFlightStatus(engine.Data().m_PlayerFlight, status, value);
}

// One turn as the campaign screens run it: the next mission, its report, the result and the
// update. The result's code.
inline int RunTurn(CampaignEngineClass& engine, int rating, int status, int value, float seconds) {
  engine.cmpCreateNextMission();
  ReportFlownMission(engine, rating, status, value, seconds);
  int32_t* result = nullptr;
  engine.cmpGetCampaignResult(&result);
  const int code = result ? result[0] : -1;
  engine.cmpUpdateCampaign();
  return code;
}

// Two fields each side, the west's a runway, and a front line between them.
inline const Graph kFieldsGraph = {"fields",
                                   {{"Wb", -10, 10, true}, {"W1", 0, 0, true, "Runway"}, {"E1", 10, 0, false}, {"Eb", 20, 10, false}},
                                   {{"Wb", "W1"}, {"W1", "E1"}, {"Eb", "E1"}},
                                   {{5, -30}, {5, 50}},
                                   "Wb",
                                   "Eb"};

// Everything a save keeps of the running campaign, a line a field, so that two campaigns compare
// field by field and a difference names its field.
inline std::string DescribeCampaign(CampaignEngineClass& e) {
  std::string out;
  char line[2048];
  auto put = [&](const char* format, auto... values) {
    snprintf(line, sizeof line, format, values...);
    out += line;
    out += '\n';
  };
  const CampaignHeader& h = e.Header();
  put("head %s|%s|%s|%s diff %d len %d supply %d/%d", h.pilotName, h.campaignName, h.service, h.unitName, h.difficulty,
      h.length, h.aircraftSupplyLevel, h.weaponSupplyLevel);
  put("date %d/%d/%d", e.CampaignDate().m_Year, e.CampaignDate().m_Month, e.CampaignDate().m_Day);
  const TimeClass& t = e.CampaignTime();
  put("time %d:%d:%d +%d random %d weather %d missions %d type %d initiative %d", t.m_Hour, t.m_Minute, t.m_Second,
      t.m_Days, e.GetRandomTime(), e.GetWeatherChoice(), e.GetMissionCounter(), e.GetPlayerMissionType(),
      e.GetInitiativeForce());
  if (const TargetSnapshotClass* s = e.GetTargetSnapshot()) {
    unsigned sum = 0;
    for (uint8_t b : s->Encode()) sum = sum * 31 + b;
    put("snapshot %d areas %d targets sum %u", s->m_Areas.GetCount(), s->m_Targets.GetCount(), sum);
  }
  auto pilot = [&](const char* what, const PilotClass* p) {
    const PilotInfo& i = p->m_Info;
    put("%s %s %s rank %d missions %d kills %d/%d status %d exp %d fatigue %d skill %d/%d morale %d/%d id %d", what,
        i.lastName, i.firstName, i.rank, i.missions, i.airKills, i.groundKills, i.status, i.experience, i.fatigue,
        p->m_SkillLevel, p->m_SkillValue, p->m_MoraleA, p->m_MoraleB, p->m_Id);
  };
  for (int n = 0; n < e.SquadronRoster().GetCount(); ++n) {
    PilotClass* p = nullptr;
    e.SquadronRoster().GetAt(n, &p);
    pilot("roster", p);
  }
  auto head = [&](const char* kind, const CampaignUnitClass& u) {
    put("  %s %s active %d op %d gone %d destroyed %d str %d sup %d mor %d exp %d int %d mission %d reeq %d loc %d type %d",
        kind, u.GetName(), u.m_Active, u.m_Operational, u.m_Gone, u.m_Destroyed, u.m_Strength, u.m_Supply, u.m_Morale,
        u.m_Experience, u.m_Intelligence, u.m_Mission, u.m_Reequipped, u.m_Location, u.m_Type);
  };
  for (int f = 0; f < e.GetForceCount(); ++f) {
    CampaignForceClass& c = *e.GetForce(f);
    put("force %d init %d offensive %d phase %d primary %d morale %d supply %d changes %d/%d remainder %d wait %d ad %d",
        f, c.m_HasInitiative, c.m_GroundOffensive, c.m_Phase, c.m_OffensiveUnits[0], c.m_Morale, c.m_Supply,
        c.m_MoraleChange, c.m_SupplyChange, c.m_NumberingRemainder, c.m_CounterWait, c.m_AirDefenseLevel);
    put("  dates %d/%d/%d %d/%d/%d %d/%d/%d roles %d %d %d %d", c.m_LastAircraftReplacement.m_Year,
        c.m_LastAircraftReplacement.m_Month, c.m_LastAircraftReplacement.m_Day, c.m_LastGroundReplacement.m_Year,
        c.m_LastGroundReplacement.m_Month, c.m_LastGroundReplacement.m_Day, c.m_LastWeaponResupply.m_Year,
        c.m_LastWeaponResupply.m_Month, c.m_LastWeaponResupply.m_Day, c.m_RoleTypes[0], c.m_RoleTypes[1],
        c.m_RoleTypes[2], c.m_RoleTypes[3]);
    for (int i = 0; i < c.GetAirUnitCount(); ++i) {
      CampaignAirUnitClass& a = *c.GetAirUnit(i);
      head("air", a);
      put("    player %d pilots %d level %d funds %.2f tex %s carrier %d/%d kills %d/%d rebase %d upgrade %d next %d",
          a.m_Player, a.m_Pilots, a.m_SupplyLevel, a.GetFunds(), a.m_Texture, a.m_CarrierBased, a.m_CarrierNumber,
          a.m_AirKills, a.m_GroundKills, a.m_LastRebase, a.m_LastUpgrade, a.m_NextPilotId);
      if (a.IsPlayer())
        for (const WeaponStock& s : a.Stocks()) put("    stock %d x %d", s.type, s.quantity);
      for (int k = 0; k < CAMPAIGN_SLOTS; ++k) {
        const AircraftSlot& s = a.GetSlot(k);
        if (s.inService)
          put("    slot %d: tex %d type %d no %d nation %d sq %d dmg %d", k, s.textureSet, s.type, s.number, s.nation,
              s.squadron, s.damage);
      }
      for (int n = 0; n < a.CountAces(0); ++n) pilot("    ace", a.GetAce(n));
    }
    for (int i = 0; i < c.GetGroundUnitCount(); ++i) {
      CampaignGroundUnitClass& g = *c.GetGroundUnit(i);
      head("ground", g);
      put("    attack %d via %d tex %s", g.m_AttackTarget, g.m_AttackConnection, g.m_Texture);
    }
    for (int i = 0; i < c.GetCarrierUnitCount(); ++i) {
      CampaignCarrierUnitClass& k = *c.GetCarrierUnit(i);
      head("carrier", k);
      put("    tours %d current %d tex %s", k.m_TourState, k.m_CurrentTour, k.m_Texture);
    }
  }
  ListClass& front = e.World().m_ShownFrontLine;
  for (int ok = front.First(); ok; ok = front.Next()) {
    const auto* p = static_cast<const Position2Class*>(front.GetCurrent());
    put("front %.3f %.3f", p->x, p->y);
  }
  put("shown %d..%d", e.World().m_ShownStartShow, e.World().m_ShownEndShow);
  for (int text = CTEXT_AIRFIELD_PAGE; text < CTEXT_COUNT; ++text) put("text %d %s", text, e.GetActiveText(text));
  return out;
}

// The lines in which two descriptions differ; empty when they are the same.
inline std::string DescriptionDifference(const std::string& a, const std::string& b) {
  std::istringstream x(a), y(b);
  std::string l, r, out;
  for (int n = 1;; ++n) {
    const bool left = static_cast<bool>(std::getline(x, l)), right = static_cast<bool>(std::getline(y, r));
    if (!left && !right) break;
    if (l != r) out += "line " + std::to_string(n) + ":\n  " + l + "\n  " + r + "\n";
    l.clear();
    r.clear();
  }
  return out;
}

class CampaignTest : public missiontest::MissionTest {
 protected:
  void SetUp() override {
    MissionTest::SetUp();
    g_Mission = MissionGlobals{};
    aircraftTypes.Add("Tiira", "BLUE");
    aircraftTypes.Add("Kestrel", "RED");
    for (auto& t : aircraftTypes.types) {
      t->mission.normalMissionRadius = 250;
      t->mission.maxMissionRadius = 400;
      t->flightControl.cruiseSpeed = 230;
      t->mission.serviceStart.m_Year = 1969;
      t->mission.serviceEnd.m_Year = 1995;
    }
    groundTypes.names = {"Rynnakko", "Kuormuri", "Tukialus"};
    weaponTypes.names = {"Dart", "Pommi250", "Neula"};
    obj.lists[0] = static_cast<JetbodyTypeListClass*>(&aircraftTypes);
    obj.lists[1] = static_cast<LandunitTypeListClass*>(&groundTypes);
    obj.lists[2] = static_cast<RocketunitTypeListClass*>(&weaponTypes);
    mmg.control = dir.File("Flight");
    mmg.missions = dir.File("Missions");
    mmg.pilots = dir.File("PilotData");
    mmg.campaigns = dir.File("Campaigns");
    for (const std::string* d : {&mmg.control, &mmg.missions, &mmg.pilots, &mmg.campaigns})
      std::filesystem::create_directories(*d);
    Write("Flight/MissionControl.ini", "[MissionControl]\r\nNationList=Nations.ini\r\nFormationFile=Formations.ini\r\n");
    Write("Flight/Nations.ini",
          "[Nation001]\r\nName=BLUE\r\nAlignment=FRIENDLY\r\n[Nation002]\r\nName=RED\r\nAlignment=ENEMY\r\n");
    Write("Flight/Formations.ini", "[FormationType001]\r\nName=Column\r\n");
    Write("PilotData/SquadronList.ini",
          "[Squadron001]\r\nName=HavLLv 11\r\nNation=BLUE\r\n[Squadron002]\r\nName=IAP 3\r\nNation=RED\r\n");
    terrain.SetFiles(dir.File("Terrain"), "Targets.ini", "Types.ini", "");
    std::filesystem::create_directories(dir.File("Terrain"));
    for (const char* tag : {"OBJ", "TER", "MMG", "TXT", "SND"}) m_Registered.push_back(tag);
    core.interfaces.ifmRegisterInterface("OBJ", static_cast<OBJInterface*>(&obj), nullptr);
    core.interfaces.ifmRegisterInterface("TER", static_cast<TERInterface*>(&terrain), nullptr);
    core.interfaces.ifmRegisterInterface("MMG", static_cast<MMGInterface*>(&mmg), nullptr);
    core.interfaces.ifmRegisterInterface("TXT", static_cast<TXTInterface*>(&txt), nullptr);
    core.interfaces.ifmRegisterInterface("SND", static_cast<SNDInterface*>(&snd), nullptr);
  }
  void TearDown() override {
    if (engine) engine->ShutDown();
    engine.reset();
    for (const char* tag : m_Registered) core.interfaces.ifmUnregisterInterface(tag);
    MissionTest::TearDown();
  }
  // The terrain's target areas (types Depot and Runway are always there).
  void WriteTargets(const std::string& areas) {
    Write("Terrain/Types.ini",
          "[TargetType001]\r\nName=Depot\r\nTargetType=WAREHOUSE\r\nTargetValue=10\r\n"
          "[TargetType002]\r\nName=Runway\r\nTargetType=LARGE_RUNWAY\r\n"
          "[TargetType003]\r\nName=Radar\r\nTargetType=EW_RADAR\r\nTargetValue=10\r\n");
    Write("Terrain/Targets.ini", areas);
  }
  // A campaign folder with its campaign file and data file.
  void WriteCampaign(const std::string& folder, const std::string& campaignFile, const std::string& dataFile,
                     const std::string& dataName = "Data.ini") {
    Write("Campaigns/" + folder + "/" + folder + ".INI", campaignFile);
    if (!dataFile.empty()) Write("Campaigns/" + folder + "/" + dataName, dataFile);
  }
  // The campaign file of a campaign on the sample terrain with one BLUE unit section.
  static std::string CampaignFile(const std::string& name, const std::string& extra = "") {
    return "[CampaignData]\r\nCampaignName=" + name + "\r\nCampaignMap=Harjuranta\r\nDataFile=Data.ini\r\n" +
           "Service001=BLUE\r\n" + extra;
  }
  CampaignEngineClass& Start() {
    if (engine) engine->ShutDown();
    engine = std::make_unique<CampaignEngineClass>();
    engine->Initialise();
    return *engine;
  }
  // Lists the campaigns and reads the definition of the named one, as a new campaign does.
  CampaignEngineClass& Load(const std::string& name, int newCampaign = 1) {
    CampaignEngineClass& e = engine ? *engine : Start();
    e.cpeBuildCampaignList();
    e._LoadDefinition(name.c_str(), newCampaign);
    return e;
  }

  // The graph's areas and nodes, two forces (BLUE friendly, RED enemy) with the data's extra
  // sections (units), the line as the working front line, the areas' sides of 4/12/1975 copied
  // into the nodes.
  void Build(const Graph& g, const std::string& extra = "", const std::string& campaignExtra = "") {
    std::string areas, nodes;
    int n = 1;
    for (const GraphArea& a : g.areas) {
      char s[256];
      snprintf(s, sizeof s, "[TargetArea%03d]\r\nName=%s\r\nPosition=%.0f,%.0f\r\nAlignment=%s\r\nTarget[001].Type=%s\r\n",
               n, a.name, a.x * 1000, a.y * 1000, a.friendly ? "FRIENDLY" : "ENEMY", a.target);
      areas += s;
      snprintf(s, sizeof s, "[StrategicNode%03d]\r\nArea=%s\r\n", n, a.name);
      nodes += s;
      int c = 1;
      for (const auto& [from, to] : g.roads) {
        const char* other = std::string(from) == a.name ? to : std::string(to) == a.name ? from : nullptr;
        if (!other) continue;
        snprintf(s, sizeof s, "ConnectTo[%03d].Target=%s\r\n", c++, other);
        nodes += s;
      }
      ++n;
    }
    WriteTargets(areas);
    std::string data = std::string("[Force001]\r\nAlignment=FRIENDLY\r\nNation=BLUE\r\nBaseArea=") + g.friendlyBase +
                       "\r\n[Force002]\r\nAlignment=ENEMY\r\nNation=RED\r\nBaseArea=" + g.enemyBase + "\r\n[FrontLine]\r\n";
    int p = 1;
    for (const auto& [x, y] : g.line) {
      char s[96];
      snprintf(s, sizeof s, "Position[%03d]=%.0f,%.0f\r\n", p++, x * 1000, y * 1000);
      data += s;
    }
    WriteCampaign("Graph", CampaignFile("Graph", campaignExtra), data + nodes + extra);
    if (engine) engine->ShutDown();
    engine.reset();
    Load("Graph");
    engine->SetCampaignDate(DateClass{}.Set(1975, 4, 12));
    engine->World().SetMissionDate(engine->CampaignDate());
    engine->_CreateStrategicNodes();
    engine->_CreateForces();
    Refresh();
  }
  void Refresh() {
    for (int n = 0; n < engine->GetNodeCount(); ++n) engine->GetNode(n)->RefreshSide();
  }
  int Area(const char* name) { return engine->World().FindTargetAreaByName(name); }
  std::string Log() const {
    std::string all;
    for (const std::string& l : capture.lines) all += l + "\n";
    return all;
  }
  StrategicNodeClass* NodeOf(const char* name) { return engine->_FindNodeByArea(Area(name)); }
  Position2Class At(const char* name) { return engine->World().GetTargetArea(Area(name))->m_Position; }
  std::vector<Position2Class> Line() {
    std::vector<Position2Class> points;
    ListClass& line = engine->FrontLine();
    for (int ok = line.First(); ok; ok = line.Next()) points.push_back(*static_cast<Position2Class*>(line.GetCurrent()));
    return points;
  }

  CampaignAircraftTypes aircraftTypes;
  CampaignWeaponTypes weaponTypes;
  missiontest::FakeMMG mmg;
  CampaignTER terrain;  // registered as TER in place of the mission tests' own
  NullTXT txt;
  NullSND snd;
  std::unique_ptr<CampaignEngineClass> engine;

 private:
  std::vector<const char*> m_Registered;
};

}  // namespace campaigntest
