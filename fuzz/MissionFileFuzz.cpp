// libFuzzer entry for the mission core's readers. The first byte chooses the reader, the rest
// is the file: a mission file (MSN) loaded by the mission manager against one aircraft type
// and one ground type; a target snapshot loaded, and saved again when it was taken; a roster
// in its save-file form; a career file (.plt); a list file (LST).
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "MissionControl.h"
#include "ListFile.h"
#include "MissionGlobals.h"
#include "PilotRecord.h"
#include "Roster.h"
#include "Shell.h"
#include "Text.h"
#include "core/CoreServices.h"
#include "interfaces/fmg.h"

namespace {

// Stands in for the aircraft list with one entry, index 0. Other indices give null or 0, so names
// in the fuzzed mission can both match and miss.
class OneAircraftType : public JetbodyTypeListClass {
 public:
  OneAircraftType() {
    m_Type = AircraftTypeInfo{};
    strCopy(m_Type.name, "Tiira", sizeof m_Type.name);
    strCopy(m_Type.fullName, "Tiira", sizeof m_Type.fullName);
    strCopy(m_Type.mission.nationName, "BLUE", sizeof m_Type.mission.nationName);
  }
  int GetCount() override { return 1; }
  const char* GetFullName(int i) override { return i == 0 ? m_Type.fullName : nullptr; }
  const char* GetShortName(int i) override { return GetFullName(i); }
  const char* GetName(int i) override { return i == 0 ? m_Type.name : nullptr; }
  int FindIndex(const char* name) override { return strEqual(name, "Tiira", 0) ? 0 : -1; }
  int GetType(int i, AircraftTypeInfo** out) override {
    // The out pointer is set to null for a wrong index, so a caller does not keep a stale one. out
    // itself may be null.
    if (out) *out = i == 0 ? &m_Type : nullptr;
    return i == 0;
  }
  // An unknown name becomes index -1, which GetType answers with null and 0.
  int FindType(const char* name, AircraftTypeInfo** out) override { return GetType(FindIndex(name), out); }
  const char* GetIniFileName() override { return "Jetbody.ini"; }
  void Reload(int, const char*) override {}
  int HasCockpit(int) override { return 1; }
  int TestTypeFlag(int, int, int) override { return 0; }
  int IsAvailableAt(int, const int*) override { return 1; }
  const char* GetHangarPath(int) override { return nullptr; }
  const char* GetLoadoutFilePath(int) override { return nullptr; }
  const char* GetLoadingScreenPath(int) override { return nullptr; }
  void MarkUsed(int) override {}
  void LoadMarked() override {}
  int LoadForObject(AircraftCreationRecord*) override { return 0; }
  void ReleaseLoaded() override {}

 private:
  AircraftTypeInfo m_Type;
};

// The same one-entry scheme for ground units: index 0 is the record, and a failed lookup passes -1
// on to GetType.
class OneGroundType : public LandunitTypeListClass {
 public:
  OneGroundType() {
    m_Record = LandunitTypeClass{};
    strCopy(m_Record.name, "Konetykki", sizeof m_Record.name);
  }
  int GetCount() override { return 1; }
  const char* GetFullName(int i) override { return GetName(i); }
  const char* GetName(int i) override { return i == 0 ? "Konetykki" : nullptr; }
  int FindIndex(const char* name) override { return strEqual(name, "Konetykki", 0) ? 0 : -1; }
  int GetType(int i, LandunitTypeClass** out) override {
    if (out) *out = i == 0 ? &m_Record : nullptr;
    return i == 0;
  }
  int FindType(const char* name, LandunitTypeClass** out) override { return GetType(FindIndex(name), out); }
  const char* GetIniFileName() override { return "Landunit.ini"; }
  void Reload() override {}
  void MarkUsed(int) override {}
  void LoadMarked() override {}
  int LoadForObject(LandunitCreationRecord*) override { return 0; }

 private:
  LandunitTypeClass m_Record;
};

// Holds the core, the two type lists and the mission manager for the whole process. The lists live
// here because g_Mission is given their addresses.
struct FuzzSetup {
  CoreServices core;
  std::string dir;
  OneAircraftType aircraft;
  OneGroundType ground;
  MissionControlClass* manager = nullptr;

