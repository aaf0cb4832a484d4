// The ground object types as the list reads them from their folders: the sample tree, the
// defaults, the keyword tables, components and their parents, the system records, the texture
// sets, and bad input.
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <string>
#include <vector>

#include "GroundTestSupport.h"
#include "Os.h"
#include "UnitTypes.h"

namespace {

// Pi / 180: the data files give angles in degrees, the type records hold radians.
constexpr float kDegree = 0.017453292f;

// Gives null for a missing type or a component past the count, so a failed lookup shows up in the
// caller's check. The component must not be negative, and the system index goes to GetAt as it is.
SystemDataClass* systemOf(LandunitTypeClass* t, int component, int system) {
  if (!t || component >= t->componentCount) return nullptr;
  return static_cast<SystemDataClass*>(t->components[component].systems.GetAt(system));
}

}  // namespace

// The list reads from the current directory, so the test steps into the sample tree and back out
// again. File systems return folders in no fixed order; the exact list of names below holds only
// if the list sorts them itself.
TEST_F(GroundDataTest, TheSampleTreeListsItsTypesInTheOrderEveryMachineAgreesOn) {
  dirPush();
  ASSERT_TRUE(dirChange(KESH_RUN_DIR "/Objects"));
  list.Build();
  dirPop();
  std::vector<std::string> names;
  for (int i = 0; i < list.GetCount(); ++i) names.push_back(list.GetName(i));
  // The wreck models' folders name no object data file: they are no types.
  EXPECT_EQ((std::vector<std::string>{"Fregatti", "Ilmapallo", "Ilmatorjuntavaunu", "Konetykki", "Kuormuri", "Ohjusasema",
                                      "Ohjuslavetti", "Rynnakko", "Tukialus", "Tulenjohto", "Tutkatykki", "Valvontatutka",
                                      "Vartiovene"}),
            names);
  // What one sample type must give. The gunner count and the detect flags are compared whole, so a
  // flag too many fails as much as one missing.
  struct Expect {
    const char* name;
    int role;
    uint32_t systemFlags;
    int gunners;
    uint32_t detectFlags;
  };
  // Both radar kinds carry UNIT_DETECT_HAS_RADAR, so a type with only a search radar, such as
  // Valvontatutka, has it as well.
  const uint32_t air = UNIT_TARGET_AIR, search = UNIT_DETECT_SEARCH_RADAR | UNIT_DETECT_HAS_RADAR,
                 track = UNIT_DETECT_TRACK_RADAR | UNIT_DETECT_HAS_RADAR;
  // The rows are looked up by name, so their order is free. They cover the mixes that are easy to
  // confuse: Ohjuslavetti has missiles but no radar and takes its targets over the data link,
  // while Tulenjohto has a radar and no weapon.
  for (const Expect& e : {
           Expect{"Ilmapallo", LANDUNIT_BALLOON, 0, 0, 0},
           Expect{"Konetykki", LANDUNIT_STATIC_AAA, LANDUNIT_HAS_GUN, 1, air | UNIT_DETECT_VISUAL},
           Expect{"Ohjusasema", LANDUNIT_STATIC_SAM, LANDUNIT_HAS_MISSILE | LANDUNIT_HAS_RADAR, 0, air | search | track},
           Expect{"Ohjuslavetti", LANDUNIT_STATIC_SAM, LANDUNIT_HAS_MISSILE, 0, air | UNIT_DETECT_DATA_LINK},
           Expect{"Tulenjohto", LANDUNIT_SAM_RADAR, LANDUNIT_HAS_RADAR, 0, air | search | track | UNIT_DETECT_BACKUP_OPTICS},
           Expect{"Tutkatykki", LANDUNIT_STATIC_AAA, LANDUNIT_HAS_GUN | LANDUNIT_HAS_RADAR, 0,
                  air | search | track | UNIT_DETECT_BACKUP_OPTICS | UNIT_DETECT_VISUAL},
           Expect{"Valvontatutka", LANDUNIT_EW_RADAR, LANDUNIT_HAS_RADAR, 0, air | search},
           Expect{"Kuormuri", LANDUNIT_TRANSPORT, LANDUNIT_MOBILE, 0, 0},
           Expect{"Rynnakko", LANDUNIT_TANK, LANDUNIT_MOBILE | LANDUNIT_HAS_GUN, 0, uint32_t(UNIT_TARGET_GROUND) | UNIT_DETECT_VISUAL},
           Expect{"Ilmatorjuntavaunu", LANDUNIT_MOBILE_AAA, LANDUNIT_MOBILE | LANDUNIT_HAS_GUN, 0, air | UNIT_DETECT_VISUAL},
           Expect{"Vartiovene", LANDUNIT_PATROL_BOAT, LANDUNIT_MOBILE | LANDUNIT_HAS_GUN, 0, air | UNIT_DETECT_VISUAL},
           Expect{"Fregatti", LANDUNIT_WARSHIP, LANDUNIT_MOBILE | LANDUNIT_HAS_GUN | LANDUNIT_HAS_MISSILE | LANDUNIT_HAS_RADAR,
                  1, air | search | track | UNIT_DETECT_VISUAL},
           Expect{"Tukialus", LANDUNIT_WARSHIP, LANDUNIT_MOBILE | LANDUNIT_HAS_FLIGHT_DECK, 0, air | UNIT_DETECT_VISUAL},
       }) {
    LandunitTypeClass* t = Type(e.name);
    ASSERT_NE(nullptr, t) << e.name;
    EXPECT_EQ(e.role, t->mission.role) << e.name;
    EXPECT_EQ(e.systemFlags, t->systemFlags) << e.name;
    EXPECT_EQ(e.gunners, t->gunnerCount) << e.name;
    EXPECT_EQ(e.detectFlags, t->detect.flags) << e.name;
    // Reading the list loads no model, so the id is still unset.
    EXPECT_EQ(-1, t->modelId) << e.name;
    EXPECT_STREQ(e.name, t->name);
  }
  // The name is that of the type's folder; the full name is a text of its own from the data.
  EXPECT_STREQ("Ohjusasema surface-to-air missile site", Type("Ohjusasema")->fullName);
  // Guns aim with the 0.0008 s/m of the reader until a flight binds their rounds.
  EXPECT_FLOAT_EQ(0.0008f, Type("Konetykki")->weapon.inverseShellSpeed);
  // The file's 85 degrees become about 1.4835 rad.
  EXPECT_NEAR(85.0f * kDegree, Type("Konetykki")->weapon.maxPitch, 1e-6f);
  EXPECT_TRUE(Type("Tutkatykki")->weapon.flags & UNIT_WEAPON_GUN_RADAR_TRACKING);
}

