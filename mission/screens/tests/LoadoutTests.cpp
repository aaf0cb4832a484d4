// The loadout screen: weights as the player reads them, what a station takes, and the sample
// mission's loadout screen headless through Screenframe: the choices a station group offers
// from the player's stock, a store chosen by clicks going onto the flight's record with its
// markers, weights and the stock, and another aircraft's choices limited by what is left.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "List.h"
#include "Loadout.h"
#include "MissionGlobals.h"
#include "ScreenRunSupport.h"
#include "generation/LoadoutBuilder.h"
#include "interfaces/aircraft.h"
#include "interfaces/weapons.h"

using namespace screentest;

namespace {

TEST(LoadoutWeight, PoundsToTheNearestTenGroupedAsPythonGroupsThem) {
  std::ifstream in(LOADOUT_WEIGHT_REFERENCE);
  ASSERT_TRUE(in) << LOADOUT_WEIGHT_REFERENCE;
  std::string kg, shown;
  int n = 0;
  while (in >> kg >> shown) {
    EXPECT_EQ(shown, loadoutFormatWeight(std::strtof(kg.c_str(), nullptr), "---")) << kg << " kg";
    ++n;
  }
  EXPECT_GE(n, 10);
  EXPECT_EQ("10", loadoutFormatWeight(3.0f, "---")) << "6.6 lb to the nearest 10";
  EXPECT_EQ("1,000", loadoutFormatWeight(453.6f, "---"));
  EXPECT_EQ("---", loadoutFormatWeight(0.0f, "---"));
}

RocketunitTypeListClass* weapons() { return static_cast<RocketunitTypeListClass*>(g_Mission.missileTypes); }

WeaponTypeRecord* weapon(const char* name) {
  WeaponTypeRecord* w = nullptr;
  if (!weapons() || !weapons()->FindType(name, &w)) return nullptr;
  return w;
}

int weaponIndex(const char* name) { return weapons() ? weapons()->FindIndex(name) : -1; }

// A handler that notes what the screen holds after it opened and after each choice.
class NotingLoadout : public LoadoutClass {
 public:
  using LoadoutClass::LoadoutClass;
  struct Note {
    std::vector<std::vector<std::string>> choices;
    std::vector<int> selected;
    std::map<int, int> stock;
    std::vector<int> markers;  // stations whose loaded marker is shown
    int index = -1;
  };
  int InitMenuCode() override {
    const int r = LoadoutClass::InitMenuCode();
    Take();
    return r;
  }
  void HandleCommand(int value) override {
    LoadoutClass::HandleCommand(value);
    commands.push_back(value);
    Take();
  }
  void Take() {
    Note n;
    for (const LoadoutGroup& g : Groups()) {
      n.choices.emplace_back();
      for (const LoadoutChoice& c : g.choices) n.choices.back().push_back(c.text);
      n.selected.push_back(g.list ? g.list->GetSelection() : -2);
    }
    for (const auto& e : g_LoadoutBuilder.Stock()) n.stock[e.type] = e.quantity;
    for (int s = 0; s < kStations; ++s)
      if (StationMarker(s) && StationMarker(s)->IsShown()) n.markers.push_back(s);
    n.index = CurrentIndex();
    notes.push_back(n);
  }
  // With the sample's one aircraft type a pick in the type list cannot change it: the test
  // takes the pick as a change, so the whole chain of another type runs.
  int ReadAircraftSelection() override { return typeChange ? 1 : LoadoutClass::ReadAircraftSelection(); }
  std::vector<Note> notes;
  std::vector<int> commands;
  bool typeChange = false;
};

// The text objects of a dumped frame: text and position.
struct ShownText {
  std::string text;
  int x, y;
};
std::vector<ShownText> textsOf(const std::string& bmp) {
  std::ifstream in(bmp.substr(0, bmp.size() - 4) + ".txt");
  std::vector<ShownText> out;
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("TEXT \"", 0) != 0) continue;
    size_t end = line.find('"', 6);
    ShownText t{line.substr(6, end - 6), 0, 0};
    sscanf(line.c_str() + end + 1, " %d,%d", &t.x, &t.y);
    out.push_back(t);
  }
  return out;
}
int countShown(const std::string& bmp, const std::string& what) {
  std::ifstream in(bmp.substr(0, bmp.size() - 4) + ".txt");
  std::string line;
  int n = 0;
  while (std::getline(in, line)) n += line.find(what) != std::string::npos;
  return n;
}

