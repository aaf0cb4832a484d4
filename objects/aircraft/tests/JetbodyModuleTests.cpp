// The real Jetbody module, loaded by the real Entityhub through the real DLL manager, on small
// aircraft folders written for each test; the sound manager, the particle system and the
// input manager (with force feedback) are the recording modules, whose trace shows what the
// aircraft module asks of them.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstddef>
#include <filesystem>
#include <type_traits>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "CoreAccess.h"
#include "common/PositionClass.h"
#include "common/VectorClass.h"
#include "DebugCapture.h"
#include "TestTemp.h"
#include "core/CoreServices.h"
#include "interfaces/aircraft.h"
#include "interfaces/obj.h"
#include "interfaces/ter.h"

namespace fs = std::filesystem;

// The terrain calls the aircraft make, as they rely on them: the exact and the coarse height at
// a point, the height with the ground normal (its vertical part the third float), water, and a
// segment against the ground whose hit point leads the record.
static_assert(std::is_same_v<decltype(&TERInterface::terGetHeight), float (TERInterface::*)(double, double)>);
static_assert(std::is_same_v<decltype(&TERInterface::terGetElevation), float (TERInterface::*)(double, double)>);
static_assert(std::is_same_v<decltype(&TERInterface::terGetHeightEx),
                             float (TERInterface::*)(double, double, VectorClass*)>);
static_assert(offsetof(VectorClass, z) == 2 * sizeof(float));
static_assert(std::is_same_v<decltype(&TERInterface::terIsWater), int (TERInterface::*)(double, double)>);
static_assert(std::is_same_v<decltype(&TERInterface::terIntersectSegment),
                             int (TERInterface::*)(const PositionClass*, const PositionClass*, TerrainHit*)>);
static_assert(offsetof(TerrainHit, point) == 0);
static_assert(std::is_same_v<decltype(&TERInterface::terGetTerrainInfo),
                             const TerrainInfo* (TERInterface::*)(const TerrainInfo**)>);

