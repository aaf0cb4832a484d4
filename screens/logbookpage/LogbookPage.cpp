/*
 * Shows one pilot's record and writes the player's changes back to the career file. Refresh reads
 * the record into m_Record and fills the items; ShowStatistics fills those that depend on m_Block,
 * using a PilotStatsBlock from which the rating and the ratio are worked out. Update changes
 * m_Block by following the menu's focus. Saving does not write m_Record: it loads the file into a
 * separate record, changes the edited fields and saves that. Pending edits must therefore be saved
 * before another pilot is selected and before the base class closes the screen.
 */
#include "LogbookPage.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "Dir.h"
#include "IniFile.h"
#include "PickLists.h"
#include "PathExtras.h"
#include "PilotFiles.h"
#include "PilotRoster.h"
#include "SetupLists.h"
#include "Shell.h"
#include "StringBuffer.h"
#include "Path.h"
#include "Text.h"
#include "TextFormat.h"
#include "interfaces/aircraft.h"
#include "interfaces/menuitems.h"
#include "interfaces/msn.h"
#include "interfaces/txt.h"
#include "interfaces/types.h"

namespace {

constexpr const char* kTable = "Logbookpage.str";

// Holds the TXT interface for the object's lifetime. Copying is disabled because a copy would
// release the same interface a second time.
class Texts {
 public:
  Texts() { shellGetInterface("TXT", &m_Txt); }
  ~Texts() {
    if (m_Txt) shellReleaseInterface("TXT", &m_Txt);
  }
  Texts(const Texts&) = delete;
  Texts& operator=(const Texts&) = delete;
  // The fallback is returned when the interface is absent or the text comes back empty; it must
  // not be null, as a std::string is built from it.
  std::string Get(const char* table, const char* define, const char* fallback) const {
    char text[1024] = "";
    if (m_Txt) m_Txt->txtCopyText(table, define, text, sizeof text);
    return text[0] ? text : fallback;
  }
  TXTInterface* Txt() const { return m_Txt; }

 private:
  TXTInterface* m_Txt = nullptr;
};

// A NaN fails the comparison as well and so gives the floor.
float clampf(float v, float lo, float hi) {
  // A value at or below the floor (minus infinity from ln 0 too) counts as the floor.
  if (!(v > lo)) return lo;
  return v > hi ? hi : v;
}

std::string fmt(const char* pattern, ...) __attribute__((format(printf, 1, 2)));
// Results longer than 511 characters are cut off.
std::string fmt(const char* pattern, ...) {
  char text[512];
  va_list args;
  va_start(args, pattern);
  vsnprintf(text, sizeof text, pattern, args);
  va_end(args);
  return text;
}

}  // namespace

// Gives both halves of the record one shape, so the rating and the display need no separate code
// for each. Here m_NotReturned supplies the losses of block 0; any other block number reads the
// second block.
PilotStatsBlock logbookStatsBlock(const PilotRecordClass& r, int block) {
  PilotStatsBlock s;
  if (block == 0) {
    s.score = r.m_CareerScore;
    s.missions = r.m_Missions;
    s.successes = r.m_Successes;
    s.secondAttempts = r.m_SecondAttempts;
    s.secondSuccesses = r.m_SecondSuccesses;
    s.hours = r.m_Hours, s.minutes = r.m_Minutes, s.seconds = r.m_Seconds;
    s.airKills = r.m_AirKills, s.groundKills = r.m_GroundKills, s.losses = r.m_NotReturned;
    s.targetKills = r.m_TargetKills, s.friendlyKills = r.m_FriendlyKills;
    strCopy(s.aircraft, r.m_LastAircraft, sizeof s.aircraft);
    return s;
  }
  const PilotStatsRecord& b = r.m_SecondBlock;
  s.score = b.score;
  s.missions = b.missions, s.successes = b.successes;
  s.secondAttempts = b.secondAttempts, s.secondSuccesses = b.secondSuccesses;
  s.hours = b.hours, s.minutes = b.minutes, s.seconds = b.seconds;
  s.airKills = b.airKills, s.groundKills = b.groundKills, s.losses = b.losses;
  s.targetKills = b.targetKills, s.friendlyKills = b.friendlyKills;
  strCopy(s.aircraft, b.aircraft, sizeof s.aircraft);
  return s;
}