class LoadoutRunTest : public ScreenRunTest {
 protected:
  struct After {
    std::vector<std::array<int, 3>> stations[2];  // aircraft 1 and 2: weapon, rack, quantity of stations 0..3
    std::vector<NotingLoadout::Note> notes;
    int fuel = -1;
    bool tablesBack = false;
    int result = -1;
    // The sample weapons' indexes and full names, taken while the weapon module was loaded.
    std::map<std::string, int> index;
    std::map<std::string, std::string> fullName;
  };
  // Two aircraft with a Dart on each wing and a drop tank on the centre pylon; the player's
  // stock: 10 bombs, 4 Darts (the two aircraft carry them all), 2 Lanssi.
  After Loadout(const std::string& script, bool typeChange = false) {
    After got;
    NotingLoadout* handler = nullptr;
    Hooks hooks;
    hooks.prepare = [&](TestManager& m) {
      ArmPlayerPair(m, weaponIndex("Dart"), weaponIndex("Lisatankki"));
      ListClass& list = m.Data().m_PlayerWeapons;
      list.DeleteAll<PlayerWeaponStock>();
      list.Append(new PlayerWeaponStock{weaponIndex("Pommi250"), 10});
      list.Append(new PlayerWeaponStock{weaponIndex("Dart"), 4});
      list.Append(new PlayerWeaponStock{weaponIndex("Lanssi"), 2});
      handler = new NotingLoadout(&m);
      handler->typeChange = typeChange;
      m.SetScreenHandler(MissionControlClass::SCREEN_LOADOUT, handler);
    };
    hooks.after = [&](TestManager& m) {
      AircraftMissionClass* f = m.GetAircraftMission(m.Data().m_PlayerFlight);
      for (int a = 0; a < 2; ++a)
        for (int s = 0; s < 4; ++s) {
          LoadoutStationClass st = f->m_Aircraft[a].GetStation(s);
          got.stations[a].push_back({st.m_WeaponType, st.m_RackType, st.m_Quantity});
        }
      got.fuel = f->m_Aircraft[0].fuelPercent;
      for (const char* name : {"Pommi250", "Dart", "Lanssi", "Teline3", "Lisatankki"}) {
        got.index[name] = weaponIndex(name);
        got.fullName[name] = weapon(name) ? weapon(name)->fullName : "?";
      }
      got.notes = handler->notes;
      got.tablesBack = TablesGivenBack({"Armamentpage.str"});
    };
    got.result = Run("LoadoutScreen", script, hooks);
    return got;
  }
};

// A list's drop-down opens below its field: rows of 16 pixels after a 1-pixel inset.
int rowY(int fieldBottom, int row) { return fieldBottom + 1 + 16 * row + 8; }
std::string clickAt(int frame, int x, int y) {
  return "@" + std::to_string(frame) + " mouse " + std::to_string(x) + " " + std::to_string(y) + "\n@" +
         std::to_string(frame + 4) + " click " + std::to_string(x) + " " + std::to_string(y) + "\n";
}
// Opens the list whose field spans top..top + 22 at x and picks a row.
std::string pick(int frame, int x, int top, int row) { return clickAt(frame, x, top + 11) + clickAt(frame + 10, x, rowY(top + 22, row)); }