namespace {

using Lines = std::vector<std::string>;

// A small valid aircraft: one component, named as given.
std::string dataFile(const std::string& extra = "") {
  return "[AircraftData]\r\nEmptyMass=3000\r\nComponent[001]=Body\r\n[Body]\r\nMassFraction=1\r\n" + extra;
}

class JetbodyModuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_Trace = dir.File("trace.txt");
    m_Script = dir.File("script.txt");
    setenv("KESH_RECORD_TRACE", m_Trace.c_str(), 1);
    setenv("KESH_RECORD_SCRIPT", m_Script.c_str(), 1);
    Write("script.txt", "SND sndFindSound = 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 -1\nSND sndGetSoundRange = 900\n"
                        "SND sndLoadSoundLike = 40\nPTS ptsGetEffectId = 21 22 23 24 25\nPTS ptsGetEmitterId = 31 32 -1\n");
    capture.Attach(core.debug);
    ASSERT_EQ(1, coreInit(core));
    core.dll.dllSetDirectory(KESH_RECORDING_DIR);
    for (const char* m : {"Audiodriver.dll", "Sparkworks.dll", "Stickreader.dll"}) ASSERT_EQ(1, core.dll.dllLoadLibrary(m));
    core.dll.dllSetDirectory(KESH_SYSTEM_DIR);
    ASSERT_EQ(1, core.dll.dllLoadLibrary("Entityhub.dll"));
    obj = coreGet<OBJInterface>(core, "OBJ");
    ASSERT_TRUE(obj);
    Write("List/ObjectList.ini", "[ObjectList]\r\nModule000=Jetbody.dll\r\n");
  }
  void TearDown() override {
    if (obj) {
      obj->objUnload();
      coreRelease(core, "OBJ", &obj);
    }
    core.dll.dllFreeLibrary("Entityhub.dll");
    for (const char* m : {"Stickreader.dll", "Sparkworks.dll", "Audiodriver.dll"}) core.dll.dllFreeLibrary(m);
    coreShutdown(core);
    unsetenv("KESH_RECORD_TRACE");
    unsetenv("KESH_RECORD_SCRIPT");
  }

  void Write(const std::string& relative, const std::string& text) {
    fs::path p = fs::path(dir.Path()) / relative;
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
  }
  std::string Read(const std::string& relative) {
    std::ifstream in(fs::path(dir.Path()) / relative, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // An aircraft folder below List/Aircraft: its INI (named ini, the folder's name by default)
  // and its data file.
  void Aircraft(const std::string& folder, const std::string& iniText, const std::string& data = dataFile(),
                std::string ini = "") {
    if (ini.empty()) ini = folder + ".INI";
    Write("List/Aircraft/" + folder + "/" + ini, iniText);
    Write("List/Aircraft/" + folder + "/Data.ini", data);
  }
  static std::string AircraftIni(const std::string& extra = "") {
    return "[AircraftData]\r\nAircraftDataFile=Data.ini\r\n" + extra;
  }
  JetbodyTypeListClass* Load() {
    obj->objSetDirectory((dir.Path() + "/List").c_str());
    obj->objLoadObjectList((dir.Path() + "/List/ObjectList.ini").c_str());
    void* list = nullptr;
    obj->objGetTypeList(obj->objGetClassID("Jetbody"), &list);
    return static_cast<JetbodyTypeListClass*>(list);
  }
  std::vector<std::string> Names(JetbodyTypeListClass* list) {
    std::vector<std::string> names;
    for (int i = 0; i < list->GetCount(); ++i) names.emplace_back(list->GetName(i));
    return names;
  }
  Lines Trace(const std::string& tag) const {
    Lines lines;
    std::ifstream in(m_Trace, std::ios::binary);
    for (std::string line; std::getline(in, line);)
      if (line.rfind(tag + " ", 0) == 0) lines.push_back(line);
    return lines;
  }
  bool Logged(const std::string& part) const {
    for (const auto& l : capture.lines)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }

  TestTempDir dir{"jetbody"};
  std::string m_Trace, m_Script;
  DebugCapture capture;
  CoreServices core;
  OBJInterface* obj = nullptr;
};

TEST_F(JetbodyModuleTest, FoldersAreListedOnceSortedWithoutCaseThenByBytes) {
  Write("List/Jetbody.ini", "[AircraftData]\r\nDataDirectory=Aircraft\r\n");
  Aircraft("bravo", AircraftIni("AircraftFullName=The Bravo\r\nBaypage=Bay.ini\r\n"));
  Aircraft("Alpha", AircraftIni());
  Aircraft("ALPHA", AircraftIni());
  Aircraft("echo", AircraftIni(), dataFile(), "echo.ini");                // the INI in any case
  Aircraft("delta", AircraftIni(), "[AircraftData]\r\nEmptyMass=1\r\n");  // no component
  Write("List/Aircraft/charlie/Data.ini", dataFile());                    // no INI at all
  Aircraft(std::string(64, 'x'), AircraftIni());
  JetbodyTypeListClass* list = Load();
  ASSERT_TRUE(list);
  EXPECT_EQ((std::vector<std::string>{"ALPHA", "Alpha", "bravo", "echo"}), Names(list))
      << "InitObjectDLL and Initialize each build the list: every type once";
  EXPECT_EQ(0, list->FindIndex("alpha")) << "the first in list order";
  EXPECT_EQ(-1, list->FindIndex("charlie"));
  EXPECT_TRUE(Logged("is longer than 63 characters; skipped"));
  EXPECT_STREQ("The Bravo", list->GetFullName(2));
  EXPECT_STREQ("bravo", list->GetShortName(2)) << "defaults to the folder name";
  AircraftTypeInfo* info = nullptr;
  ASSERT_EQ(1, list->GetType(2, &info));
  EXPECT_EQ(2, info->index);
  EXPECT_EQ(-1, info->modelId);
  EXPECT_EQ(0, list->HasCockpit(2)) << "no cockpit data of its own";
  EXPECT_STREQ("", info->avionicsModuleName);
  const std::string hangar = list->GetHangarPath(2);
  EXPECT_NE(std::string::npos, hangar.find("bravo\\Bay.ini")) << hangar;
  EXPECT_EQ(0, list->GetType(4, &info));
  EXPECT_EQ(nullptr, info);
  EXPECT_EQ(nullptr, list->GetHangarPath(-1));
  EXPECT_STREQ("Jetbody.ini", list->GetIniFileName());
  int hour = 5;
  EXPECT_EQ(0, list->IsAvailableAt(0, &hour)) << "day-only at 5 o'clock";
}

TEST_F(JetbodyModuleTest, ADataDirectoryOutsideTheListFolderListsNothing) {
  Aircraft("Alpha", AircraftIni());
  Write("List/Jetbody.ini", "[AircraftData]\r\nDataDirectory=Aircraft\r\n");
  JetbodyTypeListClass* list = Load();
  ASSERT_EQ(1, list->GetCount());
  for (const char* bad : {"\\work\\Aircraft", "/Aircraft", "..\\List\\Aircraft", "Aircraft\\..\\..", "C:Aircraft"}) {
    capture.Clear();
    Write("List/Jetbody.ini", std::string("[AircraftData]\r\nDataDirectory=") + bad + "\r\n");
    list->Reload(-1, nullptr);
    EXPECT_EQ(0, list->GetCount()) << bad;
    EXPECT_TRUE(Logged("[AircraftData] DataDirectory: must be a folder below the list's folder")) << bad;
  }
  // Without a list file every setting takes its default: the list's own folder is scanned.
  fs::remove(fs::path(dir.Path()) / "List/Jetbody.ini");
  Write("List/Direct/Direct.INI", AircraftIni());
  Write("List/Direct/Data.ini", dataFile());
  list->Reload(-1, nullptr);
  EXPECT_EQ((std::vector<std::string>{"Direct"}), Names(list));
  EXPECT_TRUE(Logged("no Jetbody.ini in"));
}

TEST_F(JetbodyModuleTest, AReloadRereadsOneTypeFromAFileOfItsFolder) {
  Write("List/Jetbody.ini", "[AircraftData]\r\nDataDirectory=Aircraft\r\n");
  Aircraft("Kite", AircraftIni());
  Write("List/Aircraft/Kite/Heavy.ini", dataFile("[FlightControl]\r\nStallSpeed=70\r\n"));
  Write("List/Heavy.ini", dataFile("[FlightControl]\r\nStallSpeed=90\r\n"));
  JetbodyTypeListClass* list = Load();
  AircraftTypeInfo* t = nullptr;
  ASSERT_EQ(1, list->GetType(0, &t));
  EXPECT_FLOAT_EQ(50, t->flightControl.stallSpeed);
  list->Reload(0, "Heavy.ini");
  EXPECT_FLOAT_EQ(70, t->flightControl.stallSpeed) << "the same record, read again";
  for (const char* name : {"Missing.ini", "..\\Heavy.ini", "\\Heavy.ini"}) {
    list->Reload(0, name);
    EXPECT_FLOAT_EQ(70, t->flightControl.stallSpeed) << name;
  }
  EXPECT_TRUE(Logged("is not inside the folder of Kite; not reloaded"));
  list->Reload(1, "Heavy.ini");
  list->Reload(-2, "Heavy.ini");
  EXPECT_EQ(1, list->GetCount());
}

TEST_F(JetbodyModuleTest, TextureSetsFollowTheirFolders) {
  Write("List/Jetbody.ini", "[AircraftData]\r\nDataDirectory=Aircraft\r\n");
  Aircraft("Kite", AircraftIni() +
                       "[TextureSet001]\r\nDirectory=Gone\r\nName=Gone\r\n"
                       "[TextureSet002]\r\nDirectory=Desert\r\nName=Old\r\n"
                       "[TextureSet003]\r\nDirectory=..\\Evil\r\nName=Evil\r\n"
                       "[TextureSet004]\r\nDirectory=Winter\r\nName=Winter\r\nNation=North\r\nSpecular=0.5\r\n");
  Write("List/Aircraft/Kite/Desert/TextureSet.ini", "[TextureSet]\r\nName=Desert\r\nSquadron=3rd\r\nSpecular=0\r\n");
  fs::create_directories(fs::path(dir.Path()) / "List/Aircraft/Kite/Winter");
  fs::create_directories(fs::path(dir.Path()) / "List/Aircraft/Kite/Dusk");  // no set of its own
  Write("List/Aircraft/Kite/Arctic/TextureSet.ini", "[TextureSet]\r\nName=Arctic\r\nGlossiness=0.25\r\n");
  JetbodyTypeListClass* list = Load();
  ASSERT_EQ(1, list->GetCount());

  // The gone set is removed and the rest renumbered without gaps; the new folder is the last set.
  std::istringstream in(Read("List/Aircraft/Kite/Kite.INI"));
  Lines lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) lines.push_back(line);
  }
  // Values the copy writes are written as numbers; those it leaves alone keep their text.
  const Lines want = {"[AircraftData]",      "AircraftDataFile=Data.ini",
                      "[TextureSet001]",     "Directory=Desert",
                      "Name=Desert",         "Squadron=3rd",
                      "Specular=0.000000",   "Glossiness=0.000000",
                      "Reflection=0.000000", "[TextureSet002]",
                      "Directory=..\\Evil",  "Name=Evil",
                      "[TextureSet003]",     "Directory=Winter",
                      "Name=Winter",         "Nation=North",
                      "Specular=0.5",        "[TextureSet004]",
                      "Directory=Arctic",    "Name=Arctic",
                      "Specular=0.000000",   "Glossiness=0.250000",
                      "Reflection=0.000000"};
  EXPECT_EQ(want, lines) << Read("List/Aircraft/Kite/Kite.INI");
  // The set without a file of its own wrote its values there.
  const std::string winter = Read("List/Aircraft/Kite/Winter/TextureSet.ini");
  EXPECT_NE(std::string::npos, winter.find("[TextureSet]")) << winter;
  EXPECT_NE(std::string::npos, winter.find("Nation=North")) << winter;
  EXPECT_TRUE(Logged("Directory: \"..\\Evil\" is not one sub-folder name; the set is left alone"));

  // The next build takes back what the new file gained (values missing here read as -1 against
  // the file's 0); after that both sides are in step and a build writes nothing.
  list->Reload(-1, nullptr);
  EXPECT_NE(std::string::npos, Read("List/Aircraft/Kite/Kite.INI").find("Nation=North\r\nSpecular=0.5\r\n"
                                                                         "Glossiness=0.000000\r\nReflection=0.000000"));
  struct stat before {}, after {};
  ASSERT_EQ(0, stat((dir.Path() + "/List/Aircraft/Kite/Kite.INI").c_str(), &before));
  list->Reload(-1, nullptr);
  ASSERT_EQ(0, stat((dir.Path() + "/List/Aircraft/Kite/Kite.INI").c_str(), &after));
  EXPECT_EQ(before.st_ino, after.st_ino) << "not saved again";
}

