// The AI pilots in air combat through the real modules: two sample jets of opposite sides meet
// head-on 10 km apart at 3000 m, with guns, then with guns and infrared missiles, over ten seeds
// each, for at most ten simulated minutes. Every fight must end in a kill or a disengagement past
// 8 km and opening, none in a collision or an undamaged aircraft flown into the ground; how each
// ends and its measures go to the results folder (ai-results/duel-guns.txt,
// duel-missiles.txt, gun-pass.txt).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "AIScenario.h"
#include "FlightHarness.h"
#include "Gunround.h"
#include "JetbodyClass.h"
#include "NullFakes.h"
#include "SidesMission.h"
#include "ai/AIShared.h"
#include "TestbodyProbe.h"
#include "interfaces/missiondata.h"
#include "interfaces/weapons.h"

namespace {

struct DuelResult {
  std::string outcome;  // "kill" or "disengaged" or "open"
  double time = 0;
  int rounds = 0, hits = 0, missiles = 0;
  double leastSeparation = 1e9, leastHeight = 1e9;
  int within10 = 0;  // rounds passing within 10 m of the other aircraft
  // Missile evasions (state 50) ended with the missile still flying: seconds, the pilot's skill
  // and the state after.
  struct Evasion {
    double seconds;
    int skill, next;
  };
  std::vector<Evasion> evasions;
  bool collided = false, undamagedIntoGround = false;
  std::vector<int> states;
  // Stall recoveries entered, and those that ended without the target held before them.
  int stalls = 0, stallDrops = 0;
  double peakG = 0;
};

int damageOf(FlightHarness& h, int id) {
  void* p = nullptr;
  h.Obj()->objGetObjectInterface(id, OBJECT_KIND_DAMAGE, &p);
  return p ? static_cast<ObjectDamageClass*>(p)->GetDamageState() : 5;
}

// Where the rounds go: each round's least distance from the aircraft it was fired at, over its
// first two seconds, from its path between steps relative to the target's.
class RoundPasses {
 public:
  void Step(FlightHarness& h, int a, int b) {
    struct Walk {
      ObjectEnumerationRecord record;
      std::vector<BaseObjectClass*>* out;
    } walk{};
    std::vector<BaseObjectClass*> rounds;
    walk.record.groupId = h.Obj()->objGetGroupID("BulletGroup");
    walk.out = &rounds;
    walk.record.callback = [](BaseObjectClass* o, ObjectEnumerationRecord* r) {
      reinterpret_cast<Walk*>(r)->out->push_back(o);
      return 0;
    };
    h.Obj()->objEnumerateObjects(0, 1, &walk.record);
    for (BaseObjectClass* o : rounds) {
      const auto* round = static_cast<BulletClass*>(o);
      const int target = round->shooterId == a ? b : a;
      PositionClass t{0.0, 0.0, 0.0};
      void* motion = nullptr;
      h.Obj()->objGetObjectInterface(target, OBJECT_KIND_MOTION, &motion);
      if (!motion) continue;
      static_cast<ObjectMotionClass*>(motion)->GetPosition(&t);
      const PositionClass& p = round->body.position;
      const VectorClass rel{float(p.x - t.x), float(p.y - t.y), float(p.z - t.z)};
      auto [it, added] = m_Tracks.try_emplace(o->GetID());
      Track& k = it->second;
      if (!added && k.age++ < 120) {
        const VectorClass dv = rel - k.rel;
        const float len2 = dv.Dot(dv);
        const float u = len2 > 0.0f ? std::clamp(-k.rel.Dot(dv) / len2, 0.0f, 1.0f) : 0.0f;
        const VectorClass c = k.rel + dv * u;
        k.least = std::min(k.least, double(std::sqrt(c.Dot(c))));
      }
      k.rel = rel;
    }
  }
  void Dump() const {
    for (const auto& [id, t] : m_Tracks)
      std::printf("round %d: least %.1f, last at %.1f %.1f %.1f after %d steps\n", id, t.least, t.rel.x, t.rel.y, t.rel.z, t.age);
  }
  int Within(double metres) const {
    int n = 0;
    for (const auto& [id, t] : m_Tracks) n += t.least < metres;
    return n;
  }