// Adds five parts, each clamped to its own range: kills, flying hours, mission success, second
// attempts and losses. The ceilings are 30, 10, 30, 20 and 10 for block 0. Block 1 gets nothing
// for second attempts but up to 50 for kills, so both blocks can reach 100.
float logbookRating(const PilotStatsBlock& s, int block) {
  const float k1 = static_cast<float>(s.airKills), k2 = static_cast<float>(s.groundKills);
  const float m = static_cast<float>(s.missions);
  // The air-kill bonus grows by 2 a kill and stays at 10 from the fifth on. Four air kills alone
  // give 4.5 * ln 4 + 8, about 14.2. With no air or ground kills the logarithm is minus infinity,
  // so the whole part becomes 0 however many target kills there are.
  float a = 4.5f * std::log(k1 + k2) + (s.airKills <= 5 ? 2.0f * k1 : 10.0f) + 0.5f * static_cast<float>(s.targetKills) -
            static_cast<float>(s.friendlyKills);
  a = clampf(a, 0.0f, block == 0 ? 30.0f : 50.0f);
  // Only whole hours count. 20 hours give 2 * ln 20, about 6, and the ceiling of 10 is reached at
  // 149 hours.
  float b = s.hours > 1 ? clampf(2.0f * std::log(static_cast<float>(s.hours)), 0.0f, 10.0f) : 0.0f;
  float c = 0.0f;
  if (s.missions > 0) {
    c = 30.0f * static_cast<float>(s.successes) / m;
    // Below ten missions the share is scaled down, so a short lucky career does not score in full:
    // 4 successes in 5 missions give 24, halved to 12.
    if (s.missions < 10) c *= 0.1f * m;
    c = clampf(c, 0.0f, 30.0f);
  }
  float d = 0.0f;
  if (block == 0 && s.secondAttempts > 0) {
    // One success gives 0 + 10 = 10, four give about 19.7 and five reach the ceiling of 20. With
    // none the logarithm is minus infinity and the part ends at 0.
    d = 7.0f * std::log(static_cast<float>(s.secondSuccesses));
    if (s.secondSuccesses > 0) d += 10.0f;
    d = clampf(d, 0.0f, 20.0f);
  }
  float e = 10.0f - static_cast<float>(s.losses);
  // The same scaling applies here, so a pilot without missions gets nothing for having no losses.
  // Two losses in 5 missions give 8 * 0.5 = 4.
  if (s.missions < 10) e *= 0.1f * m;
  e = clampf(e, 0.0f, 10.0f);
  return a + b + c + d + e;
}

// When both counts are positive, the smaller side reads 1 and the larger one is the quotient: 3 to
// 2 gives 1.5 : 1, and 2 to 30 gives 1 : 15. A side that is not positive is shown as 0 beside the
// other's plain count. On false the two strings are left untouched.
bool logbookRatio(int v, int l, std::string* x, std::string* y) {
  if (v <= 0 && l <= 0) return false;
  *x = "1";
  *y = "1";
  // Above 10 the quotient is rounded to a whole number, halves upward, so 12.5 reads 13; exactly
  // 10 still reads 10.0.
  auto quotient = [](float q) {
    return q > 10.0f ? fmt("%d", static_cast<int>(q >= 0 ? std::floor(q + 0.5f) : std::ceil(q - 0.5f))) : fmt("%.1f", q);
  };
  if (l <= 0) {
    *x = fmt("%d", v);
    *y = "0";
  } else if (v <= 0) {
    *x = "0";
    *y = fmt("%d", l);
  } else if (l == 1) {
    *x = fmt("%d", v);
  } else if (v == 1) {
    *y = fmt("%d", l);
  } else if (v > l) {
    *x = quotient(static_cast<float>(v) / static_cast<float>(l));
  } else {
    *y = quotient(static_cast<float>(l) / static_cast<float>(v));
  }
  return true;
}