TEST_F(JetbodyModuleTest, TwoFlightsAndAReloadBindTypesAndLookUpTheirIds) {
  Write("List/Jetbody.ini",
        "[AircraftData]\r\nDataDirectory=Aircraft\r\n"
        "[BaseSoundType]\r\nBreathingSoundName=Breath\r\nWindSoundName=Wind\r\nStallSoundName=Stall\r\n"
        "EngineSoundName=Engine\r\nAfterburnerSoundName=Burner\r\nDamagedEngineSoundName=Sick\r\n"
        "FlapsSoundName=Flaps\r\nAirbrakesSoundName=Brake\r\nGearsSoundName=Gear\r\nLandingSoundName=Land\r\n"
        "GunJamSoundName=Jam\r\nGunReloadSoundName=Reload\r\nGunOutOfAmmoSoundName=Empty\r\n"
        "GunUnjamSoundName=Unjam\r\nGunUnjamFailSoundName=Stuck\r\n"
        "[Effects]\r\nAircraftSmokeEffect=Smoke\r\nFuelFireEffect=Fire\r\nEngineDamageEffect=Smoke2\r\n"
        "EngineFireEffect=Fire2\r\nFuelLeakEmitter=Leak\r\nContrailEmitter=Trail\r\nWaterSplashEffect=Splash\r\n"
        "[Control001]\r\nName=THROTTLE_CONTROL\r\n");
  Aircraft("Kite", AircraftIni(),
           dataFile("SystemName[001]=Jet\r\n[Sound]\r\nEngineSoundName=KiteEngine\r\n"
                    "[Jet]\r\nSystemType=JET_ENGINE\r\nExhaustEmitterName=Heat\r\nIdleThrottle=0\r\nCruiseThrottle=1\r\n"
                    "MilThrottle=2\r\nMaxThrottle=3\r\n"));
  JetbodyTypeListClass* list = Load();
  ASSERT_EQ(1, list->GetCount());
  for (int flight = 0; flight < 2; ++flight) {
    obj->objBeginFlight();
    // The base sounds in the module's order, then the effects and emitters.
    Lines snd = Trace("SND");
    ASSERT_GE(snd.size(), 15u);
    const char* order[] = {"Breath", "Wind", "Stall", "Engine", "Burner", "Sick", "Gear", "Flaps",
                           "Brake", "Land", "Jam", "Reload", "Empty", "Unjam", "Stuck"};
    for (int k = 0; k < 15; ++k)
      EXPECT_EQ(std::string("SND sndFindSound(\"") + order[k] + "\")", snd[snd.size() - 15 + size_t(k)]) << k;
    Lines pts = Trace("PTS");
    ASSERT_GE(pts.size(), 7u);
    const Lines effects = {"PTS ptsGetEffectId(\"Smoke\")",  "PTS ptsGetEffectId(\"Fire\")",
                           "PTS ptsGetEffectId(\"Smoke2\")", "PTS ptsGetEffectId(\"Fire2\")",
                           "PTS ptsGetEmitterId(\"Leak\")",  "PTS ptsGetEmitterId(\"Trail\")",
                           "PTS ptsGetEffectId(\"Splash\")"};
    EXPECT_EQ(effects, Lines(pts.end() - 7, pts.end()));

    // A marked type binds once: its own engine sound is made like the base engine sound, and
    // the ranges of its engine sounds are asked. In the second flight the sound manager knows
    // no sound at all: the type's sound with no base sound to follow stays without one.
    std::ofstream(m_Trace, std::ios::binary | std::ios::trunc);
    list->MarkUsed(0);
    list->LoadMarked();
    list->LoadMarked();
    snd = Trace("SND");
    const Lines first = {"SND sndFindSound(\"KiteEngine\")", "SND sndLoadSoundLike(ptr, \"KiteEngine\", 4)",
                         "SND sndGetSoundRange(40)", "SND sndGetSoundRange(5)", "SND sndGetSoundRange(6)"};
    EXPECT_EQ(flight == 0 ? first : Lines{"SND sndFindSound(\"KiteEngine\")"}, snd);
    EXPECT_EQ(Lines{"PTS ptsGetEmitterId(\"Heat\")"}, Trace("PTS"));
    // A creation record asks for the type by name; without a graphics engine the aircraft has
    // no model and is not simulated, but it is made.
    AircraftCreationRecord r{};
    std::snprintf(r.typeName, sizeof r.typeName, "kite");
    r.typeIndex = -1;
    EXPECT_NE(-1, obj->objCreateObject(obj->objGetClassID("Jetbody"), obj->objGetGroupID("AircraftGroup"), &r));
    obj->objEndFlight();
    list->Reload(-1, nullptr);
    ASSERT_EQ(1, list->GetCount());
  }
}