TEST_F(GroundDataTest, AKeyTheFileLeavesOutTakesItsDefault) {
  // The weapon section is there but empty, so its values below are defaults. The detect section
  // has a range with a strength of 0, which is enough to make a track radar but gives it nothing
  // to hold a lock with.
  WriteType("Bare", std::string(kOneBox) + "[WeaponSystem]\n[DetectSystem]\nRadarTrackRange=1000\nRadarTrackStrength=0\n");
  Build();
  LandunitTypeClass* t = Type("Bare");
  ASSERT_NE(nullptr, t);
  EXPECT_FLOAT_EQ(15.0f, t->sinkTime);
  EXPECT_FLOAT_EQ(15.0f, t->sinkTimeVariation);
  EXPECT_FLOAT_EQ(25000.0f, t->detect.maximumAltitude);
  EXPECT_FLOAT_EQ(8.0f, t->detect.visualSearchTime);
  EXPECT_FLOAT_EQ(1.0f, t->detect.heatSignature);
  EXPECT_FLOAT_EQ(1.0f, t->detect.radarCrossSection);
  EXPECT_EQ(40, t->weapon.lookAroundChance);
  // MaxPitch's default is 1.5707964 degrees, not 90.
  EXPECT_NEAR(1.5707964f * kDegree, t->weapon.maxPitch, 1e-7f);
  EXPECT_EQ(1, t->mission.formationSizeBase);
  EXPECT_EQ(1, t->mission.formationSizeVariation);
  EXPECT_EQ(100, t->mission.roleWeight);
  // A type without service dates is in service from year 0 to the end of 9999. The export end is
  // compared with the service end because it takes the same date when the file names neither.
  EXPECT_EQ(DateClass().Set(9999, 12, 31), t->mission.serviceEnd);
  EXPECT_EQ(0, t->mission.serviceStart.m_Year);
  EXPECT_EQ(t->mission.serviceEnd, t->mission.exportEnd);
  // A track radar of strength 0 resists no jammer.
  EXPECT_EQ(0, t->detect.lockResistance);
  EXPECT_TRUE(t->detect.flags & UNIT_DETECT_TRACK_RADAR);
  EXPECT_FLOAT_EQ(1.0f, t->movement.emitterSize);
  EXPECT_EQ(-1, t->hitOrder[0]);
}