TEST_F(LoadoutRunTest, StoresChosenByGroupGoOnTheFlightFromTheStock) {
  // The wing pylons (list at y 189) take the two Lanssi, the centre pylon (y 219) three bombs on
  // the rack; fuel 75 %; then the second aircraft (positions list at y 18), whose wings are
  // emptied; fly.
  const std::string script = pick(20, 400, 189, 3) + pick(50, 400, 219, 2) + pick(80, 95, 373, 1) +
                             pick(120, 80, 18, 1) + pick(150, 400, 189, 0) + clickAt(190, 530, 452) +
                             "@240 quit\n";
  After got = Loadout(script);
  ASSERT_GE(got.notes.size(), 6u) << Log();
  const int pommi = got.index["Pommi250"], dart = got.index["Dart"], lanssi = got.index["Lanssi"];
  const int rack = got.index["Teline3"], tank = got.index["Lisatankki"];
  const std::string bombs = " " + got.fullName["Pommi250"], darts = " " + got.fullName["Dart"],
                    lanssis = " " + got.fullName["Lanssi"], tanks = " " + got.fullName["Lisatankki"];

  // Opened: the player's aircraft, its Darts on the wings (the stock keeps none), the tank on
  // the centre pylon; single-store pylons offer one store each or a rack's sum when it differs.
  const NotingLoadout::Note& open = got.notes[0];
  EXPECT_EQ(0, open.index);
  ASSERT_EQ(3u, open.choices.size()) << "the wing pylons, the centre pylon, the bay";
  EXPECT_EQ((std::vector<std::string>{"Empty", "2" + bombs, "2" + darts, "2" + lanssis}), open.choices[0]);
  EXPECT_EQ((std::vector<std::string>{"Empty", "1" + bombs, "3" + bombs, "1" + tanks}), open.choices[1])
      << "one bomb, the rack's three, the tank it carries";
  EXPECT_EQ((std::vector<std::string>{"Empty", "2" + bombs}), open.choices[2]) << "the bay takes two by itself";
  EXPECT_EQ(2, open.selected[0]) << "the Darts the wings carry";
  EXPECT_EQ(3, open.selected[1]) << "the tank";
  EXPECT_EQ(0, open.stock.at(dart));
  EXPECT_EQ(2, open.stock.at(lanssi));
  EXPECT_EQ((std::vector<int>{0, 1, 2}), open.markers);

  // The Lanssi chosen: the Darts are back in the stock, the Lanssi out of it.
  const NotingLoadout::Note& wings = got.notes[1];
  EXPECT_EQ(2, wings.stock.at(dart));
  EXPECT_EQ(0, wings.stock.at(lanssi));
  EXPECT_EQ(3, wings.selected[0]);
  // The bombs on the rack: the tank goes back, three bombs come out.
  const NotingLoadout::Note& centre = got.notes[2];
  EXPECT_EQ(7, centre.stock.at(pommi));
  EXPECT_EQ(1, centre.stock.at(tank));
  EXPECT_EQ(2, centre.selected[1]);
  // The second aircraft offers what the stock still holds beside its own stores: no Lanssi.
  const NotingLoadout::Note& second = got.notes[4];
  EXPECT_EQ(1, second.index);
  EXPECT_EQ((std::vector<std::string>{"Empty", "2" + bombs, "2" + darts}), second.choices[0]);
  // Its wings emptied: both Darts back, their markers hidden, the tank's left.
  const NotingLoadout::Note& emptied = got.notes[5];
  EXPECT_EQ(4, emptied.stock.at(dart));
  EXPECT_EQ((std::vector<int>{1}), emptied.markers);

  // The flight flies what was chosen.
  using S = std::array<int, 3>;
  EXPECT_EQ((std::vector<S>{{lanssi, -1, 1}, {pommi, rack, 3}, {lanssi, -1, 1}, {-1, -1, 0}}), got.stations[0]);
  EXPECT_EQ((std::vector<S>{{-1, -1, 0}, {tank, -1, 1}, {-1, -1, 0}, {-1, -1, 0}}), got.stations[1]);
  EXPECT_EQ(75, got.fuel);
  EXPECT_EQ(0, got.result) << "fly leaves the menus";
  EXPECT_TRUE(got.tablesBack);

  // What the player read: the weights of both groups (pounds) at their places, and the
  // markers on the second aircraft at the end.
  std::vector<std::string> frames = Frames();
  ASSERT_FALSE(frames.empty());
  auto shownAt = [&](const std::string& text, int x, int y) {
    for (const auto& f : frames)
      for (const ShownText& t : textsOf(f))
        if (t.text == text && t.x == x && t.y == y) return true;
    return false;
  };
  EXPECT_TRUE(shownAt("1,010", 496, 192)) << "two Lanssi of 230 kg";
  EXPECT_TRUE(shownAt("150", 586, 192)) << "two pylons of 35 kg";
  EXPECT_TRUE(shownAt("1,650", 496, 222)) << "three bombs of 250 kg";
  EXPECT_TRUE(shownAt("220", 586, 222)) << "the pylon's 40 kg and the rack's 60";
  EXPECT_EQ(1, countShown(frames.back(), "StationLoaded.bmp")) << frames.back();
  EXPECT_EQ(4, countShown(frames.back(), "StationEmpty.bmp")) << "one marker a station on the group rows";
}

// Leaving for the map and coming back opens the screen anew on what the flight now carries.
TEST_F(LoadoutRunTest, AReopenedScreenShowsTheFlightAsItIsNow) {
  // Control 1 leads to the planning map here (not the system menu), whose Back opens the loadout
  // again, as the hangar's buttons do.
  LeadControlOneTo("LoadoutMenu", "PlanningScreen");
  const std::string script = pick(20, 400, 189, 3) + clickAt(50, 110, 452) + clickAt(90, 320, 452) + "@130 quit\n";
  After got = Loadout(script);
  ASSERT_GE(got.notes.size(), 3u) << "opened, a choice, opened again\n" << Log();
  const NotingLoadout::Note& again = got.notes[2];
  const std::string lanssi = "2 " + got.fullName["Lanssi"];
  ASSERT_FALSE(again.choices.empty());
  ASSERT_GE(again.selected[0], 0);
  EXPECT_EQ(lanssi, again.choices[0][size_t(again.selected[0])]) << "the Lanssi the wings carry now";
  EXPECT_EQ(2, again.stock.at(got.index["Dart"])) << "the stock built anew from the list less what is carried";
  EXPECT_EQ(0, again.stock.at(got.index["Lanssi"]));
  EXPECT_TRUE(got.tablesBack) << "each visit gives its table back";
}