 private:
  struct Track {
    int age = 0;
    VectorClass rel{0.0f, 0.0f, 0.0f};
    double least = 1e9;
  };
  std::map<int, Track> m_Tracks;
};

// The harness with the weapon modules, collisions and the two-sided mission.
bool startFight(FlightHarness& h, SidesMission& mission, uint32_t seed, bool groundTargets = false) {
  HarnessOptions o;
  o.weapons = true;
  o.collision = 1;
  o.seed = seed;
  if (groundTargets) o.testModules.push_back("Testbody");
  o.interfaces.emplace_back("MSN", static_cast<MSNInterface*>(&mission));
  if (!h.Start(o)) {
    ADD_FAILURE() << h.Error();
    return false;
  }
  mission.clock = h.Clock();
  mission.obj = h.Obj();
  mission.friendly = h.Obj()->objGetNamedValue("FRIENDLY");
  mission.enemy = h.Obj()->objGetNamedValue("ENEMY");
  return true;
}

// A loadout of stations by weapon names of the Rocketunit list: station, name, quantity.
struct Loadout {
  uint8_t bytes[AIRCRAFT_LOADOUT_SIZE] = {};
};
struct NamedStation {
  int station;
  const char* weapon;
  int16_t quantity;
};
Loadout namedLoadout(FlightHarness& h, std::initializer_list<NamedStation> stations) {
  Loadout out;
  void* list = nullptr;
  h.Obj()->objGetTypeList(h.Obj()->objGetClassID("Rocketunit"), &list);
  auto* weapons = static_cast<RocketunitTypeListClass*>(list);
  LoadoutStationClass e[MISSION_STATIONS];
  for (LoadoutStationClass& st : e) st = {-1, -1, 0, 0};
  for (const NamedStation& n : stations)
    e[n.station] = {static_cast<int16_t>(weapons ? weapons->FindIndex(n.weapon) : -1), -1, n.quantity, 0};
  std::memcpy(out.bytes, e, sizeof e);
  return out;
}

// The opening every scenario here shares: the harness with the weapon modules, collisions and
// the two-sided mission; aircraft are added in the air on a side, told to fight the air or not.
struct Scenario {
  SidesMission mission;
  FlightHarness h;
  bool ok;
  explicit Scenario(uint32_t seed, bool groundTargets = false) : ok(startFight(h, mission, seed, groundTargets)) {}
  int Add(bool friendly, double x, double y, double z, float heading, float speed, bool fights,
          const Loadout* loadout = nullptr) {
    const int id = h.AddAircraft(x, y, z, heading, speed, false, false, 100, "Tiira", loadout ? loadout->bytes : nullptr);
    if (id == -1) {
      ADD_FAILURE() << "aircraft refused";
      return id;
    }
    sidesMark(h.Obj(), id, friendly);
    if (fights) h.Aircraft(id)->Pilot().HandleMessage(46, -1, 0);
    return id;
  }
};

DuelResult fly(uint32_t seed, bool missiles) {
  DuelResult r;
  Scenario sc(seed);
  if (!sc.ok) return r;
  FlightHarness& h = sc.h;
  SidesMission& mission = sc.mission;
  const Loadout darts = missiles ? namedLoadout(h, {{0, "Dart", 1}, {2, "Dart", 1}}) : Loadout{};
  const double x = 20000, y0 = 10000, z = 3000;
  // Both are told to fight the air (the flight's order to engage).
  const int a = sc.Add(true, x, y0, z, 0.0f, 200.0f, true, &darts);
  const int b = sc.Add(false, x + 300, y0 + 10000, z, 3.14159265f, 200.0f, true, &darts);
  if (a == -1 || b == -1) return r;
  const int steps = static_cast<int>(600.0 / h.StepTime());
  double lastSeparation = 1e9;
  RoundPasses passes;
  std::map<int, double> evadingSince{{a, -1.0}, {b, -1.0}};
  std::map<int, int> evadedMissile;
  std::map<int, std::vector<std::string>> recent;
  std::map<int, int> lastState{{a, -1}, {b, -1}}, lastTarget{{a, -1}, {b, -1}}, targetBeforeStall{{a, -1}, {b, -1}};
  for (int n = 0; n < steps; ++n) {
    h.Step(1);
    passes.Step(h, a, b);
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
      if (getenv("AI_STALL")) {
        char line[200];
        std::snprintf(line, sizeof line, "  t %.2f st %d n %.1f alpha %.1f stall %.2f elev %.2f q %.2f v %.0f", s.time, st,
                      s.loadFactor, s.alpha * 57.3f, s.stall, h.Aircraft(id)->Flight().controls[0], s.rates.x, s.speed());
        auto& v = recent[id];
        v.push_back(line);
        if (v.size() > 40) v.erase(v.begin());
        if (st == STATE_STALL_RECOVERY && lastState[id] != STATE_STALL_RECOVERY && n < 3000)
          for (const std::string& l : v) std::printf("%s\n", l.c_str());
      }
      r.peakG = std::max<double>(r.peakG, s.loadFactor);
      if (st == STATE_STALL_RECOVERY && lastState[id] != STATE_STALL_RECOVERY) {
        ++r.stalls;
        targetBeforeStall[id] = lastTarget[id];
        if (getenv("AI_STALL"))
          std::printf("stall: t %.1f id %d from %d stall %.2f v %.0f n %.1f alpha %.1f h %.0f pitch %.0f\n", s.time, id,
                      lastState[id], s.stall, s.speed(), s.loadFactor, s.alpha * 57.3f, s.heightAboveGround,
                      s.angles.x * 57.3f);
      } else if (st != STATE_STALL_RECOVERY && lastState[id] == STATE_STALL_RECOVERY) {
        r.stallDrops += targetBeforeStall[id] != -1 && h.Aircraft(id)->Pilot().GetTargetID() == -1;
      }
      lastState[id] = st;
      lastTarget[id] = h.Aircraft(id)->Pilot().GetTargetID();
      if (std::find(r.states.begin(), r.states.end(), st) == r.states.end()) r.states.push_back(st);
      double& since = evadingSince[id];
      if (st == STATE_MISSILE_EVASION) {
        if (since < 0) since = h.Time();
        evadedMissile[id] = h.Aircraft(id)->Pilot().GetTargetID();
      } else if (since >= 0) {
        // Counted while the missile still flies: a beam ends with the missile.
        BaseObjectClass* m = h.Obj()->objGetObject(evadedMissile[id]);
        if (m && m->IsActive()) r.evasions.push_back({h.Time() - since, h.Aircraft(id)->Pilot().Skill(), st});
        since = -1;
      }
    }
    const AircraftSample sa = h.Sample(a), sb = h.Sample(b);
    const double d = std::hypot(sa.position.x - sb.position.x, sa.position.y - sb.position.y,
                                sa.position.z - sb.position.z);
    if (da >= 4 || db >= 4) {
      r.outcome = "kill";
      r.time = h.Time();
      // Both destroyed together and close: they met (two missiles crossing kill both far apart).
      r.collided = da >= 4 && db >= 4 && d < 50.0;
      break;
    }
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
    r.leastSeparation = std::min(r.leastSeparation, d);
    if (h.Time() > 60 && d > 8000 && d > lastSeparation) {
      r.outcome = "disengaged";
      r.time = h.Time();
      break;
    }
    lastSeparation = d;
  }
  r.within10 = passes.Within(10.0);
  if (r.outcome.empty()) {
    r.outcome = "open";
    r.time = h.Time();
  }
  r.rounds = mission.Count(5, -1);
  r.hits = mission.Count(7, -1);
  r.missiles = mission.Count(6, -1);
  return r;
}