// The player's type binds its avionics: the module its data names (or the list's simplified
// one), loaded by its plain name through the real DLL manager from the system folder; the
// recording module Avionicsrec stands for it. Its trace shows the load, the data files, the
// attach of the player's aircraft, and at the flight's end the unload before the module goes.
class AvionicsBindingTest : public JetbodyModuleTest {
 protected:
  // All of the avionics' lines of the trace: the module's load and free and its AVN calls.
  Lines AvionicsTrace() const {
    Lines lines;
    std::ifstream in(m_Trace, std::ios::binary);
    for (std::string line; std::getline(in, line);)
      // The binding's calls: the warning tone's update every frame of the player's aircraft is none.
      if ((line.rfind("AVN ", 0) == 0 || line.find("Avionicsrec") != std::string::npos) &&
          line != "AVN avnUpdateWarningTone()")
        lines.push_back(line);
    return lines;
  }
  void Type(const std::string& name, const std::string& avionics) {
    Aircraft(name, AircraftIni("CockpitDataFile=Cockpit.ini\r\n" + avionics));
    Write("List/Aircraft/" + name + "/Cockpit.ini", "[CockpitSeat001]\r\nPosition=0,2,1\r\n");
  }
  void Options(const std::string& text) {
    Write("Options.ini", text);
    core.options.optLoadOptionIniFile((dir.Path() + "/Options.ini").c_str());
  }
  // The aircraft of the type, made the player's with the recording modules' folder current.
  int Player(const char* type) {
    AircraftCreationRecord r{};
    std::snprintf(r.typeName, sizeof r.typeName, "%s", type);
    r.typeIndex = -1;
    int id = obj->objCreateObject(obj->objGetClassID("Jetbody"), obj->objGetGroupID("AircraftGroup"), &r);
    core.dll.dllSetDirectory(KESH_RECORDING_DIR);
    obj->objSetPlayerObjectID(id);
    core.dll.dllSetDirectory(KESH_SYSTEM_DIR);
    return id;
  }
};