// Another type chosen: every station of the aircraft is emptied and its stores go back to the
// stock before the new type's stations are shown; the other aircraft keeps its own.
TEST_F(LoadoutRunTest, AnotherTypeEmptiesTheStationsIntoTheStock) {
  After got = Loadout(pick(20, 250, 18, 0) + "@60 quit\n", true);
  ASSERT_GE(got.notes.size(), 2u) << Log();
  const NotingLoadout::Note& open = got.notes[0];
  const NotingLoadout::Note& changed = got.notes.back();
  EXPECT_EQ(open.stock.at(got.index["Dart"]) + 2, changed.stock.at(got.index["Dart"]));
  EXPECT_EQ(1, changed.stock.at(got.index["Lisatankki"])) << "the tank too";
  EXPECT_TRUE(changed.markers.empty());
  ASSERT_EQ(3u, changed.choices.size());
  for (int g : changed.selected) EXPECT_EQ(0, g) << "every group empty";
  using S = std::array<int, 3>;
  EXPECT_EQ((std::vector<S>(4, S{-1, -1, 0})), got.stations[0]);
  EXPECT_EQ(got.index["Dart"], got.stations[1][0][0]) << "the second aircraft keeps its stores";
}

// What a station takes of the sample bomb, alone and on the three-place rack (positions at
// x -0.35, 0.35 and 0): the count, the load and the rack's side; a store of no mass is
// limited by the count alone.
TEST_F(LoadoutRunTest, WhatAStationTakesByCountLoadAndRackSide) {
  std::vector<std::string> failures;
  Hooks hooks;
  hooks.after = [&](TestManager& m) {
    WeaponTypeRecord* bomb = weapon("Pommi250");
    const int b = weaponIndex("Pommi250"), rack = weaponIndex("Teline3");
    ASSERT_TRUE(bomb && rack >= 0);
    struct Case {
      const char* what;
      int capacity;
      float maxLoad, mass;
      uint32_t side;
      int rack, expected;
    } cases[] = {{"two places, load for two", 2, 600, 250, 0, -1, 2},
                 {"two places, load for one", 2, 400, 250, 0, -1, 1},
                 {"no mass: the count alone", 2, 400, 0, 0, -1, 2},
                 {"the rack's three", 1, 1200, 250, 0, rack, 3},
                 {"the rack's three, load for two", 1, 700, 250, 0, rack, 2},
                 {"the rack on the left only", 1, 1200, 250, STATION_SIDE_LEFT_ONLY, rack, 2},
                 {"the rack on the right only", 1, 1200, 250, STATION_SIDE_RIGHT_ONLY, rack, 2},
                 {"the rack, no mass", 1, 100, 0, 0, rack, 3}};
    LoadoutClass screen(&m);
    const float mass = bomb->fullMass;
    for (const Case& c : cases) {
      AircraftStationInfo s{};
      s.flightStation = 0, s.capacity = int16_t(c.capacity), s.flags = c.side;
      s.allowedSubKinds = 0x1, s.allowedAttachments = 0x1, s.maxLoad = c.maxLoad;
      bomb->fullMass = c.mass;
      const int got = screen.MaxQuantity(s, b, c.rack);
      if (got != c.expected) failures.push_back(std::string(c.what) + ": " + std::to_string(got));
    }
    bomb->fullMass = mass;
  };
  Run("LoadoutScreen", "@10 quit\n", hooks);
  EXPECT_TRUE(failures.empty()) << ::testing::PrintToString(failures) << Log();
}