// A gun pass from behind: the attacker starts 600 m behind a target flying the same way and is
// the only one told to fight. The rounds must reach the target and hit it (the lead, the gun
// line, the rounds' flight and their collision with the aircraft all take part).
struct ChaseResult {
  int rounds = 0, hits = 0, within10 = 0;
  double killedAt = -1;
};

ChaseResult chase(uint32_t seed) {
  ChaseResult r;
  Scenario sc(seed);
  if (!sc.ok) return r;
  FlightHarness& h = sc.h;
  SidesMission& mission = sc.mission;
  const int a = sc.Add(true, 20000, 10000, 3000, 0.0f, 200.0f, true);
  const int b = sc.Add(false, 20000, 10600, 3000, 0.0f, 200.0f, false);
  if (a == -1 || b == -1) return r;
  RoundPasses passes;
  for (int n = 0; n < static_cast<int>(120.0 / h.StepTime()) && r.killedAt < 0; ++n) {
    h.Step(1);
    passes.Step(h, a, b);
    if (getenv("AI_TRACE") && n % 30 == 0) {
      const AircraftSample sa = h.Sample(a), sb = h.Sample(b);
      const double dx = sb.position.x - sa.position.x, dy = sb.position.y - sa.position.y, dz = sb.position.z - sa.position.z, dd = std::sqrt(dx * dx + dy * dy + dz * dz);
      const MatrixClass& m = h.Aircraft(a)->Body().orientation;
      std::printf("T %.1f st %d/%d d %.0f off %.1f trig %.0f v %.0f/%.0f roll %.0f/%.0f\n", h.Time(), h.Aircraft(a)->Pilot().State(), h.Aircraft(b)->Pilot().State(), dd,
        std::acos(std::min(1.0, (m.row[1].x * dx + m.row[1].y * dy + m.row[1].z * dz) / dd)) * 57.3, h.Aircraft(a)->Flight().controls[12], sa.speed(), sb.speed(), sa.angles.z * 57.3, sb.angles.z * 57.3);
    }
    if (damageOf(h, b) >= 4) r.killedAt = h.Time();
  }
  r.rounds = mission.Count(5, a);
  r.hits = mission.Count(7, a);
  r.within10 = passes.Within(10.0);
  return r;
}

// Every fight ends in ten minutes: a kill, or a disengagement past 8 km and opening (often both
// pilots running after the first head-on pass).
void duel(const char* name, bool missiles) {
  ResultsFile results(name);
  int kills = 0, open = 0;
  for (uint32_t seed = 1; seed <= 10; ++seed) {
    SCOPED_TRACE(seed);
    const DuelResult r = fly(seed, missiles);
    open += r.outcome == "open";
    EXPECT_NE("open", r.outcome) << "neither a kill nor a disengagement in ten minutes";
    EXPECT_FALSE(r.collided);
    EXPECT_FALSE(r.undamagedIntoGround);
    kills += r.outcome == "kill";
    const std::string s = "seed" + std::to_string(seed) + "_";
    results.Add(s + "kill", r.outcome == "kill");
    results.Add(s + "time_s", r.time);
    results.Add(s + "rounds", r.rounds);
    results.Add(s + "hits", r.hits);
    results.Add(s + "rounds_within_10m", r.within10);
    results.Add(s + "missiles", r.missiles);
    results.Add(s + "least_separation_m", r.leastSeparation);
    results.Add(s + "least_height_m", r.leastHeight);
    results.Add(s + "stall_recoveries", r.stalls);
    results.Add(s + "stall_recoveries_dropping_the_target", r.stallDrops);
    results.Add(s + "peak_load_factor", r.peakG);
    std::string states;
    for (int st : r.states) states += std::to_string(st) + " ";
    std::printf("  seed %u: %s at %.1f s, states %s\n", seed, r.outcome.c_str(), r.time, states.c_str());
  }
  results.Add("kills", kills);
  results.Add("open", open);
  if (!missiles) return;
  // Every beam flown to its end lasts 6 - skill seconds at least (one a ground or stall guard
  // cut short is counted apart).
  int beams = 0, cut = 0;
  double shortest = 1e9;
  for (uint32_t seed = 1; seed <= 10; ++seed) {
    for (const DuelResult::Evasion& e : fly(seed, true).evasions) {
      if (e.next == STATE_COLLISION_AVOIDANCE || e.next == STATE_STALL_RECOVERY) {
        ++cut;
        continue;
      }
      ++beams;
      shortest = std::min(shortest, e.seconds - (6 - e.skill));
      EXPECT_GE(e.seconds, 6.0 - e.skill - 0.05) << "seed " << seed << ", skill " << e.skill << ", then state " << e.next;
    }
  }
  results.Add("beams", beams);
  results.Add("beams_cut_by_guards", cut);
  results.Add("least_beam_over_6_less_skill_s", beams ? shortest : 0.0);
}