int LogbookPageClass::InitMenuCode() {
  int result = PagedScreenClass::InitMenuCode();
  // Emptied first, because without the screen's ini nothing below would replace the values of an
  // earlier opening.
  m_NoPhotoImage[0] = m_NoPhotoText[0] = 0;
  if (IniFileClass* ini = ScreenIni(0)) {
    ini->GetString("PilotRecordData", "NoPhotoImage", "", m_NoPhotoImage, sizeof m_NoPhotoImage);
    ini->GetString("PilotRecordData", "NoPhotoText", "", m_NoPhotoText, sizeof m_NoPhotoText);
  }
  m_Block = 0;
  // The no-photo texts above must be read by now: Refresh uses them for the first photo entry and
  // for the image.
  FillPilots();
  Refresh();
  return result;
}

int LogbookPageClass::ExitMenuCode() {
  // The edits are read from the menu's items, so they are saved before the base class shuts the
  // screen down.
  if (Mnu()) SaveEdits();
  m_PilotIds.RemoveAll();
  return PagedScreenClass::ExitMenuCode();
}

void LogbookPageClass::SetText(int id, const char* text) {
  if (auto* item = Item<StaticTextItemClass>(id, MENU_KIND_STATIC_TEXT)) item->SetText(text);
}

std::string LogbookPageClass::EditText(int id) {
  char text[260] = "";
  if (auto* edit = Item<EditFieldItemClass>(id, MENU_KIND_EDIT_FIELD)) edit->GetText(text, sizeof text);
  return text;
}

// The list and m_PilotIds are filled by the same call and later handed together to
// pltSelectPilotFromList, so neither should be changed alone.
void LogbookPageClass::FillPilots() { pltFillPilotList(Item<ListFieldItemClass>(2, MENU_KIND_LIST_FIELD), &m_PilotIds); }

