/*
 * Runs the campaign set-up screen, which has one page to start a new campaign and one to load or
 * delete a saved one. The new page fills its lists in a chain, campaign to service to unit, each
 * step using the choice made before it, and gathers the result in one CampaignHeader. The saved
 * page lists the saves it could open and keeps the picked file name. The screen sends the start
 * and delete buttons to the current page as commands 101 and 102, and asks for a save name before
 * a new campaign's first mission is made. Both pages share the default music and write their
 * choices back on exit.
 */
#include "TheaterPage.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "Borrowed.h"
#include "Dir.h"
#include "IniFile.h"
#include "MissionGlobals.h"
#include "Path.h"
#include "SafePaths.h"
#include "PickLists.h"
#include "PilotRecord.h"
#include "PilotRoster.h"
#include "SetupLists.h"
#include "Shell.h"
#include "Text.h"
#include "TextFormat.h"
#include "interfaces/aircraft.h"
#include "interfaces/fmg.h"
#include "interfaces/menuitems.h"
#include "interfaces/mmg.h"
#include "interfaces/msn.h"
#include "interfaces/txt.h"
#include "interfaces/types.h"

namespace {

constexpr const char* kSection = "Campaign";
// A save whose header carries another version is left out of the list.
constexpr int kSaveVersion = 8;

// The order of the words is the stored value: row 0 of a list, index 0 here and a level of 0 in
// the header all mean the same choice.
const char* const kDifficulties[] = {"EASY", "NORMAL", "HARD"};
const char* const kSupplies[] = {"LIMITED", "NORMAL", "UNLIMITED"};

// Set when the screen opens and used by both pages as the music to fall back on, so it has to be
// filled before a page is activated.
char g_DefaultMusic[KESH_MAX_PATH] = "";

const char* menuText(int index, const char* english) {
  Borrowed<TXTInterface> txt("TXT");
  const char* t = txt.get() ? txt->txtGetTextByIndex("MenuText.str", index) : nullptr;
  // An empty text counts as missing, so the player sees the English words rather than a blank row.
  return t && *t ? t : english;
}

// The list shows one text and takes no choice: no campaign or no save to offer.
void showNone(ListFieldItemClass* list) {
  if (!list) return;
  list->Clear();
  list->AddString(menuText(30, "None"));
  list->SetEnabled(0);
  list->SetSelection(0);
}

// The nation's own music when its file is there, else the screen's.
void chooseMusic(MNUInterface* mnu, int nation) {
  if (!mnu) return;
  std::string music = g_DefaultMusic;
  // A negative nation means there is nothing to start or load, so the screen's own music plays.
  if (nation >= 0) {
    Borrowed<MSNInterface> msn("MSN");
    char name[KESH_MAX_PATH] = "";
    if (msn.get()) msn->msnGetNationName(nation, name, sizeof name);
    std::string file = std::string(name) + ".wav";
    // The file name is built from the nation's name, so it must be a plain name before the disk is
    // asked for it. If any of the three checks fails, the default stays.
    if (name[0] && objIsPlainName(file.c_str()) && fileExists(file.c_str(), 0)) music = file;
  }
  mnu->mnuSetBackgroundMusic(music.c_str());
}

// A missing item is skipped, and a null text is shown as an empty one, so callers can pass on a
// failed lookup as it is.
void setText(StaticTextItemClass* item, const char* text, bool show = true) {
  if (!item) return;
  item->SetActive(show ? 1 : 0);
  item->SetText(text ? text : "");
}

}  // namespace

const char* campDefaultMusic() { return g_DefaultMusic; }

// Compares exactly, case included. A null or unknown word gives 0, that is EASY or LIMITED. Any
// table other than CAMP_SUPPLY is taken as the difficulties.
int campWordIndex(int table, const char* word) {
  const char* const* words = table == CAMP_SUPPLY ? kSupplies : kDifficulties;
  for (int i = 0; i < 3; ++i)
    if (word && std::strcmp(word, words[i]) == 0) return i;
  return 0;
}

const char* campWord(int table, int index) {
  const char* const* words = table == CAMP_SUPPLY ? kSupplies : kDifficulties;
  // The index is held to the three words, so 7 gives the last and -1 the first, and a level out of
  // range still writes a word that can be read back.
  return words[std::clamp(index, 0, 2)];
}

void campCleanSaveName(char* name) {
  // A save is a file of the pilot folder: a drive, a folder or a pattern in the name would
  // send it elsewhere, so none of their characters is kept.
  for (char* c = name; c && *c; ++c)
    if (std::strchr("\\/:*?\"<>|", *c)) *c = '_';
}

