// The roster: place texts, and the sample mission's roster clicked headless through
// Screenframe: a row pressed and released puts its pilot in the flight, pressed on one row and
// released on another swaps the two, and a pilot taken out ahead of the player moves the
// player's place up with the others.
#include <gtest/gtest.h>

#include "List.h"
#include "MissionGlobals.h"
#include "Roster.h"
#include "RosterScreen.h"
#include "ScreenRunSupport.h"
#include "interfaces/weapons.h"

using namespace screentest;

namespace {

TEST(RosterPlace, ElementAndPlaceAfterTheFlightsName) {
  struct {
    int position, element;
    const char* shown;
  } cases[] = {{0, 4, "HAUKKA 1-1"}, {3, 4, "HAUKKA 1-4"}, {4, 4, "HAUKKA 2-1"}, {5, 4, "HAUKKA 2-2"},
               {5, 2, "HAUKKA 3-2"}, {2, 0, "HAUKKA 3-1"}, {2, -3, "HAUKKA 3-1"}};
  for (const auto& c : cases) EXPECT_EQ(c.shown, rosterPositionText("HAUKKA", c.position, c.element)) << c.position;
}

// The list's rows: 16 pixels of text and 2 of spacing above and below, from y 100.
int rowY(int row) { return 100 + 20 * row + 10; }

class RosterRunTest : public ScreenRunTest {
 protected:
  // The roster's first pilots ready, those given places in the flight, every other one out.
  static void Seat(TestManager& m, const std::vector<int>& places) {
    for (int i = 0; i < m.Roster().GetCount(); ++i) {
      PilotClass* p = nullptr;
      m.Roster().GetAt(i, &p);
      p->m_Info.status = 0;
      p->m_FlightPosition = i < int(places.size()) ? places[size_t(i)] : -1;
    }
    m.SetScreenHandler(MissionControlClass::SCREEN_ROSTER, new RosterClass(&m));
  }
  static int Position(TestManager& m, int i) {
    PilotClass* p = nullptr;
    m.Roster().GetAt(i, &p);
    return p ? p->m_FlightPosition : -99;
  }
  static std::string ClickRow(int frame, int row) {
    const std::string y = std::to_string(rowY(row));
    return "@" + std::to_string(frame) + " mouse 100 " + y + "\n@" + std::to_string(frame + 4) + " click 100 " + y + "\n";
  }
  struct After {
    int size = -1, player = -1;
    bool tablesBack = false;
    std::vector<int> places;
  };
  After Roster(const std::vector<int>& places, const std::string& script) {
    After got;
    Hooks hooks;
    hooks.prepare = [&](TestManager& m) { Seat(m, places); };
    hooks.after = [&](TestManager& m) {
      got.size = m.GetAircraftMission(m.Data().m_PlayerFlight)->m_Size;
      got.player = m.Data().m_PlayerPosition;
      for (int i = 0; i < 5; ++i) got.places.push_back(Position(m, i));
    };
    hooks.after = [&, after = hooks.after](TestManager& m) {
      after(m);
      got.tablesBack = TablesGivenBack({"Crewlistpage.str"});
    };
    Run("RosterScreen", script, hooks);
    return got;
  }
};

TEST_F(RosterRunTest, AClickedRowJoinsTheFlightAndADragSwapsTwoPilots) {
  // A four with two: the player leads, roster pilot 0 flies in place 1. Row 2 (pilot 1) is
  // clicked in, then pressed and released over row 3 (pilot 2): the two swap.
  EditMission("MissionType=SWEEP\nSize=2", "MissionType=SWEEP\nFormationType=Finger Four\nSize=2");
  After got = Roster({1}, ClickRow(20, 2) + "@40 mouse 100 " + std::to_string(rowY(2)) + "\n@44 button 0 down\n@48 mouse 100 " +
                              std::to_string(rowY(3)) + "\n@52 button 0 up\n@80 quit\n");
  EXPECT_EQ(3, got.size) << "joined at the flight's end\n" << Log();
  EXPECT_EQ((std::vector<int>{1, -1, 2, -1, -1}), got.places) << Log();
  EXPECT_EQ(0, got.player);
  EXPECT_TRUE(got.tablesBack);
}

TEST_F(RosterRunTest, APilotTakenOutAheadOfThePlayerMovesThePlayerUpWithTheOthers) {
  EditMission("PlayerPositionID=1", "PlayerPositionID=4");
  EditMission("MissionType=SWEEP\nSize=2", "MissionType=SWEEP\nFormationType=Finger Four\nSize=4");
  // Pilots 0, 1, 2 in places 0 to 2, the player last; pilot 1 (row 2) clicked out.
  After got = Roster({0, 1, 2}, ClickRow(20, 2) + "@60 quit\n");
  EXPECT_EQ(3, got.size) << Log();
  EXPECT_EQ((std::vector<int>{0, -1, 1, -1, -1}), got.places);
  EXPECT_EQ(2, got.player) << "the player's place stays inside the flight";
  // The row of the player presses nothing: pressed there and released on a pilot, no swap.
  got = Roster({0, 1, 2}, "@20 mouse 100 " + std::to_string(rowY(0)) + "\n@24 button 0 down\n@28 mouse 100 " +
                              std::to_string(rowY(2)) + "\n@32 button 0 up\n@60 quit\n");
  EXPECT_EQ((std::vector<int>{0, 1, 2, -1, -1}), got.places);
  EXPECT_EQ(4, got.size);
}

// Leaving the roster cuts the flight's loadouts to what the player's stock holds: a weapon the
// stock cannot cover on a station leaves every station of that aircraft holding it.
TEST_F(RosterRunTest, LeavingTheRosterCutsTheFlightsLoadoutsToTheStock) {
  struct Case {
    int darts;
    std::vector<int> loadedPerAircraft;  // stations holding a store, aircraft 1 and 2
  } cases[] = {{4, {3, 3}}, {2, {3, 1}}, {1, {1, 1}}};
  for (const Case& c : cases) {
    std::vector<int> loaded;
    int dart = -1, tank = -1;
    Hooks hooks;
    hooks.prepare = [&](TestManager& m) {
      Seat(m, {1});
      auto* weapons = static_cast<RocketunitTypeListClass*>(g_Mission.missileTypes);
      ASSERT_NE(nullptr, weapons);
      dart = weapons->FindIndex("Dart"), tank = weapons->FindIndex("Lisatankki");
      ASSERT_GE(dart, 0);
      ASSERT_GE(tank, 0);
      ArmPlayerPair(m, dart, tank);
      m.Data().m_PlayerWeapons.DeleteAll<PlayerWeaponStock>();
      m.Data().m_PlayerWeapons.Append(new PlayerWeaponStock{dart, c.darts});
    };
    hooks.after = [&](TestManager& m) {
      AircraftMissionClass* f = m.GetAircraftMission(m.Data().m_PlayerFlight);
      for (int a = 0; a < 2; ++a) {
        int n = 0;
        for (int s = 0; s < MISSION_STATIONS; ++s) {
          LoadoutStationClass st = f->m_Aircraft[a].GetStation(s);
          n += st.m_WeaponType >= 0;
          if (st.m_WeaponType == tank) {
            EXPECT_EQ(1, st.m_Quantity) << "a store the stock does not list stays";
          }
        }
        loaded.push_back(n);
      }
    };
    Run("RosterScreen", "@20 quit\n", hooks);
    EXPECT_EQ(c.loadedPerAircraft, loaded) << c.darts << " Darts in stock\n" << Log();
  }
}

// The rows as the list holds them: the player's and a killed pilot's skill, experience, morale
// and condition read "---", a ready pilot's their numbers; a pilot in the flight shows his place.
class ReadingRoster : public RosterClass {
 public:
  using RosterClass::RosterClass;
  int InitMenuCode() override {
    const int r = RosterClass::InitMenuCode();
    for (int row = 0; m_List && row < 4; ++row) {
      m_List->SetSelection(row);
      rows.emplace_back();
      for (int c = 4; c <= 9; ++c) {
        char text[64] = "";
        rows.back().push_back(m_List->GetSelectedCellText(c, text, sizeof text) ? text : "");
      }
    }
    return r;
  }
  std::vector<std::vector<std::string>> rows;
};

TEST_F(RosterRunTest, ThePlayersAndAKilledPilotsRowsShowDashesForTheirRatings) {
  EditMission("MissionType=SWEEP\nSize=2", "MissionType=SWEEP\nFormationType=Finger Four\nSize=2");
  ReadingRoster* handler = nullptr;
  Hooks hooks;
  hooks.prepare = [&](TestManager& m) {
    Seat(m, {1});
    PilotClass* killed = nullptr;
    m.Roster().GetAt(1, &killed);
    ASSERT_NE(nullptr, killed);
    killed->m_Info.status = 4;
    handler = new ReadingRoster(&m);
    m.SetScreenHandler(MissionControlClass::SCREEN_ROSTER, handler);
  };
  std::vector<std::vector<std::string>> rows;
  hooks.after = [&](TestManager&) { rows = handler->rows; };
  Run("RosterScreen", "@20 quit\n", hooks);
  ASSERT_EQ(4u, rows.size()) << Log();
  const std::vector<std::string> dashes = {"---", "---", "---", "---"};
  EXPECT_EQ(dashes, std::vector<std::string>(rows[0].begin(), rows[0].begin() + 4)) << "the player";
  EXPECT_EQ(dashes, std::vector<std::string>(rows[2].begin(), rows[2].begin() + 4)) << "a killed pilot";
  for (int c = 0; c < 4; ++c) EXPECT_NE("---", rows[1][size_t(c)]) << "a ready pilot's ratings, column " << c + 4;
  EXPECT_EQ("", rows[2][5]) << "no place in the flight";
  EXPECT_NE(std::string::npos, rows[1][5].find(" 1-2")) << "the wingman's place in a four: " << rows[1][5];
}

}  // namespace