void LogbookPageClass::Refresh() {
  pltReadRecordHeader(&m_Record);
  Texts texts;
  char refused[KESH_MAX_PATH];
  if (pltTakeRefusedFile(refused, sizeof refused)) {
    std::string pattern = texts.Get("MenuText.str", "TXT_MENU_PILOT_FILE_DAMAGED",
                                    "The pilot file %s is damaged: it was kept as %s.bad and the pilot starts a new record.");
    char text[1024];
    strFormatChecked(text, sizeof text, pattern.c_str(), "ss", refused, refused);
    shellPrintf("Logbookpage: %s", text);
    if (Mnu()) Mnu()->mnuMessageBox(text, 1);
  }
  if (texts.Txt()) texts.Txt()->txtLoadTextFile(kTable);
  if (auto* photos = Item<ListFieldItemClass>(9, MENU_KIND_LIST_FIELD)) {
    photos->Clear();
    // Entry 0 stands for no photo. ShowPhoto and SaveEdits rely on that by taking a file name only
    // from selections above 0.
    photos->AddString(texts.Get(kTable, m_NoPhotoText, m_NoPhotoText).c_str());
    PilotListLoan pilots;
    std::string folder = pilots.Folder();
    // Listing the bitmaps changes the working directory. Once the push has succeeded, dirPop runs
    // whether or not the change worked, so the rest of the program keeps its directory.
    if (!folder.empty() && dirPush()) {
      if (dirChange(folder.c_str())) {
        int n = fileCount("*.bmp");
        if (n > 0) {
          StringBufferClass names(n * 260);
          fileList(&names, "*.bmp", 1);
          // A name the record's 64-byte field cannot hold is not offered.
          for (names.Rewind(); names.HasMore(); names.Next())
            if (std::strlen(names.GetCurrent()) <= 63) photos->AddString(names.GetCurrent());
        }
      }
      dirPop();
    }
    // A photo that is unset or no longer in the list selects entry 0.
    int at = m_Record.m_Photo[0] ? photos->FindString(m_Record.m_Photo, 0, 0) : -1;
    photos->SetSelection(at < 0 ? 0 : at);
  }
  if (texts.Txt()) texts.Txt()->txtUnloadTextFile(kTable);
  // Must follow the selection above, since it takes the file name from the photo list.
  ShowPhoto();
  if (auto* e = Item<EditFieldItemClass>(11, MENU_KIND_EDIT_FIELD)) e->SetText(m_Record.m_LastName);
  if (auto* e = Item<EditFieldItemClass>(12, MENU_KIND_EDIT_FIELD)) e->SetText(m_Record.m_FirstName);
  if (auto* e = Item<EditFieldItemClass>(13, MENU_KIND_EDIT_FIELD)) e->SetText(m_Record.m_Callsign);
  char rank[260] = "";
  MSNInterface* msn = nullptr;
  if (shellGetInterface("MSN", &msn) && msn) {
    msn->msnGetRankFullName(m_Record.m_Service, m_Record.m_Rank, rank, sizeof rank);
    shellReleaseInterface("MSN", &msn);
  }
  SetText(14, rank);
  SetText(16, fmt("%d", m_Record.m_TotalScore).c_str());
  ShowStatistics();
  if (auto* medals = Item<MenuItemClass>(48, MENU_KIND_ITEM)) {
    medals->SetActive(1);
    medals->SetEnabled(pltGetAwardCount() > 0 ? 1 : 0);
  }
}

// Shows the selected bitmap if the file exists in the pilot folder, otherwise the no-photo image.
// The image therefore does not depend on the file still being there after the list was filled.
void LogbookPageClass::ShowPhoto() {
  auto* image = Item<ImageItemClass>(10, MENU_KIND_IMAGE);
  auto* photos = Item<ListFieldItemClass>(9, MENU_KIND_LIST_FIELD);
  if (!image) return;
  char name[260] = "";
  if (photos && photos->GetSelection() > 0) photos->GetSelectedText(name, sizeof name);
  std::string file;
  if (name[0]) {
    PilotListLoan pilots;
    char withExt[260], path[KESH_MAX_PATH];
    pathAddDefaultExtension(name, "bmp", withExt, sizeof withExt);
    pathCombine(pilots.Folder().c_str(), withExt, path, sizeof path);
    if (fileExists(path, 0)) file = path;
  }
  image->SetImage(file.empty() ? m_NoPhotoImage : file.c_str());
}