// Puts the pilot's first name into the pattern, cleans the result and adds the first number whose
// file does not exist yet. With "%s's campaign" and the name Ace, the first offer is "Ace's
// campaign 1"; once "Ace's campaign 1.SAV" is there, it is "Ace's campaign 2".
std::string campDefaultSaveName(const char* pattern, const char* firstName, const char* folder) {
  char base[KESH_MAX_PATH] = "";
  strFormatChecked(base, sizeof base, pattern && *pattern ? pattern : "%s", "s", firstName ? firstName : "");
  campCleanSaveName(base);
  const bool pushed = dirPush() != 0;
  // The check for existing files works on the current folder, so the pilot folder is entered for
  // the search. It is left again only if the push worked, or a caller's entry would be popped
  // instead.
  if (pushed && folder && *folder) dirChange(folder);
  std::string name;
  for (int n = 1; n < 100000; ++n) {
    name = std::string(base) + " " + std::to_string(n);
    const std::string file = std::strchr(name.c_str(), '.') ? name : name + ".SAV";
    if (!fileExists(file.c_str(), 0)) break;
  }
  if (pushed) dirPop();
  return name;
}

// ---- the new-campaign page -----------------------------------------------------------------------

void NewCampaignPageClass::Init(MNUInterface* mnu, int subMenuId) {
  ScreenPageClass::Init(mnu, subMenuId);
  Borrowed<MSNInterface> msn("MSN");
  Borrowed<TXTInterface> txt("TXT");
  // The header starts empty on each opening. The names read from the options are only wishes at
  // this point: the fill steps below look them up in the lists and replace them with what is
  // really there.
  m_Header = CampaignHeader{};
  char service[KESH_MAX_PATH] = "", word[64] = "";
  if (m_Options) {
    m_Options->GetString(kSection, "CampaignName", "", m_Header.campaignName, sizeof m_Header.campaignName);
    m_Options->GetString(kSection, "PlayerUnit", "", m_Header.unitName, sizeof m_Header.unitName);
    m_Options->GetString(kSection, "PlayerService", "", service, sizeof service);
  }
  // -1 means no service was remembered or it is unknown; FillServices then tries the pilot's own
  // nation.
  m_ServiceId = msn.get() && service[0] ? msn->msnFindNationId(service) : -1;
  PilotInfo info{};
  pltGetPilotSummary(&info);
  m_PilotNation = msn.get() ? msn->msnFindNationId(info.service) : -1;
  if (m_Options) m_Options->GetString(kSection, "Difficulty", "", word, sizeof word);
  m_Header.difficulty = campWordIndex(CAMP_DIFFICULTY, word);
  word[0] = 0;
  if (m_Options) m_Options->GetString(kSection, "WeaponSupply", "", word, sizeof word);
  m_Header.weaponSupplyLevel = campWordIndex(CAMP_SUPPLY, word);
  m_Header.length = CAMPAIGN_NORMAL;
  m_Header.aircraftSupplyLevel = CAMPAIGN_SUPPLY_NORMAL;
  const struct {
    int item;
    const char *table, *pattern;
    int words;
  } fills[] = {{5, "Difficulty.str", "TXT_MENU_DIFFICULTY_%d", CAMP_DIFFICULTY},
               {6, "SupplyLevel.str", "TXT_MENU_SUPPLY_LEVEL_%d", CAMP_SUPPLY}};
  // Both lists take their rows from a text table, with the option's own word where a text is
  // missing. The table counts from 1 and the rows from 0, so row 0 takes TXT_MENU_DIFFICULTY_1.
  // The rows must keep the order of the words, because the selected row is stored directly as the
  // level.
  for (const auto& f : fills)
    if (auto* list = Item<ListFieldItemClass>(f.item, MENU_KIND_LIST_FIELD)) {
      list->Clear();
      for (int i = 1; i <= 3; ++i) {
        char define[64], text[KESH_MAX_PATH] = "";
        snprintf(define, sizeof define, f.pattern, i);
        if (txt.get()) txt->txtCopyText(f.table, define, text, sizeof text);
        list->InsertString(text[0] ? text : campWord(f.words, i - 1), i - 1);
      }
    }
  pltFillPilotList(Item<ListFieldItemClass>(1, MENU_KIND_LIST_FIELD), &m_PilotIds);
  FillCampaigns();
  // The order matters: the services are those of the campaign FillCampaigns has just settled on,
  // and the units are those of the service picked next.
  if (m_CampaignsExist) {
    FillServices();
    FillUnits();
    m_CanStart = true;
  }
  // The selection can only be set now that the rows exist.
  if (auto* list = Item<ListFieldItemClass>(5, MENU_KIND_LIST_FIELD)) list->SetSelection(m_Header.difficulty);
  if (auto* list = Item<ListFieldItemClass>(6, MENU_KIND_LIST_FIELD)) list->SetSelection(m_Header.weaponSupplyLevel);
}

