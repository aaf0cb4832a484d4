/*
 * Fills a list item with the pilots of the pilot file, turns a selection back into the current
 * pilot and checks typed names. The list and its id list grow together, so a position in one leads
 * to the section number in the other. The pilot file is reached through a PilotListLoan held for a
 * block, and functions that may create the default pilot end their first loan before doing so.
 * Default names and the service come from the options, and a missing interface falls back to
 * built-in text.
 */
#include "PilotRoster.h"

#include <cstring>
#include <string>

#include "IniFile.h"
#include "List.h"
#include "PilotFiles.h"
#include "PilotRecord.h"
#include "SetupLists.h"
#include "Shell.h"
#include "Text.h"
#include "interfaces/menuitems.h"
#include "interfaces/mmg.h"
#include "interfaces/mnu.h"
#include "interfaces/opt.h"
#include "interfaces/txt.h"

namespace {

std::string optionText(const char* key) {
  OPTInterface* opt = nullptr;
  std::string out;
  if (!shellGetInterface("OPT", &opt) || !opt) return out;
  IniFileClass* ini = nullptr;
  if (opt->optGetOptionIniFile(&ini) && ini) {
    char text[260] = "";
    ini->GetString("Pilot", key, "", text, sizeof text, 0);
    out = text;
    opt->optReleaseOptionIniFile(&ini);
  }
  shellReleaseInterface("OPT", &opt);
  return out;
}

// Numbers start at 1 and are padded to three digits, so 7 gives "Pilot007", the pattern
// CountSections is asked for.
std::string sectionName(int n) {
  char name[32];
  snprintf(name, sizeof name, "Pilot%03d", n);
  return name;
}

// Blanks and tabs go from both ends: "  Ann " has n = 6, start becomes 2 and n 5, so three
// characters move to the front. A text of blanks alone ends up empty.
void trim(char* text) {
  size_t n = std::strlen(text), start = 0;
  while (start < n && (text[start] == ' ' || text[start] == '\t')) ++start;
  while (n > start && (text[n - 1] == ' ' || text[n - 1] == '\t')) --n;
  std::memmove(text, text + start, n - start);
  text[n - start] = 0;
}

const char* checkOne(const char* text) {
  if (std::strlen(text) > 63) return "TXT_MENU_NAME_TOO_LONG";
  // Read as unsigned, so bytes from 128 up are not taken for negative values below 32 and pass as
  // letters.
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
    if (*p < 32 || *p == 127 || std::strchr("\\/:*?\"<>|", *p)) return "TXT_MENU_NAME_BAD_CHARACTER";
  return nullptr;
}

}  // namespace

int pltCreatePilot(const char* lastName, const char* firstName, const char* callsign) {
  char shown[260] = "";
  TXTInterface* txt = nullptr;
  shellGetInterface("TXT", &txt);
  if (txt) {
    txt->txtFormatFullName(lastName ? lastName : "", firstName ? firstName : "", shown, sizeof shown);
    shellReleaseInterface("TXT", &txt);
  } else {
    snprintf(shown, sizeof shown, "%s %s", firstName ? firstName : "", lastName ? lastName : "");
  }
  return pltAddPilot(lastName, firstName, callsign, optionText("Service").c_str(), shown);
}

int pltCreateDefaultPilot() {
  return pltCreatePilot(optionText("LastName").c_str(), optionText("FirstName").c_str(),
                        optionText("Callsign").c_str());
}

void pltFillPilotList(ListFieldItemClass* list, ListClass* ids) {
  if (!list) return;
  list->Clear();
  if (ids) ids->RemoveAll();
  TXTInterface* txt = nullptr;
  shellGetInterface("TXT", &txt);
  // Entry 0 must exist even without the text table, because ids and selection count from it.
  const char* fresh = txt ? txt->txtGetTextByIndex("MenuText.str", 32) : nullptr;
  list->InsertString(fresh ? fresh : "New pilot", 0);
  if (txt) shellReleaseInterface("TXT", &txt);
  setupAppendId(ids, 0);
  int n = 0;
  {
    PilotListLoan pilots;
    n = pilots.Ini() ? pilots.Ini()->CountSections("Pilot%03d") : 0;
  }
  if (n == 0) pltCreateDefaultPilot();
  PilotListLoan pilots;
  IniFileClass* ini = pilots.Ini();
  if (!ini) return;
  n = ini->CountSections("Pilot%03d");
  int current = ini->GetInt("CurrentPilot", "PilotID", -1);
  int selected = 0;
  char shown[260];
  // A section without a display name gets no entry. With section 2 unnamed, sections 1 and 3
  // become entries 1 and 2 and ids holds 0, 1, 3, which is why positions must not be used as
  // section numbers.
  for (int i = 1; i <= n; ++i) {
    std::string section = sectionName(i);
    ini->GetString(section.c_str(), "DisplayName", "", shown, sizeof shown, 0);
    if (!shown[0]) continue;
    list->InsertString(shown, list->GetCount());
    setupAppendId(ids, i);
    if (current != -1 && selected == 0 && pltGetPilotIdAt(i, ini) == current) selected = list->GetCount() - 1;
  }
  // Without a match the first pilot is selected, and entry 0 only when there is no pilot.
  list->SetSelection(selected > 0 ? selected : (list->GetCount() > 1 ? 1 : 0));
}

