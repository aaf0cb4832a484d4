// The front line grid: its cells from the connections, the same-side test (a ray through a
// point of the line), the stamps, a trace that fails, and captures on three hand-drawn graphs
// that move the line so that the captured area lies on the attacker's side, as Shapely's
// geometry (an outside reference) counts the crossings. The lines before and after are drawn to
// pictures for a person to look at (front-*.png beside the tests).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "CampaignForce.h"
#include "CampaignTestSupport.h"
#include "FrontLine.h"
#include "GenerationMath.h"

namespace {

using campaigntest::GraphArea;
using campaigntest::CampaignTest;
using campaigntest::Graph;
using campaigntest::kEnemy;
using campaigntest::kFriendly;

std::string Json(const std::vector<Position2Class>& points) {
  std::string s = "[";
  for (size_t i = 0; i < points.size(); ++i)
    s += (i ? "," : "") + std::string("[") + std::to_string(points[i].x) + "," + std::to_string(points[i].y) + "]";
  return s + "]";
}

class FrontLineTest : public CampaignTest {
 protected:
  // The capture as the turn makes it: the area takes the attacker's side, the nodes their owners.
  int Capture(const Graph& g, const char* captured, const char* from, int attacker) {
    engine->World().SetTargetAreaAlignment(Area(captured), attacker == 0 ? kFriendly : kEnemy);
    Refresh();
    FrontLineGridClass grid(&engine->Nodes(), &engine->World());
    return grid.Advance(engine->GetForce(attacker), &engine->FrontLine(), Area(captured), Area(from));
  }
  // Shapely's count of crossings: the attacker's areas on its side, the defender's across.
  void ExpectSides(const Graph& g, int attacker, const std::vector<Position2Class>& before) {
    const CampaignForceClass* force = engine->GetForce(attacker);
    const Position2Class base = engine->World().GetTargetArea(force->GetBaseArea())->m_Position;
    std::vector<Position2Class> own, other;
    for (const GraphArea& a : g.areas) {
      const int side = engine->msnGetTargetAreaFlags(Area(a.name));
      (engine->msnCompareSides(side, force->GetSide()) == 1 ? own : other).push_back(At(a.name));
    }
    const std::string description = testTempPath(std::string("front-") + g.name + ".json");
    std::ofstream(description) << "{\"line\": " << Json(Line()) << ", \"base\": [" << base.x << "," << base.y
                               << "], \"attacker\": " << Json(own) << ", \"defender\": " << Json(other) << "}";
    const std::string check = std::string(KESH_PYTHON) + " " + KESH_CHECK_FRONT + " '" + description + "'";
    EXPECT_EQ(0, std::system(check.c_str())) << g.name << ": Shapely finds areas on the wrong side";
    // The picture: both lines over the graph.
    const std::string picture = testTempPath(std::string("front-") + g.name + "-picture.json");
    std::string nodes, roads;
    for (size_t i = 0; i < g.areas.size(); ++i) {
      const bool friendly = engine->msnCompareSides(engine->msnGetTargetAreaFlags(Area(g.areas[i].name)), kFriendly) == 1;
      nodes += (i ? "," : "") + std::string("{\"name\": \"") + g.areas[i].name + "\", \"x\": " +
               std::to_string(At(g.areas[i].name).x) + ", \"y\": " + std::to_string(At(g.areas[i].name).y) +
               ", \"side\": \"" + (friendly ? "friendly" : "enemy") + "\"}";
    }
    for (size_t r = 0; r < g.roads.size(); ++r) {
      int a = -1, b = -1;
      for (size_t i = 0; i < g.areas.size(); ++i) {
        if (std::string(g.areas[i].name) == g.roads[r].first) a = static_cast<int>(i);
        if (std::string(g.areas[i].name) == g.roads[r].second) b = static_cast<int>(i);
      }
      roads += (r ? "," : "") + std::string("[") + std::to_string(a) + "," + std::to_string(b) + "]";
    }
    std::ofstream(picture) << "{\"title\": \"" << g.name << ": the line before (grey) and after (green) the capture\", "
                           << "\"nodes\": [" << nodes << "], \"links\": [" << roads << "], \"lines\": [{\"points\": "
                           << Json(before) << ", \"colour\": [170, 170, 170], \"width\": 5}, {\"points\": " << Json(Line())
                           << ", \"colour\": [30, 140, 40], \"width\": 3}]}";
    const std::string draw = std::string(KESH_PYTHON) + " " + KESH_DRAW_GRAPH + " '" + picture + "' '" +
                             KESH_TEST_PICTURES + "/front-" + g.name + ".png'";
    EXPECT_EQ(0, std::system(draw.c_str()));
  }
};

// Nodes 10 km apart give 2.5 km cells; a region of 1000 km is held to 500 cells a side; two
// connected nodes at one place give no cells, and then the line stays as it is.
TEST_F(FrontLineTest, TheGridIsSizedFromTheConnections) {
  const struct {
    const char* what;
    Graph graph;
    int columns, rows;
    double cell;
  } cases[] = {
      {"10 km roads",
       {"sizing", {{"A", 0, 0, true}, {"B", 10, 0, false}, {"C", 0, 10, true}}, {{"A", "B"}, {"A", "C"}},
        {{5, -20}, {5, 30}}, "C", "B"},
       20, 20, 2500},
      {"a 1000 km region",
       {"large", {{"A", 0, 0, true}, {"B", 1000, 0, false}, {"C", 0, 1, true}}, {{"A", "B"}, {"A", "C"}},
        {{500, -20}, {500, 30}}, "C", "B"},
       500, 500, 0},
  };
  for (const auto& c : cases) {
    Build(c.graph);
    FrontLineGridClass grid(&engine->Nodes(), &engine->World());
    EXPECT_EQ(c.columns, grid.GetColumns()) << c.what;
    EXPECT_EQ(c.rows, grid.GetRows()) << c.what;
    if (c.cell > 0) {
      EXPECT_DOUBLE_EQ(c.cell, grid.GetCellWidth()) << c.what;
    }
  }
  Build({"zero", {{"A", 0, 0, true}, {"B", 0, 0, false}}, {{"A", "B"}}, {{5, -20}, {5, 30}}, "A", "B"});
  FrontLineGridClass grid(&engine->Nodes(), &engine->World());
  EXPECT_FALSE(grid.HasCells());
  const std::vector<Position2Class> before = Line();
  EXPECT_EQ(0, grid.Advance(engine->GetForce(0), &engine->FrontLine(), Area("B"), Area("A")));
  EXPECT_EQ(before.size(), Line().size());
}

// The straight line's middle point (10, 0) lies on the segment from each point to its
// reference: a crossing there counts once. The bent line's tip (10, 0): a segment along the
// bend's axis only touches the line there, one across the bend crosses it.
TEST_F(FrontLineTest, ARayThroughAPointOfTheLineCountsOneCrossing) {
  ListClass line;
  for (Position2Class p : {Position2Class{10, -10}, Position2Class{10, 0}, Position2Class{10, 10}}) listAppendVec2Copy(line, p);
  ListClass bent;
  for (Position2Class p : {Position2Class{0, -10}, Position2Class{10, 0}, Position2Class{20, -10}}) listAppendVec2Copy(bent, p);
  const struct {
    ListClass* line;
    Position2Class point, reference;
    int same;
  } cases[] = {
      {&line, {0, 0}, {20, 0}, 0},     // straight through the middle point: across
      {&line, {0, 0}, {-5, 0}, 1},     // short of the line
      {&line, {0, 5}, {20, 5}, 0},     // through a segment
      {&line, {10, 20}, {10, -20}, 1},  // along the line: no crossing
      {&bent, {-5, 0}, {25, 0}, 1},    // touches the tip, both arms below
      {&bent, {10, 5}, {10, -5}, 0},   // down through the tip, between the arms
      {&bent, {10, 5}, {10, 1}, 1},    // short of the tip
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.same, IsSameSideOfLine(*c.line, c.point, c.reference))
        << c.point.x << "," << c.point.y << " to " << c.reference.x << "," << c.reference.y;
  ListClass single;
  listAppendVec2Copy(single, Position2Class{10, 0});
  EXPECT_EQ(0, IsSameSideOfLine(single, {0, 0}, {-5, 0})) << "a line of one point puts nothing on any side";
  line.DeleteAll<Position2Class>();
  bent.DeleteAll<Position2Class>();
  single.DeleteAll<Position2Class>();
}

const Graph kStraight = {
    "straight",
    {{"W1", 0, 0, true}, {"W2", 0, 20, true}, {"W3", 0, 40, true}, {"Wb", -20, 20, true},
     {"E1", 20, 0, false}, {"E2", 20, 20, false}, {"E3", 20, 40, false}, {"Eb", 40, 20, false}},
    {{"W1", "W2"}, {"W2", "W3"}, {"E1", "E2"}, {"E2", "E3"}, {"W1", "E1"}, {"W2", "E2"}, {"W3", "E3"}, {"Wb", "W2"},
     {"Wb", "W1"}, {"Wb", "W3"}, {"Eb", "E2"}, {"Eb", "E1"}, {"Eb", "E3"}},
    {{10, -60}, {10, -20}, {10, 0}, {10, 20}, {10, 40}, {10, 60}, {10, 100}},
    "Wb", "Eb"};

const Graph kBend = {
    "bend",
    {{"A", 0, 0, true}, {"B", 10, 15, true}, {"C", -5, 30, true}, {"Z", -25, 15, true},
     {"D", 18, 5, false}, {"E", 25, 22, false}, {"F", 12, 38, false}, {"Y", 45, 20, false}},
    {{"A", "B"}, {"B", "C"}, {"A", "D"}, {"B", "D"}, {"B", "E"}, {"C", "F"}, {"B", "F"}, {"D", "E"}, {"E", "F"},
     {"Z", "A"}, {"Z", "C"}, {"Y", "E"}, {"Y", "D"}},
    {{8, -40}, {9, 0}, {15, 12}, {18, 25}, {6, 33}, {4, 70}},
    "Z", "Y"};

const Graph kCorridor = {
    "corridor",
    {{"P", 0, 0, true}, {"Q", 0, 12, true}, {"R", 0, 24, true}, {"S", -12, 12, true},
     {"T", 12, 0, false}, {"U", 12, 12, false}, {"V", 12, 24, false}, {"W", 24, 12, false}},
    {{"P", "Q"}, {"Q", "R"}, {"S", "Q"}, {"S", "P"}, {"S", "R"}, {"T", "U"}, {"U", "V"}, {"W", "U"}, {"W", "T"},
     {"W", "V"}, {"P", "T"}, {"Q", "U"}, {"R", "V"}},
    {{6, -30}, {6, 0}, {5, 6}, {7, 12}, {5, 18}, {6, 24}, {6, 50}},
    "S", "W"};

TEST_F(FrontLineTest, ACaptureMovesTheLineSoTheAreaLiesOnTheAttackersSide) {
  const struct {
    const Graph* graph;
    const char *captured, *from;
    int attacker;
  } cases[] = {{&kStraight, "E2", "W2", 0}, {&kBend, "B", "D", 1}, {&kCorridor, "Q", "U", 1}};
  for (const auto& c : cases) {
    Build(*c.graph);
    const std::vector<Position2Class> before = Line();
    EXPECT_EQ(1, Capture(*c.graph, c.captured, c.from, c.attacker)) << c.graph->name;
    EXPECT_NE(before.size(), Line().size()) << c.graph->name << ": the line was spliced";
    ExpectSides(*c.graph, c.attacker, before);
  }
}

TEST_F(FrontLineTest, StampsChangeOnlyWhatTheirRulesAllow) {
  Build(kStraight);
  FrontLineGridClass grid(&engine->Nodes(), &engine->World());
  // A node whose every road leads to the enemy has no territory of its own.
  engine->World().SetTargetAreaAlignment(Area("W1"), kEnemy);
  engine->World().SetTargetAreaAlignment(Area("Wb"), kEnemy);
  engine->World().SetTargetAreaAlignment(Area("W2"), kEnemy);
  Refresh();
  EXPECT_EQ(0.0, grid.NodeRadius(engine->_FindNodeByArea(Area("W1")), -1, kFriendly));
  // Radius 0 stamps nothing.
  grid.Advance(engine->GetForce(0), &engine->FrontLine(), Area("W1"), Area("W1"));
  EXPECT_EQ(0, grid.GetStamped()) << "no radius and no distance: nothing to stamp";
}

// A disc of BLUE territory stamped around E2: cells nearer another RED node than E2 stay RED
// when that node is held (or on a road), not when it stands alone and empty.
TEST_F(FrontLineTest, OnlyAHeldOrConnectedEnemyNodeKeepsTheCellsNearIt) {
  Graph g = kStraight;
  g.areas.push_back(GraphArea{"Lone", 26, 26, false});
  Build(g, "[GroundUnit001]\r\nUnitName=Guard\r\nForceID=2\r\nBaseArea=Lone\r\nLandunitType=Rynnakko\r\nMaxObjects=10\r\n");
  auto stamped = [&]() {
    FrontLineGridClass grid(&engine->Nodes(), &engine->World());
    grid.Prepare(engine->GetForce(0), &engine->FrontLine());
    grid.StampDisc(At("E2"), 9000.0 * 9000.0, -1, kFriendly);
    return grid.GetStamped();
  };
  const int alone = stamped();
  NodeOf("Lone")->SetOccupant(engine->GetForce(1)->GetGroundUnit(0));
  const int held = stamped();
  EXPECT_GT(alone, held);
  EXPECT_GT(held, 0);
}

// With no contour to follow (the edges not marked), the trace gives up and the line keeps the
// stretch it had.
TEST_F(FrontLineTest, ATraceThatFailsKeepsTheOldStretch) {
  Build(kStraight);
  FrontLineGridClass grid(&engine->Nodes(), &engine->World());
  const std::vector<Position2Class> before = Line();
  grid.SetDirtyBox(-5000, -5000, 25000, 45000);
  EXPECT_EQ(0, grid.TraceAndSplice(Position2Class{10000, 20000}));
  const std::vector<Position2Class> after = Line();
  ASSERT_EQ(before.size(), after.size());
  for (size_t i = 0; i < before.size(); ++i) {
    EXPECT_EQ(before[i].x, after[i].x);
    EXPECT_EQ(before[i].y, after[i].y);
  }
}

}  // namespace