// Lists the campaigns in sorted order and selects the one the header names, or the first. With no
// campaign at all the list shows its "None" row, the service and unit lists are emptied and
// starting is switched off.
void NewCampaignPageClass::FillCampaigns() {
  auto* list = Item<ListFieldItemClass>(2, MENU_KIND_LIST_FIELD);
  if (list) list->Clear();
  Borrowed<CPEInterface> cpe("CPE");
  const int n = cpe.get() ? cpe->cpeBuildCampaignList() : 0;
  if (n < 1) {
    m_CampaignsExist = m_CanStart = false;
    showNone(list);
    for (int id : {3, 4})
      if (auto* other = Item<ListFieldItemClass>(id, MENU_KIND_LIST_FIELD)) other->Clear();
    return;
  }
  m_CampaignsExist = true;
  // Room for n names of full path length each, so the buffer's size follows the count just
  // returned.
  StringBufferClass names(n * KESH_MAX_PATH);
  cpe->cpeListCampaigns(&names);
  std::vector<std::string> sorted;
  for (names.Rewind(); names.HasMore(); names.Next()) {
    std::string name = names.GetCurrent();
    // Inserting at the upper bound keeps the vector sorted as it grows. The comparison is by
    // character code, so capitals come before small letters.
    auto at = std::upper_bound(sorted.begin(), sorted.end(), name);
    sorted.insert(at, name);
  }
  if (!list) return;
  list->SetEnabled(1);
  for (const std::string& name : sorted) list->AddString(name.c_str());
  // The name as the campaign spells it, however the options wrote it.
  const int at = list->FindString(m_Header.campaignName, 0, 0);
  list->SetSelection(at >= 0 ? at : 0);
  list->GetSelectedText(m_Header.campaignName, sizeof m_Header.campaignName);
}

// Fills the service list for the chosen campaign and settles m_ServiceId and the service name in
// the header. When an interface is missing or the campaign has no services, the list is left empty
// and m_ServiceId keeps its old value.
void NewCampaignPageClass::FillServices() {
  auto* list = Item<ListFieldItemClass>(3, MENU_KIND_LIST_FIELD);
  if (list) list->Clear();
  m_Nations.RemoveAll();
  Borrowed<CPEInterface> cpe("CPE");
  Borrowed<MSNInterface> msn("MSN");
  if (!cpe.get() || !msn.get()) return;
  // The count and the list of services take no campaign argument, so the campaign must be selected
  // first.
  cpe->cpeSelectCampaign(m_Header.campaignName);
  const int n = cpe->cpeGetServiceCount();
  if (n < 1) return;
  StringBufferClass names(n * KESH_MAX_PATH);
  cpe->cpeListServices(&names);
  for (names.Rewind(); names.HasMore(); names.Next()) {
    const int nation = msn->msnFindNationId(names.GetCurrent());
    // The ids are gathered in the same pass as the rows, because a selected row is later used as
    // the index into m_Nations.
    setupAppendId(&m_Nations, nation);
    const char* shown = msn->msnGetNationDisplayName(nation);
    if (list) list->AddString(shown && *shown ? shown : names.GetCurrent());
  }
  // The service chosen or remembered before comes first, then the nation of the current pilot,
  // then the first row.
  int at = setupFindId(&m_Nations, m_ServiceId);
  if (at < 0) at = setupFindId(&m_Nations, m_PilotNation);
  if (at < 0) at = 0;
  if (list) list->SetSelection(at);
  m_ServiceId = setupIdAt(&m_Nations, at);
  msn->msnGetNationName(m_ServiceId, m_Header.service, sizeof m_Header.service);
}

// Fills the unit list for m_ServiceId and selects the unit the header names, or the first. A
// negative service has no units.
void NewCampaignPageClass::FillUnits() {
  auto* list = Item<ListFieldItemClass>(4, MENU_KIND_LIST_FIELD);
  if (list) list->Clear();
  Borrowed<CPEInterface> cpe("CPE");
  const int n = cpe.get() && m_ServiceId >= 0 ? cpe->cpeGetUnitCount(m_ServiceId) : 0;
  m_Unit = 0;
  if (n > 0) {
    StringBufferClass names(n * KESH_MAX_PATH);
    cpe->cpeListUnits(m_ServiceId, &names);
    for (names.Rewind(); names.HasMore() && list; names.Next()) list->AddString(names.GetCurrent());
  }
  if (list && list->GetCount() > 0) {
    const int at = list->FindString(m_Header.unitName, 0, 0);
    m_Unit = at >= 0 ? at : 0;
    list->SetSelection(m_Unit);
    list->GetSelectedText(m_Header.unitName, sizeof m_Header.unitName);
  }
  // Called even when there are no units, so the description of the unit shown before is cleared.
  ShowUnit();
}