TEST_F(GroundDataTest, RoleWordsMatchWithoutRegardToCaseAndUnknownWordsAreTanks) {
  struct Case {
    const char* word;
    int role, weight;
  };
  // Role and weight are written as plain numbers so that a change in the keyword table shows here.
  // The files give no weight, so the one expected is that of the role: a troop weighs 25, a
  // command post 250. "Panzer" and the empty word both end as role 0 with weight 100.
  const std::vector<Case> cases = {{"Tank", 0, 100},          {"tank", 0, 100},        {"TANK", 0, 100},
                                   {"Panzer", 0, 100},        {"", 0, 100},            {"troop", 1, 25},
                                   {"Recon", 3, 50},          {"static_sam", 9, 150},  {"EW_RADAR", 10, 200},
                                   {"command", 12, 250},      {"Patrol_Boat", 14, 50}, {"BALLOON", 16, 150}};
  // Numbering from 10 keeps the names at two digits: the twelve cases become Role10 to Role21. The
  // flag checks at the end rely on this, Role10 being "Tank" and Role20 "Patrol_Boat", so a case
  // inserted before those shifts them.
  for (size_t i = 0; i < cases.size(); ++i)
    WriteType("Role" + std::to_string(10 + i),
              std::string(kOneBox) + "[MissionData]\nLandunitRole=" + cases[i].word + "\n");
  Build();
  for (size_t i = 0; i < cases.size(); ++i) {
    LandunitTypeClass* t = Type(("Role" + std::to_string(10 + i)).c_str());
    ASSERT_NE(nullptr, t) << cases[i].word;
    EXPECT_EQ(cases[i].role, t->mission.role) << cases[i].word;
    EXPECT_EQ(cases[i].weight, t->mission.roleWeight) << cases[i].word;
  }
  // Patrol boats and warships keep their guns steady at sea.
  EXPECT_TRUE(Type("Role20")->weapon.flags & UNIT_WEAPON_GUN_STABILIZATION);
  EXPECT_FALSE(Type("Role10")->weapon.flags & UNIT_WEAPON_GUN_STABILIZATION);
}

TEST_F(GroundDataTest, ComponentsMakeOneTreeWhoseRootEndsTheUnit) {
  // Forty parts, each with a section of its own, so that only the limit of 32 can cut the list and
  // not a missing section.
  std::string forty = "[LandunitData]\nEmptyMass=5000\n";
  for (int i = 1; i <= 40; ++i) {
    char key[64];
    std::snprintf(key, sizeof key, "Component[%03d]=Part%d\n", i, i);
    forty += key;
  }
  for (int i = 1; i <= 40; ++i) forty += "[Part" + std::to_string(i) + "]\nMaxExtentPosition=1,1,2\n";
  WriteType("Forty", forty);
  // Each part tries one rule: Hull is the root, Mast has no parent, Deck names its parent in lower
  // case, Nope has no section, and Gun names itself.
  WriteType("Tree",
            "[LandunitData]\nEmptyMass=900\nComponent[001]=Hull\nComponent[002]=Mast\nComponent[003]=Deck\n"
            "Component[004]=Nope\nComponent[005]=Gun\n"
            "[Hull]\nMaxExtentPosition=2,2,2\nMinExtentPosition=0,0,0\n"
            "[Mast]\nMaxExtentPosition=1,1,9\nMinExtentPosition=0,0,5\n"
            "[Deck]\nParentComponentName=hull\nMaxExtentPosition=1,1,1\n"
            "[Gun]\nParentComponentName=Gun\nMaxExtentPosition=1,1,1\n");
  Build();
  LandunitTypeClass* forty32 = Type("Forty");
  ASSERT_NE(nullptr, forty32);
  // The type is kept with its first 32 parts; the other eight are dropped with a message.
  EXPECT_EQ(32, forty32->componentCount);
  EXPECT_TRUE(Logged("more than 32 components"));

  LandunitTypeClass* t = Type("Tree");
  ASSERT_NE(nullptr, t);
  // Nope is counted although its section is missing. Its slot stays, so Gun keeps index 4, in step
  // with Component[005].
  ASSERT_EQ(5, t->componentCount);
  const ComponentDataClass* c = t->components;
  // The first parentless part is the root, at the body's origin, with the unit's mass.
  EXPECT_EQ(-1, c[0].parentIndex);
  // Hull reaches from 0 to 2, which would put its centre at 1 on each axis; being the root it is
  // set to 0 instead.
  EXPECT_FLOAT_EQ(0.0f, c[0].centre.x);
  EXPECT_FLOAT_EQ(0.0f, c[0].centre.z);
  EXPECT_FLOAT_EQ(900.0f, c[0].mass);
  EXPECT_EQ(DAMAGE_DESTROYED, c[0].damageRating);
  // The second hangs on it; a parent is found without regard to case.
  EXPECT_EQ(0, c[1].parentIndex);
  // The middle of Mast's extents, (5 + 9) / 2 = 7, with nothing taken off for the root's own
  // middle of 1.
  EXPECT_FLOAT_EQ(7.0f, c[1].centre.z);
  EXPECT_EQ(0, c[2].parentIndex);
  // A missing section is reported and takes no part.
  EXPECT_EQ(-1, c[3].index);
  EXPECT_TRUE(capture.Contains("Component Nope not found!"));
  // A part that names itself is no parent of itself.
  EXPECT_EQ(0, c[4].parentIndex);
}

