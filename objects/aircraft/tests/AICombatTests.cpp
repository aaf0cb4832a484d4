// The AI pilots in air combat through the real modules: two sample jets of opposite sides meet
// head-on 10 km apart at 3000 m, with guns, then with guns and infrared missiles, over ten seeds
// each, for at most ten simulated minutes. No fight may end in a collision or an undamaged
// aircraft flown into the ground; how each ends (a kill, a disengagement past 8 km and opening,
// or still open) and its measures go to the results folder (ai-results/duel-guns.txt,
// duel-missiles.txt).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "AIScenario.h"
#include "FlightHarness.h"
#include "JetbodyClass.h"
#include "NullFakes.h"
#include "SidesMission.h"
#include "interfaces/missiondata.h"
#include "interfaces/weapons.h"

namespace {

struct DuelResult {
  std::string outcome;  // "kill" or "disengaged" or "open"
  double time = 0;
  int rounds = 0, hits = 0, missiles = 0;
  double leastSeparation = 1e9, leastHeight = 1e9;
  bool collided = false, undamagedIntoGround = false;
  std::vector<int> states;
};

int damageOf(FlightHarness& h, int id) {
  void* p = nullptr;
  h.Obj()->objGetObjectInterface(id, OBJECT_KIND_DAMAGE, &p);
  return p ? static_cast<ObjectDamageClass*>(p)->GetDamageState() : 5;
}

DuelResult fly(uint32_t seed, bool missiles) {
  DuelResult r;
  SidesMission mission;
  FlightHarness h;
  HarnessOptions o;
  o.weapons = true;
  o.collision = 1;
  o.seed = seed;
  o.interfaces.emplace_back("MSN", static_cast<MSNInterface*>(&mission));
  if (!h.Start(o)) {
    ADD_FAILURE() << h.Error();
    return r;
  }
  mission.clock = h.Clock();
  mission.obj = h.Obj();
  mission.friendly = h.Obj()->objGetNamedValue("FRIENDLY");
  mission.enemy = h.Obj()->objGetNamedValue("ENEMY");
  uint8_t loadout[AIRCRAFT_LOADOUT_SIZE] = {};
  if (missiles) {
    void* list = nullptr;
    h.Obj()->objGetTypeList(h.Obj()->objGetClassID("Rocketunit"), &list);
    auto* weapons = static_cast<RocketunitTypeListClass*>(list);
    LoadoutStationClass e[MISSION_STATIONS];
    for (LoadoutStationClass& s : e) s = {-1, -1, 0, 0};
    e[0] = {static_cast<int16_t>(weapons ? weapons->FindIndex("Dart") : -1), -1, 1, 0};
    e[2] = {static_cast<int16_t>(weapons ? weapons->FindIndex("Dart") : -1), -1, 1, 0};
    std::memcpy(loadout, e, sizeof e);
  }
  const double x = 20000, y0 = 10000, z = 3000;
  const int a = h.AddAircraft(x, y0, z, 0.0f, 200.0f, false, false, 100, "Tiira", loadout);
  const int b = h.AddAircraft(x + 300, y0 + 10000, z, 3.14159265f, 200.0f, false, false, 100, "Tiira", loadout);
  if (a == -1 || b == -1) {
    ADD_FAILURE() << "aircraft refused";
    return r;
  }
  sidesMark(h.Obj(), a, true);
  sidesMark(h.Obj(), b, false);
  // Both are told to fight the air (the flight's order to engage).
  h.Aircraft(a)->Pilot().HandleMessage(46, -1, 0);
  h.Aircraft(b)->Pilot().HandleMessage(46, -1, 0);
  const int steps = static_cast<int>(600.0 / h.StepTime());
  double lastSeparation = 1e9;
  for (int n = 0; n < steps; ++n) {
    h.Step(1);
    const int da = damageOf(h, a), db = damageOf(h, b);
    for (int id : {a, b}) {
      if (damageOf(h, id) >= 4) continue;
      const AircraftSample s = h.Sample(id);
      r.leastHeight = std::min<double>(r.leastHeight, s.heightAboveGround);
      if (s.heightAboveGround < 2.0f && damageOf(h, id) == 0) r.undamagedIntoGround = true;
      if (getenv("AI_LOW") && s.heightAboveGround < 300.0f && n % 20 == 0)
        std::printf("low: t %.1f id %d state %d h %.0f pitch %.1f v %.0f roll %.0f\n", s.time, id,
                    h.Aircraft(id)->Pilot().State(), s.heightAboveGround, s.angles.x * 57.3f, s.speed(),
                    s.angles.z * 57.3f);
      const int st = h.Aircraft(id)->Pilot().State();
      if (std::find(r.states.begin(), r.states.end(), st) == r.states.end()) r.states.push_back(st);
    }
    if (da >= 4 || db >= 4) {
      r.outcome = "kill";
      r.time = h.Time();
      r.collided = da >= 4 && db >= 4;
      break;
    }
    const AircraftSample sa = h.Sample(a), sb = h.Sample(b);
    if (getenv("AI_TRACE") && n % 30 == 0) {
      for (int id : {a, b}) {
        JetbodyClass* j = h.Aircraft(id);
        AircraftAIClass& ai = j->Pilot();
        const AircraftSample s = h.Sample(id);
        const WeaponTypeRecord* w = j->Flight().commands ? j->Flight().commands->selectedStore : nullptr;
        const AircraftSample other = h.Sample(id == a ? b : a);
        const double dx = other.position.x - s.position.x, dy = other.position.y - s.position.y,
                     dz = other.position.z - s.position.z, dd = std::sqrt(dx * dx + dy * dy + dz * dz);
        const MatrixClass& m = j->Body().orientation;
        const double off = std::acos(std::min(1.0, (m.row[1].x * dx + m.row[1].y * dy + m.row[1].z * dz) / dd)) * 57.3;
        std::printf("off %.1f deg at %.0f m; ", off, dd);
        std::printf("T %.1f id %d st %d tgt %d z %.0f v %.0f pitch %.1f roll %.1f n %.1f ww %x trig %.0f sel %s fov %.3f gimbal %.3f range %.0f wt %.1f\n",
                    s.time, id, ai.State(), ai.GetTargetID(), s.position.z, s.speed(), s.angles.x * 57.3f,
                    s.angles.z * 57.3f, s.loadFactor, j->Flight().weaponWord, j->Flight().controls[12],
                    w ? w->name : "-", w ? w->guidance.cosHalfFov : 0.0f, w ? w->guidance.cosHalfFovGimbal : 0.0f, w ? w->guidance.maxRange : 0.0f,
                    ai.WeaponTimer());
      }
    }
    const double d = std::hypot(sa.position.x - sb.position.x, sa.position.y - sb.position.y,
                                sa.position.z - sb.position.z);
    r.leastSeparation = std::min(r.leastSeparation, d);
    if (h.Time() > 60 && d > 8000 && d > lastSeparation) {
      r.outcome = "disengaged";
      r.time = h.Time();
      break;
    }
    lastSeparation = d;
  }
  if (r.outcome.empty()) {
    r.outcome = "open";
    r.time = h.Time();
  }
  r.rounds = mission.Count(5, -1);
  r.hits = mission.Count(7, -1);
  r.missiles = mission.Count(6, -1);
  return r;
}

// The fights still open after ten minutes are counted, not failed: the pilots do not yet end
// every fight (their gun passes rarely hit).
void duel(const char* name, bool missiles) {
  ResultsFile results(name);
  int kills = 0, open = 0;
  for (uint32_t seed = 1; seed <= 10; ++seed) {
    SCOPED_TRACE(seed);
    const DuelResult r = fly(seed, missiles);
    open += r.outcome == "open";
    EXPECT_FALSE(r.collided);
    EXPECT_FALSE(r.undamagedIntoGround);
    kills += r.outcome == "kill";
    const std::string s = "seed" + std::to_string(seed) + "_";
    results.Add(s + "kill", r.outcome == "kill");
    results.Add(s + "time_s", r.time);
    results.Add(s + "rounds", r.rounds);
    results.Add(s + "hits", r.hits);
    results.Add(s + "missiles", r.missiles);
    results.Add(s + "least_separation_m", r.leastSeparation);
    results.Add(s + "least_height_m", r.leastHeight);
    std::string states;
    for (int st : r.states) states += std::to_string(st) + " ";
    std::printf("  seed %u: %s at %.1f s, states %s\n", seed, r.outcome.c_str(), r.time, states.c_str());
  }
  results.Add("kills", kills);
  results.Add("open", open);
}

}  // namespace

TEST(AIDuelTest, TwoFightersWithGunsNeitherCollideNorFlyIntoTheGround) { duel("duel-guns", false); }

TEST(AIDuelTest, TwoFightersWithGunsAndInfraredMissilesNeitherCollideNorFlyIntoTheGround) {
  duel("duel-missiles", true);
}

TEST(AIDuelTest, OneSeedReplaysAFightExactly) {
  const DuelResult first = fly(3, true), second = fly(3, true);
  EXPECT_EQ(first.outcome, second.outcome);
  EXPECT_DOUBLE_EQ(first.time, second.time);
  EXPECT_EQ(first.rounds, second.rounds);
  EXPECT_EQ(first.hits, second.hits);
  EXPECT_DOUBLE_EQ(first.leastSeparation, second.leastSeparation);
}