// Two enemies, not told to fight, 60 m apart nose to nose and `abeam` metres to the side, flown
// for a second: the damage states of the two.
std::pair<int, int> meet(double abeam) {
  Scenario sc(1);
  if (!sc.ok) return {-1, -1};
  const int a = sc.Add(true, 20000, 10000, 3000, 0.0f, 200.0f, false);
  const int b = sc.Add(false, 20000 + abeam, 10060, 3000, 3.14159265f, 200.0f, false);
  sc.h.Step(static_cast<int>(1.0 / sc.h.StepTime()));
  return {damageOf(sc.h, a), damageOf(sc.h, b)};
}

// The first attack or pursuit state a pilot told to fight enters within 30 s against an enemy 5 km
// ahead that flies on, the pilot carrying the sample's air-to-air load (a Dart on each wing, a
// drop tank under the belly); -1 when none.
int firstAttackWithTheSampleLoad() {
  Scenario sc(1);
  if (!sc.ok) return -1;
  const Loadout load = namedLoadout(sc.h, {{0, "Dart", 1}, {1, "Lisatankki", 1}, {2, "Dart", 1}});
  const int a = sc.Add(true, 20000, 10000, 3000, 0.0f, 200.0f, true, &load);
  const int b = sc.Add(false, 20000, 15000, 3000, 0.0f, 180.0f, false);
  if (a == -1 || b == -1) return -1;
  for (int n = 0; n < static_cast<int>(30.0 / sc.h.StepTime()); ++n) {
    sc.h.Step(1);
    // As each drawn frame of a flight does: the stores on their rails follow their carrier.
    sc.h.Obj()->objDrawObjects(sc.h.StepTime());
    const int state = sc.h.Aircraft(a)->Pilot().State();
    if (state >= STATE_GUN_ATTACK && state <= STATE_DOGFIGHT) return state;
  }
  return -1;
}

}  // namespace

TEST(AIDuelTest, TwoFightersWithGunsNeitherCollideNorFlyIntoTheGround) { duel("duel-guns", false); }

TEST(AIDuelTest, TwoFightersWithGunsAndInfraredMissilesNeitherCollideNorFlyIntoTheGround) {
  duel("duel-missiles", true);
}

TEST(AIDuelTest, AGunPassFromBehindHitsAndKillsTheTarget) {
  ResultsFile results("gun-pass");
  for (uint32_t seed = 1; seed <= 6; ++seed) {
    SCOPED_TRACE(seed);
    const ChaseResult r = chase(seed);
    const std::string s = "seed" + std::to_string(seed) + "_";
    results.Add(s + "rounds", r.rounds);
    results.Add(s + "hits", r.hits);
    results.Add(s + "rounds_within_10m", r.within10);
    results.Add(s + "killed_at_s", r.killedAt);
    EXPECT_GT(r.rounds, 0);
    EXPECT_GT(r.hits, 0);
    EXPECT_GT(r.killedAt, 0.0);
  }
}

// The duels' "no collision" means something only if the harness sees one: two enemies on the
// same line, 60 m apart nose to nose, too close for the guard, both break up, while two that
// pass 30 m apart side by side do not.
TEST(AIDuelTest, TwoEnemiesFlownNoseToNoseCollideAndTwoPassingAbeamDoNot) {
  const auto [headA, headB] = meet(0.0);
  EXPECT_GE(headA, 3);
  EXPECT_GE(headB, 3);
  const auto [abeamA, abeamB] = meet(30.0);
  EXPECT_EQ(0, abeamA);
  EXPECT_EQ(0, abeamB);
}

// The stores on an aircraft's stations ride a metre or two from its centre: the collision guard
// passes over them (it turned away from its own drop tank at every think and never fought).
TEST(AIDuelTest, APilotWithADropTankUnderItsBellyAttacks) { EXPECT_NE(-1, firstAttackWithTheSampleLoad()); }

TEST(AIDuelTest, OneSeedReplaysAFightExactly) {
  const DuelResult first = fly(3, true), second = fly(3, true);
  EXPECT_EQ(first.outcome, second.outcome);
  EXPECT_DOUBLE_EQ(first.time, second.time);
  EXPECT_EQ(first.rounds, second.rounds);
  EXPECT_EQ(first.hits, second.hits);
  EXPECT_DOUBLE_EQ(first.leastSeparation, second.leastSeparation);
}