TEST_F(AvionicsBindingTest, ThePlayersTypeLoadsTheModuleItsDataNames) {
  struct Case {
    const char* what;
    int option;
    const char* list;  // the list file's [Avionics]
    const char* type;  // the type's keys
    Lines wanted;      // the avionics' lines up to the attach
  } cases[] = {
      {"the simplified avionics, with the type's data as the second file", 0,
       "SimpleAvionicsDLL=Avionicsrec\r\nSimpleAvionicsData=Simple\r\n",
       "AvionicsDLL=Avionicsrec\r\nAvionicsDataFilename=Avionics.ini\r\n",
       // Without a flight engine the flight folder is the current one.
       {"load Avionicsrec", "AVN avnLoad(\".\\Simple.INI\", \"Avionics.ini\")", "AVN avnAttach(ptr)"}},
      {"no simplified module: the type's own", 0, "", "AvionicsDLL=Avionicsrec.dll\r\nAvionicsDataFilename=Avionics.ini\r\n",
       {"load Avionicsrec", "AVN avnLoad(\"Avionics.ini\", null)", "AVN avnAttach(ptr)"}},
      {"the full avionics chosen: the type's own", 1, "SimpleAvionicsDLL=Missing\r\n",
       "AvionicsDLL=Avionicsrec\r\nAvionicsDataFilename=Avionics.ini\r\n",
       {"load Avionicsrec", "AVN avnLoad(\"Avionics.ini\", null)", "AVN avnAttach(ptr)"}},
      {"a folder part is refused", 0, "", "AvionicsDLL=..\\..\\recording\\System\\Avionicsrec\r\n", {}},
      {"an absolute path is refused", 0, "", "AvionicsDLL=" KESH_RECORDING_DIR "/Avionicsrec\r\n", {}},
      {"a simplified module with a folder part is refused", 0, "SimpleAvionicsDLL=/Avionicsrec\r\n",
       "AvionicsDLL=Avionicsrec\r\n", {}},
      {"a module that does not load", 1, "", "AvionicsDLL=NoSuchAvionics\r\n", {}},
  };
  JetbodyTypeListClass* list = nullptr;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    capture.Clear();
    Write("List/Jetbody.ini", std::string("[AircraftData]\r\nDataDirectory=Aircraft\r\n[Avionics]\r\n") + c.list);
    Type("Kite", c.type);
    Options("[GameplayOptions]\r\nAvionics=" + std::to_string(c.option) + "\r\n");
    if (list)
      list->Reload(-1, nullptr);
    else
      list = Load();
    ASSERT_EQ(1, list->GetCount());
    obj->objBeginFlight();
    std::ofstream(m_Trace, std::ios::binary | std::ios::trunc);
    Player("Kite");
    EXPECT_EQ(c.wanted, AvionicsTrace());
    if (c.wanted.empty()) {
      EXPECT_TRUE(Logged("Unable to load Avionics DLL! ")) << c.what;
    }
    if (std::string(c.what).find("refused") != std::string::npos) {
      EXPECT_TRUE(Logged("a module name without a folder part is expected"));
    }
    // The end of the flight: AVN is unloaded and released, then the module freed.
    obj->objEndFlight();
    Lines all = AvionicsTrace();
    if (!c.wanted.empty()) {
      ASSERT_GE(all.size(), 2u);
      EXPECT_EQ((Lines{"AVN avnUnload()", "free Avionicsrec"}), Lines(all.end() - 2, all.end()));
    } else {
      EXPECT_EQ(Lines{}, all);
    }
  }
}

