// A run of the real program on a copy of the run tree, headless: the fixture the end-to-end
// test files share.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ProbeRecord.h"
#include "TestTemp.h"

namespace fs = std::filesystem;

namespace {

struct RunResult {
  int exitCode = -1;
  std::string output;
};

// The effects the particle system's trace (KESH_PTS_TRACE) started: when, which, where.
struct Effect {
  double t;
  std::string name;
  double x, y, z;
};
inline std::vector<Effect> effectsStarted(const std::string& trace) {
  std::vector<Effect> effects;
  std::istringstream lines(trace);
  for (std::string line; std::getline(lines, line);) {
    Effect e;
    int handle;
    char name[32];
    if (std::sscanf(line.c_str(), "%lf start %d %31s %lf %lf %lf", &e.t, &handle, name, &e.x, &e.y, &e.z) == 6) {
      e.name = name;
      effects.push_back(e);
    }
  }
  return effects;
}

// The player's object id as the flight probe saw him start; -1 when it did not.
inline int probedPlayerId(const std::string& debug) {
  const auto starts = probeRecords(debug, "player-start");
  return starts.empty() ? -1 : starts[0].integer("id");
}

// The members of the mission's entry as the flight probe logged them at the flight's start.
inline std::vector<int> probedEntryMembers(const std::string& debug, int index) {
  const auto entry = probeRecords(debug, "entry", "index", index);
  return entry.empty() ? std::vector<int>{} : entry[0].integers("members");
}

// The mission's event log as the flight probe saw it: the entries of a kind by an actor, as they
// were "logged" or "updated".
inline std::vector<ProbeRecord> probedEvents(const std::string& debug, const std::string& how, int kind, int by) {
  std::vector<ProbeRecord> events = probeRecords(debug, "log-event", "kind", kind);
  std::erase_if(events, [&](const ProbeRecord& e) { return !e.is("how", how) || !e.is("by", by); });
  return events;
}

// The seed of a run that names none; the shell takes the last of two assignments.
inline const std::string kDefaultSeed = "KESH_RANDOM_SEED=1 ";

class KeshRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = testTempPath("kesh-e2e-XXXXXX");
    ASSERT_NE(nullptr, mkdtemp(pattern.data()));
    m_Run = pattern;
    // A copy of the run tree, so the player's files Kesh writes stay in the test's folder.
    fs::copy(KESH_RUN_DIR, m_Run, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    fs::remove(m_Run + "/Options.ini");
    fs::copy(KESH_E2E_MISSIONS, m_Run + "/Missions", fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  }
  void TearDown() override { fs::remove_all(m_Run); }

  RunResult Run() {
    // The limit only catches a run that never ends: a sanitizer build on a busy machine takes minutes.
    // Every run draws from one seed (a test's own KESH_RANDOM_SEED in m_Env comes later and wins):
    // a draw from the clock, such as a gun's jam, must never decide a result.
    std::string command = "cd '" + m_Run + "' && " + kDefaultSeed + m_Env + "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy " +
                          "KESH_NO_MESSAGEBOX=1 KESH_DEBUG_LOG='" + m_Run + "/debug.txt' timeout " + std::to_string(m_Limit) +
                          " ./Kesh " + m_Args +
                          " 2>&1";
    RunResult result;
    FILE* pipe = popen(command.c_str(), "r");
    char buffer[4096];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) result.output.append(buffer, n);
    int status = pclose(pipe);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
  }
  std::string Read(const std::string& name) {
    std::ifstream in(m_Run + "/" + name);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  // Sets a key of the run tree's Flight/Aerocore.ini (its section holds both step keys).
  void SetFlightKey(const std::string& key, const std::string& value) {
    std::string flight = Read("Flight/Aerocore.ini");
    size_t at = flight.find("\n" + key + "=");
    ASSERT_NE(std::string::npos, at) << key;
    at += key.size() + 2;
    flight.replace(at, flight.find_first_of("\r\n", at) - at, value);
    std::ofstream(m_Run + "/Flight/Aerocore.ini", std::ios::binary) << flight;
  }
  // A loaded machine's long frames would move the flight on by up to MaxDeltaT each: events then
  // fall a frame later in flight time and pictures are taken further on. With short sub-steps
  // and a small frame limit the flight runs slower than the clock instead, on the same path.
  void LimitFlightSteps() {
    SetFlightKey("DeltaT", "0.02");
    SetFlightKey("MaxDeltaT", "0.04");
  }

  // Frame n of the flight falls at one flight time on any machine: each frame is stretched to
  // 50 ms at least (the flight engine's pacing) and steps the flight by MaxDeltaT, 0.04 s.
  // Time the script by frame counts after the flight's flush, not by milliseconds.
  void PaceFrames() {
    LimitFlightSteps();
    m_Env += "KESH_E2E_PACE=1 ";
  }

  // The start-up file's first screen.
  void StartAt(const std::string& screen) {
    std::string startup = Read("startup.ini");
    size_t at = startup.find("StartupScreen=MainScreen");
    ASSERT_NE(std::string::npos, at);
    startup.replace(at, 24, "StartupScreen=" + screen);
    std::ofstream(m_Run + "/startup.ini", std::ios::binary) << startup;
  }

  // The flight probe (FlightProbeModule.cpp) among the run tree's object modules, after them.
  void ListProbe() {
    fs::copy_file(std::string(KESH_E2E_MODULE_DIR) + "/Flightprobe.so", m_Run + "/System/Flightprobe.so",
                  fs::copy_options::overwrite_existing);
    std::string list = Read("Objects/ObjectList.ini");
    int modules = 0;
    for (size_t at = list.find("\nModule"); at != std::string::npos; at = list.find("\nModule", at + 1)) ++modules;
    size_t groups = list.find("Group000=");
    ASSERT_NE(std::string::npos, groups) << list;
    char line[64];
    std::snprintf(line, sizeof line, "Module%03d=Flightprobe.dll\r\n", modules);
    list.insert(groups, line);
    std::ofstream(m_Run + "/Objects/ObjectList.ini", std::ios::binary) << list;
  }

  // Replaces the [Window] section of the run's startup.ini.
  void SetWindow(const std::string& keys) {
    std::string ini = Read("startup.ini");
    size_t from = ini.find("[Window]"), to = ini.find("[Startup]");
    ASSERT_NE(std::string::npos, from);
    ASSERT_NE(std::string::npos, to);
    ini.replace(from, to - from, "[Window]\n" + keys + "\n\n");
    std::ofstream(m_Run + "/startup.ini", std::ios::binary) << ini;
  }

  std::string m_Run;
  std::string m_Env;   // further variables, "NAME=value " each
  std::string m_Args;  // the command line, as a shell reads it
  int m_Limit = 240;   // s a run may take
};

}  // namespace