// The positions list numbers the flight's aircraft by element and place in it, the element's
// size taken from the flight's formation (one with levels of 2 and 4, the sample's finger four,
// and none, whose elements count one).
TEST_F(LoadoutRunTest, ThePositionsListNumbersElementAndPlace) {
  InsertBefore(OwnControlFolder() + "/Formations.ini", "[PairRight]",
               "[FormationType005]\r\nName=Box Fours\r\nBaseLevel=2\r\nLevel[01].Name=Flight\r\nLevel[01].Size=2\r\n"
               "Level[01].Formation[01]=ElementsRight\r\nLevel[02].Name=Element\r\nLevel[02].Size=4\r\n"
               "Level[02].Formation[01]=ColumnTrail\r\n\r\n");
  class Positions : public LoadoutClass {
   public:
    Positions(MissionControlClass* owner, std::vector<std::string>* shown) : LoadoutClass(owner), m_Shown(shown) {}
    void FillPositionList() override {
      LoadoutClass::FillPositionList();
      auto* list = List<ListFieldItemClass>(41);
      for (int i = 0; list && i < list->GetCount(); ++i) {
        char text[128] = "";
        list->SetSelection(i);
        list->GetSelectedText(text, sizeof text);
        m_Shown->push_back(text);
      }
    }

   private:
    std::vector<std::string>* m_Shown;
  };
  struct Case {
    const char* formation;
    int size;
    std::vector<std::string> places;
  } cases[] = {{"Box Fours", 6, {"11", "12", "13", "14", "21", "22"}},
               {"Finger Four", 4, {"11", "12", "21", "22"}},
               {"", 3, {"11", "21", "31"}}};
  for (const Case& c : cases) {
    std::vector<std::string> shown;
    std::string name;
    Hooks hooks;
    hooks.prepare = [&](TestManager& m) {
      AircraftMissionClass* f = m.GetAircraftMission(m.Data().m_PlayerFlight);
      ASSERT_TRUE(f);
      f->m_Formation = static_cast<int16_t>(m.Formations().FindFormation(c.formation));
      ASSERT_EQ(c.formation[0] != 0, f->m_Formation >= 0) << c.formation;
      f->m_Size = static_cast<int16_t>(c.size);
      for (int a = 1; a < c.size; ++a) f->m_Aircraft[a] = f->m_Aircraft[0];
      name = f->m_Name;
      m.SetScreenHandler(MissionControlClass::SCREEN_LOADOUT, new Positions(&m, &shown));
    };
    Run("LoadoutScreen", "@20 quit\n", hooks);
    std::vector<std::string> expected;
    for (const std::string& p : c.places) expected.push_back(name + " " + p);
    EXPECT_EQ(expected, shown) << c.formation << "\n" << Log();
  }
}

// The station lines run from each station's place along the aircraft's span down to its
// group's row. A type whose stations all sit on the centre line and whose span is unknown has
// no scale: every line is drawn on the centre line (column 166 of the screen), not divided by 0.
TEST_F(LoadoutRunTest, StationLinesWithoutAScaleStandOnTheCentreLine) {
  class Flattened : public LoadoutClass {
   public:
    using LoadoutClass::LoadoutClass;
    bool flatten = false;
    void LoadStationLines() override {
      if (!flatten || !m_Type) return LoadoutClass::LoadStationLines();
      std::vector<float> x;
      for (int i = 0; i < m_Type->stationCount; ++i) x.push_back(m_Type->stations[i].x), m_Type->stations[i].x = 0;
      const float span = m_Type->halfSpan;
      m_Type->halfSpan = 0;
      LoadoutClass::LoadStationLines();
      for (int i = 0; i < m_Type->stationCount; ++i) m_Type->stations[i].x = x[size_t(i)];
      m_Type->halfSpan = span;
    }
  };
  for (bool flatten : {false, true}) {
    Hooks hooks;
    hooks.prepare = [&](TestManager& m) {
      auto* screen = new Flattened(&m);
      screen->flatten = flatten;
      m.SetScreenHandler(MissionControlClass::SCREEN_LOADOUT, screen);
    };
    Run("LoadoutScreen", "@20 quit\n", hooks);
    std::vector<std::string> frames = Frames();
    ASSERT_FALSE(frames.empty()) << Log();
    // The line colour (200, 200, 120) on a row between the surface's top (150) and the first
    // group's row (200).
    TestPicture shown = testReadPicture(frames.back());
    int left = 1000, right = -1;
    for (int x = 16; x < 316; ++x) {
      const uint8_t* c = shown.At(x, 175);
      if (std::abs(c[0] - 200) + std::abs(c[1] - 200) + std::abs(c[2] - 120) < 30) left = std::min(left, x), right = std::max(right, x);
    }
    ASSERT_GE(right, 0) << "no line drawn " << frames.back();
    if (flatten) {
      EXPECT_GE(left, 165) << frames.back();
      EXPECT_LE(right, 168) << frames.back();
    } else {
      EXPECT_LT(left, 150) << "the wing stations stand off the centre " << frames.back();
      EXPECT_GT(right, 182) << frames.back();
    }
  }
}

}  // namespace