TEST_F(GroundDataTest, SystemRecordsTakeTheirOwnKeys) {
  // Eight systems are named and five are kept. The type words match without regard to case, as
  // "flight_deck" shows, and MaxRoadSpeed is there only to make the unit mobile.
  WriteType("Carrier",
            "[LandunitData]\nComponent[001]=Deck\n[MovementSystem]\nMaxRoadSpeed=12\n"
            "[Deck]\nMaxExtentPosition=10,100,20\nSystemName[001]=FlightDeck\nSystemName[002]=Both\n"
            "SystemName[003]=Cat\nSystemName[004]=Wire\nSystemName[005]=Tank\nSystemName[006]=Odd\n"
            "SystemName[007]=Lamp\nSystemName[008]=Missing\n"
            "[FlightDeck]\nSystemType=FLIGHT_DECK\nFlightDeckLenght=180\nFlightDeckWidth=30\nLandDeckAngle=-9\n"
            "[Both]\nSystemType=flight_deck\nFlightDeckLength=200\nFlightDeckLenght=180\n"
            "[Cat]\nSystemType=CATAPULT\nStartPosition=0,0,20\nEndPosition=0,60,20\nLaunchTime=0\n"
            "[Wire]\nSystemType=ARRESTER_CABLE\nCableID=3\n[Tank]\nSystemType=FUEL_TANK\n"
            "[Odd]\nSystemType=HOVERCRAFT\n[Lamp]\nSystemType=SEARCH_LIGHT\n");
  // The launcher's systems hold the values that need care: an animation id of 0, a radar sweep of
  // 0 s, a negative tracer loading, a burst of no rounds and a negative radar strength.
  WriteType("Launcher",
            "[LandunitData]\nComponent[001]=Body\n[Body]\nSystemName[001]=Rail\nSystemName[002]=Animated\n"
            "SystemName[003]=Dish\nSystemName[004]=Broken\nSystemName[005]=Cannon\n"
            "[Rail]\nSystemType=MISSILE\nWeaponTypeName=Lanssi\nDeployAnimationID=0\nDeployAnimationTime=5\n"
            "WeaponPosition=1,2,3\n"
            "[Animated]\nSystemType=MISSILE\nDeployAnimationID=2\nDeployAnimationTime=5\n"
            "[Dish]\nSystemType=RADAR\nRadarType=search\nRadarSearchTime=4\n"
            "[Broken]\nSystemType=RADAR\nRadarType=SEARCH_AND_TRACK\nRadarSearchTime=0\n"
            "[Cannon]\nSystemType=GUN\nTracerLoading=-2\nBurstAmount=0\nMuzzlePosition=0,5,2\n"
            "[DetectSystem]\nRadarSearchRange=9000\nRadarSearchStrength=-40\n");
  Build();
  LandunitTypeClass* carrier = Type("Carrier");
  ASSERT_NE(nullptr, carrier);
  // A dropped system leaves no gap, unlike a component without a section: Lamp is the seventh name
  // in the file and the fifth record, index 4.
  ASSERT_EQ(5, carrier->components[0].systems.GetCount());  // no tank, no unknown word, no missing section
  auto* deck = unitSystemOwn<UnitFlightDeckData>(systemOf(carrier, 0, 0), UNIT_SYSTEM_FLIGHT_DECK);
  auto* both = unitSystemOwn<UnitFlightDeckData>(systemOf(carrier, 0, 1), UNIT_SYSTEM_FLIGHT_DECK);
  ASSERT_TRUE(deck && both);
  // The misspelt key counts only where the right one is missing.
  EXPECT_FLOAT_EQ(90.0f, deck->halfLength);
  // Both keys are given here and the right spelling wins: 200 / 2 = 100, where the other key would
  // give 90.
  EXPECT_FLOAT_EQ(100.0f, both->halfLength);
  EXPECT_FLOAT_EQ(15.0f, deck->halfWidth);
  EXPECT_NEAR(-9.0f * kDegree, deck->landDeckAngle, 1e-6f);
  auto* cat = unitSystemOwn<UnitCatapultData>(systemOf(carrier, 0, 2), UNIT_SYSTEM_CATAPULT);
  ASSERT_NE(nullptr, cat);
  // LaunchTime 0 would divide by zero: 1 s, and the shuttle covers 60 m at 2 L / T^2.
  EXPECT_FLOAT_EQ(1.0f, cat->launchTime);
  EXPECT_FLOAT_EQ(120.0f, cat->launchAcceleration[1]);
  // The heading comes from the track between StartPosition and EndPosition. This one runs from y =
  // 0 to y = 60 with x unchanged, which is heading 0.
  EXPECT_FLOAT_EQ(0.0f, cat->launchHeading);
  EXPECT_TRUE(Logged("Carrier"));
  EXPECT_TRUE(Logged("[Cat] LaunchTime: not above 0, 1.0 is used"));
  EXPECT_EQ(3, unitSystemOwn<UnitCableData>(systemOf(carrier, 0, 3), UNIT_SYSTEM_ARRESTER_CABLE)->cableId);
  EXPECT_EQ(UNIT_SYSTEM_SEARCH_LIGHT, systemOf(carrier, 0, 4)->type);
  // The deck flag comes from the systems and the mobile flag from MaxRoadSpeed. The comparison is
  // exact, so the catapult, the cable and the search light must add no flag of their own.
  EXPECT_EQ(LANDUNIT_HAS_FLIGHT_DECK | LANDUNIT_MOBILE, carrier->systemFlags);

  LandunitTypeClass* launcher = Type("Launcher");
  ASSERT_NE(nullptr, launcher);
  auto* rail = unitSystemOwn<UnitMissileData>(systemOf(launcher, 0, 0), UNIT_SYSTEM_MISSILE);
  auto* animated = unitSystemOwn<UnitMissileData>(systemOf(launcher, 0, 1), UNIT_SYSTEM_MISSILE);
  ASSERT_TRUE(rail && animated);
  // DeployAnimationID 0 is none, and its time is then not read.
  EXPECT_EQ(-1, rail->deployAnimation);
  EXPECT_FLOAT_EQ(1.0f, rail->deployTime);
  // The file counts animations from 1 and the record from 0: 2 becomes 1. That is why 0 in the
  // file can stand for none, which the record keeps as -1.
  EXPECT_EQ(1, animated->deployAnimation);
  EXPECT_FLOAT_EQ(5.0f, animated->deployTime);
  EXPECT_EQ(1, rail->missileId);
  // The centre is the file's WeaponPosition of 1,2,3, of which y is 2.
  EXPECT_FLOAT_EQ(2.0f, systemOf(launcher, 0, 0)->centre.y);
  auto* dish = unitSystemOwn<UnitRadarData>(systemOf(launcher, 0, 2), UNIT_SYSTEM_RADAR);
  auto* broken = unitSystemOwn<UnitRadarData>(systemOf(launcher, 0, 3), UNIT_SYSTEM_RADAR);
  ASSERT_TRUE(dish && broken);
  // The scan rate is sweeps per second, the inverse of the search time: 1 / 4 s = 0.25.
  EXPECT_FLOAT_EQ(0.25f, dish->scanRate);
  // Its yaw rate defaults to the scan rate, read as degrees per second.
  EXPECT_NEAR(0.25f * kDegree, dish->antenna.yawRate, 1e-7f);
  // A sweep time of 0 gives no rate of 1/0: the antenna takes the detect system's later.
  EXPECT_FLOAT_EQ(-1.0f, broken->scanRate);
  EXPECT_TRUE(Logged("Launcher"));
  EXPECT_TRUE(Logged("[Broken] RadarSearchTime: not above 0"));
  auto* cannon = unitSystemOwn<UnitGunData>(systemOf(launcher, 0, 4), UNIT_SYSTEM_GUN);
  ASSERT_NE(nullptr, cannon);
  // Values below the range are raised to its lower end and not refused: a tracer loading of -2
  // becomes 0, and a burst of 0 becomes 1 so that a shot fires at least one round.
  EXPECT_EQ(0, cannon->tracerLoading);
  EXPECT_EQ(1, cannon->burstAmount);
  // No gunner is named for the cannon, and -1 stands for that.
  EXPECT_EQ(-1, cannon->gunnerId);
  // A negative strength counts 0: the power is that of strength 0.
  EXPECT_FLOAT_EQ(9000.0f * 9000.0f * 9000.0f * 9000.0f * 0.25f * 0.5f, launcher->detect.searchPower);
  EXPECT_TRUE(Logged("[DetectSystem] RadarSearchStrength: a negative strength counts 0"));
}