// Has the campaign engine fill the header for the selected unit, then shows its description, start
// date and aircraft. The unit list must already match m_ServiceId and m_Unit.
void NewCampaignPageClass::ShowUnit() {
  auto* area = Item<TextAreaItemClass>(9, MENU_KIND_TEXT_AREA);
  if (area) area->Clear();
  Borrowed<CPEInterface> cpe("CPE");
  Borrowed<TXTInterface> txt("TXT");
  // The engine counts units from 1 and the list from 0, so row 0 asks for unit 1.
  if (cpe.get() && m_ServiceId >= 0 && cpe->cpeGetUnitInfo(m_ServiceId, m_Unit + 1, &m_Header)) {
    char path[KESH_MAX_PATH] = "", folder[KESH_MAX_PATH] = "";
    cpe->cpeGetUnitDescriptionFile(m_ServiceId, m_Unit + 1, path, sizeof path);
    Borrowed<MMGInterface> mmg("MMG");
    if (mmg.get()) mmg->mmgGetCampaignsDirectory(folder, sizeof folder);
    const bool pushed = dirPush() != 0;
    // The description's path is looked up from the campaigns folder. The push and the pop below
    // keep the caller's current folder as it was.
    if (pushed) dirChange(folder);
    // The description is read as text through the file manager, which finds the data's names
    // (backslashes, any case); a missing or empty one leaves the area empty.
    const int size = path[0] && fileExists(path, 0) ? fileGetSize(path) : 0;
    // Only a file of 1 to 1,048,575 bytes is opened; a larger one is skipped rather than loaded
    // into memory.
    const int file = size > 0 && size < (1 << 20) ? g_Shell.fmg->fmgOpenFile(path, 0) : -1;
    if (file >= 0) {
      std::vector<char> text(static_cast<size_t>(size) + 1, 0);
      const int got = g_Shell.fmg->fmgReadFile(file, text.data(), size);
      g_Shell.fmg->fmgCloseFile(file);
      // The text is ended after the bytes really read, since a read may come up short; a failed
      // read leaves an empty text.
      text[got > 0 ? static_cast<size_t>(got) : 0] = 0;
      if (area && got > 0) area->AddText(text.data(), DSP_ALIGN_LEFT);
    }
    if (pushed) dirPop();
  }
  DateClass start;
  start.Set(m_Header.dateYear, m_Header.dateMonth, m_Header.dateDay);
  char date[128] = "";
  // Without a year there is no date to format, and the field stays empty.
  if (txt.get() && m_Header.dateYear > 0) txt->txtFormatDate(&start, date, sizeof date, 4);
  // Texts draw by their own flags: shown only while the page is in view.
  const bool inView = SubMenu() && SubMenu()->IsActive() > 0;
  setText(Item<StaticTextItemClass>(8, MENU_KIND_STATIC_TEXT), date, inView);
  setText(Item<StaticTextItemClass>(7, MENU_KIND_STATIC_TEXT), m_Header.aircraftType, inView);
}

// Reads the controls back into the header, so that it holds what the player sees. It runs before a
// campaign is started and whenever the page is left. A list without a selection keeps the value
// the header already has.
void NewCampaignPageClass::Collect() {
  Borrowed<TXTInterface> txt("TXT");
  Borrowed<MSNInterface> msn("MSN");
  PilotInfo info{};
  pltGetPilotSummary(&info);
  if (txt.get()) txt->txtFormatFullName(info.lastName, info.firstName, m_Header.pilotName, sizeof m_Header.pilotName);
  // Without campaigns the list holds just the "None" text, which must not end up as a campaign
  // name.
  if (auto* list = Item<ListFieldItemClass>(2, MENU_KIND_LIST_FIELD); list && m_CampaignsExist)
    list->GetSelectedText(m_Header.campaignName, sizeof m_Header.campaignName);
  if (msn.get() && m_ServiceId >= 0) msn->msnGetNationName(m_ServiceId, m_Header.service, sizeof m_Header.service);
  if (auto* list = Item<ListFieldItemClass>(4, MENU_KIND_LIST_FIELD); list && list->GetSelection() >= 0) {
    list->GetSelectedText(m_Header.unitName, sizeof m_Header.unitName);
    m_Unit = list->GetSelection();
  }
  if (auto* list = Item<ListFieldItemClass>(5, MENU_KIND_LIST_FIELD); list && list->GetSelection() >= 0)
    m_Header.difficulty = list->GetSelection();
  if (auto* list = Item<ListFieldItemClass>(6, MENU_KIND_LIST_FIELD); list && list->GetSelection() >= 0)
    m_Header.weaponSupplyLevel = list->GetSelection();
}

