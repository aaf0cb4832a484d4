/*
 * Adds pilots to the pilot list that MMG lends out and removes them again, keeping the list's
 * numbered sections and the career files in step. A section's number is only its place in the list
 * and changes when an earlier pilot goes, while the PilotID stays with the pilot and names a new
 * pilot's file. Each change works inside a PilotListLoan, whose end hands the list back to be
 * saved. Adding a pilot therefore closes its first loan before the career file is written, since
 * that step borrows the list again to find the current pilot.
 */
#include "PilotFiles.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Dir.h"
#include "IniFile.h"
#include "MissionIni.h"
#include "Path.h"
#include "PathExtras.h"
#include "PilotRecord.h"
#include "Shell.h"
#include "StringBuffer.h"
#include "Text.h"
#include "interfaces/mmg.h"
#include "interfaces/types.h"

// Either step may fail and leave its pointer null, so users test Ini() before they touch the list.
PilotListLoan::PilotListLoan() {
  shellGetInterface("MMG", &m_Mmg);
  if (m_Mmg) m_Mmg->mmgGetPilotList(&m_Ini);
}

// The list goes back before the interface, because the release call is made through m_Mmg.
PilotListLoan::~PilotListLoan() {
  if (m_Mmg && m_Ini) m_Mmg->mmgReleasePilotList(&m_Ini);
  if (m_Mmg) shellReleaseInterface("MMG", &m_Mmg);
}

std::string PilotListLoan::Folder() const {
  char folder[KESH_MAX_PATH] = "";
  if (m_Mmg) m_Mmg->mmgGetPilotDataDirectory(folder, sizeof folder);
  return folder;
}

namespace {

std::string sectionName(int n) {
  char name[32];
  snprintf(name, sizeof name, "Pilot%03d", n);
  return name;
}

// The number of a "Pilot<digits>" name (any case, as the file system may give it); -1 otherwise.
int pilotNumber(const char* name) {
  // The digits must run to the end of the name: "Pilot007" gives 7, "Pilot7x" gives -1, and
  // "PilotMove3" fails at the first digit. The upper limit keeps the value within an int.
  if (!name || strncasecmp(name, "Pilot", 5) != 0 || !isdigit(static_cast<unsigned char>(name[5]))) return -1;
  char* end = nullptr;
  long n = strtol(name + 5, &end, 10);
  if (*end || n < 0 || n > 1000000) return -1;
  return static_cast<int>(n);
}

// The highest number of the folder's Pilot<n>.plt files; 0 when none.
int highestFileNumber(const std::string& folder) {
  // The working directory is changed for the search, so it is pushed first and popped on the way
  // out, also when the change fails. An empty folder name returns before the push and needs no
  // pop.
  if (folder.empty() || !dirPush()) return 0;
  int highest = 0;
  if (dirChange(folder.c_str())) {
    int n = fileCount("*.plt");
    if (n > 0) {
      StringBufferClass names(n * KESH_MAX_PATH);
      fileList(&names, "*.plt", 1);
      for (names.Rewind(); names.HasMore(); names.Next()) {
        int number = pilotNumber(names.GetCurrent());
        if (number > highest) highest = number;
      }
    }
  }
  dirPop();
  return highest;
}

}  // namespace

int pltGetPilotIdAt(int section, IniFileClass* list) {
  if (!list || section < 1) return -1;
  std::string name = sectionName(section);
  if (!list->SectionExists(name.c_str())) return -1;
  return list->GetInt(name.c_str(), "PilotID", -1);
}

// With ids 1, 2 and 5 in the list and a highest file number of 9 the answer is 10. Starting from 0
// makes the first id 1.
int pltGetNextPilotId(IniFileClass* list) {
  int highest = 0;
  if (list) {
    // Every Pilot section, numbered in order or not (names first: look-ups move the cursor).
    std::vector<std::string> names;
    char name[64];
    int count = list->GetSectionCount();
    if (list->FirstSection() == 0) {
      for (int i = 0; i < count; ++i, list->NextSection()) {
        list->GetSectionName(name, sizeof name);
        if (pilotNumber(name) >= 0) names.emplace_back(name);
      }
    }
    for (const std::string& n : names) {
      int id = list->GetInt(n.c_str(), "PilotID", -1);
      if (id > highest) highest = id;
    }
  }
  // This loan only serves to ask for the folder. pltAddPilot calls in here while its own loan is
  // still open.
  PilotListLoan borrowed;
  int file = highestFileNumber(borrowed.Folder());
  if (file > highest) highest = file;
  return highest + 1;
}

