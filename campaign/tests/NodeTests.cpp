// The strategic node graph on small hand-drawn graphs: links that skip missing areas, hop
// counts by the graph's own search rule (which is not always the shortest path), distances
// that stop at base nodes, base points checked against their neighbours, and attack points.
#include <gtest/gtest.h>

#include <string>

#include "CampaignTestSupport.h"

namespace {

using campaigntest::CampaignTest;

// Areas on a 10 km grid; E1 and E2 are RED's.
//
//      A(0,0) --- B(10,0)
//        \        /
//         C(5,10) --- T(5,20) --- E1(15,20) --- E2(25,20)
const char* const kAreas =
    "[TargetArea001]\r\nName=A\r\nPosition=0,0\r\nAlignment=FRIENDLY\r\n"
    "[TargetArea002]\r\nName=B\r\nPosition=10000,0\r\nAlignment=FRIENDLY\r\n"
    "[TargetArea003]\r\nName=C\r\nPosition=5000,10000\r\nAlignment=FRIENDLY\r\n"
    "[TargetArea004]\r\nName=T\r\nPosition=5000,20000\r\nAlignment=FRIENDLY\r\n"
    "[TargetArea005]\r\nName=E1\r\nPosition=15000,20000\r\nAlignment=ENEMY\r\n"
    "[TargetArea006]\r\nName=E2\r\nPosition=25000,20000\r\nAlignment=ENEMY\r\n"
    "[TargetArea007]\r\nName=Lonely\r\nPosition=-50000,0\r\nAlignment=FRIENDLY\r\n";
enum { kA, kB, kC, kT, kE1, kE2, kLonely };

std::string node(const char* area, std::initializer_list<const char*> links, const std::string& extra = "") {
  std::string s = std::string("Area=") + area + "\r\n";
  int c = 1;
  for (const char* l : links) {
    char key[64];
    snprintf(key, sizeof key, "ConnectTo[%03d].Target=%s\r\n", c++, l);
    s += key;
  }
  return s + extra;
}

class NodeTest : public CampaignTest {
 protected:
  void SetUp() override {
    CampaignTest::SetUp();
    WriteTargets(kAreas);
  }
  // Nodes in the order given, linked, with the areas' sides of the date.
  void Build(const std::vector<std::string>& nodes) {
    std::string data;
    for (size_t i = 0; i < nodes.size(); ++i) data += "[StrategicNode" + std::string(i < 9 ? "00" : "0") +
                                                      std::to_string(i + 1) + "]\r\n" + nodes[i];
    WriteCampaign("Graph", CampaignFile("Graph"), data);
    Load("Graph");
    engine->World().SetMissionDate(DateClass{}.Set(1975, 4, 12));
    engine->_CreateStrategicNodes();
    ASSERT_EQ(static_cast<int>(nodes.size()), engine->GetNodeCount());
  }
  StrategicNodeClass* N(int area) { return engine->_FindNodeByArea(area); }
};

TEST_F(NodeTest, LinksSkipAreasWithoutANodeAndTheNodeItself) {
  Build({node("A", {"B", "Atlantis", "A", "Lonely", "C"}), node("B", {"A"}), node("C", {"A"})});
  StrategicNodeClass* a = N(kA);
  EXPECT_EQ(5, a->GetDefinition()->connectionCount);
  ASSERT_EQ(2, a->GetNeighbourCount()) << "Atlantis is no area, A is itself, Lonely has no node";
  EXPECT_EQ(kB, a->GetNeighbourArea(0));
  EXPECT_EQ(kC, a->GetNeighbourArea(1));
  EXPECT_EQ(-1, a->GetNeighbourArea(2));
  EXPECT_EQ(nullptr, a->GetNeighbour(-1));
}

// From A the search enters B first, reaches T through B and C, and never enters C from A again:
// 3 hops, though A - C - T is 2.
TEST_F(NodeTest, HopsToCountsTheFirstPathAlongEachBranch) {
  Build({node("A", {"B", "C"}), node("B", {"A", "C"}), node("C", {"A", "B", "T", "E1"}), node("T", {"C", "E1"}),
         node("E1", {"T", "C", "E2"}), node("E2", {"E1"}), node("Lonely", {})});
  const struct {
    int from, to, sameSide, hops;
  } cases[] = {
      {kA, kT, 0, 3},      {kC, kT, 0, 1},      {kT, kC, 0, 1},  {kA, kB, 0, 1}, {kB, kT, 0, 3},
      {kT, kA, 0, 2},      {kA, kE2, 0, 5},     {kA, kE2, 1, -1}, {kE2, kE1, 1, 1}, {kA, kLonely, 0, -1},
      {kLonely, kA, 0, -1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.hops, N(c.from)->HopsTo(N(c.to), c.sameSide)) << c.from << " to " << c.to << (c.sameSide ? " (own side)" : "");
  EXPECT_EQ(-1, N(kA)->HopsTo(nullptr, 0));
}

TEST_F(NodeTest, DistancesSpreadDepthFirstAndStopAtBaseNodes) {
  Build({node("A", {"B", "C"}), node("B", {"A", "C"}), node("C", {"A", "B", "T"}), node("T", {"C", "E1"}),
         node("E1", {"T", "E2"}), node("E2", {"E1"})});
  N(kC)->SetBaseNode(1);
  N(kE2)->ComputeDistances(1);
  const struct {
    int area, distance;
  } cases[] = {{kE2, 0}, {kE1, 1}, {kT, 2}, {kC, 3}, {kA, -1}, {kB, -1}};
  for (const auto& c : cases) EXPECT_EQ(c.distance, N(c.area)->GetDistance(1)) << "area " << c.area;
  EXPECT_EQ(-1, N(kE1)->GetDistance(0)) << "other forces untouched";
  EXPECT_EQ(0, N(kE1)->GetDistance(4)) << "beyond the fourth force";

  // Without the base node the spread goes on: B is first reached through A at 5, then lowered
  // to 4 when C's loop comes to it. A later nearer seed lowers only what is farther than its
  // own spread: T, at 2 already, is not entered again.
  N(kC)->SetBaseNode(0);
  N(kE2)->ComputeDistances(2);
  EXPECT_EQ(4, N(kA)->GetDistance(2));
  EXPECT_EQ(4, N(kB)->GetDistance(2));
  N(kA)->SpreadDistance(2, 1);
  EXPECT_EQ(1, N(kA)->GetDistance(2));
  EXPECT_EQ(2, N(kB)->GetDistance(2));
  EXPECT_EQ(2, N(kC)->GetDistance(2));
  EXPECT_EQ(2, N(kT)->GetDistance(2));
  N(kE2)->ComputeDistances(5);
  EXPECT_EQ(0, N(kE2)->GetDistance(5)) << "force 5 has no distances: 0 answered";
}

TEST_F(NodeTest, SidesOfNeighboursMakeFrontLineNodes) {
  Build({node("C", {"A", "B", "T"}), node("T", {"C", "E1"}), node("E1", {"T", "E2"}), node("E2", {"E1"}),
         node("A", {"C"}), node("B", {"C"})});
  EXPECT_EQ(0, N(kC)->IsFrontLineNode());
  EXPECT_EQ(3, N(kC)->CountSameSideNeighbours());
  EXPECT_EQ(1, N(kT)->IsFrontLineNode());
  EXPECT_EQ(1, N(kT)->CountSameSideNeighbours());
  EXPECT_EQ(1, N(kE1)->IsFrontLineNode());
  EXPECT_EQ(0, N(kE2)->IsFrontLineNode());
  engine->World().SetTargetAreaAlignment(kE1, campaigntest::kNeutral);
  EXPECT_EQ(0, N(kT)->IsFrontLineNode()) << "a neutral neighbour is not hostile";
  EXPECT_EQ(campaigntest::kEnemy, N(kE1)->GetLoadFlags() & campaigntest::kEnemy) << "the side the war began with";
}

// T's links to E1 (10 km east) with base points: behind E1 (negative dot product), farther from
// E1 than T is, good, then one inside E1's area that stops the check of the ones after it.
TEST_F(NodeTest, BasePointsAreCheckedAgainstTheirNeighbours) {
  const std::string t =
      node("T", {"E1", "E1", "E1", "C", "E1", "E1"},
           "ConnectTo[001].BasePoint=20000,20000\r\n"   // beyond E1: dropped
           "ConnectTo[002].BasePoint=15000,35000\r\n"   // 15 km from E1, T is 10: dropped
           "ConnectTo[003].BasePoint=8000,20000\r\n"    // between: kept
           "ConnectTo[005].BasePoint=15050,20000\r\n"   // inside E1's 100 m: ends the check
           "ConnectTo[006].BasePoint=30000,20000\r\n");  // would be dropped, but is never checked
  Build({t, node("E1", {"T"}), node("C", {"T"})});
  StrategicNodeClass* n = N(kT);
  ASSERT_EQ(6, n->GetNeighbourCount());
  const struct {
    int index;
    double x, y;
  } cases[] = {
      // Without a base point: E1 lies 10 km off, more than twice its 100 m radius, so the point
      // stands 100 m out of E1 towards T.
      {0, 14900, 20000}, {1, 14900, 20000}, {2, 8000, 20000},
      // C 10 km south: its point 100 m north of it.
      {3, 5000, 10100}, {4, 15050, 20000}, {5, 30000, 20000}};
  for (const auto& c : cases) {
    const Position2Class p = n->GetAttackPoint(c.index);
    EXPECT_NEAR(c.x, p.x, 1e-6) << "connection " << c.index;
    EXPECT_NEAR(c.y, p.y, 1e-6) << "connection " << c.index;
  }
  const Position2Class outside = n->GetAttackPoint(6);
  EXPECT_EQ(0.0, outside.x);
  EXPECT_EQ(0.0, outside.y);
}

// A base point belongs to its own connection even when an earlier one names no node.
TEST_F(NodeTest, ABasePointFollowsItsConnectionPastAMissingNeighbour) {
  Build({node("T", {"Lonely", "E1"}, "ConnectTo[002].BasePoint=8000,20000\r\n"), node("E1", {"T"})});
  StrategicNodeClass* n = N(kT);
  ASSERT_EQ(1, n->GetNeighbourCount());
  EXPECT_NEAR(8000, n->GetAttackPoint(0).x, 1e-6);
}

// Two areas closer than twice the neighbour's radius: the attack point is the midpoint.
TEST_F(NodeTest, CloseNeighboursAttackFromTheMidpoint) {
  WriteTargets(
      "[TargetArea001]\r\nName=P\r\nPosition=0,0\r\nAlignment=FRIENDLY\r\n"
      "[TargetArea002]\r\nName=Q\r\nPosition=150,0\r\nAlignment=ENEMY\r\n");
  Build({node("P", {"Q"}), node("Q", {"P"})});
  EXPECT_NEAR(75, N(0)->GetAttackPoint(0).x, 1e-9);
}

}  // namespace