TEST_F(AvionicsBindingTest, OneTypeIsBoundAtATime) {
  Write("List/Jetbody.ini", "[AircraftData]\r\nDataDirectory=Aircraft\r\n");
  Type("Hawk", "AvionicsDLL=Avionicsrec\r\nAvionicsDataFilename=HawkAvionics.ini\r\n");
  Type("Kite", "AvionicsDLL=Avionicsrec\r\nAvionicsDataFilename=KiteAvionics.ini\r\n");
  JetbodyTypeListClass* list = Load();
  ASSERT_EQ(2, list->GetCount());
  obj->objBeginFlight();
  std::ofstream(m_Trace, std::ios::binary | std::ios::trunc);
  int kite = Player("Kite");
  ASSERT_NE(-1, kite);
  // The same type again: nothing more is loaded.
  obj->objSetPlayerObjectID(-1);
  obj->objSetPlayerObjectID(kite);
  EXPECT_EQ((Lines{"load Avionicsrec", "AVN avnLoad(\"KiteAvionics.ini\", null)", "AVN avnAttach(ptr)",
                   "AVN avnAttach(null)", "AVN avnAttach(ptr)"}),
            AvionicsTrace());
  // Another type: the first one's avionics go before the second one's load, with its data.
  std::ofstream(m_Trace, std::ios::binary | std::ios::trunc);
  Player("Hawk");
  EXPECT_EQ((Lines{"AVN avnAttach(null)", "AVN avnUnload()", "free Avionicsrec", "load Avionicsrec",
                   "AVN avnLoad(\"HawkAvionics.ini\", null)", "AVN avnAttach(ptr)"}),
            AvionicsTrace());
  std::ofstream(m_Trace, std::ios::binary | std::ios::trunc);
  obj->objEndFlight();
  EXPECT_EQ((Lines{"AVN avnUnload()", "free Avionicsrec"}), AvionicsTrace());
}

