// One campaign day's force and unit update (every force's daily update, the attacker's choice of
// its attacking units, every force's result and end of turn) on the sample campaign, Coast War on
// the Harjuranta targets, and on a campaign ten times its size (nodes and units), generated here.
// Interleaved with each day, the reference: one bare pass over the same units and nodes (each
// unit's values read, each node's neighbours walked), what the least per-day bookkeeping costs.
// Reported: the day and the pass in ms, their ratio, and the large day per sample day (linear
// when near 10). The same for a whole turn as the campaign screens run it: the next mission
// made (the forces' day, the tasking, the flights finished), its status reported, the result and
// the update (without the save's write, whose cost is the disk's).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "AirUnit.h"
#include "BenchTiming.h"
#include "CampaignForce.h"
#include "CampaignTestSupport.h"
#include "CarrierUnit.h"
#include "GroundUnit.h"
#include "StrategicNode.h"

namespace {

using namespace campaigntest;

constexpr int kDays = 60;
constexpr int kTurns = 20;

class BenchCampaign : public CampaignTest {
 public:
  void TestBody() override {}
  void OpenSample() {
    SetUp();
    groundTypes.names = {"Rynnakko", "Kuormuri", "Tukialus"};
    terrain.SetFiles(KESH_DATA_DIR "/Terrain/Harjuranta", "HarjurantaTargets.ini", "HarjurantaTypes.ini", "");
    mmg.campaigns = KESH_DATA_DIR "/Campaigns";
    Write("PilotData/SquadronList.ini", missiontest::readFile(KESH_DATA_DIR "/PilotData/SquadronList.ini"));
    StartCampaign("Coast War");
  }
  // Ten columns of twelve nodes, BLUE's five on the west, RED's five on the east; a base behind
  // each side; 30 squadrons, 40 ground units and 5 carriers a side.
  void OpenLarge() {
    SetUp();
    std::string areas, nodes, units;
    const int columns = 10, rows = 12;
    auto name = [](int c, int r) { return "N" + std::to_string(c) + "_" + std::to_string(r); };
    int n = 1;
    for (int c = 0; c < columns; ++c)
      for (int r = 0; r < rows; ++r, ++n) {
        char s[256];
        snprintf(s, sizeof s, "[TargetArea%03d]\r\nName=%s\r\nPosition=%d,%d\r\nAlignment=%s\r\nTarget[001].Type=Depot\r\n", n,
                 name(c, r).c_str(), 5000 + 10000 * c, 5000 + 10000 * r, c < columns / 2 ? "FRIENDLY" : "ENEMY");
        areas += s;
        nodes += "[StrategicNode" + std::string(n < 10 ? "00" : n < 100 ? "0" : "") + std::to_string(n) + "]\r\nArea=" +
                 name(c, r) + "\r\n";
        int k = 1;
        for (const auto& [dc, dr] : std::vector<std::pair<int, int>>{{-1, 0}, {1, 0}, {0, -1}, {0, 1}}) {
          if (c + dc < 0 || c + dc >= columns || r + dr < 0 || r + dr >= rows) continue;
          nodes += "ConnectTo[00" + std::to_string(k++) + "].Target=" + name(c + dc, r + dr) + "\r\n";
        }
      }
    WriteTargets(areas);
    auto section = [](const char* kind, int n) {
      char s[32];
      snprintf(s, sizeof s, "[%s%03d]\r\n", kind, n);
      return std::string(s);
    };
    for (int u = 0; u < 60; ++u)
      units += section("AirUnit", u + 1) + "UnitName=Sq" + std::to_string(u) + "\r\nForceID=" + std::to_string(1 + u % 2) +
               "\r\nBaseArea=" + name(u % 2 ? columns - 1 : 0, u / 2 % rows) + "\r\nAircraftType=" + (u % 2 ? "Kestrel" : "Tiira") +
               "\r\nMaxAircraft=12\r\nStartAircraft=10\r\nMaxPilots=12\r\nExperience=50\r\nMorale=60\r\nSupply=70\r\n"
               "Intelligence=30\r\nMissionChance[CAP]=30\r\nMissionChance[STRIKE]=30\r\n";
    for (int u = 0; u < 80; ++u)
      units += section("GroundUnit", u + 1) + "UnitName=G" + std::to_string(u) + "\r\nForceID=" + std::to_string(1 + u % 2) +
               "\r\nBaseArea=" + name(u % 2 ? columns / 2 + u / 2 / rows % 2 : columns / 2 - 1 - u / 2 / rows % 2, u / 2 % rows) +
               "\r\nLandunitType=Rynnakko\r\nMaxObjects=12\r\nStartObjects=10\r\nFormation=Column\r\nExperience=50\r\n"
               "Morale=70\r\nSupply=80\r\nIntelligence=30\r\n";
    for (int u = 0; u < 10; ++u)
      units += section("CarrierUnit", u + 1) + "UnitName=C" + std::to_string(u) + "\r\nForceID=" + std::to_string(1 + u % 2) +
               "\r\nBaseArea=" + name(u % 2 ? columns - 1 : 0, u) + "\r\nCarrierType=Tukialus\r\nCarrierNumber=" + std::to_string(u) +
               "\r\nTour[01].StartDate=1/1/1975\r\nTour[01].RetireDate=12/31/1975\r\n";
    const std::string data =
        "[CampaignData]\r\nStartDate=4/12/1975\r\nForceWithInitiative=2\r\nMaxMissions=1000\r\n"
        "[Force001]\r\nAlignment=FRIENDLY\r\nNation=BLUE\r\nBaseArea=" + name(0, rows / 2) +
        "\r\nMorale=70\r\nSupply=75\r\nNormalSupplyRate=4\r\nOffensiveSupplyRate=-5\r\nDefensiveSupplyRate=-2\r\n"
        "SupplyForOffensive=60\r\nAircraftReplacementTime=7\r\nAircraftReplacement=8\r\nGroundUnitReplacementTime=7\r\n"
        "GroundUnitReplacement=10\r\nWeaponResupplyTime=5\r\nAirOffensive[001].Primary=WAREHOUSE\r\n"
        "[Force002]\r\nAlignment=ENEMY\r\nNation=RED\r\nBaseArea=" + name(columns - 1, rows / 2) +
        "\r\nMorale=80\r\nSupply=85\r\nNormalSupplyRate=4\r\nOffensiveSupplyRate=-6\r\nDefensiveSupplyRate=-3\r\n"
        "SupplyForOffensive=55\r\nAircraftReplacementTime=10\r\nAircraftReplacement=6\r\nGroundUnitReplacementTime=7\r\n"
        "GroundUnitReplacement=16\r\nWeaponResupplyTime=7\r\nAirOffensive[001].Primary=WAREHOUSE\r\n";
    WriteCampaign("Large", CampaignFile("Large"), data + units + nodes);
    StartCampaign("Large");
  }
  void StartCampaign(const char* name) {
    Start();
    engine->cpeBuildCampaignList();
    CampaignHeader h{};
    strCopy(h.campaignName, name, sizeof h.campaignName);
    strCopy(h.service, "BLUE", sizeof h.service);
    h.length = CAMPAIGN_NORMAL;
    engine->cmpStartNewCamapign(&h);
    if (CampaignForceClass* attacker = engine->GetForce(1)) attacker->m_HasInitiative = 1;
  }
  void Close() { TearDown(); }