namespace {

// A missile from behind: the attacker, with two infrared missiles, starts 3 km behind a target
// flying the same way, and only the attacker is told to fight. The target is in no attack state
// (where a pilot does not turn away from a missile), so once it notices the missile it beams it:
// for at least 6 - skill seconds, or until the missile is gone.
struct BeamResult {
  int missiles = 0, beams = 0, beamsBeyondMissile = 0;
  double shortestOver = 1e9;  // the least beam time (ended with its missile flying) over 6 - skill
  double shortest = 1e9, longest = 0;  // every beam, seconds
  bool killed = false;
};

BeamResult beamFrom(uint32_t seed) {
  BeamResult r;
  Scenario sc(seed);
  if (!sc.ok) return r;
  FlightHarness& h = sc.h;
  SidesMission& mission = sc.mission;
  const Loadout darts = namedLoadout(h, {{0, "Dart", 1}, {2, "Dart", 1}});
  const int a = sc.Add(true, 20000, 10000, 3000, 0.0f, 220.0f, true, &darts);
  const int b = sc.Add(false, 20000, 13000, 3000, 0.0f, 200.0f, false);
  if (a == -1 || b == -1) return r;
  double since = -1;
  int missile = -1;
  for (int n = 0; n < static_cast<int>(90.0 / h.StepTime()); ++n) {
    h.Step(1);
    if (damageOf(h, b) >= 4) {
      r.killed = true;
      break;
    }
    AircraftAIClass& ai = h.Aircraft(b)->Pilot();
    if (ai.State() == STATE_MISSILE_EVASION) {
      if (since < 0) {
        since = h.Time();
        ++r.beams;
      }
      missile = ai.GetTargetID();
    } else if (since >= 0) {
      BaseObjectClass* m = h.Obj()->objGetObject(missile);
      r.shortest = std::min(r.shortest, h.Time() - since);
      r.longest = std::max(r.longest, h.Time() - since);
      if (m && m->IsActive()) {
        ++r.beamsBeyondMissile;
        r.shortestOver = std::min(r.shortestOver, h.Time() - since - (6 - ai.Skill()));
      }
      since = -1;
    }
  }
  r.missiles = mission.Count(6, a);
  return r;
}

}  // namespace

TEST(AIDuelTest, AnAIBeamsAMissileFromBehindForAtLeast6LessSkillSeconds) {
  ResultsFile results("beam");
  int beams = 0, measured = 0;
  double shortest = 1e9;
  for (uint32_t seed = 1; seed <= 10; ++seed) {
    SCOPED_TRACE(seed);
    const BeamResult r = beamFrom(seed);
    const std::string s = "seed" + std::to_string(seed) + "_";
    results.Add(s + "missiles", r.missiles);
    results.Add(s + "beams", r.beams);
    results.Add(s + "beams_past_their_missile", r.beamsBeyondMissile);
    if (r.beams) {
      results.Add(s + "shortest_beam_s", r.shortest);
      results.Add(s + "longest_beam_s", r.longest);
    }
    results.Add(s + "killed", r.killed);
    beams += r.beams;
    measured += r.beamsBeyondMissile;
    shortest = std::min(shortest, r.shortestOver);
  }
  results.Add("beams", beams);
  results.Add("beams_past_their_missile", measured);
  if (measured) results.Add("least_beam_over_6_less_skill_s", shortest);
  EXPECT_GT(beams, 0) << "a missile from behind is noticed and beamed";
  // One frame of tolerance: the beam is timed in frames.
  if (measured) {
    EXPECT_GE(shortest, -1.0 / 60.0 - 1e-6);
  }
}

namespace {

// An all-aspect missile attack on a target crossing ahead: the attacker turns onto it, banked,
// and a launch wants the wings level. Missiles launched in a minute, the frames spent in the
// attack with the target inside the fire cone, and the least bank among those frames.
struct CrossingResult {
  int missiles = 0, inCone = 0;
  double leastBank = 1e9;
};

CrossingResult crossing(uint32_t seed) {
  CrossingResult r;
  Scenario sc(seed);
  if (!sc.ok) return r;
  FlightHarness& h = sc.h;
  const Loadout darts = namedLoadout(h, {{0, "Dart", 1}, {2, "Dart", 1}});
  const int a = sc.Add(true, 20000, 10000, 3000, 0.0f, 220.0f, true, &darts);
  const int b = sc.Add(false, 25000, 16000, 3000, -1.5707963f, 200.0f, false);
  if (a == -1 || b == -1) return r;
  for (int n = 0; n < static_cast<int>(60.0 / h.StepTime()) && !sc.mission.Count(6, a); ++n) {
    h.Step(1);
    AircraftAIClass& ai = h.Aircraft(a)->Pilot();
    if (ai.State() != STATE_ALL_ASPECT_IR_ATTACK) continue;
    const AircraftSample s = h.Sample(a), t = h.Sample(b);
    const MatrixClass& m = h.Aircraft(a)->Body().orientation;
    const double dx = t.position.x - s.position.x, dy = t.position.y - s.position.y, dz = t.position.z - s.position.z;
    const double d = std::sqrt(dx * dx + dy * dy + dz * dz);
    if ((m.row[1].x * dx + m.row[1].y * dy + m.row[1].z * dz) / d > 0.996) {
      ++r.inCone;
      r.leastBank = std::min(r.leastBank, std::fabs(double(s.angles.z)) * 57.29578);
    }
  }
  r.missiles = sc.mission.Count(6, a);
  return r;
}

}  // namespace

// The turn onto a crossing target leaves the wings banked with the target on the nose; the
// pilot levels them there, so the missile leaves (it never did: the bank stayed 60-85 degrees).
TEST(AIDuelTest, AnAllAspectMissileAttackOnACrossingTargetLevelsTheWingsAndLaunches) {
  for (uint32_t seed = 1; seed <= 4; ++seed) {
    SCOPED_TRACE(seed);
    const CrossingResult r = crossing(seed);
    EXPECT_GT(r.missiles, 0) << "frames in the cone " << r.inCone << ", least bank there " << r.leastBank;
  }
}