TEST_F(GroundDataTest, ANumberThatIsNotFiniteTakesItsDefaultWithAMessageNamingTypeAndKey) {
  // Both keys are present and hold text that reads as a number, nan and inf, so the rule for keys
  // left out does not catch them. They need a check of their own, since nan spreads through
  // whatever is computed from it.
  WriteType("Broken", "[LandunitData]\nSinkTime=nan\nComponent[001]=Body\n[Body]\n[DetectSystem]\nRadarCrossSection=inf\n");
  Build();
  LandunitTypeClass* t = Type("Broken");
  ASSERT_NE(nullptr, t);
  EXPECT_FLOAT_EQ(15.0f, t->sinkTime);
  EXPECT_FLOAT_EQ(1.0f, t->detect.radarCrossSection);
  // The type is kept and only the two values are replaced. The type's name and the key are looked
  // for separately, so they may stand in different lines of the log.
  EXPECT_TRUE(Logged("Landunit: Broken"));
  EXPECT_TRUE(Logged("[LandunitData] SinkTime: not a finite number"));
  EXPECT_TRUE(Logged("[DetectSystem] RadarCrossSection: not a finite number"));
}

TEST_F(GroundDataTest, FoldersThatDescribeNoTypeAreLeftOutAndIndicesStayDense) {
  WriteType("Good", kOneBox);
  // A data file that can be read but names no component makes no type.
  WriteType("Empty", "[LandunitData]\nEmptyMass=3\n");
  WriteType("Outside", kOneBox);
  // Replaces the folder file that WriteType has just made. The new path leads to Good's data file,
  // which exists and is valid, so it can only be refused for leaving its own folder.
  Write("Types/Outside/Outside.ini", "[LandunitData]\nObjectDataFile=..\\Good\\GoodData.ini\n");
  Write("Types/Loose/Readme.txt", "no folder file here\n");
  // The small first letter tests the order: compared by character code, "alpha" would come after
  // "Beta" and "Good".
  WriteType("alpha", kOneBox);
  WriteType("Beta", kOneBox);
  Build();
  std::vector<std::string> names;
  for (int i = 0; i < list.GetCount(); ++i) {
    names.push_back(list.GetName(i));
    // A type's index must be its place in the list, so the folders left out may use up no number.
    EXPECT_EQ(i, Type(list.GetName(i))->index);
  }
  EXPECT_EQ((std::vector<std::string>{"alpha", "Beta", "Good"}), names);
  EXPECT_TRUE(Logged("[LandunitData] ObjectDataFile: leaves the type folder"));
  EXPECT_EQ(-1, list.FindIndex(""));
  EXPECT_EQ(1, list.FindIndex("BETA"));
  EXPECT_EQ(nullptr, list.GetName(-1));
  // Set to a real type first, so that the null below proves GetType clears the result when it
  // fails. Index 3 is the first one past the three types.
  LandunitTypeClass* none = Type("Good");
  EXPECT_EQ(0, list.GetType(3, &none));
  EXPECT_EQ(nullptr, none);
  // A second read keeps none of the old records.
  Build();
  EXPECT_EQ(3, list.GetCount());
}

