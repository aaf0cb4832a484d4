// The escort state in the closed loop: an AI pilot told to escort another aircraft (message 40)
// stays with it, behind it and above it by its skill, over a minute of its route.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "AIScenario.h"

namespace {

// Where the escort flies in the escorted aircraft's frame: along its nose, to its right, above.
struct Relative {
  double along, right, up, distance;
};
Relative relative(const AircraftSample& escorted, const AircraftSample& escort) {
  const double h = escorted.angles.y;
  const double dx = escort.position.x - escorted.position.x, dy = escort.position.y - escorted.position.y;
  Relative r;
  r.along = dx * std::sin(h) + dy * std::cos(h);
  r.right = dx * std::cos(h) - dy * std::sin(h);
  r.up = escort.position.z - escorted.position.z;
  r.distance = std::sqrt(dx * dx + dy * dy + r.up * r.up);
  return r;
}

class AIEscortTest : public ::testing::TestWithParam<uint32_t> {};

// Over a minute of the escorted aircraft's route the escort keeps with it, 250 m to 1.5 km off
// and never more than 300 m ahead of it (it settles 500 m from its aim point, 5 s behind the
// escorted aircraft), above it by the Regular's 100 m, flying the escort state all along.
TEST_P(AIEscortTest, AnEscortStaysWithAndAboveTheAircraftItEscorts) {
  Scenario s = Scenario::Load(std::string(KESH_AI_SCENARIO_DIR) + "/escort.txt");
  ASSERT_EQ("", s.error);
  if (GetParam() != 0) s.seed = GetParam();
  HarnessOptions armed;
  armed.weapons = true;  // the escort's guns: without them it has nothing to escort with
  ScenarioRun run(s, armed);
  ASSERT_TRUE(run.Started()) << run.Error();
  const int escorted = run.Member(0, 0), escort = run.Member(1, 0);
  AircraftAIClass& pilot = run.Aircraft(1, 0)->Pilot();
  pilot.HandleMessage(AI_MSG_JOIN_ATTACK, escorted, 0);
  ASSERT_EQ(STATE_ESCORT, pilot.State());
  const int perSecond = static_cast<int>(std::lround(1.0 / run.harness.StepTime()));
  double closest = 1e9, farthest = 0, ahead = -1e9, sumUp = 0;
  int samples = 0, outOfState = 0;
  // Both tracks, four times a second, to picture the flight by.
  std::ostringstream track;
  track << "t,escorted_x,escorted_y,escorted_z,escort_x,escort_y,escort_z\n";
  for (int n = 0; n < run.Steps(); ++n) {
    run.harness.Step(1);
    if (n % (perSecond / 4)) continue;
    const AircraftSample &p = run.harness.Sample(escorted), &q = run.harness.Sample(escort);
    track << double(n + 1) / perSecond << "," << p.position.x << "," << p.position.y << "," << p.position.z << ","
          << q.position.x << "," << q.position.y << "," << q.position.z << "\n";
    const Relative r = relative(p, q);
    closest = std::min(closest, r.distance);
    farthest = std::max(farthest, r.distance);
    ahead = std::max(ahead, r.along);
    sumUp += r.up;
    ++samples;
    outOfState += pilot.State() != STATE_ESCORT;
  }
  ResultsFile results(GetParam() == 0 ? "escort" : "escort-seed" + std::to_string(GetParam()));
  std::ofstream(std::string(KESH_AI_RESULTS_DIR) + "/" + (GetParam() == 0 ? "escort" : "escort-seed" + std::to_string(GetParam())) +
                "-track.csv") << track.str();
  results.Add("closest_m", closest);
  results.Add("farthest_m", farthest);
  results.Add("most_ahead_m", ahead);
  results.Add("mean_above_m", sumUp / samples);
  results.Add("samples_out_of_escort", outOfState);
  EXPECT_EQ(0, outOfState);
  EXPECT_GT(closest, 250.0);
  EXPECT_LT(farthest, 1500.0);
  EXPECT_LT(ahead, 300.0) << "it does not run ahead";
  EXPECT_NEAR(100.0, sumUp / samples, 30.0) << "above it";
  EXPECT_EQ(0, run.Aircraft(1, 0)->State().damageState);
}

// An escort drops its stores when the aircraft it takes over has dropped its own, and keeps
// them otherwise: it asks the escorted aircraft's order, not its pilot.
TEST(AIEscortStores, AnEscortJettisonsWhenItsChargeHas) {
  for (const bool chargeJettisoned : {false, true}) {
    SCOPED_TRACE(chargeJettisoned ? "charge jettisoned" : "charge keeps its stores");
    Scenario s = Scenario::Load(std::string(KESH_AI_SCENARIO_DIR) + "/escort.txt");
    ASSERT_EQ("", s.error);
    HarnessOptions armed;
    armed.weapons = true;
    ScenarioRun run(s, armed);
    ASSERT_TRUE(run.Started()) << run.Error();
    auto ordersOf = [](JetbodyClass* a) {
      void* p = nullptr;
      return a && a->GetInterface(OBJECT_KIND_ORDERS, &p) ? static_cast<ObjectOrdersClass*>(p) : nullptr;
    };
    ObjectOrdersClass* charge = ordersOf(run.Aircraft(0, 0));
    ObjectOrdersClass* escort = ordersOf(run.Aircraft(1, 0));
    ASSERT_TRUE(charge && escort);
    if (chargeJettisoned) charge->GiveOrder(ORDER_JETTISON, -1, 0);
    ASSERT_EQ(chargeJettisoned ? 1 : 0, charge->GiveOrder(ORDER_JETTISONED, -1, 0));
    ASSERT_EQ(0, escort->GiveOrder(ORDER_JETTISONED, -1, 0));
    AircraftAIClass& pilot = run.Aircraft(1, 0)->Pilot();
    pilot.HandleMessage(AI_MSG_JOIN_ATTACK, run.Member(0, 0), 0);
    ASSERT_EQ(STATE_ESCORT, pilot.State());
    EXPECT_EQ(chargeJettisoned ? 1 : 0, escort->GiveOrder(ORDER_JETTISONED, -1, 0));
  }
}

INSTANTIATE_TEST_SUITE_P(File, AIEscortTest, ::testing::Values(0u));
INSTANTIATE_TEST_SUITE_P(Seeds, AIEscortTest, ::testing::Values(1u, 2u, 3u));

}  // namespace