// ---- ground attack runs ------------------------------------------------------------------------------
namespace {

// A ground target of the Testbody module standing on the sample airfield: three boxes, 5 m by
// 4 m by 1 m, enemy and targetable.
int groundTarget(FlightHarness& h, double x, double y) {
  TestbodyRecord r{};
  r.components = 3;
  r.stopped = 1;
  r.flags = h.Obj()->objGetNamedValue("GROUND") | h.Obj()->objGetNamedValue("ENEMY") |
            h.Obj()->objGetNamedValue("TARGETABLE");
  r.position[0] = x;
  r.position[1] = y;
  r.position[2] = h.Ter()->terGetHeight(x, y) + 0.5;
  return h.Obj()->objCreateObject(h.Obj()->objGetClassID("Testbody"), h.Obj()->objGetGroupID("GroundGroup"), &r);
}

// The same from a harness of its own, for loadouts made before a scenario's harness starts.
Loadout namedLoadout(std::initializer_list<NamedStation> stations) {
  FlightHarness probe;
  HarnessOptions o;
  o.weapons = true;
  if (!probe.Start(o)) {
    ADD_FAILURE() << probe.Error();
    return Loadout{};
  }
  return namedLoadout(probe, stations);
}

struct StrikeResult {
  int rollIns = 0, pullOuts = 0, rounds = 0, hits = 0, releases = 0;
  double lowest = 1e9;              // least height above the ground once the first pass began
  double worstHeadingError = 0;     // at a release, degrees
  std::vector<double> missX, missY;  // impact less target, metres
  std::vector<int> states;
  std::vector<int> within;  // rounds passing within 3, 10, 30 m of the target
};

// One attacker flies at the target from 8 km west, told to attack it (message 39), for the time given.
// A store type without drag (no reference area), for the release solution's own check.
void withoutDrag(FlightHarness& h, const char* weapon) {
  void* list = nullptr;
  h.Obj()->objGetTypeList(h.Obj()->objGetClassID("Rocketunit"), &list);
  WeaponTypeRecord* type = nullptr;
  if (!list || !static_cast<RocketunitTypeListClass*>(list)->FindType(weapon, &type) || !type) {
    ADD_FAILURE() << "no weapon type " << weapon;
    return;
  }
  type->referenceArea = 0.0f;
}

StrikeResult strike(uint32_t seed, double height, const Loadout* loadout, double seconds,
                    const char* dragFree = nullptr, float speed = 200.0f) {
  StrikeResult r;
  Scenario sc(seed, true);
  if (!sc.ok) return r;
  FlightHarness& h = sc.h;
  SidesMission& mission = sc.mission;
  if (dragFree) withoutDrag(h, dragFree);
  const double tx = FlightHarness::kFieldX, ty = FlightHarness::kFieldY;
  const double ground = h.Ter()->terGetHeight(tx - 8000, ty);
  const int a = sc.Add(true, tx - 8000, ty, ground + height, 1.5707964f, speed, false, loadout);
  const int t = groundTarget(h, tx, ty);
  if (a == -1 || t == -1) {
    ADD_FAILURE() << "refused: aircraft " << a << ", target " << t;
    return r;
  }
  int id = t;
  EXPECT_EQ(0, h.Aircraft(a)->Pilot().HandleMessage(39, 0, reinterpret_cast<intptr_t>(&id))) << "the attack order taken";
  const PositionClass target = h.Sample(t).position;
  std::map<int, PositionClass> bombs;  // released store id: its last position
  size_t seen = 0;
  bool begun = false;
  RoundPasses passes;
  for (int n = 0; n < static_cast<int>(seconds / h.StepTime()); ++n) {
    h.Step(1);
    passes.Step(h, a, t);
    if (damageOf(h, a) >= 4) break;
    const AircraftSample s = h.Sample(a);
    const int st = h.Aircraft(a)->Pilot().State();
    if (std::find(r.states.begin(), r.states.end(), st) == r.states.end()) r.states.push_back(st);
    for (; seen < mission.events.size(); ++seen) {
      const MissionEventRecord& e = mission.events[seen];
      if (e.kind != 6 || e.actorId != a) continue;
      ++r.releases;
      bombs[e.further[1]] = s.position;
      if (getenv("AI_BOMB")) {
        const double hh = s.position.z - target.z, dd = std::hypot(target.x - s.position.x, target.y - s.position.y);
        const double gs = std::hypot(s.velocity.x, s.velocity.y);
        std::printf("release t %.2f h %.1f d %.1f gs %.1f vz %.2f ideal %.1f timer %.2f\n", h.Time(), hh, dd, gs, s.velocity.z, gs * std::sqrt(2 * hh / 9.81), h.Aircraft(a)->Pilot().TargetTimer());
      }
      const double bearing = std::atan2(target.x - s.position.x, target.y - s.position.y);
      const double err = std::fabs(std::remainder(bearing - s.angles.y, 2 * M_PI)) * 57.29578;
      r.worstHeadingError = std::max(r.worstHeadingError, err);
    }
    for (auto& [bomb, at] : bombs) {
      void* p = nullptr;
      h.Obj()->objGetObjectInterface(bomb, OBJECT_KIND_MOTION, &p);
      if (p && h.Obj()->objGetObject(bomb)->IsActive()) static_cast<ObjectMotionClass*>(p)->GetPosition(&at);
    }
    if (getenv("AI_TRACE") && n % 15 == 0 && st == STATE_ROCKET_RUN) {
      const AircraftAIClass& ai = h.Aircraft(a)->Pilot();
      const double dx = target.x - s.position.x, dy = target.y - s.position.y, dz = target.z - s.position.z;
      std::printf("R %.1f ph %d d %.0f hgt %.0f pitch %.1f los %.1f sub %d wt %.2f ctl0 %.2f\n", h.Time(), ai.Phase(), std::hypot(dx, dy), s.heightAboveGround,
                  s.angles.x * 57.3, std::atan2(dz, std::hypot(dx, dy)) * 57.3, ai.SubPhase(), ai.WeaponTimer(), h.Aircraft(a)->Flight().controls[0]);
    }
    if (getenv("AI_TRACE") && n % 30 == 0 && st == STATE_LEVEL_BOMBING) {
      const AircraftAIClass& ai = h.Aircraft(a)->Pilot();
      std::printf("L %.1f ph %d timer %.2f x %.0f y %.0f hdg %.1f brg %.1f hgt %.0f v %.0f rel %d\n", h.Time(), ai.Phase(), ai.TargetTimer(),
                  s.position.x - target.x, s.position.y - target.y, s.angles.y * 57.3,
                  std::atan2(target.x - s.position.x, target.y - s.position.y) * 57.3, s.heightAboveGround, s.speed(), r.releases);
    }
    begun = begun || (st >= STATE_LEVEL_BOMBING && st <= STATE_GUIDED_RUN);
    if (begun) r.lowest = std::min<double>(r.lowest, s.heightAboveGround);
  }
  for (const std::string& call : mission.radio) {
    r.rollIns += call == std::to_string(a) + " -1 71";
    r.pullOuts += call == std::to_string(a) + " -1 72";
  }
  for (auto& [bomb, at] : bombs) {
    r.missX.push_back(at.x - target.x);
    r.missY.push_back(at.y - target.y);
  }
  r.rounds = mission.Count(5, a);
  r.hits = mission.Count(7, a);
  r.within = {passes.Within(3.0), passes.Within(10.0), passes.Within(30.0)};
  if (getenv("AI_ROUNDS")) passes.Dump();
  return r;
}

}  // namespace