// ---- texture sets ----------------------------------------------------------------------------------------

class TextureSetTest : public GroundDataTest {
 protected:
  // The base set-up comes first, as it starts the core services and makes the folder Types. Each
  // set's own file gives a name, a nation and a specular value, which the build copies into the
  // type's folder file.
  void SetUp() override {
    GroundDataTest::SetUp();
    for (const char* set : {"Kesa", "Talvi", "Kevat"}) {
      Write(std::string("Types/Tank/") + set + "/TextureSet.ini",
            std::string("[TextureSet]\nName=") + set + "\nNation=Talvora\nSpecular=0.5\n");
    }
  }
  IniFileClass FolderFile() { return IniFileClass(m_FolderFile.c_str(), 0, 0, 4096); }
  // Folder() can be used here because the base class, with its temporary folder, is built before
  // this member.
  std::string m_FolderFile = Folder() + "/Types/Tank/Tank.ini";
};

TEST_F(TextureSetTest, AGoneFirstSetIsDroppedAndTheRestRenumbered) {
  // The folder file lists Gone, kesa and Missing, while the disk has Kesa, Kevat and Talvi. After
  // the build it must list kesa, Missing, Kevat and Talvi as sets 1 to 4.
  WriteType("Tank", kOneBox,
            "[TextureSet001]\nDirectory=Gone\n[TextureSet002]\nDirectory=kesa\nSpecular=0.50\n"
            "[TextureSet003]\nDirectory=Missing\n");
  Build();
  ASSERT_NE(nullptr, Type("Tank"));
  EXPECT_NE(std::string::npos, Read("Types/Tank/Tank.ini").find("Specular=0.50\r\n"))
      << "a value the copy leaves alone keeps its text";
  // Opened after the build, so the checks see what was saved to the file and not what the list
  // holds in memory.
  IniFileClass ini(m_FolderFile.c_str(), 0, 0, 4096);
  char dir[64];
  EXPECT_STREQ("kesa", ini.GetString("TextureSet001", "Directory", "", dir, sizeof dir));
  // Only the first set goes when its folder is gone; a missing later one stays listed.
  EXPECT_STREQ("Missing", ini.GetString("TextureSet002", "Directory", "", dir, sizeof dir));
  // The folders the sets do not name are added in their sorted order with the values of their
  // own files.
  EXPECT_STREQ("Kevat", ini.GetString("TextureSet003", "Directory", "", dir, sizeof dir));
  EXPECT_STREQ("Talvi", ini.GetString("TextureSet004", "Directory", "", dir, sizeof dir));
  EXPECT_STREQ("Talvi", ini.GetString("TextureSet004", "Name", "", dir, sizeof dir));
  // A fifth set would mean that Kesa was added again beside "kesa".
  EXPECT_FALSE(ini.SectionExists("TextureSet005"));
  // The folder found without regard to case took the sub-folder's values.
  EXPECT_STREQ("Kesa", ini.GetString("TextureSet001", "Name", "", dir, sizeof dir));
  EXPECT_FLOAT_EQ(0.5f, ini.GetFloat("TextureSet001", "Specular", 0.0f));
}