void LogbookPageClass::ShowStatistics() {
  PilotStatsBlock s = logbookStatsBlock(m_Record, m_Block);
  Texts texts;
  if (texts.Txt()) texts.Txt()->txtLoadTextFile(kTable);
  const std::string na = texts.Get("MenuText.str", "TXT_MENU_NA", "n/a");
  SetText(15, fmt("%.0f%%", static_cast<double>(logbookRating(s, m_Block))).c_str());
  SetText(17, fmt("%d", s.airKills + s.groundKills + s.targetKills).c_str());
  // Items 18..22: K1, K2, K3, P, L.
  const int order[] = {s.airKills, s.groundKills, s.targetKills, s.friendlyKills, s.losses};
  // The array's order is tied to the item numbers: entry i goes to item 18 + i.
  for (int i = 0; i < 5; ++i) SetText(18 + i, fmt("%d", order[i]).c_str());
  std::string x, y;
  if (logbookRatio(s.airKills + s.groundKills + s.targetKills, s.losses, &x, &y)) {
    char ratio[260];
    std::string pattern = texts.Get("MenuText.str", "TXT_MENU_RATIO_FORMAT", "%s : %s");
    strFormatChecked(ratio, sizeof ratio, pattern.c_str(), "ss", x.c_str(), y.c_str());
    SetText(23, ratio);
  } else {
    SetText(23, na.c_str());
  }
  SetText(24, fmt("%01d:%02d:%02d", s.hours, s.minutes, s.seconds).c_str());
  std::string aircraft = na;
  // An aircraft is named only for a block with missions; a type without a full name leaves the n/a
  // text.
  if (s.missions > 0 && s.aircraft[0])
    if (JetbodyTypeListClass* types = msnGetAircraftClass()) {
      const char* full = types->GetFullName(types->FindIndex(s.aircraft));
      if (full && *full) aircraft = full;
    }
  SetText(25, aircraft.c_str());
  const std::string zero = texts.Get("MenuText.str", "TXT_MENU_NEWPILOT_ZERO_RATING", "no rating");
  // Without missions a text replaces the percentage, which avoids a division by zero: 10 and 10
  // give "10 / 10 (100%)", 0 and 0 give "0 / 0 (no rating)" with the fallback text.
  auto missions = [&](int m, int ok) {
    return m > 0 ? fmt("%d / %d (%.0f%%)", m, ok, 100.0 * ok / m) : fmt("%d / %d (%s)", m, ok, zero.c_str());
  };
  SetText(26, missions(s.missions, s.successes).c_str());
  // The second block shows n/a here, in line with the rating, which leaves second attempts out for
  // it.
  SetText(27, m_Block == 1 ? na.c_str() : missions(s.secondAttempts, s.secondSuccesses).c_str());
  if (texts.Txt()) texts.Txt()->txtUnloadTextFile(kTable);
  if (Mnu()) {
    Mnu()->mnuSelectItem(m_Block == 0 ? 3 : 4);
    Mnu()->mnuPostMessage(6, 0);
  }
}

// Items 3 and 4 act as tabs for blocks 0 and 1. The statistics are redrawn only when the focus
// moves to the block not shown, and a focus of -1 selects the current tab again.
void LogbookPageClass::Update() {
  if (!Mnu()) return;
  int f = Mnu()->mnuGetFocusItem();
  if ((f == 3 && m_Block == 1) || (f == 4 && m_Block == 0)) {
    m_Block = f == 3 ? 0 : 1;
    ShowStatistics();
  } else if (f == -1) {
    Mnu()->mnuSelectItem(m_Block == 0 ? 3 : 4);
  }
}

void LogbookPageClass::Activate(int flag) {
  if (flag != 1) return;
  FillPilots();
  Refresh();
}

int LogbookPageClass::InputEvent(const DeviceEventClass* event) {
  switch (GetPressedButton(event)) {
    case 1:
      return Post(2, 1);
    case 5:
      return Post(4, 0);
    case 48:
      return Post(3, 48);
    default:
      return 0;
  }
}

// Works on a freshly loaded record, so awards and statistics in the file are carried over
// unchanged and only the callsign and photo are replaced.
void LogbookPageClass::SaveEdits() {
  PilotRecordClass whole;
  // A career file that did not load whole is never written back: its entries would be lost.
  if (!pltLoadRecord(&whole)) {
    pltFreeRecordLists(&whole);
    return;
  }
  std::string callsign = EditText(13);
  char trimmed[260];
  strCopy(trimmed, callsign.c_str(), sizeof trimmed);
  // pltCheckNames trims the buffers it is given, so it gets copies of the stored names; only the
  // trimmed callsign is used afterwards. If a rule is broken the old callsign stays, but the photo
  // is still saved.
  char last[260], first[260];
  strCopy(last, whole.m_LastName, sizeof last);
  strCopy(first, whole.m_FirstName, sizeof first);
  if (const char* rule = pltCheckNames(last, first, trimmed, sizeof trimmed))
    shellPrintf("Logbookpage: callsign %s kept (%s)", whole.m_Callsign, rule);
  else
    strCopy(whole.m_Callsign, trimmed, sizeof whole.m_Callsign);
  if (auto* photos = Item<ListFieldItemClass>(9, MENU_KIND_LIST_FIELD)) {
    char photo[260] = "";
    if (photos->GetSelection() > 0) photos->GetSelectedText(photo, sizeof photo);
    strCopy(whole.m_Photo, photo, sizeof whole.m_Photo);
  }
  SaveOrTell(&whole);
}

