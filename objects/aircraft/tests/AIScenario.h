// The AI pilots' closed loop: the headless flight harness with a mission stand-in (sides,
// mission time, a runway on the sample airfield, radio and events recorded) and flights of the
// Testflight module read from scenario text files. A scenario file holds the harness's own
// lines ("seed <n>", "time <seconds>", "value <name> <number>", "aircraft <folder> <key>=<value>..."
// for a copy of the sample jet with those data values) and, after each "flight" line, one
// flight's script for Testflight. Measures go to a results file per scenario.
#pragma once
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "FlightHarness.h"
#include "JetbodyClass.h"
#include "NullFakes.h"
#include "Position2Class.h"
#include "TestTemp.h"
#include "TestflightProbe.h"
#include "interfaces/msn.h"

// The mission manager as the AI pilots see it.
class HarnessMission final : public NullMSN {
 public:
  struct Runway {
    double x, y;     // centre
    float heading;   // radians
    float length, width;
  };
  const double* clock = nullptr;
  std::vector<Runway> runways;
  std::vector<std::string> radio, events;
  int relation = 1;  // every pair on one side

  float msnGetMissionTime() override { return clock ? static_cast<float>(*clock) : 0.0f; }
  float msnGetRunwayHeadingAt(const Position2Class* p) override {
    if (const Runway* r = RunwayAt(p)) return r->heading;
    return -1.0f;
  }
  int msnFindAirfieldAreaAt(const Position2Class* p) override {
    if (!p) return -1;
    for (size_t i = 0; i < runways.size(); ++i)
      if (std::hypot(p->x - runways[i].x, p->y - runways[i].y) < runways[i].length) return static_cast<int>(i);
    return -1;
  }
  int msnGetRelation(BaseObjectClass* a, BaseObjectClass* b) override { return a && b ? relation : 2; }
  int msnPlayRadioMessage(int sender, int receiver, int message, const MissionEventRecord*) override {
    radio.push_back(std::to_string(sender) + " " + std::to_string(receiver) + " " + std::to_string(message));
    return 1;
  }
  int msnPlayFriendlyRadioMessage(int sender, int receiver, int message) override {
    return msnPlayRadioMessage(sender, receiver, message, nullptr);
  }
  int msnAddEventLogEntry(const MissionEventRecord* r) override {
    if (r) events.push_back(std::to_string(r->kind) + " " + std::to_string(r->actorId) + " " + std::to_string(r->objectId));
    return -1;
  }
  int msnGetTargetDamageState(int) override { return 0; }

  const Runway* RunwayAt(const Position2Class* p) const {
    if (!p) return nullptr;
    for (const Runway& r : runways) {
      const double dx = p->x - r.x, dy = p->y - r.y;
      const double along = dx * std::sin(r.heading) + dy * std::cos(r.heading);
      const double across = dx * std::cos(r.heading) - dy * std::sin(r.heading);
      if (std::fabs(along) <= r.length * 0.5 && std::fabs(across) <= r.width * 0.5) return &r;
    }
    return nullptr;
  }
};

// The sample airfield's runway: east-west through the flat site, 55 m up.
inline HarnessMission::Runway sampleRunway() {
  return {FlightHarness::kFieldX, FlightHarness::kFieldY, 1.5707964f, 4000.0f, 50.0f};
}