TEST_F(TextureSetTest, AFolderFileInStepIsNotWrittenAgain) {
  // The sets list every value, with 0 for the two that the sub-folders' files do not give, so the
  // copy has nothing to add. Kevat stands after Talvi on purpose: sets already listed are not
  // sorted again.
  WriteType("Tank", kOneBox,
            "[TextureSet001]\nDirectory=Kesa\nName=Kesa\nNation=Talvora\nSpecular=0.5\nGlossiness=0\nReflection=0\n"
            "[TextureSet002]\nDirectory=Talvi\nName=Talvi\nNation=Talvora\nSpecular=0.5\nGlossiness=0\nReflection=0\n"
            "[TextureSet003]\nDirectory=Kevat\nName=Kevat\nNation=Talvora\nSpecular=0.5\nGlossiness=0\nReflection=0\n");
  Build();
  std::string before = Read("Types/Tank/Tank.ini");
  struct stat first {};
  stat(m_FolderFile.c_str(), &first);
  // Equal text alone would not show a save that wrote the same bytes again, so the file's inode is
  // compared too.
  Build();
  EXPECT_EQ(before, Read("Types/Tank/Tank.ini"));
  struct stat second {};
  stat(m_FolderFile.c_str(), &second);
  EXPECT_EQ(first.st_ino, second.st_ino) << "a save renames a new file over the old";
}

