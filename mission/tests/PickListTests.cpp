// The screens' pick lists on a recording list item: nations at a date, aircraft types by
// cockpit, role and service, texture sets, aircraft numbers and squadrons, with their ids.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "List.h"
#include "ManagerTestSupport.h"
#include "PickLists.h"
#include "Text.h"
#include "interfaces/menuitems.h"

namespace {

using missiontest::writeFile;

using missiontest::RecordingList;

// Knows a single text; any other define comes back as itself, so a wrong key would show up by name
// in the list under test.
class MenuTXT final : public NullTXT {
 public:
  const char* txtGetText(const char* file, const char* define) override {
    return strEqual(file, "MenuText.str", 0) && strEqual(define, "TXT_MENU_NONE_TEXT", 0) ? "None" : define;
  }
};

// Types whose cockpit, roles and service period come from their records.
class RoleTypes final : public missiontest::FakeAircraftTypes {
 public:
  // The years become 1 January. With to at 0 the service end is left as it is, which the cases
  // below treat as a service without an end. Ids follow the order of the calls.
  void AddRole(const char* name, int cockpit, uint32_t roles, int from, int to) {
    Add(name, "BLUE");
    AircraftTypeInfo* t = types.back().get();
    strCopy(t->fullName, name, sizeof t->fullName);
    t->hasCockpit = static_cast<int16_t>(cockpit);
    t->mission.primaryRoles = roles;
    t->mission.serviceStart.Set(from, 1, 1);
    if (to) t->mission.serviceEnd.Set(to, 1, 1);
  }
  int HasCockpit(int i) override { return Valid(i) && types[static_cast<size_t>(i)]->hasCockpit; }
  // The role is given as a bit number and not as a mask, so flag 2 matches a type added with 1u <<
  // 2.
  int TestTypeFlag(int i, int bit, int) override {
    return Valid(i) && ((types[static_cast<size_t>(i)]->mission.primaryRoles >> bit) & 1);
  }
};

// OLD is BLUE's earlier name; TWIN shows RED's display name; HIRED is a mercenary whose display
// name begins in lower case (byte order puts it last).
const char* const kNations =
    "[Nation001]\nName=OLD\nDisplayName=Old Guard\nAlignment=FRIENDLY\nActiveDate=1/1/1950\n"
    "[Nation002]\nName=BLUE\nDisplayName=Blue Force\nAlternateDecal=OLD\nAlignment=FRIENDLY\nPlayerFlyable=TRUE\n"
    "ActiveDate=1/1/1965\n"
    "[Nation003]\nName=RED\nDisplayName=Red Force\nAlignment=ENEMY\nActiveDate=1/1/1950\n"
    "[Nation004]\nName=HIRED\nDisplayName=alpha Hired\nMercenary=TRUE\nPlayerFlyable=TRUE\nActiveDate=1/1/1950\n"
    "[Nation005]\nName=TWIN\nDisplayName=Red Force\nPlayerFlyable=TRUE\nActiveDate=1/1/1950\n"
    "[Nation006]\nName=LATE\nDisplayName=Late Force\nActiveDate=1/1/1990\n";

// Fixture with a manager started on files in the test's folder. The list item holds the texts and
// ids the matching numbers, position by position; the functions under test fill and read the two
// side by side.
class PickListTest : public missiontest::ManagerTest {
 protected:
  void SetUp() override {
    ManagerTest::SetUp();
    writeFile(mmg.control + "/Nations.ini", kNations);
    const std::string folder = dir.File("Types/Tiira");
    strCopy(aircraftTypes.types[0]->folderPath, folder.c_str(), sizeof aircraftTypes.types[0]->folderPath);
    writeFile(folder + "/Tiira.INI",
              "[TextureSet001]\nName=Grey\nDirectory=Grey\n[TextureSet002]\nName=Camouflage\nDirectory=Camo2\n");
    writeFile(folder + "/Camo2/numbers.lst", "12\r\n34\r\n\r\n56\r\n");
    writeFile(mmg.pilots + "/SquadronList.ini",
              "[Squadron001]\nName=HavK 10\nDisplayName=Ten\nNation=BLUE\n"
              "[Squadron002]\nName=Reserve\nDisplayName=Reserve\nNation=BLUE\n"
              "[Squadron003]\nName=IAP 1\nDisplayName=One\nNation=RED\n"
              "[Squadron004]\nName=HavK 2\nDisplayName=Two\nNation=blue\n");
    // The nation, texture and squadron files are in place before this call, which gets the nation
    // list by its file name.
    Start("[MissionControl]\nNationList=Nations.ini\n");
    g_Mission.txt = &menuText;
    manager->Data().m_Header.m_StartDate.Set(1970, 6, 1);
  }
  void TearDown() override {
    // The text table is a member of this fixture, so the global pointer is cleared before the
    // fixture goes away.
    g_Mission.txt = nullptr;
    ids.RemoveAll();
    ManagerTest::TearDown();
  }
  std::vector<int> Ids() {
    std::vector<int> out;
    // The list stores the ids themselves in its pointers, so nothing here is owned or
    // dereferenced. Walking the list also moves its cursor, which is where msnSelectListItem
    // begins its search.
    for (int ok = ids.First(); ok; ok = ids.Next()) out.push_back(static_cast<int>(reinterpret_cast<intptr_t>(ids.GetCurrent())));
    return out;
  }
  // Both have to be emptied together, or the ids would no longer stand beside their texts.
  void Reset() {
    list.Clear();
    ids.RemoveAll();
  }
  static DateClass Date(int year) { return DateClass{}.Set(year, 1, 2); }