// Values 1 to 4 are the numbers of the lists that changed, and 101 is the start button. A change
// is passed down the chain: a campaign refills services and units, a service refills units, and a
// unit only refreshes its details.
void NewCampaignPageClass::HandleCommand(int value) {
  Borrowed<MSNInterface> msn("MSN");
  switch (value) {
    case 1: {
      pltSelectPilotFromList(Item<ListFieldItemClass>(1, MENU_KIND_LIST_FIELD), &m_PilotIds);
      PilotInfo info{};
      pltGetPilotSummary(&info);
      // The new pilot's nation is only remembered here; it counts the next time the services are
      // filled and the earlier choice is not among them.
      m_PilotNation = msn.get() ? msn->msnFindNationId(info.service) : -1;
      break;
    }
    case 2:
      if (auto* list = Item<ListFieldItemClass>(2, MENU_KIND_LIST_FIELD))
        list->GetSelectedText(m_Header.campaignName, sizeof m_Header.campaignName);
      // The old campaign's unit and service names must not be carried into the new one.
      // m_ServiceId is kept, so the same service stays selected if the new campaign has it too.
      m_Header.unitName[0] = m_Header.service[0] = 0;
      FillServices();
      FillUnits();
      m_CanStart = m_CampaignsExist;
      if (Mnu()) Mnu()->mnuPostMessage(6, 0);
      break;
    case 3: {
      auto* list = Item<ListFieldItemClass>(3, MENU_KIND_LIST_FIELD);
      const int i = list ? list->GetSelection() : -1;
      // No row is selected, so the current service and its units stay.
      if (i < 0) break;
      m_ServiceId = setupIdAt(&m_Nations, i);
      if (msn.get()) msn->msnGetNationName(m_ServiceId, m_Header.service, sizeof m_Header.service);
      FillUnits();
      m_CanStart = m_CampaignsExist;
      ChooseMusic();
      if (Mnu()) Mnu()->mnuPostMessage(6, 0);
      break;
    }
    case 4:
      if (auto* list = Item<ListFieldItemClass>(4, MENU_KIND_LIST_FIELD)) {
        list->GetSelectedText(m_Header.unitName, sizeof m_Header.unitName);
        m_Unit = std::max(0, list->GetSelection());
      }
      ShowUnit();
      if (Mnu()) Mnu()->mnuPostMessage(6, 0);
      break;
    case 101: {
      // The header is brought up to date first, because the campaign is started from it alone.
      Collect();
      Borrowed<CPEInterface> cpe("CPE");
      if (cpe.get()) cpe->cmpStartNewCamapign(&m_Header);
      break;
    }
    default: break;
  }
}

// While no campaign can be started, -1 asks for the screen's own music.
void NewCampaignPageClass::ChooseMusic() { chooseMusic(Mnu(), m_CanStart ? m_ServiceId : -1); }

void NewCampaignPageClass::Activate() {
  // The pilots are listed afresh each time the page comes into view, not just when the screen
  // opens.
  pltFillPilotList(Item<ListFieldItemClass>(1, MENU_KIND_LIST_FIELD), &m_PilotIds);
  if (auto* start = ScreenItem<MenuItemClass>(5, MENU_KIND_ITEM)) start->SetEnabled(m_CanStart ? 1 : 0);
  ScreenPageClass::Activate();
  // These are the page's own items 7, 8 and 9: aircraft, date and description. The item 8 below is
  // a different one, the delete button of the whole screen, which has no use on this page.
  for (int id : {7, 8, 9})
    if (auto* item = Item<MenuItemClass>(id, MENU_KIND_ITEM)) item->SetActive(1);
  if (auto* del = ScreenItem<MenuItemClass>(8, MENU_KIND_ITEM)) del->SetActive(0);
  ChooseMusic();
}

void NewCampaignPageClass::Deactivate() {
  // The choices are read from the lists before the page goes out of view.
  Collect();
  // The unit's texts and description would stand over the saved page.
  for (int id : {7, 8, 9})
    if (auto* item = Item<MenuItemClass>(id, MENU_KIND_ITEM)) item->SetActive(0);
  ScreenPageClass::Deactivate();
}