int pltAddPilot(const char* lastName, const char* firstName, const char* callsign, const char* service,
                const char* displayName) {
  PilotRecordClass record;
  std::string section;
  int id = -1, previous = -1;
  {
    PilotListLoan list;
    if (!list.Ini()) {
      shellPrintf("...no pilot list: the new pilot is not made!");
      return 0;
    }
    int n = list.Ini()->CountSections("Pilot%03d");
    previous = list.Ini()->GetInt("CurrentPilot", "PilotID", -1);
    id = pltGetNextPilotId(list.Ini());
    // Section and id are counted apart: with Pilot001 (id 1) and Pilot002 (id 4), and no higher
    // file number, the new pilot gets section Pilot003, id 5 and the file Pilot005.plt.
    section = sectionName(n + 1);
    char file[32];
    snprintf(file, sizeof file, "Pilot%03d.plt", id);
    list.Ini()->SetString(section.c_str(), "DisplayName", displayName ? displayName : "");
    list.Ini()->SetString(section.c_str(), "Filename", file);
    list.Ini()->SetInt(section.c_str(), "PilotID", id);
    // The new pilot must be current before the save, because pltSaveRecord writes to the file of
    // whichever pilot is current.
    list.Ini()->SetInt("CurrentPilot", "PilotID", id);
  }
  strCopy(record.m_FirstName, firstName ? firstName : "", sizeof record.m_FirstName);
  strCopy(record.m_LastName, lastName ? lastName : "", sizeof record.m_LastName);
  strCopy(record.m_Callsign, callsign ? callsign : "", sizeof record.m_Callsign);
  strCopy(record.m_Service, service ? service : "", sizeof record.m_Service);
  if (pltSaveRecord(&record)) return 1;
  // A pilot without a career file would show its name over the last pilot's data: the list
  // goes back to what it was (a read-only or full run tree).
  PilotListLoan list;
  if (list.Ini()) {
    list.Ini()->DeleteSection(section.c_str());
    list.Ini()->SetInt("CurrentPilot", "PilotID", previous);
  }
  return 0;
}

int pltDeleteCurrentPilot() {
  PilotListLoan list;
  IniFileClass* ini = list.Ini();
  if (!ini) return -1;
  int n = ini->CountSections("Pilot%03d");
  int current = ini->GetInt("CurrentPilot", "PilotID", -1);
  int at = current == -1 ? -1 : pltFindPilotSection(ini, current);
  // Without a current pilot, or with an id that no section holds, nothing is touched.
  if (at < 1) return -1;
  std::string section = sectionName(at);
  char name[KESH_MAX_PATH];
  msnIniText(ini, section.c_str(), "Filename", name, sizeof name);
  // The file goes before the entry. If it cannot be deleted the list is still unchanged, and the
  // pilot stays usable.
  if (name[0] && msnIsPlainFileName(name)) {
    char file[KESH_MAX_PATH], path[KESH_MAX_PATH];
    pathAddDefaultExtension(name, "plt", file, sizeof file);
    pathCombine(list.Folder().c_str(), file, path, sizeof path);
    // A pilot whose file is gone already still leaves the list.
    if (fileExists(path, 1) && !fileDelete(path)) {
      shellPrintf("...unable to delete the career file %s; the pilot stays.", path);
      return -1;
    }
  } else if (name[0]) {
    shellPrintf("...pilot %s: Filename=%s lies outside the pilot data folder; only the entry is removed.",
                section.c_str(), name);
  }
  ini->DeleteSection(section.c_str());
  // Every section after it moves down one: through names of their own first, so no rename
  // lands on a section that is still there.
  std::vector<std::string> moved;
  // With five pilots and the second deleted, Pilot003 to Pilot005 become PilotMove3 to PilotMove5
  // and then Pilot002 to Pilot004. Numbering goes on only for sections that were really moved, so
  // a failed rename leaves no gap among them.
  for (int i = at + 1; i <= n; ++i) {
    std::string from = sectionName(i), through = "PilotMove" + std::to_string(i);
    if (ini->RenameSection(through.c_str(), from.c_str())) moved.push_back(through);
  }
  int number = at;
  for (const std::string& through : moved) ini->RenameSection(sectionName(number++).c_str(), through.c_str());
  int left = ini->CountSections("Pilot%03d");
  int first = -1;
  // Sections without a PilotID are passed over. When no pilot is left, -1 is stored, which stands
  // for no current pilot.
  for (int i = 1; i <= left && first == -1; ++i) first = pltGetPilotIdAt(i, ini);
  ini->SetInt("CurrentPilot", "PilotID", first);
  return left;
}