  FuzzSetup() {
    coreInit(core);
    char pattern[] = "/tmp/kesh-missionfuzz-XXXXXX";
    if (mkdtemp(pattern)) dir = pattern;
    core.files.fmgSetBaseDirectory((dir + "/").c_str());
    // The manager is made after coreInit and the base directory are in place, and the destructor
    // takes things down in the reverse order.
    manager = new MissionControlClass;
    manager->msnInit();
  }
  ~FuzzSetup() {
    manager->msnExit();
    delete manager;
    coreShutdown(core);
    if (!dir.empty()) std::filesystem::remove_all(dir);
  }
};

FuzzSetup& setup() {
  static FuzzSetup instance;
  return instance;
}

// Mode "wb" cuts the file to nothing first, so no tail of a longer earlier input stays behind.
void writeInput(const std::string& path, const uint8_t* data, size_t size) {
  FILE* file = fopen(path.c_str(), "wb");
  if (!file) return;
  if (size) fwrite(data, 1, size, file);
  fclose(file);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzSetup& s = setup();
  // At least one byte is needed, since data[0] picks the reader. The body after it may be empty.
  if (s.dir.empty() || size < 1) return 0;
  // Set again for each input, so a run starts with these lists whatever the run before left in
  // g_Mission.
  g_Mission.aircraftTypes = &s.aircraft;
  g_Mission.groundTypes = &s.ground;
  const uint8_t* body = data + 1;
  const size_t length = size - 1;
  // Remainders 2, 3 and 4 are decoded from memory and return here; 0 and 1 go on below through
  // files. For example, a first byte of 7 gives 2, the roster.
  switch (data[0] % 5) {
    case 2: {
      PilotRosterClass roster;
      size_t used = 0;
      if (roster.Decode(body, length, &used)) {
        // An accepted roster cannot have used more bytes than it was given, and encoding it again
        // must give as many bytes as were used. The contents are not compared.
        if (used > length || roster.Encode().size() != used) abort();
      } else if (roster.GetCount() != 0) {
        abort();
      }
      return 0;
    }
    case 3: {
      PilotRecordClass record;
      int whole = pltDecodeRecord(body, length, &record, 1);
      // A damaged file keeps entries only of the kind whose count was in range.
      if (!whole && !record.m_Services.empty() && !record.m_Awards.empty()) abort();
      // The texts are fixed arrays, so each must hold a zero byte within its own size, even when
      // the record was refused as damaged.
      for (const PilotServiceEntry& e : record.m_Services)
        if (!std::memchr(e.name, 0, sizeof e.name)) abort();
      for (const PilotAwardEntry& e : record.m_Awards)
        if (!std::memchr(e.citation, 0, sizeof e.citation) || !std::memchr(e.background, 0, sizeof e.background))
          abort();
      return 0;
    }
    case 4: {
      ListFileClass list;
      // The length is passed along because body has no terminator.
      list.Parse(reinterpret_cast<const char*>(body), length);
      char out[64];
      list.GetRandomEntry("LastNames", out, sizeof out);
      list.CountSets("CallsignSet%03d");
      return 0;
    }
    default: break;
  }
  if (data[0] % 5 == 1) {
    writeInput(s.dir + "/fuzz.snp", body, length);
    FMGInterface* fmg = g_Shell.fmg;
    // The file is opened by its bare name, which the file manager resolves against the base
    // directory that writeInput's full path points into.
    int file = fmg->fmgOpenFile("fuzz.snp", 0);
    TargetSnapshotClass snapshot;
    int taken = snapshot.Load(file);
    fmg->fmgCloseFile(file);
    // Only a snapshot that Load accepted is saved, and then Save has to succeed.
    if (taken) {
      int out = fmg->fmgCreateFile("fuzz-out.snp");
      if (!snapshot.Save(out)) abort();
      fmg->fmgCloseFile(out);
    }
  } else {
    writeInput(s.dir + "/Fuzz.MSN", body, length);
    // The name goes in without the extension; the file written above is Fuzz.MSN.
    s.manager->msnLoadMission("Fuzz");
    MissionDataClass* mission = nullptr;
    s.manager->msnGetMissionData(&mission);
    // A mission that is taken names a flight and a position inside it.
    if (mission && s.manager->HasValidMission() && !s.manager->GetAircraftMission(mission->m_PlayerFlight)) abort();
    // The manager is shared between inputs, so the mission is dropped before the next one is
    // loaded.
    s.manager->ResetMission();
  }
  return 0;
}
