// The shipped campaign, Coast War, read by the campaign engine on the sample world (the real
// Landscape with the Harjuranta terrain, the real Entityhub with the aircraft, ground and weapon
// type lists of the run tree): every name resolves, the node graph is what its data file draws,
// and the graph is drawn to a picture for a person to look at (sample-graph.png beside the test).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <string>

#include "AirUnit.h"
#include "CampaignEngine.h"
#include "CampaignForce.h"
#include "CampaignTestSupport.h"
#include "CareerFile.h"
#include "GroundUnit.h"
#include "CampaignGlobals.h"
#include "MissionGlobals.h"
#include "SampleWorld.h"
#include "StrategicNode.h"

namespace {

class SampleCampaignTest : public ::testing::Test, protected SampleWorld {
 protected:
  SampleCampaignTest() : SampleWorld("campaign") {}
  void SetUp() override {
    StartWorld();
    if (HasFatalFailure()) return;
    mmg.campaigns = KESH_DATA_DIR "/Campaigns";
    std::filesystem::copy_file(KESH_DATA_DIR "/PilotData/SquadronList.ini", mmg.pilots + "/SquadronList.ini");
    engine = std::make_unique<CampaignEngineClass>();
    engine->Initialise();
  }
  void TearDown() override {
    if (engine) engine->ShutDown();
    engine.reset();
    StopWorld();
  }
  void StartCoastWar() {
    ASSERT_EQ(1, engine->cpeBuildCampaignList());
    const CampaignHeader h = campaigntest::CoastWarHeader();
    engine->cmpStartNewCamapign(&h);
  }
  int Area(const char* name) { return engine->World().FindTargetAreaByName(name); }
  std::string AreaName(int area) { return engine->World().GetTargetArea(area)->m_Name; }
  StrategicNodeClass* Node(const char* name) { return engine->_FindNodeByArea(Area(name)); }