void NewCampaignPageClass::Exit() {
  m_Nations.RemoveAll();
  m_PilotIds.RemoveAll();
  // The id lists are emptied in any case; without options there is nowhere to write the choices.
  if (!m_Options) return;
  Borrowed<MSNInterface> msn("MSN");
  char service[KESH_MAX_PATH] = "";
  // The options store the service by name while the page works with its id. With no service chosen
  // the name is written empty.
  if (msn.get() && m_ServiceId >= 0) msn->msnGetNationName(m_ServiceId, service, sizeof service);
  m_Options->SetString(kSection, "CampaignName", m_Header.campaignName);
  m_Options->SetString(kSection, "PlayerUnit", m_Header.unitName);
  m_Options->SetString(kSection, "PlayerService", service);
  m_Options->SetString(kSection, "Difficulty", campWord(CAMP_DIFFICULTY, m_Header.difficulty));
  m_Options->SetString(kSection, "WeaponSupply", campWord(CAMP_SUPPLY, m_Header.weaponSupplyLevel));
}

// ---- the saved-campaign page ---------------------------------------------------------------------

void SavedCampaignPageClass::Init(MNUInterface* mnu, int subMenuId) {
  ScreenPageClass::Init(mnu, subMenuId);
  Borrowed<MMGInterface> mmg("MMG");
  m_Folder[0] = 0;
  // The folder has to be known before Fill, which looks for the saves in it.
  if (mmg.get()) mmg->mmgGetPilotDataDirectory(m_Folder, sizeof m_Folder);
  Fill();
}

// Rebuilds the list of saves from the pilot folder. A save is listed only if its header can be
// read, its version matches, its campaign is installed and its aircraft type is known, so
// m_SavesExist can be false even though .SAV files are there.
void SavedCampaignPageClass::Fill() {
  auto* list = Item<ListFieldItemClass>(1, MENU_KIND_LIST_FIELD);
  if (list) list->Clear();
  const bool pushed = dirPush() != 0;
  if (pushed) dirChange(m_Folder);
  Borrowed<CPEInterface> cpe("CPE");
  JetbodyTypeListClass* types = msnGetAircraftClass();
  m_SavesExist = false;
  const int n = fileCount("*.SAV");
  if (n > 0 && cpe.get()) {
    StringBufferClass names(n * KESH_MAX_PATH);
    fileList(&names, "*.SAV", 1);
    for (names.Rewind(); names.HasMore(); names.Next()) {
      // A fresh header for each file, so nothing of the save before it can show through.
      CampaignHeader header{};
      const std::string file = std::string(names.GetCurrent()) + ".SAV";
      if (!cpe->cpeReadSaveHeader(file.c_str(), &header)) continue;
      // The texts come from a file and may lack their end, so they are closed before they are used
      // as strings.
      header.campaignName[sizeof header.campaignName - 1] = 0;
      header.aircraftType[sizeof header.aircraftType - 1] = 0;
      if (header.version != kSaveVersion || !cpe->cpeHasCampaign(header.campaignName)) continue;
      if (!types || types->FindIndex(header.aircraftType) == -1) continue;
      if (list) list->AddString(names.GetCurrent());
      m_SavesExist = true;
    }
  }
  if (m_SavesExist && list) {
    list->SetEnabled(1);
    char saved[KESH_MAX_PATH] = "", title[KESH_MAX_PATH] = "";
    if (m_Options) m_Options->GetString(kSection, "CampaignSavename", "", saved, sizeof saved);
    // The option holds the file name with its extension but the rows are shown without it: "North
    // 2.SAV" has to be looked up as "North 2".
    pathStripExtension(saved, title, sizeof title);
    const int at = list->FindString(title, 0, 0);
    list->SetSelection(at < 0 ? 0 : at);
    // Remember must come first: it sets m_File, which ShowDetails then reads.
    Remember();
    ShowDetails();
  } else {
    // Nothing is left to load, so the details count as not shown, which switches off start and
    // delete, and the nation is cleared for the music.
    m_SavesExist = m_Shown = false;
    m_Nation = -1;
    showNone(list);
    m_File[0] = 0;
  }
  if (pushed) dirPop();
}

// Turns the selected row back into a file name, "North 2" into "North 2.SAV". The four characters
// held back are the room for the extension. Without saves the row is only the "None" text, so
// m_File is left alone.
void SavedCampaignPageClass::Remember() {
  if (!m_SavesExist) return;
  auto* list = Item<ListFieldItemClass>(1, MENU_KIND_LIST_FIELD);
  char name[KESH_MAX_PATH] = "";
  if (list && list->GetSelectedText(name, sizeof name - 4)) strCopy(m_File, (std::string(name) + ".SAV").c_str(), sizeof m_File);
}