  void Day() { RunForcesDay(*engine); }
  // A turn; a campaign that ended begins again where it was, so that every turn is a whole one.
  void Turn(int n) {
    const int code = RunTurn(*engine, n % 4, n % 2 ? 1 : 2, 40 + 10 * (n % 5), 1800);
    if (code != CAMPAIGN_GOES_ON) engine->SetMissionCounter(1);
  }
  // The bare pass over the same units and nodes.
  double Reference() {
    double sum = 0;
    for (int f = 0; f < engine->GetForceCount(); ++f) {
      const CampaignForceClass* force = engine->GetForce(f);
      for (int u = 0; u < force->GetAirUnitCount(); ++u) sum += force->GetAirUnit(u)->m_Strength + force->GetAirUnit(u)->m_Supply;
      for (int u = 0; u < force->GetGroundUnitCount(); ++u)
        sum += force->GetGroundUnit(u)->m_Strength + force->GetGroundUnit(u)->m_Supply;
      for (int u = 0; u < force->GetCarrierUnitCount(); ++u) sum += force->GetCarrierUnit(u)->m_Active;
    }
    for (int n = 0; n < engine->GetNodeCount(); ++n) {
      const StrategicNodeClass* node = engine->GetNode(n);
      for (int i = 0; i < node->GetNeighbourCount(); ++i) sum += node->GetNeighbourArea(i);
    }
    return sum;
  }
  int Units() {
    int n = 0;
    for (int f = 0; f < engine->GetForceCount(); ++f) {
      const CampaignForceClass* force = engine->GetForce(f);
      n += force->GetAirUnitCount() + force->GetGroundUnitCount() + force->GetCarrierUnitCount();
    }
    return n;
  }
  int Nodes() { return engine->GetNodeCount(); }
};

double g_SampleDayMs = 0, g_SampleTurnMs = 0;

void Measure(benchmark::State& state, bool large, int units, int nodes, bool turns) {
  std::vector<double> day, reference;
  BenchCampaign c;
  large ? c.OpenLarge() : c.OpenSample();
  const int haveUnits = c.Units(), haveNodes = c.Nodes();
  double sink = 0;
  int n = 0;
  for (auto _ : state) {
    ++n;
    day.push_back(benchMilliseconds([&] { turns ? c.Turn(n) : c.Day(); }));
    reference.push_back(benchMilliseconds([&] { sink += c.Reference(); }));
  }
  benchmark::DoNotOptimize(sink);
  c.Close();
  if (haveUnits != units || haveNodes != nodes) {
    state.SkipWithError(("not the campaign meant: " + std::to_string(haveUnits) + " units, " + std::to_string(haveNodes) +
                         " nodes").c_str());
    return;
  }
  const double dayMs = benchMedian(day), referenceMs = benchMedian(reference);
  const std::string what = turns ? "turn" : "day";
  state.counters[what + "_ms"] = dayMs;
  state.counters["bare_pass_ms"] = referenceMs;
  state.counters[what + "_per_bare_pass"] = referenceMs > 0 ? dayMs / referenceMs : 0;
  double& sample = turns ? g_SampleTurnMs : g_SampleDayMs;
  if (!large) sample = dayMs;
  if (large && sample > 0) state.counters["large_" + what + "_per_sample_" + what] = dayMs / sample;
}

void BM_SampleCampaignDay(benchmark::State& state) { Measure(state, false, 15, 12, false); }
void BM_TenTimesLargerCampaignDay(benchmark::State& state) { Measure(state, true, 150, 120, false); }
void BM_SampleCampaignTurn(benchmark::State& state) { Measure(state, false, 15, 12, true); }
void BM_TenTimesLargerCampaignTurn(benchmark::State& state) { Measure(state, true, 150, 120, true); }
BENCHMARK(BM_SampleCampaignDay)->Iterations(kDays)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TenTimesLargerCampaignDay)->Iterations(kDays)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SampleCampaignTurn)->Iterations(kTurns)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TenTimesLargerCampaignTurn)->Iterations(kTurns)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