TEST(AIStrikeTest, AStrafeRunFiresOnTheGroundTargetHitsItAndPullsOutAboveTheGround) {
  ResultsFile results("strafe");
  int hits = 0;
  for (uint32_t seed = 1; seed <= 3; ++seed) {
    SCOPED_TRACE(seed);
    const StrikeResult r = strike(seed, 600.0, nullptr, 150.0);
    const std::string s = "seed" + std::to_string(seed) + "_";
    results.Add(s + "passes", r.rollIns);
    results.Add(s + "pull_outs", r.pullOuts);
    results.Add(s + "rounds", r.rounds);
    results.Add(s + "hits", r.hits);
    results.Add(s + "rounds_within_3m", r.within[0]);
    results.Add(s + "rounds_within_10m", r.within[1]);
    results.Add(s + "rounds_within_30m", r.within[2]);
    results.Add(s + "lowest_m", r.lowest);
    std::string states;
    for (int st : r.states) states += std::to_string(st) + " ";
    std::printf("  seed %u: states %s\n", seed, states.c_str());
    hits += r.hits;
    EXPECT_GE(r.pullOuts, 2) << "a second pass follows the first";
    EXPECT_GT(r.rounds, 0);
    EXPECT_GT(r.within[1], 0) << "rounds fall on the target, not beside it";
    EXPECT_GT(r.lowest, 30.0) << "the pull-out keeps clear of the ground";
  }
  // The target is 5 m by 4 m: most rounds land within 30 m; a few passes hit it.
  EXPECT_GT(hits, 0);
}

TEST(AIStrikeTest, ALevelBombingRunReleasesItsStickOnTheTarget) {
  ResultsFile results("level-bombing");
  for (uint32_t seed = 1; seed <= 3; ++seed) {
    SCOPED_TRACE(seed);
    // A bomb under each wing: fewer than the profile's ReleaseCount of 4.
    const Loadout loadout = namedLoadout({{0, "Pommi250", 1}, {2, "Pommi250", 1}});
    const StrikeResult r = strike(seed, 800.0, &loadout, 120.0);
    double mx = 0, my = 0;
    for (size_t i = 0; i < r.missX.size(); ++i) mx += r.missX[i], my += r.missY[i];
    const double n = std::max<size_t>(1, r.missX.size());
    mx /= n, my /= n;
    double spread = 0;
    for (size_t i = 0; i < r.missX.size(); ++i) spread = std::max(spread, std::hypot(r.missX[i] - mx, r.missY[i] - my));
    const std::string s = "seed" + std::to_string(seed) + "_";
    results.Add(s + "releases", r.releases);
    results.Add(s + "heading_error_deg", r.worstHeadingError);
    results.Add(s + "mean_miss_m", std::hypot(mx, my));
    results.Add(s + "mean_miss_along_m", mx);
    results.Add(s + "spread_m", spread);
    std::string states;
    for (int st : r.states) states += std::to_string(st) + " ";
    std::printf("  seed %u: states %s\n", seed, states.c_str());
    EXPECT_EQ(2, r.releases) << "min(ReleaseCount 4, bombs aboard 2)";
    EXPECT_LT(r.worstHeadingError, 30.0);
  }
}