// Reads the header of m_File and shows it in items 2 to 7. The nation found here also decides the
// music, so ChooseMusic has to run after it.
void SavedCampaignPageClass::ShowDetails() {
  m_Nation = -1;
  if (!m_SavesExist) return;
  Borrowed<CPEInterface> cpe("CPE");
  Borrowed<MSNInterface> msn("MSN");
  Borrowed<TXTInterface> txt("TXT");
  m_Header = CampaignHeader{};
  if (cpe.get()) cpe->cpeReadSaveHeader(m_File, &m_Header);
  // The loop sees the arrays as plain pointers, so sizeof would give the size of a pointer; the
  // index of the last character is written out instead.
  for (char* text : {m_Header.pilotName, m_Header.campaignName, m_Header.service, m_Header.unitName}) text[259] = 0;
  m_Header.aircraftType[sizeof m_Header.aircraftType - 1] = 0;
  m_Nation = msn.get() ? msn->msnFindNationId(m_Header.service) : -1;
  const char* service = msn.get() && m_Nation >= 0 ? msn->msnGetNationDisplayName(m_Nation) : nullptr;
  DateClass date;
  date.Set(m_Header.dateYear, m_Header.dateMonth, m_Header.dateDay);
  char day[128] = "";
  if (txt.get()) txt->txtFormatDate(&date, day, sizeof day, 4);
  JetbodyTypeListClass* types = msnGetAircraftClass();
  const char* aircraft = types ? types->GetFullName(types->FindIndex(m_Header.aircraftType)) : nullptr;
  const char* texts[] = {m_Header.pilotName, m_Header.campaignName, service, m_Header.unitName, day, aircraft};
  // The order of texts is the order of the items: pilot is item 2, aircraft item 7. A service that
  // was not found is null and shows as an empty text.
  for (int i = 0; i < 6; ++i) setText(Item<StaticTextItemClass>(2 + i, MENU_KIND_STATIC_TEXT), texts[i]);
  m_Shown = true;
}

// Start and delete both follow m_Shown. Delete is also made visible again, because the
// new-campaign page hides it.
void SavedCampaignPageClass::EnableItems() {
  if (auto* start = ScreenItem<MenuItemClass>(5, MENU_KIND_ITEM)) start->SetEnabled(m_Shown ? 1 : 0);
  if (auto* del = ScreenItem<MenuItemClass>(8, MENU_KIND_ITEM)) {
    del->SetActive(1);
    del->SetEnabled(m_Shown ? 1 : 0);
  }
}

void SavedCampaignPageClass::ChooseMusic() { chooseMusic(Mnu(), m_Shown ? m_Nation : -1); }

void SavedCampaignPageClass::HandleCommand(int value) {
  switch (value) {
    // Another save was picked: the file name comes first, then the details read from it, and then
    // the buttons and music that depend on those details.
    case 1:
      Remember();
      ShowDetails();
      EnableItems();
      ChooseMusic();
      if (Mnu()) Mnu()->mnuPostMessage(6, 0);
      break;
    case 101: {
      Remember();
      Borrowed<CPEInterface> cpe("CPE");
      if (cpe.get() && m_File[0]) cpe->cpeLoadCampaign(m_File);
      break;
    }
    case 102: {
      Remember();
      // Without a listed save or a menu to ask with, nothing is deleted.
      if (!m_SavesExist || !m_File[0] || !Mnu()) break;
      char title[KESH_MAX_PATH] = "", question[512] = "";
      pathStripExtension(m_File, title, sizeof title);
      Borrowed<TXTInterface> txt("TXT");
      const char* pattern = txt.get() ? txt->txtGetText("MenuText.str", "TXT_MENU_DELETE_CONFIRM") : nullptr;
      strFormatChecked(question, sizeof question, pattern && *pattern ? pattern : "Delete %s?", "s", title);
      // Any answer but 4 leaves the save where it is.
      if (Mnu()->mnuMessageBox(question, 6) != 4) break;
      // Only a plain name of the listed saves is deleted, and only in the pilot folder.
      if (objIsPlainName(m_File)) {
        const bool pushed = dirPush() != 0;
        // The delete acts on the current folder, so it runs only once the pilot folder has really
        // been entered; otherwise a file of the same name elsewhere could be lost.
        if (pushed && dirChange(m_Folder)) fileDelete(m_File);
        if (pushed) dirPop();
      }
      // The list is rebuilt from the disk. If that was the last save, Fill clears m_Shown, and the
      // calls below switch off both buttons and bring back the default music.
      Fill();
      EnableItems();
      ChooseMusic();
      break;
    }
    default: break;
  }
}

void SavedCampaignPageClass::Activate() {
  ScreenPageClass::Activate();
  for (int id : {9, 8})
    if (auto* item = Item<MenuItemClass>(id, MENU_KIND_ITEM)) item->SetActive(0);
  EnableItems();
  ChooseMusic();
}