  MenuTXT menuText;
  RecordingList list;
  ListClass ids;
};

using Texts = std::vector<std::string>;

TEST_F(PickListTest, NationsAtADateSortByteWiseWithoutRepeatsOrWhoIsLeftOut) {
  struct Case {
    const char* what;
    int year, flyableOnly, mercenaries;
    Texts texts;
    std::vector<int> ids;
  };
  // "None" has id 0 and stays in front whatever the sort does. Each id moves with its text: with
  // flyable nations only, TWIN (5) comes before HIRED (4) because 'R' is a smaller byte than 'a'.
  // BLUE starts in 1965, so OLD is the one shown in 1960.
  const Case cases[] = {
      {"1970: OLD has become BLUE, the mercenary and LATE out, TWIN repeats RED", 1970, 0, 0,
       {"None", "Blue Force", "Red Force"}, {0, 2, 3}},
      {"with mercenaries, in byte order", 1970, 0, 1, {"None", "Blue Force", "Red Force", "alpha Hired"}, {0, 2, 3, 4}},
      {"flyable only: RED is not, so TWIN's name is no repeat", 1970, 1, 1,
       {"None", "Blue Force", "Red Force", "alpha Hired"}, {0, 2, 5, 4}},
      {"1960: BLUE not yet, OLD still", 1960, 0, 0, {"None", "Old Guard", "Red Force"}, {0, 1, 3}},
  };
  for (const Case& c : cases) {
    Reset();
    msnListNations(&list, &ids, Date(c.year), c.flyableOnly, c.mercenaries);
    EXPECT_EQ(c.texts, list.texts) << c.what;
    EXPECT_EQ(c.ids, Ids()) << c.what;
  }
  // Selection by id, from the cursor on and then from the start; absent ids select the first.
  Reset();
  msnListNations(&list, &ids, Date(1970), 0, 0);
  // The return value is the id and not the position: with ids 0, 2, 3 in the list, id 3 sits at
  // index 2.
  EXPECT_EQ(3, msnSelectListItem(&list, &ids, 3));
  EXPECT_EQ(2, list.selection);
  EXPECT_EQ(2, msnSelectListItem(&list, &ids, 2)) << "behind the cursor";
  EXPECT_EQ(1, list.selection);
  char name[64];
  // The name written is the nation's internal one, BLUE, not the "Blue Force" the list shows.
  EXPECT_EQ(2, msnGetSelectedNation(&list, &ids, name, sizeof name));
  EXPECT_STREQ("BLUE", name);
  EXPECT_EQ(0, msnSelectListItem(&list, &ids, 7));
  EXPECT_EQ(0, list.selection);
  // The chain's display name at the mission date; OLD's own ActiveDate has passed, so the id
  // stays OLD's.
  msnAddNationItem(&list, &ids, 1);
  EXPECT_EQ("Blue Force", list.texts.back());
  EXPECT_EQ(1, Ids().back());
  Reset();
  // On empty lists there is nothing to fall back on, so the answer is -1 and the name buffer is
  // emptied.
  EXPECT_EQ(-1, msnSelectListItemOrFirst(&list, &ids, 3));
  EXPECT_EQ(-1, msnSelectListItem(&list, &ids, 3)) << "no item, no first id";
  EXPECT_EQ(-1, msnGetSelectedNation(&list, &ids, name, sizeof name));
  EXPECT_STREQ("", name);
}

TEST_F(PickListTest, AircraftTypesByCockpitRoleAndServiceSortByFullName) {
  RoleTypes types;
  types.AddRole("Viper", 1, 1u << 2, 1960, 1980);
  types.AddRole("Albatross", 0, 1u << 2, 1950, 0);
  types.AddRole("Hawk", 1, 1u << 3, 1970, 0);
  types.AddRole("albino", 1, 1u << 2, 1950, 1965);
  // Points at a local object and is set back at the end of the test. The checks in between are
  // EXPECTs, which carry on after a failure; an ASSERT would return early and leave the pointer
  // behind.
  g_Mission.aircraftTypes = &types;
  struct Case {
    const char* what;
    int cockpitOnly, year, flag;
    std::vector<int> ids;
  };
  // Ids by order of adding: Viper 0, Albatross 1, Hawk 2, albino 3. Year 0 means no date and flag
  // -1 no role. Hawk's service begins on 1/1/1970, the very day asked for, and counts. In 1955
  // Viper has not begun, which leaves Albatross and albino.
  const Case cases[] = {
      {"flyable in 1970: albino's service ended, Hawk's began", 1, 1970, -1, {2, 0}},
      {"no date and no flag: all, byte order", 0, 0, -1, {1, 2, 0, 3}},
      {"role bit 2 with a cockpit", 1, 0, 2, {0, 3}},
      {"role bit 2 in 1955", 0, 1955, 2, {1, 3}},
  };
  for (const Case& c : cases) {
    Reset();
    msnListAircraftTypes(&list, &ids, c.cockpitOnly, DateClass{}.Set(c.year, 1, 1), c.flag);
    EXPECT_EQ(c.ids, Ids()) << c.what;
    Texts names;
    for (int id : c.ids) names.push_back(types.GetFullName(id));
    EXPECT_EQ(names, list.texts) << c.what;
  }
  Reset();
  msnListAircraftTypes(&list, &ids, 1, DateClass{}.Set(1970, 1, 1), -1);
  char name[64];
  EXPECT_EQ(0, msnSelectListItem(&list, &ids, 0));
  EXPECT_EQ(0, msnGetSelectedAircraftType(&list, &ids, name, sizeof name));
  EXPECT_STREQ("Viper", name);
  // Adds an item for a type number past the four there are, so the selection exists but the type
  // does not.
  msnAddAircraftTypeItem(&list, &ids, 9);
  list.SetSelection(2);
  EXPECT_EQ(-1, msnGetSelectedAircraftType(&list, &ids, name, sizeof name)) << "no such type";
  g_Mission.aircraftTypes = &aircraftTypes;
}

TEST_F(PickListTest, TextureSetsNumbersAndSquadrons) {
  EXPECT_EQ(static_cast<JetbodyTypeListClass*>(&aircraftTypes), msnGetAircraftClass());
  EXPECT_EQ(static_cast<LandunitTypeListClass*>(&groundTypes), msnGetLandunitClass());
  EXPECT_EQ(1, msnListTextureSets(&list, 0));
  EXPECT_EQ((Texts{"Grey", "Camouflage"}), list.texts);
  list.Clear();
  EXPECT_EQ(0, msnListTextureSets(&list, 5));
  EXPECT_TRUE(list.texts.empty());
  // Texture set 1 is the second section, whose numbers lie in its Directory, Camo2, and not in a
  // folder with its name. The 56 after the empty line is never reached.
  msnListAircraftNumbers(&list, 0, 1);
  EXPECT_EQ((Texts{"None", "12", "34"}), list.texts) << "numbers stop at the empty line";
  list.Clear();
  // Index 1 is the second number, 34. Index 2 would be the one behind the empty line, so it shows
  // as "None", just like -1.
  for (int n : {1, 2, -1}) msnAddAircraftNumber(&list, 0, 1, n);
  EXPECT_EQ((Texts{"34", "None", "None"}), list.texts);
  list.Clear();
  msnListAircraftNumbers(&list, 0, 0);
  EXPECT_EQ((Texts{"None"}), list.texts) << "Grey has no numbers.lst";
  // Squadrons of BLUE (id 2) by the numbers 2 and 10 in their names; one without digits last.
  Reset();
  // The order follows the number in Name while the text shown is DisplayName: 2 comes before 10,
  // which a plain text sort would reverse. Squadron 4 is found although its nation is written
  // "blue". The ids are section numbers.
  msnListSquadrons(&list, &ids, 2);
  EXPECT_EQ((Texts{"None", "Two", "Ten", "Reserve"}), list.texts);
  EXPECT_EQ((std::vector<int>{0, 4, 1, 2}), Ids());
  Reset();
  msnListSquadrons(&list, &ids, 99);
  EXPECT_EQ((Texts{"None"}), list.texts);
}

}  // namespace