int pltSelectPilotFromList(ListFieldItemClass* list, ListClass* ids) {
  if (!list) return 0;
  int i = list->GetSelection();
  if (i < 0) return 0;
  if (i == 0) {
    MNUInterface* mnu = nullptr;
    if (shellGetInterface("MNU", &mnu) && mnu) {
      mnu->mnuSetDefaultDestination("Recruitdialog");
      mnu->mnuPostMessage(2, -1);
      shellReleaseInterface("MNU", &mnu);
    }
    return 0;
  }
  // The section number leads to the pilot's own id, and that id is what CurrentPilot stores.
  int section = setupIdAt(ids, i);
  PilotListLoan pilots;
  int id = pltGetPilotIdAt(section, pilots.Ini());
  if (!pilots.Ini() || id == -1) return 0;
  pilots.Ini()->SetInt("CurrentPilot", "PilotID", id);
  return 1;
}

void pltEnsureCurrentPilot() {
  {
    PilotListLoan pilots;
    IniFileClass* ini = pilots.Ini();
    if (!ini) return;
    int current = ini->GetInt("CurrentPilot", "PilotID", -1);
    // An id whose section is gone counts as no current pilot and is replaced by the first pilot
    // with an id.
    if (current != -1 && pltFindPilotSection(ini, current) > 0) return;
    int n = ini->CountSections("Pilot%03d");
    for (int i = 1; i <= n; ++i)
      if (int id = pltGetPilotIdAt(i, ini); id != -1) {
        ini->SetInt("CurrentPilot", "PilotID", id);
        return;
      }
  }
  pltCreateDefaultPilot();
}

int pltDeleteCurrentPilotOrDefault() {
  // A negative result means nothing was removed and gives 0; zero pilots left still counts as a
  // removal.
  int left = pltDeleteCurrentPilot();
  if (left == 0) pltCreateDefaultPilot();
  return left >= 0;
}

const char* pltCheckNames(char* lastName, char* firstName, char* callsign, int size) {
  for (char* t : {lastName, firstName, callsign})
    if (t) {
      // Ends each text inside its buffer before trim measures it, so size must fit all three
      // buffers.
      if (size > 0) t[size - 1] = 0;
      trim(t);
    }
  if ((!lastName || !*lastName) && (!firstName || !*firstName)) return "TXT_MENU_NAME_REQUIRED";
  for (const char* t : {lastName, firstName, callsign})
    if (t)
      if (const char* rule = checkOne(t)) return rule;
  return nullptr;
}

void pltNameRuleText(const char* define, char* buffer, int size) {
  if (!buffer || size <= 0) return;
  buffer[0] = 0;
  TXTInterface* txt = nullptr;
  if (shellGetInterface("TXT", &txt) && txt) {
    txt->txtCopyText("MenuText.str", define, buffer, size);
    shellReleaseInterface("TXT", &txt);
  }
  // An empty buffer means neither the interface nor the table gave a text.
  if (buffer[0]) return;
  const char* english = "The name is not allowed.";
  if (!std::strcmp(define, "TXT_MENU_NAME_REQUIRED")) english = "A pilot needs a last or a first name.";
  if (!std::strcmp(define, "TXT_MENU_NAME_TOO_LONG")) english = "A name may be at most 63 characters long.";
  if (!std::strcmp(define, "TXT_MENU_NAME_BAD_CHARACTER"))
    english = "A name may not hold control characters or any of \\ / : * ? \" < > |.";
  strCopy(buffer, english, size);
}