// The callers go on after a failure: SaveNames then calls Refresh, which puts the names still on
// disk back into the fields.
void LogbookPageClass::SaveOrTell(PilotRecordClass* record) {
  if (pltSaveRecord(record)) return;
  Texts texts;
  std::string text = texts.Get("MenuText.str", "TXT_MENU_PILOT_NOT_WRITTEN",
                               "The pilot record could not be saved: the disk may be full or the pilot folder "
                               "cannot be written. The record keeps what it held before.");
  shellPrintf("Logbookpage: %s", text.c_str());
  // Closed by a click: the save at the screen's exit must not hold the next screen up.
  if (Mnu()) Mnu()->mnuMessageBox(text.c_str(), 1);
}

void LogbookPageClass::SaveNames() {
  char last[260], first[260];
  strCopy(last, EditText(11).c_str(), sizeof last);
  strCopy(first, EditText(12).c_str(), sizeof first);
  // A null callsign leaves that check out, as only the two names are being saved.
  if (const char* rule = pltCheckNames(last, first, nullptr, sizeof last)) {
    char text[512];
    pltNameRuleText(rule, text, sizeof text);
    if (Mnu()) Mnu()->mnuMessageBox(text, 2);
    // Puts the stored names back in place of the refused ones.
    Refresh();
    return;
  }
  PilotRecordClass whole;
  if (!pltLoadRecord(&whole)) {
    pltFreeRecordLists(&whole);
    shellPrintf("Logbookpage: the career file did not load whole; the names are not saved");
    Refresh();
    return;
  }
  strCopy(whole.m_LastName, last, sizeof whole.m_LastName);
  strCopy(whole.m_FirstName, first, sizeof whole.m_FirstName);
  SaveOrTell(&whole);
  // The pilot list shows full names, so it is refilled after a rename.
  FillPilots();
  Refresh();
}

void LogbookPageClass::DeletePilot() {
  Texts texts;
  char full[260] = "";
  if (texts.Txt()) texts.Txt()->txtFormatFullName(m_Record.m_LastName, m_Record.m_FirstName, full, sizeof full);
  std::string pattern = texts.Get("MenuText.str", "TXT_MENU_DELETE_CONFIRM", "Delete %s?");
  char question[512];
  strFormatChecked(question, sizeof question, pattern.c_str(), "s", full);
  // Only the answer 4 deletes; any other answer, or having no menu to ask with, leaves the pilot
  // alone.
  if (!Mnu() || Mnu()->mnuMessageBox(question, 6) != 4) return;
  pltDeleteCurrentPilotOrDefault();
  FillPilots();
  Refresh();
}

void LogbookPageClass::HandleCommand(int value) {
  switch (value) {
    case 2:
      // Must run before the selection changes: SaveEdits writes to the current pilot's file, so
      // afterwards these edits would land in the newly chosen pilot's record.
      SaveEdits();
      pltSelectPilotFromList(Item<ListFieldItemClass>(2, MENU_KIND_LIST_FIELD), &m_PilotIds);
      Refresh();
      break;
    case 9:
      ShowPhoto();
      break;
    case 11:
    // Either name field saves both, because the rules look at the last and first name together.
    case 12:
      SaveNames();
      break;
    case 49:
      DeletePilot();
      break;
    default:
      break;
  }
}