inline std::string SampleJetData() {
  std::ifstream in(KESH_DATA_DIR "/Objects/Aircraft/Tiira/TiiraData.ini", std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

struct Scenario {
  uint32_t seed = 1;
  double time = 60;
  std::map<std::string, double> values;
  std::vector<std::string> flights;  // the scripts
  std::vector<HarnessAircraft> aircraft;
  std::string error;

  double Value(const std::string& name, double otherwise = 0) const {
    auto it = values.find(name);
    return it == values.end() ? otherwise : it->second;
  }

  static Scenario Load(const std::string& path) {
    Scenario s;
    std::ifstream in(path);
    if (!in) {
      s.error = "cannot read " + path;
      return s;
    }
    std::string line;
    while (std::getline(in, line)) {
      std::istringstream words(line);
      std::string w;
      words >> w;
      if (w == "flight") {
        s.flights.emplace_back();
      } else if (!s.flights.empty()) {
        s.flights.back() += line + "\n";
      } else if (w == "seed") {
        words >> s.seed;
      } else if (w == "time") {
        words >> s.time;
      } else if (w == "aircraft") {
        HarnessAircraft a;
        words >> a.folder;
        a.data = SampleJetData();
        std::string change;
        while (words >> change) {
          const size_t eq = change.find('=');
          const std::string key = change.substr(0, eq + 1);
          const size_t at = a.data.find("\n" + key);
          if (eq == std::string::npos || at == std::string::npos) {
            s.error = "no data key " + change;
            break;
          }
          const size_t end = a.data.find_first_of("\r\n", at + 1);
          a.data.replace(at + 1, end - at - 1, change);
        }
        s.aircraft.push_back(a);
      } else if (w == "value") {
        std::string name;
        double v = 0;
        words >> name >> v;
        s.values[name] = v;
      }
    }
    return s;
  }
};

// One run of a scenario: the harness, the mission stand-in and the flights.
class ScenarioRun {
 public:
  explicit ScenarioRun(const Scenario& s, HarnessOptions options = {}) : m_Scenario(s) {
    mission.clock = harness.Clock();
    mission.runways.push_back(sampleRunway());
    options.testModules.push_back("Testflight");
    options.extraAircraft.insert(options.extraAircraft.end(), s.aircraft.begin(), s.aircraft.end());
    options.seed = s.seed;
    options.interfaces.emplace_back("MSN", static_cast<MSNInterface*>(&mission));
    m_Started = harness.Start(options);
    if (!m_Started) return;
    void* p = nullptr;
    harness.Core().interfaces.ifmGetInterface("TFL", &p);
    probe = static_cast<TestflightProbeInterface*>(p);
    OBJInterface* obj = harness.Obj();
    for (size_t i = 0; i < s.flights.size(); ++i) {
      const std::string file = m_Dir.File("flight" + std::to_string(i) + ".txt");
      std::ofstream(file, std::ios::binary) << s.flights[i];
      TestflightRecord r{};
      std::snprintf(r.typeName, sizeof r.typeName, "Flight");
      std::snprintf(r.script, sizeof r.script, "%s", file.c_str());
      flights.push_back(obj->objCreateObject(obj->objGetClassID("Testflight"), obj->objGetGroupID("FlightGroup"), &r));
    }
    // The flights create their members in their first step.
    harness.Step(1);
  }
  ~ScenarioRun() {
    if (probe) harness.Core().interfaces.ifmReleaseInterface("TFL", reinterpret_cast<void**>(&probe));
  }

  bool Started() const { return m_Started && probe; }
  std::string Error() const {
    if (!m_Started) return harness.Error();
    for (int f : flights)
      if (*probe->ScriptError(f)) return probe->ScriptError(f);
    return "";
  }
  int Member(int flight, int index) const { return probe->MemberId(flights.at(flight), index); }
  JetbodyClass* Aircraft(int flight, int index) const { return harness.Aircraft(Member(flight, index)); }
  std::vector<std::string> Records(int flight) const {
    std::vector<std::string> out;
    for (int i = 0; i < probe->RecordCount(flights.at(flight)); ++i) out.emplace_back(probe->Record(flights.at(flight), i));
    return out;
  }
  int Steps() const { return static_cast<int>(std::lround(m_Scenario.time / harness.StepTime())); }

  HarnessMission mission;
  FlightHarness harness;
  TestflightProbeInterface* probe = nullptr;
  std::vector<int> flights;

 private:
  const Scenario& m_Scenario;
  TestTempDir m_Dir{"scenario"};
  bool m_Started = false;
};

// The measures of a scenario, one "name value" line each, in the results folder.
class ResultsFile {
 public:
  explicit ResultsFile(const std::string& name) : m_Path(std::string(KESH_AI_RESULTS_DIR) + "/" + name + ".txt") {}
  ~ResultsFile() {
    std::ofstream out(m_Path + ".new", std::ios::binary);
    out << m_Text.str();
    out.close();
    std::rename((m_Path + ".new").c_str(), m_Path.c_str());
  }
  void Add(const std::string& name, double value) {
    m_Text << name << " " << value << "\n";
    std::printf("  %s %g\n", name.c_str(), value);
  }

 private:
  std::string m_Path;
  std::ostringstream m_Text;
};