  std::unique_ptr<CampaignEngineClass> engine;
};

TEST_F(SampleCampaignTest, EveryNameOfTheShippedCampaignResolves) {
  StartCoastWar();
  const CampaignDefinition& d = engine->Definition();
  EXPECT_FALSE(Logged("not found")) << Log();
  EXPECT_FALSE(Logged("leaves the campaign folder")) << Log();
  ASSERT_EQ(2, d.forces.GetCount());
  EXPECT_EQ(6, d.airUnits.GetCount());
  EXPECT_EQ(8, d.groundUnits.GetCount());
  EXPECT_EQ(1, d.carrierUnits.GetCount());
  EXPECT_EQ(12, d.nodes.GetCount());
  for (int f = 0; f < d.forces.GetCount(); ++f) {
    const ForceDefinition& force = *d.forces.GetAt(f);
    EXPECT_NE(-1, force.nation) << f;
    EXPECT_NE(-1, force.baseArea) << f;
    EXPECT_NE(0, force.side) << f;
    EXPECT_LE(2, force.phases.GetCount()) << f;
  }
  std::set<int> sides;
  for (int u = 0; u < d.airUnits.GetCount(); ++u) {
    const AirUnitDefinition& a = *d.airUnits.GetAt(u);
    EXPECT_NE(-1, a.type) << a.name;
    EXPECT_NE(-1, a.squadron) << a.name << ": a squadron of SquadronList.ini";
    EXPECT_NE(-1, a.baseArea) << a.name;
    EXPECT_LT(0, a.maxStrength) << a.name;
    EXPECT_TRUE(a.forceIndex == 0 || a.forceIndex == 1) << a.name;
    for (const WeaponStock& s : a.stocks) {
      EXPECT_TRUE(!s.quantity || s.type != -1) << a.name;
    }
    sides.insert(a.forceIndex);
  }
  EXPECT_EQ(2u, sides.size());
  EXPECT_STREQ("HavLLv 11", d.airUnits.GetAt(0)->name);
  EXPECT_EQ(1, d.airUnits.GetAt(2)->carrierBased);
  for (int u = 0; u < d.groundUnits.GetCount(); ++u) {
    const GroundUnitDefinition& g = *d.groundUnits.GetAt(u);
    EXPECT_NE(-1, g.type) << g.name;
    EXPECT_NE(-1, g.baseArea) << g.name;
    EXPECT_NE(-1, engine->msnFindFormation(g.formation)) << g.name;
    EXPECT_LT(0, g.maxStrength) << g.name;
  }
  EXPECT_NE(-1, d.carrierUnits.GetAt(0)->type) << "Tukialus";
  EXPECT_EQ(2, d.carrierUnits.GetAt(0)->tourCount);
  EXPECT_EQ(1, d.data.frontLinePresent);
  EXPECT_EQ(7, engine->World().m_ShownFrontLine.GetCount()) << "the campaign's line is the one shown";
  for (int t : {CTEXT_START_SCREEN, CTEXT_START_TEXT, CTEXT_AIRFIELD_PAGE, CTEXT_WIN_TEXT, CTEXT_LOSE_TEXT,
                CTEXT_STALL_TEXT, CTEXT_KIA_TEXT}) {
    const char* name = d.data.texts[t];
    EXPECT_TRUE(name[0]) << cmpTextKey(t);
    if (std::string(name).find(".txt") != std::string::npos) {
      EXPECT_TRUE(std::ifstream(std::string(KESH_DATA_DIR "/Campaigns/CoastWar/") + name).good()) << name;
    }
  }
  // The islanders' location is made neutral.
  EXPECT_EQ(g_Mission.neutral, engine->msnGetTargetAreaFlags(Area("Saari")) & g_Mission.sideMask);
  EXPECT_EQ(4, engine->CampaignDate().m_Month);
}

TEST_F(SampleCampaignTest, TheNodeGraphIsTheDataFilesRoadsAndIsDrawnForAPersonToSee) {
  StartCoastWar();
  ASSERT_EQ(12, engine->GetNodeCount());
  // Every road is listed at both of its ends.
  int links = 0;
  for (int n = 0; n < engine->GetNodeCount(); ++n) {
    StrategicNodeClass* node = engine->GetNode(n);
    ASSERT_EQ(node->GetDefinition()->connectionCount, node->GetNeighbourCount()) << AreaName(node->GetArea());
    for (int i = 0; i < node->GetNeighbourCount(); ++i) {
      EXPECT_NE(-1, node->GetNeighbour(i)->FindNeighbourIndex(node->GetArea()))
          << AreaName(node->GetArea()) << " - " << AreaName(node->GetNeighbourArea(i));
      ++links;
    }
  }
  EXPECT_EQ(40, links) << "20 roads";

  std::set<std::string> front;
  for (int n = 0; n < engine->GetNodeCount(); ++n)
    if (engine->GetNode(n)->IsFrontLineNode()) front.insert(AreaName(engine->GetNode(n)->GetArea()));
  EXPECT_EQ((std::set<std::string>{"Koivula", "Mantyla", "Rantala", "Kivikko", "Salmi", "Louhi"}), front);

  // Hops and distances towards RED's rear, as BLUE's armour counts them.
  EXPECT_EQ(1, Node("Mantyla")->HopsTo(Node("Kivikko"), 0));
  EXPECT_EQ(1, Node("Mantyla")->HopsTo(Node("Kivikko"), 1)) << "a neighbour, whatever its side";
  // The search's first branch from Mantyla runs west round through Harjuranta Field, Harjula,
  // Kallio, Koivula and Salmi before it meets the depot; every node it passed is spent, so the
  // count is 6 where the road through Kivikko is 2.
  EXPECT_EQ(6, Node("Mantyla")->HopsTo(Node("Eastern Depot"), 0));
  EXPECT_EQ(-1, Node("Mantyla")->HopsTo(Node("Eastern Depot"), 1)) << "not through RED's nodes";
  EXPECT_LT(0, Node("Kallio Radio")->HopsTo(Node("Vuorela"), 0));
  Node("Vuorela")->ComputeDistances(0);
  const struct {
    const char* area;
    int distance;
  } distances[] = {{"Vuorela", 0}, {"Eastern Depot", 1}, {"Itaranta Field", 1}, {"Kivikko", 2}, {"Salmi", 2},
                   {"Louhi", 2},   {"Mantyla", 3},       {"Koivula", 3},        {"Rantala", 3}, {"Harjuranta Field", 4},
                   {"Harjula", 4}, {"Kallio Radio", 4}};
  for (const auto& d : distances) EXPECT_EQ(d.distance, Node(d.area)->GetDistance(0)) << d.area;

  // The armour at Mantyla faces Kivikko from its base point west of the road.
  StrategicNodeClass* mantyla = Node("Mantyla");
  const Position2Class bp = mantyla->GetAttackPoint(mantyla->FindNeighbourIndex(Area("Kivikko")));
  EXPECT_DOUBLE_EQ(31000, bp.x);
  EXPECT_DOUBLE_EQ(20000, bp.y);

  // The picture: nodes by side, roads, the front line; the attack point marked.
  const std::string json = testTempPath("sample-graph.json");
  {
    std::ofstream out(json);
    out << "{\"title\": \"Coast War: strategic nodes, roads and the front line\", \"nodes\": [";
    for (int n = 0; n < engine->GetNodeCount(); ++n) {
      const StrategicNodeClass* node = engine->GetNode(n);
      const TargetAreaClass* a = engine->World().GetTargetArea(node->GetArea());
      const int side = node->GetCurrentFlags();
      out << (n ? "," : "") << "{\"name\": \"" << a->m_Name << "\", \"x\": " << a->m_Position.x << ", \"y\": "
          << a->m_Position.y << ", \"side\": \""
          << (side & g_Mission.friendly ? "friendly" : side & g_Mission.enemy ? "enemy" : "neutral") << "\"}";
    }
    out << "], \"links\": [";
    bool first = true;
    for (int n = 0; n < engine->GetNodeCount(); ++n)
      for (int i = 0; i < engine->GetNode(n)->GetNeighbourCount(); ++i)
        for (int m = n + 1; m < engine->GetNodeCount(); ++m)
          if (engine->GetNode(n)->GetNeighbour(i) == engine->GetNode(m)) {
            out << (first ? "" : ",") << "[" << n << "," << m << "]";
            first = false;
          }
    out << "], \"lines\": [{\"points\": [";
    first = true;
    ListClass& line = engine->World().m_ShownFrontLine;
    for (int ok = line.First(); ok; ok = line.Next()) {
      const auto* p = static_cast<const Position2Class*>(line.GetCurrent());
      out << (first ? "" : ",") << "[" << p->x << "," << p->y << "]";
      first = false;
    }
    out << "]}], \"marks\": [{\"x\": " << bp.x << ", \"y\": " << bp.y << "}]}";
  }
  const std::string picture = KESH_TEST_PICTURES "/sample-graph.png";
  ASSERT_EQ(0, std::system((std::string(KESH_PYTHON) + " " + KESH_DRAW_GRAPH + " '" + json + "' '" + picture + "'").c_str()));
  EXPECT_TRUE(std::ifstream(picture).good());
}

// The shipped campaign's forces and units, then a month of days (each force's daily update,
// the attacker's attack, each force's result and end of turn) from one seed: every unit that
// takes part stands where it may, every node's occupant stands on it, and the forces' and
// units' values stay within 0 to 100.
TEST_F(SampleCampaignTest, AMonthOfDaysKeepsEveryUnitWhereItMayStand) {
  StartCoastWar();
  ASSERT_EQ(2, engine->GetForceCount());
  EXPECT_EQ(3, engine->GetForce(0)->GetAirUnitCount());
  EXPECT_EQ(3, engine->GetForce(1)->GetAirUnitCount());
  EXPECT_EQ(4, engine->GetForce(0)->GetGroundUnitCount());
  EXPECT_EQ(4, engine->GetForce(1)->GetGroundUnitCount());
  EXPECT_EQ(1, engine->GetForce(0)->GetCarrierUnitCount());
  EXPECT_EQ(1, Node("Kallio Radio")->IsBaseNode());
  EXPECT_EQ(1, Node("Vuorela")->IsBaseNode());
  EXPECT_EQ(3, Node("Mantyla")->GetDistance(0)) << "hops towards RED's rear";
  EXPECT_EQ(2, Node("Mantyla")->GetDistance(1)) << "RED counts towards Kallio Radio";
  g_Shell.rnd->rndSetSeed(1975);
  engine->GetForce(1)->m_HasInitiative = 1;
  int attacks = 0;
  for (int day = 0; day < 30; ++day) {
    attacks += campaigntest::RunForcesDay(*engine);
    for (int f = 0; f < 2; ++f) {
      const CampaignForceClass* force = engine->GetForce(f);
      EXPECT_TRUE(force->m_Supply >= 0 && force->m_Supply <= 100 && force->m_Morale >= 0 && force->m_Morale <= 100) << day;
      EXPECT_TRUE(force->GetAirDefenseLevel() >= 0 && force->GetAirDefenseLevel() <= 3) << day;
      for (int u = 0; u < force->GetGroundUnitCount(); ++u) {
        const CampaignGroundUnitClass* g = force->GetGroundUnit(u);
        for (int v : {g->m_Supply, g->m_Morale, g->m_Experience, g->m_Intelligence}) EXPECT_TRUE(v >= 0 && v <= 100) << g->GetName();
        EXPECT_TRUE(!g->m_Active || (g->GetNode() && g->GetNode()->GetOccupant() == g)) << g->GetName() << " on day " << day;
      }
      for (int u = 0; u < force->GetAirUnitCount(); ++u) {
        const CampaignAirUnitClass* a = force->GetAirUnit(u);
        EXPECT_TRUE(!a->m_Active || a->m_Location != -1) << a->GetName() << " on day " << day;
        EXPECT_LE(a->m_Strength, CAMPAIGN_SLOTS) << a->GetName();
      }
    }
    for (int n = 0; n < engine->GetNodeCount(); ++n) {
      const CampaignGroundUnitClass* g = engine->GetNode(n)->GetOccupant();
      EXPECT_TRUE(!g || engine->GetNode(n)->GetArea() == g->m_Location) << (g ? g->GetName() : "");
    }
  }
  EXPECT_GT(attacks, 0) << "RED attacks on some days";
}

// A saved mission flown under the campaign's mission manager: the start paints the pilot's
// career air kills (a .plt written by Python's struct) on the player's aircraft.
TEST_F(SampleCampaignTest, TheMissionStartPaintsTheCareerAirKillsOnThePlayersAircraft) {
  missiontest::writeFile(dir.File("FormationList.ini"),
                         "[ObjectList]\r\nModule000=Echelon.dll\r\nModule001=Marchline.dll\r\n"
                         "Group000=EchelonGroup\r\nGroup001=MarchlineGroup\r\n");
  obj->objLoadObjectList(dir.File("FormationList.ini").c_str());
  // The engine again, now that the formation classes are known.
  engine->ShutDown();
  engine = std::make_unique<CampaignEngineClass>();
  engine->Initialise();
  core.interfaces.ifmRegisterInterface("MSN", static_cast<MSNInterface*>(engine.get()), nullptr);
  mmg.pilotList = dir.File("PilotData/PilotList.ini");
  missiontest::writeFile(mmg.pilotList,
                         "[CurrentPilot]\r\nPilotID=7\r\n[Pilot001]\r\nPilotID=7\r\nFilename=Ace.plt\r\n");
  ASSERT_EQ(0, writeCareerFileWithPython(KESH_PYTHON, dir.File("PilotData/Ace.plt"), "Aho", 40, 0, 23, 6));
  engine->msnLoadMission("Runway");
  ASSERT_EQ(1, engine->HasValidMission()) << Log();
  obj->objBeginFlight();
  const int started = engine->msnStartMission();
  AircraftMissionClass* player = engine->GetAircraftMission(engine->Data().m_PlayerFlight);
  ASSERT_TRUE(player);
  EXPECT_EQ(23, player->m_Aircraft[engine->Data().m_PlayerPosition].textureKey[3]);
  EXPECT_EQ(1, started) << Log();
  engine->msnEndMission();
  engine->msnCleanupMission();
  obj->objEndFlight();
  core.interfaces.ifmUnregisterInterface("MSN");
}

}  // namespace