void SavedCampaignPageClass::Deactivate() {
  Remember();
  ScreenPageClass::Deactivate();
}

void SavedCampaignPageClass::Exit() {
  // With no save listed, the option keeps the name it had.
  if (m_SavesExist && m_Options) m_Options->SetString(kSection, "CampaignSavename", m_File);
}

// ---- the screen ----------------------------------------------------------------------------------

int CampaignSelectScreenClass::InitMenuCode() {
  const int result = PagedScreenClass::InitMenuCode();
  const int load = m_Options ? m_Options->GetBool(kSection, "LoadCampaign", 0) : 0;
  // The page to open is chosen before OpenPages: 1, the saved page, when the last visit ended
  // there, else 0.
  SetRememberedPage(load ? 1 : 0);
  ReservePages(2, 3);
  m_Music[0] = 0;
  if (IniFileClass* ini = ScreenIni(1)) ini->GetString("Theaterpage", "BackgroundMusic", "", m_Music, sizeof m_Music);
  // The default music is set before the pages open, because a page chooses its music as soon as it
  // is activated.
  strCopy(g_DefaultMusic, m_Music, sizeof g_DefaultMusic);
  m_New = new NewCampaignPageClass(m_Options);
  m_Saved = new SavedCampaignPageClass(m_Options);
  RegisterPage(m_New, 6);
  RegisterPage(m_Saved, 7);
  OpenPages();
  return result;
}

int CampaignSelectScreenClass::ExitMenuCode() {
  // The current page is asked for before the pages are closed, and the pages are deleted only
  // after ClosePages has finished with them.
  if (m_Options) m_Options->SetBool(kSection, "LoadCampaign", CurrentIndex() == 1 ? 1 : 0);
  ClosePages();
  delete m_New;
  delete m_Saved;
  m_New = nullptr;
  m_Saved = nullptr;
  return PagedScreenClass::ExitMenuCode();
}

// Buttons 1 and 4 post a message to leave, 5 starts the campaign shown on the current page and 8
// deletes a save. A press on anything else returns 0.
int CampaignSelectScreenClass::InputEvent(const DeviceEventClass* event) {
  switch (GetPressedButton(event)) {
    case 1: return Post(2, 1);
    case 4: return Post(3, 4);
    case 5: {
      ScreenPageClass* page = CurrentPage();
      if (!page) return 0;
      // The current page acts first: it starts the new campaign or loads the picked save. Only
      // then is a mission made for it.
      page->HandleCommand(101);
      Borrowed<CPEInterface> cpe("CPE");
      // Only a new campaign needs a file name; a loaded one skips the question.
      if (CurrentIndex() == 0) {
        Borrowed<TXTInterface> txt("TXT");
        Borrowed<MMGInterface> mmg("MMG");
        auto text = [&](const char* define, const char* english) {
          const char* t = txt.get() ? txt->txtGetText("CampaignSavePopup.str", define) : nullptr;
          return t && *t ? t : english;
        };
        PilotInfo info{};
        pltGetPilotSummary(&info);
        char folder[KESH_MAX_PATH] = "";
        if (mmg.get()) mmg->mmgGetPilotDataDirectory(folder, sizeof folder);
        const std::string fallback =
            campDefaultSaveName(text("CAMPAIGN_SAVENAME_FORMAT", "%s's campaign"), info.firstName, folder);
        char name[KESH_MAX_PATH] = "";
        // Cancelled: the campaign is started but no mission made, and the screen stays.
        if (!Mnu() || Mnu()->mnuInputBox(text("TXT_MENU_CAMPAIGNSAVETITLE", "Save the campaign as"), fallback.c_str(), name,
                                         sizeof name - 4,
                                         text("TXT_MENU_CAMP_FILENAME_INFO", "The name of the campaign's save")) != 1)
          return 1;
        // The typed name goes through the same cleaning as the default one, so "a/b" becomes
        // "a_b". An empty entry takes the default offered, and the four characters kept free in
        // both cases hold the ".SAV".
        campCleanSaveName(name);
        if (!name[0]) strCopy(name, fallback.c_str(), sizeof name - 4);
        strAppend(name, ".SAV", sizeof name);
        if (cpe.get()) cpe->cpeSetSaveFileName(name);
      }
      // The save name is set before the first mission is created, and the message that leads on is
      // posted last.
      if (cpe.get()) cpe->cmpCreateNextMission();
      return Post(3, 5);
    }
    case 8:
      // Button 8 does nothing while the new-campaign page is current.
      if (CurrentIndex() == 1 && m_Saved) m_Saved->HandleCommand(102);
      return 1;
    default: return 0;
  }
}