TEST_F(TextureSetTest, ADirectoryThatIsNoPlainSubFolderNameIsLeftAlone) {
  // The first path does lead to the existing folder Kesa, and is still refused because it is more
  // than a plain name. The others try a drive letter and the parent folder; sets 4 and 5 are
  // ordinary ones.
  WriteType("Tank", kOneBox,
            "[TextureSet001]\nDirectory=..\\Tank\\Kesa\n[TextureSet002]\nDirectory=C:Kesa\n"
            "[TextureSet003]\nDirectory=..\n[TextureSet004]\nDirectory=Kesa\n[TextureSet005]\nDirectory=Talvi\n");
  Build();
  IniFileClass ini(m_FolderFile.c_str(), 0, 0, 4096);
  char dir[64];
  EXPECT_STREQ("..\\Tank\\Kesa", ini.GetString("TextureSet001", "Directory", "", dir, sizeof dir));
  EXPECT_STREQ("C:Kesa", ini.GetString("TextureSet002", "Directory", "", dir, sizeof dir));
  EXPECT_STREQ("..", ini.GetString("TextureSet003", "Directory", "", dir, sizeof dir));
  // No value was copied into the set, although its path leads to a folder that has a
  // TextureSet.ini. Being first, it was not dropped as gone either.
  EXPECT_FALSE(ini.KeyExists("TextureSet001", "Name"));
  EXPECT_TRUE(Logged("is not one sub-folder name; the set is left alone"));
}

TEST_F(TextureSetTest, AFolderThatExistsButCannotBeEnteredKeepsItsSet) {
  if (geteuid() == 0) GTEST_SKIP() << "root enters every folder";
  WriteType("Tank", kOneBox, "[TextureSet001]\nDirectory=Kesa\n[TextureSet002]\nDirectory=Talvi\n");
  std::string kesa = Folder() + "/Types/Tank/Kesa";
  // Without permissions the folder still exists but cannot be entered, which must not be taken for
  // a folder that is gone.
  chmod(kesa.c_str(), 0);
  Build();
  // Restored before any check, so that a failing one cannot leave behind a folder that the
  // clean-up is unable to empty.
  chmod(kesa.c_str(), 0755);
  IniFileClass ini(m_FolderFile.c_str(), 0, 0, 4096);
  char dir[64];
  // Had Kesa been dropped, Talvi would have moved up to be set 1.
  EXPECT_STREQ("Kesa", ini.GetString("TextureSet001", "Directory", "", dir, sizeof dir));
}

TEST_F(TextureSetTest, AFolderFileThatCannotBeSavedStillGivesItsType) {
  // The missing first set gives the build a change to save; with the file already in step no write
  // would be tried and the fault would go unnoticed.
  WriteType("Tank", kOneBox, "[TextureSet001]\nDirectory=Gone\n[TextureSet002]\nDirectory=Kesa\n");
  std::string before = Read("Types/Tank/Tank.ini");
  // Switched on only once the test's files are written, and off again straight after the build,
  // because the setting would otherwise carry over into later tests.
  os::osSetWriteFaults(EACCES, 0);
  Build();
  os::osSetWriteFaults(0, 0);
  EXPECT_NE(nullptr, Type("Tank"));
  // The failed save leaves the old file whole, with Gone still listed as the first set.
  EXPECT_EQ(before, Read("Types/Tank/Tank.ini"));
  EXPECT_TRUE(Logged("its texture sets stay as read"));
}