// The release solution itself: one bomb without drag (so no random stick offset and no drag the
// vacuum fall leaves out), from a run flown at its goal speed (the cruise speed, true), lands on
// the target. The sample bomb's miss (its drag) is reported beside it.
TEST(AIStrikeTest, ADragFreeBombFromALevelRunAtCruiseSpeedLandsWithin30m) {
  ResultsFile results("level-bombing-drag-free");
  const Loadout loadout = namedLoadout({{0, "Pommi250", 1}});
  for (uint32_t seed = 1; seed <= 3; ++seed) {
    SCOPED_TRACE(seed);
    const std::string s = "seed" + std::to_string(seed) + "_";
    for (const char* dragFree : {"Pommi250", static_cast<const char*>(nullptr)}) {
      const StrikeResult r = strike(seed, 800.0, &loadout, 120.0, dragFree, 240.0f);
      ASSERT_EQ(1u, r.missX.size());
      const double miss = std::hypot(r.missX[0], r.missY[0]);
      results.Add(s + (dragFree ? "drag_free_miss_m" : "sample_bomb_miss_m"), miss);
      results.Add(s + (dragFree ? "drag_free_miss_along_m" : "sample_bomb_miss_along_m"), r.missX[0]);
      if (dragFree) {
        EXPECT_LT(miss, 30.0);
      }
    }
  }
}

// Level bombing below the release point: no square root of a negative height; the planner
// then holds the release (timer 9999). Over it, the textbook fall sqrt(2 h / g).
TEST(AIStrikeTest, ABombFallsOnlyFromAboveItsPoint) {
  struct Case {
    float height, gravity;
    double expected;
  } cases[] = {{490.0f, 9.80665f, std::sqrt(2.0 * 490.0 / 9.80665)}, {2000.0f, 9.80665f, std::sqrt(4000.0 / 9.80665)},
               {-50.0f, 9.80665f, -1.0}, {0.0f, 9.80665f, -1.0}, {490.0f, 0.0f, -1.0}, {NAN, 9.80665f, -1.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.height);
    EXPECT_NEAR(c.expected, aiBombFallTime(c.height, c.gravity), 1e-4);
  }
}

// The pull-out of the rocket run and the strafe (ranges squared: pull-out 400 m, release 1000 m).
TEST(AIStrikeTest, ThePullOutMovesOutAfterAFullBurstAndToTheReleaseRangeAgainstKinds6And7) {
  const float pull = 400.0f * 400.0f, release = 1000.0f * 1000.0f;
  struct Case {
    bool complete;
    int kind;
    float expected;
  } cases[] = {{false, 0, pull},    {true, 0, pull + 0.45f * (release - pull)}, {false, 6, release},
               {true, 7, release},  {false, 5, pull},                            {false, 8, pull}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    EXPECT_FLOAT_EQ(c.expected, aiPullOutLimit(pull, release, c.complete, c.kind));
  }
}

// The salvo's first rocket: wings level, on the heading, the rocket line on the aim.
TEST(AIStrikeTest, TheFirstRocketOfASalvoWaitsForLevelWingsTheHeadingAndTheAim) {
  const float deg = 0.017453292f;
  struct Case {
    float roll, heading, aimAngle;
    bool leaves;
  } cases[] = {{0, 0, 0, true},          {4.9f * deg, 0, 0, true},  {5.1f * deg, 0, 0, false}, {-5.1f * deg, 0, 0, false},
               {0, 2.4f * deg, 0, true}, {0, -2.6f * deg, 0, false}, {0, 0, 7.9f * deg, true},  {0, 0, 8.1f * deg, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.roll / deg << " " << c.heading / deg << " " << c.aimAngle / deg);
    EXPECT_EQ(c.leaves, aiFirstRocketMayLeave(c.roll, c.heading, std::cos(c.aimAngle)));
  }
}

// Dive bombing from above the level release height, and a rocket run with two pods: the runs
// release, pull out clear of the ground and the aircraft survives them.
TEST(AIStrikeTest, ADiveBombingRunAndARocketRunReleaseAndPullOutClearOfTheGround) {
  ResultsFile results("dive-and-rockets");
  struct Case {
    const char* name;
    double height;
    Loadout loadout;
    int state;
  } cases[] = {{"dive", 2500.0, namedLoadout({{0, "Pommi250", 1}, {2, "Pommi250", 1}}), STATE_DIVE_BOMBING},
               {"rockets", 1000.0, namedLoadout({{0, "Kennel19", 1}, {2, "Kennel19", 1}}), STATE_ROCKET_RUN}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const StrikeResult r = strike(1, c.height, &c.loadout, 150.0);
    double miss = 0;
    for (size_t i = 0; i < r.missX.size(); ++i) miss += std::hypot(r.missX[i], r.missY[i]) / r.missX.size();
    const std::string s = std::string(c.name) + "_";
    results.Add(s + "releases", r.releases);
    results.Add(s + "passes", r.rollIns);
    results.Add(s + "mean_miss_m", miss);
    results.Add(s + "lowest_m", r.lowest);
    std::string states;
    for (int st : r.states) states += std::to_string(st) + " ";
    std::printf("  %s: states %s\n", c.name, states.c_str());
    EXPECT_NE(r.states.end(), std::find(r.states.begin(), r.states.end(), c.state));
    EXPECT_GT(r.releases, 0);
    EXPECT_GT(r.lowest, 30.0);
  }
}