// What the aircraft rely on of the object manager: stable named values, -1 and null for what
// is not there, a walk over one group that calls back for every member, and -1 for a control
// name the control map does not bind (a null one included).
TEST_F(JetbodyModuleTest, WhatTheAircraftRelyOnOfTheObjectManager) {
  Write("List/Jetbody.ini", "[AircraftData]\r\nDataDirectory=Aircraft\r\n");
  JetbodyTypeListClass* list = Load();
  ASSERT_TRUE(list);
  const int friendly = obj->objGetNamedValue("FRIENDLY"), enemy = obj->objGetNamedValue("ENEMY");
  EXPECT_NE(0, friendly);
  EXPECT_NE(0, enemy);
  EXPECT_EQ(0, friendly & enemy);
  EXPECT_EQ(friendly, obj->objGetNamedValue("friendly"));
  EXPECT_EQ(-1, obj->objGetClassID("Rocketunit")) << "no missile module loaded";
  EXPECT_NE(-1, obj->objGetGroupID("MissileGroup"));
  EXPECT_EQ(obj->objGetGroupID("MissileGroup"), obj->objGetGroupID("MissileGroup"));
  void* none = reinterpret_cast<void*>(1);
  obj->objGetTypeList(obj->objGetClassID("Gunround"), &none);
  EXPECT_EQ(nullptr, none);
  obj->objBeginFlight();
  EXPECT_EQ(-1, obj->objCreateObject(-1, obj->objGetGroupID("MissileGroup"), nullptr));
  EXPECT_EQ(nullptr, obj->objGetObject(12345));
  void* out = reinterpret_cast<void*>(1);
  obj->objGetObjectInterface(12345, OBJECT_KIND_INFO, &out);
  EXPECT_EQ(nullptr, out);
  struct Walk : ObjectEnumerationRecord {
    int calls = 0;
  } walk{};
  walk.mode = 0;
  walk.groupId = obj->objGetGroupID("AircraftGroup");
  walk.callback = [](BaseObjectClass*, ObjectEnumerationRecord* r) {
    ++static_cast<Walk*>(r)->calls;
    return 0;
  };
  EXPECT_EQ(-1, obj->objEnumerateObjects(0, 1, &walk));
  EXPECT_EQ(0, walk.calls) << "an empty group calls back for nobody";
  EXPECT_EQ(-1, obj->objGetEventControlId(nullptr));
  EXPECT_EQ(-1, obj->objGetStateControlId("NO_SUCH_CONTROL"));
  EXPECT_EQ(-1, obj->objGetPlayerObjectID());
  obj->objEndFlight();
}

}  // namespace
