/*
 * Drives the debriefing screen and turns the recorded mission status into weapon statistics, an
 * event log and a results page. InitMenuCode sets up the data and loads the text tables, so it
 * must run first; Update then follows the menu focus and posts a refresh when the page changes.
 * Statistics and events take two steps: a Create method reads the mission's events into a panel,
 * and a Show method writes that panel to the text area. The results page instead builds its
 * sentences from numbered table entries as it draws. ExitMenuCode frees the panels and unloads the
 * tables.
 */
#include "Debrief.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "IniFile.h"
#include "IniValues.h"
#include "MissionControl.h"
#include "MissionGlobals.h"
#include "MissionWords.h"
#include "Nations.h"
#include "Objectives.h"
#include "PilotRecord.h"
#include "Shell.h"
#include "Text.h"
#include "TextFormat.h"
#include "TimeClass.h"
#include "interfaces/aircraft.h"
#include "interfaces/menuitems.h"
#include "interfaces/txt.h"
#include "interfaces/weapons.h"

namespace {

constexpr const char* kOutcome = "Outcomepage.str";
constexpr const char* kStats = "Stats.str";
constexpr const char* kEvents = "Event.str";
constexpr int kSentence = 1024;
// Guns and missiles come from separate type lists whose ids can coincide, so gun keys are shifted:
// gun type 3 gets 65538, missile type 3 keeps 3.
constexpr int kGunKey = 65535;

// Kinds 5, 7 and 9 take their weapon from the gun list; 6, 8 and 10 are their missile
// counterparts.
bool isGunKind(int kind) { return kind == 5 || kind == 7 || kind == 9; }
// An id of -1 means no object but has every bit set, so it must be ruled out before the bit test.
bool isEncodedTarget(int id) { return id != -1 && (id & 0x40000000) != 0; }

// Appends a sentence, a single blank before it when the text has one already.
void appendSentence(char* out, int size, const char* sentence) {
  if (strIsEmpty(sentence)) return;
  size_t length = strlen(out);
  if (length && out[length - 1] != ' ') strAppend(out, " ", size);
  strAppend(out, sentence, size);
}

// The weapon's name and key: the gun type list for gun ammunition, the missile list otherwise.
bool weaponName(int typeId, bool gun, std::string* name) {
  if (gun) {
    auto* guns = static_cast<GunroundTypeListClass*>(g_Mission.bulletTypes);
    GunTypeRecord* r = nullptr;
    if (!guns || !guns->GetType(typeId, &r) || !r) return false;
    *name = r->name;
    return true;
  }
  auto* missiles = static_cast<RocketunitTypeListClass*>(g_Mission.missileTypes);
  WeaponTypeRecord* r = nullptr;
  if (!missiles || !missiles->GetType(typeId, &r) || !r) return false;
  *name = r->fullName;
  return true;
}

}  // namespace

// The caller must pass at least one round fired, as ShowStatsPanel makes sure of. Below 10 percent
// one decimal is kept: 1 of 12 gives 8.3%, 1 of 3 gives 33%.
std::string debriefPercent(int hits, int fired) {
  char text[32];
  double p = hits * 100.0 / fired;
  snprintf(text, sizeof text, p < 10 ? "%.1f%%" : "%.0f%%", p);
  return text;
}

// Cleans up a screen that is destroyed without a regular exit. The call is qualified because a
// destructor would not reach a derived override anyway.
DebriefClass::~DebriefClass() { DebriefClass::ExitMenuCode(); }

const char* DebriefClass::TableText(const char* table, int index) const {
  const char* t = g_Mission.txt ? g_Mission.txt->txtGetTextByIndex(table, index) : nullptr;
  return t ? t : "";
}

void DebriefClass::TellPlayer(const char* define, const char* english) {
  char text[512] = "";
  if (g_Mission.txt) g_Mission.txt->txtCopyText(kOutcome, define, text, sizeof text);
  if (Mnu()) Mnu()->mnuMessageBox(text[0] ? text : english, 1);
}

// Gives 0 only after the save failed and the player was told, so a caller can stay on the screen
// and try again. Having no owner counts as done, since there is nothing to save.
int DebriefClass::RecordMission() {
  if (!m_Owner || m_Owner->msnUpdatePilotRecords()) return 1;
  TellPlayer("TXT_OUTCOME_RECORD_NOT_SAVED", "The pilot record could not be saved. Continue tries again.");
  return 0;
}

void DebriefClass::RestartHistory(const char* root) {
  if (!Mnu()) return;
  Mnu()->mnuSetRememberMenu(0);
  Mnu()->mnuClearHistory();
  // Must follow the clear, or the root would be wiped along with the rest.
  Mnu()->mnuPushHistory(root);
}

// Each out buffer must hold KESH_MAX_PATH characters. It is emptied first, so a name reads as
// empty when the ini is missing.
void DebriefClass::ReadNavigation(std::initializer_list<NavigationName> names) {
  for (const NavigationName& n : names) {
    n.out[0] = 0;
    if (m_Ini) m_Ini->GetString("Navigation", n.key, "", n.out, KESH_MAX_PATH);
  }
}

int DebriefClass::InitMenuCode() {
  ScreenHandlerBaseClass::InitMenuCode();
  m_Data = m_Owner ? &m_Owner->Data() : nullptr;
  m_Status = m_Owner ? &m_Owner->Status() : nullptr;
  m_Text = Item<TextAreaItemClass>(2, MENU_KIND_TEXT_AREA);
  m_Title = Item<StaticTextItemClass>(3, MENU_KIND_STATIC_TEXT);
  m_Ini = ScreenIni(0);
  auto left = iniGetIntPair(m_Ini, "DebriefText", "LeftColPosition");
  auto right = iniGetIntPair(m_Ini, "DebriefText", "RightColPosition");
  m_Left[0] = left[0], m_Left[1] = left[1];
  m_Right[0] = right[0], m_Right[1] = right[1];
  if (g_Mission.txt && !m_TextsLoaded) {
    for (const char* t : {kOutcome, kStats, kEvents}) g_Mission.txt->txtLoadTextFile(t);
    m_TextsLoaded = true;
  }
  strFree(&m_TableName);
  m_TableName = strDuplicate(kOutcome);
  // Menu items 6 to 9 select the pages by taking the focus. Page -1 means nothing has been shown
  // yet, which makes the next Update draw without waiting for a change.
  m_FirstPage = 6, m_LastPage = 9, m_Page = -1;
  delete m_Stats;
  delete m_Events;
  m_Stats = nullptr, m_Events = nullptr;

  NationClass* nation = m_Owner ? m_Owner->GetPlayerNation() : nullptr;
  if (nation && m_Data && m_Status && Mnu()) {
    int p = m_Data->m_PlayerPosition;
    // A position outside the member array counts as state 0. State 4 picks the killed music;
    // otherwise success needs a state below 2 and a result of at least 2, so state 2 with result 3
    // plays the failure music.
    int s = p >= 0 && p < MISSION_UNITS ? m_Status->m_PlayerMembers[p].m_State : 0;
    const std::string& music = s == 4                                  ? nation->m_DebriefKilledMusic
                               : (s < 2 && m_Status->m_Result >= 2) ? nation->m_DebriefSuccessMusic
                                                                       : nation->m_DebriefFailMusic;
    Mnu()->mnuSetBackgroundMusic(music.c_str());
  }
  return 1;
}

// The event panel points into the status records, so it goes before m_Status is dropped. Clearing
// m_TextsLoaded keeps a second call, such as the destructor's, from unloading the tables again.
int DebriefClass::ExitMenuCode() {
  delete m_Stats;
  delete m_Events;
  m_Stats = nullptr, m_Events = nullptr;
  strFree(&m_TableName);
  if (m_TextsLoaded && g_Mission.txt)
    for (const char* t : {kOutcome, kStats, kEvents}) g_Mission.txt->txtUnloadTextFile(t);
  m_TextsLoaded = false;
  m_Text = nullptr, m_Title = nullptr, m_Ini = nullptr;
  m_Data = nullptr, m_Status = nullptr;
  return ScreenHandlerBaseClass::ExitMenuCode();
}

// Compares the focus with the page on show. With page 7 showing, focus on item 8 clears the text
// and switches to page 8, while focus on item 12 is pulled back to 7. The first run takes the
// focused page, or the first page if the focus is elsewhere.
void DebriefClass::Update() {
  if (!Mnu()) return;
  int f = Mnu()->mnuGetFocusItem();
  bool onPage = f >= m_FirstPage && f <= m_LastPage;
  if (m_Page == -1) {
    m_Page = onPage ? f : m_FirstPage;
    Refresh();
  } else if (!onPage) {
    Mnu()->mnuSelectItem(m_Page);
  } else if (f != m_Page) {
    if (m_Text) m_Text->Clear();
    m_Page = f;
    Refresh();
  }
}

void DebriefClass::Refresh() { Post(6, 0); }

// ---- statistics ----------------------------------------------------------------------------------

void DebriefClass::CreateStatsPanel(const char* section) {
  // Replaces any earlier panel, lists the pilots of the player's flight and then adds up the
  // events. The pilots must be in place first because events are matched to them by object id; an
  // event whose actor is not listed is skipped.
  delete m_Stats;
  m_Stats = new DebriefStatsPanel;
  DebriefStatsPanel& s = *m_Stats;
  auto offset = [this, section](const char* key, int fallback) {
    return m_Ini ? m_Ini->GetInt(section, key, fallback) : fallback;
  };
  s.weaponOffset = offset("StatWeaponOffset", 0);
  s.firedOffset = offset("StatFiredOffset", 0);
  s.hitOffset = offset("StatHitOffset", 0);
  s.percentOffset = offset("StatPercentOffset", 0);
  s.killsOffset = offset("StatKillsOffset", 0);
  // A title falls back to the offset of its column, so the column offsets must be read before the
  // titles.
  s.firedTitle = offset("StatFiredTitleOffset", s.firedOffset);
  s.hitTitle = offset("StatHitTitleOffset", s.hitOffset);
  s.percentTitle = offset("StatPercentTitleOffset", s.percentOffset);
  s.killsTitle = offset("StatKillsTitleOffset", s.killsOffset);
  // The panel already exists here, so a return for lack of data still lets ShowStatsPanel print
  // the headings, with no rows under them.
  if (!m_Data || !m_Status || !m_Owner) return;
  const int entry = m_Data->m_PlayerFlight;
  if (entry < 0 || entry >= m_Status->m_EntryCount || !m_Status->m_Entries) return;
  const MissionStatusEntry& e = m_Status->m_Entries[entry];
  for (int i = 0; i < e.m_StartMembers && i < MISSION_ENTRY_MEMBERS; ++i) {
    char name[64] = "";
    m_Owner->msnGetPilotShortName(entry, i, name, sizeof name);
    s.pilots.push_back({name, e.m_MemberIds[i], {}});
  }
  for (int n = 0; n < m_Status->m_EventCount && m_Status->m_Events; ++n) {
    const MissionEventRecord& ev = m_Status->m_Events[n];
    if (!IsWeaponEvent(ev) || !m_Owner->msnIsFlightMember(ev.actorId, entry)) continue;
    DebriefPilotEntry* pilot = nullptr;
    for (DebriefPilotEntry& p : s.pilots)
      if (p.objectId == ev.actorId) pilot = &p;
    if (pilot) CountWeaponEvent(pilot, ev);
  }
}

bool DebriefClass::IsWeaponEvent(const MissionEventRecord& ev) {
  return ev.kind == 1 || ev.kind == 2 || (ev.kind >= 5 && ev.kind <= 10);
}

// Finds or adds the pilot's entry for the weapon, then counts the event. Kinds 5 and 6 add the
// event's rounds and kinds 7 to 10 one hit each, so a burst of 20 followed by three hits shows as
// 20, 3 and 15%.
void DebriefClass::CountWeaponEvent(DebriefPilotEntry* pilot, const MissionEventRecord& ev) {
  if (!pilot || !IsWeaponEvent(ev)) return;
  const bool gun = isGunKind(ev.kind);
  std::string name;
  // A weapon missing from its list gets key -1 and no name, so such events share one entry for
  // guns and one for missiles.
  int key = weaponName(ev.value, gun, &name) ? ev.value + (gun ? kGunKey : 0) : -1;
  DebriefWeaponEntry* w = nullptr;
  for (DebriefWeaponEntry& x : pilot->weapons)
    if (x.key == key && x.gun == gun) w = &x;
  if (!w) {
    pilot->weapons.push_back({name, gun, key, 0, 0, 0});
    w = &pilot->weapons.back();
  }
  if (ev.kind == 1 || ev.kind == 2)
    ++w->kills;
  else if (ev.kind == 5 || ev.kind == 6)
    w->fired += ev.count;
  else
    ++w->hits;
}

void DebriefClass::ShowStatsPanel(int top) {
  if (!m_Stats) return;
  if (m_Title) m_Title->SetText(TableText(kStats, 0));
  if (!m_Text) return;
  const DebriefStatsPanel& s = *m_Stats;
  const int x = m_Left[0];
  // A negative top means the configured column position; another value lets the table start below
  // text already on the page.
  int y = top < 0 ? m_Left[1] : top;
  const int right = DSP_ALIGN_RIGHT, left = DSP_ALIGN_LEFT;
  m_Text->SetCursor(x, y);
  m_Text->AddTextAt(TableText(kStats, 1), x, y, left);
  m_Text->AddTextAt(TableText(kStats, 2), x + s.weaponOffset, y, left);
  m_Text->AddTextAt(TableText(kStats, 3), x + s.firedTitle, y, right);
  m_Text->AddTextAt(TableText(kStats, 4), x + s.hitTitle, y, right);
  m_Text->AddTextAt(TableText(kStats, 5), x + s.percentTitle, y, right);
  m_Text->AddTextAt(TableText(kStats, 6), x + s.killsTitle, y, right);
  const int line = m_Text->GetLineHeight();
  y += line;
  for (const DebriefPilotEntry& p : s.pilots) {
    m_Text->AddTextAt(p.name.c_str(), x, y, left);
    if (p.weapons.empty()) {
      m_Text->AddTextAt(TableText(kStats, 8), x + s.weaponOffset, y, left);
      y += line;
      continue;
    }
    // The first pass prints the guns, the second the missiles. The pilot's name ends up beside the
    // first weapon because y moves on only after a weapon's row.
    for (int pass = 0; pass < 2; ++pass)
      for (const DebriefWeaponEntry& w : p.weapons) {
        if (w.gun != (pass == 0)) continue;
        char n[32];
        m_Text->AddTextAt(w.name.c_str(), x + s.weaponOffset, y, left);
        snprintf(n, sizeof n, "%d", w.fired);
        m_Text->AddTextAt(n, x + s.firedOffset, y, right);
        snprintf(n, sizeof n, "%d", w.hits);
        m_Text->AddTextAt(n, x + s.hitOffset, y, right);
        // Hits can be counted with nothing fired, so entry 7 stands in for a percentage that would
        // divide by zero.
        std::string percent = w.fired < 1 ? TableText(kStats, 7) : debriefPercent(w.hits, w.fired);
        m_Text->AddTextAt(percent.c_str(), x + s.percentOffset, y, right);
        snprintf(n, sizeof n, "%d", w.kills);
        m_Text->AddTextAt(n, x + s.killsOffset, y, right);
        y += line;
      }
  }
  m_Text->SetCursor(x, y);
}

// ---- event log -----------------------------------------------------------------------------------

int DebriefClass::Relevance(const MissionEventRecord& e, int entry) {
  // The result is 1 when the flight acted, 2 when it was on the receiving end and 0 to leave the
  // event out. The actor is tested first, so an event between two members of the flight gives 1.
  // Kinds 2, 9 and 10 count only when the flight acted.
  const bool first = m_Owner->msnIsFlightMember(e.actorId, entry) != 0;
  switch (e.kind) {
    case 1:
    case 5:
    case 6:
    case 7:
    case 8:
      if (first) return 1;
      return m_Owner->msnIsFlightMember(e.objectId, entry) ? 2 : 0;
    case 2:
    case 9:
    case 10: return first ? 1 : 0;
    default: return 0;
  }
}

// Words one event for the log; r is the result of Relevance and chooses between what the flight
// did and what was done to it. An unknown weapon or a kind with no sentence returns false and
// leaves out untouched.
bool DebriefClass::EventText(const MissionEventRecord& e, int r, std::string* out) {
  const char* unknown = TableText(kEvents, 14);
  auto named = [unknown](char* buffer) { return buffer[0] ? buffer : unknown; };
  char p1[64] = "", p2[64] = "", t1[64] = "", t2[64] = "", g2[128] = "", area[128] = "";
  m_Owner->msnGetObjectPilotShortName(e.actorId, p1, sizeof p1);
  m_Owner->msnGetObjectPilotShortName(e.objectId, p2, sizeof p2);
  if (e.actorId != -1) m_Owner->msnGetObjectTypeName(e.actorId, t1, sizeof t1);
  // The other party is looked up in one of two ways: an encoded id yields a target name in g2, a
  // plain id a type name in t2.
  if (e.objectId != -1 && !isEncodedTarget(e.objectId)) m_Owner->msnGetObjectTypeName(e.objectId, t2, sizeof t2);
  if (isEncodedTarget(e.objectId)) m_Owner->msnGetTargetName(e.objectId, g2, sizeof g2);
  Position2Class at{e.x, e.y};
  m_Owner->msnGetNearestTargetAreaName(&at, area, sizeof area, 1);
  std::string weapon;
  const bool needsWeapon = e.kind >= 5 && e.kind <= 10;
  if (needsWeapon && !weaponName(e.value, isGunKind(e.kind), &weapon)) return false;
  const char* w = weapon.c_str();
  char text[kSentence] = "";
  auto format = [&](int index, const char* kinds, auto... args) {
    strFormatChecked(text, sizeof text, TableText(kEvents, index), kinds, args...);
  };
  switch (e.kind) {
    case 1:
      if (r == 1)
        format(9, "ss", named(p1), named(t2));
      else
        format(e.actorId != -1 ? 10 : 11, "ss", named(p2), named(area));
      break;
    case 2: format(9, "ss", named(p1), named(g2)); break;
    case 5:
      // With r 1 the sentence names the target when there is one and drops it when the id is -1.
      // With r 2 the attacker is given by type instead of by pilot.
      if (r == 1 && e.objectId != -1)
        format(4, "sdss", named(p1), static_cast<int>(e.count), w, named(t2));
      else if (r == 1)
        format(5, "sds", named(p1), static_cast<int>(e.count), w);
      else
        format(6, "sss", named(t1), w, named(p2));
      break;
    case 6:
      if (r == 1 && e.objectId != -1)
        format(7, "sss", named(p1), w, isEncodedTarget(e.objectId) ? named(g2) : named(t2));
      else if (r == 1)
        format(8, "ss", named(p1), w);
      else
        format(7, "sss", named(t1), w, named(p2));
      break;
    case 7:
    case 8:
      if (r == 1)
        format(15, "sss", named(p1), named(t2), w);
      else
        format(16, "ss", named(p2), w);
      break;
    case 9:
    case 10: format(15, "sss", named(p1), named(g2), w); break;
    default: return false;
  }
  *out = text;
  return true;
}

void DebriefClass::CreateEventPanel() {
  delete m_Events;
  m_Events = new DebriefEventPanel;
  m_Events->textOffset = m_Ini ? m_Ini->GetInt("DebriefText", "LogEventOffset", 0) : 0;
  if (!m_Data || !m_Status || !m_Owner || !m_Status->m_Events) return;
  const int entry = m_Data->m_PlayerFlight;
  for (int n = 0; n < m_Status->m_EventCount; ++n) {
    const MissionEventRecord& e = m_Status->m_Events[n];
    int r = Relevance(e, entry);
    if (!r) continue;
    // The line keeps a pointer to the record, not a copy, so the status events must outlive the
    // panel.
    DebriefEventLine line{&e, {}, false};
    // A line without text is kept as well, and the log then shows its time alone.
    line.hasText = EventText(e, r, &line.text);
    m_Events->lines.push_back(line);
  }
}

void DebriefClass::ShowEventPanel() {
  if (!m_Events) return;
  if (m_Title) m_Title->SetText(TableText(kEvents, 0));
  if (!m_Text || !m_Owner) return;
  const int x = m_Left[0];
  int y = m_Left[1];
  const int line = m_Text->GetLineHeight();
  TimeClass start;
  m_Owner->msnGetStartTime(&start);
  for (const DebriefEventLine& l : m_Events->lines) {
    // Event times are seconds after the mission start. AddSeconds changes its object, so each line
    // begins with a fresh copy of the start time.
    TimeClass t = start;
    t.AddSeconds(static_cast<int>(l.event->time));
    char clock[64] = "";
    if (g_Mission.txt) g_Mission.txt->txtFormatTime(&t, clock, sizeof clock, 2);
    m_Text->AddTextAt(clock, x, y, DSP_ALIGN_LEFT);
    int lines = l.hasText ? m_Text->AddTextAt(l.text.c_str(), x + m_Events->textOffset, y, DSP_ALIGN_LEFT) : 0;
    // A text that wraps to three rows moves y by three lines; a missing one still takes one line.
    y += (lines > 1 ? lines : 1) * line;
  }
  m_Text->SetCursor(x, y);
}

// ---- summary and objective -----------------------------------------------------------------------

int DebriefClass::BuildSummaryText(char* out, int size, int flag) {
  // Tells how the player fared: a sentence for the player's state or a promotion, then one for
  // medals. Returns 1 when something was written; otherwise 0, with entry 25 as a filler if flag
  // is set.
  if (!out || size <= 0) return 0;
  out[0] = 0;
  PilotRecordClass record;
  pltReadRecordHeader(&record);
  NationClass* nation = m_Owner ? m_Owner->GetPlayerNation() : nullptr;
  char shortForm[160] = "", fullForm[160] = "", rank[64] = "";
  if (nation && nation->GetRankShortName(record.m_Rank, rank, sizeof rank) >= 0 && rank[0])
    snprintf(shortForm, sizeof shortForm, "%s %s", rank, record.m_LastName);
  else
    strCopy(shortForm, record.m_LastName, sizeof shortForm);
  if (g_Mission.txt) g_Mission.txt->txtFormatFullName(record.m_LastName, record.m_FirstName, fullForm, sizeof fullForm);

  const int entry = m_Data ? m_Data->m_PlayerFlight : -1;
  const int p = m_Data ? m_Data->m_PlayerPosition : -1;
  // A status also implies an owner, since InitMenuCode takes m_Status from it; the block below
  // reads m_Owner on that ground.
  const bool known = m_Status && entry >= 0 && entry < m_Status->m_EntryCount && p >= 0 && p < MISSION_UNITS;
  char sentence[kSentence];
  if (known) {
    const int s = m_Status->m_PlayerMembers[p].m_State;
    const char* medal = m_Owner->Results().GetMedalText();
    if (s != 0) {
      // The state selects the entry: state 1 reads 44 and state 4 reads 47.
      strFormatChecked(sentence, sizeof sentence, TableText(kOutcome, 43 + s), "s", shortForm);
      appendSentence(out, size, sentence);
    } else if (nation && m_Status->m_Promoted) {
      char newRank[64] = "";
      nation->GetRankFullName(record.m_Rank + 1, newRank, sizeof newRank);
      // Entry 51 tells promotion and medal in one sentence, and the return keeps the medal from
      // being told again below.
      if (m_Status->m_Medals) {
        strFormatChecked(sentence, sizeof sentence, TableText(kOutcome, 51), "sss", fullForm, newRank, medal);
        appendSentence(out, size, sentence);
        return 1;
      }
      strFormatChecked(sentence, sizeof sentence, TableText(kOutcome, 48), "ss", fullForm, newRank);
      appendSentence(out, size, sentence);
    }
    if (m_Status->m_Medals) {
      strFormatChecked(sentence, sizeof sentence, TableText(kOutcome, s == 4 ? 50 : 49), "ss", shortForm, medal);
      appendSentence(out, size, sentence);
      return 1;
    }
  }
  if (out[0]) return 1;
  if (flag) strCopy(out, TableText(kOutcome, 25), size);
  return 0;
}

// Joins the sentences in a fixed order: a notice if the objective is undecided, the objective's
// outcome, further air kills, then the flight's own destroyed and damaged aircraft by type.
// Returns 1 once the flight's entry is found, even when no outcome sentence could be formed.
int DebriefClass::BuildObjectiveText(char* out, int size) {
  if (!out || size <= 0) return 0;
  out[0] = 0;
  if (!m_Data || !m_Status || !m_Owner || !m_Status->m_Entries) return 0;
  const int entry = m_Data->m_PlayerFlight;
  AircraftMissionClass* m = m_Owner->GetAircraftMission(entry);
  if (entry < 0 || entry >= m_Status->m_EntryCount || !m) return 0;
  const MissionStatusEntry& e = m_Status->m_Entries[entry];
  auto statusEntry = [this](int index) -> const MissionStatusEntry* {
    return index >= 0 && index < m_Status->m_EntryCount ? &m_Status->m_Entries[index] : nullptr;
  };
  // A flight with no one left is lost for good, though no test of its objective decided it.
  const bool decided = e.m_Decided || e.m_LiveMembers < 1;
  if (!decided) {
    strCopy(out, TableText(kOutcome, 43), size);
    strAppend(out, " ", size);
  }
  char sentence[kSentence] = "";
  // Holds enemy losses already told in the outcome sentence, so that they are not reported again
  // as air kills. With three members lost from an intercept's target and four air kills by the
  // flight, one further kill is mentioned.
  int counted = 0;
  auto losses = [&](int lost) {
    if (lost == 0)
      strCopy(sentence, TableText(kOutcome, 28), sizeof sentence);
    else if (lost == 1)
      strCopy(sentence, TableText(kOutcome, 29), sizeof sentence);
    else
      strFormatChecked(sentence, sizeof sentence, TableText(kOutcome, 30), "d", lost);
  };
  auto liveSentence = [&](int live, int start, const char* name) {
    if (live < 1)
      strFormatChecked(sentence, sizeof sentence, TableText(kOutcome, 40), "s", name);
    else if (live < start)
      strFormatChecked(sentence, sizeof sentence, TableText(kOutcome, 41), "d", live);
    else
      strFormatChecked(sentence, sizeof sentence, TableText(kOutcome, 42), "s", name);
  };
  const int kind = e.m_Objective ? e.m_Objective->GetKind() : 0;
  switch (kind) {
    case 2:
    case 3:
      if (const MissionStatusEntry* t = statusEntry(e.m_TargetIndex)) {
        const int lost = t->m_StartMembers - t->m_LiveMembers;
        losses(lost);
        if (m->m_MissionType >= MISSION_SWEEP && m->m_MissionType <= MISSION_INTERCEPT) counted = lost;
      }
      break;
    case 4:
      // A value of 0 reads entry 37, 50 reads 38 and 100 reads 39.
      strCopy(sentence, TableText(kOutcome, e.m_Value < 1 ? 37 : e.m_Value > 99 ? 39 : 38), sizeof sentence);
      break;
    case 5: {
      const MissionStatusEntry* o = statusEntry(e.m_TargetIndex);
      AircraftMissionClass* f = m_Owner->GetAircraftMission(m->m_Objective);
      if (o && f) liveSentence(o->m_LiveMembers, o->m_StartMembers, f->m_Name);
      break;
    }
    case 6:
      // The losses are the targets counted at first less those still found now: 10 and 7 report
      // three.
      if (e.m_TargetCount >= 1)
        losses(e.m_TargetCount - m_Owner->msnCountTargetsOfType(m->m_TargetArea, e.m_TargetTypeMask));
      break;
    default:
      if (decided)
        liveSentence(e.m_LiveMembers, e.m_StartMembers, m->m_Name);
      else
        strFormatChecked(sentence, sizeof sentence, TableText(kOutcome, 40), "s", m->m_Name);
      break;
  }
  appendSentence(out, size, sentence);

  int kills = 0;
  for (int i = 0; i < e.m_StartMembers && i < MISSION_UNITS; ++i) kills += m_Status->m_PlayerMembers[i].m_AirKills;
  // This goes negative when the target lost more than the flight itself shot down, and then no
  // sentence follows.
  kills -= counted;
  if (kills > 0) {
    if (kills == 1)
      strCopy(sentence, TableText(kOutcome, 35), sizeof sentence);
    else
      strFormatChecked(sentence, sizeof sentence, TableText(kOutcome, 36), "d", kills);
    appendSentence(out, size, sentence);
  }

  JetbodyTypeListClass* types = g_Mission.aircraftTypes;
  const int typeCount = types ? types->GetCount() : 0;
  std::vector<int> destroyed(static_cast<size_t>(typeCount), 0), damaged(static_cast<size_t>(typeCount), 0);
  for (int i = 0; i < e.m_StartMembers && i < MISSION_ENTRY_MEMBERS; ++i) {
    if (e.m_MemberStates[i] <= 0) continue;
    int type = m_Owner->msnGetObjectTypeId(e.m_MemberIds[i]);
    if (type < 0 || type >= typeCount) continue;
    // States above 3 count as destroyed and 1 to 3 as damaged; 0 was skipped above.
    ++(e.m_MemberStates[i] > 3 ? destroyed : damaged)[static_cast<size_t>(type)];
  }
  // Destroyed aircraft are told before damaged ones. Entries 31 and 33 serve a single aircraft, 32
  // and 34 take a number as well.
  for (int pass = 0; pass < 2; ++pass)
    for (int t = 0; t < typeCount; ++t) {
      int n = (pass == 0 ? destroyed : damaged)[static_cast<size_t>(t)];
      if (n == 0) continue;
      const char* name = types->GetShortName(t);
      if (n == 1)
        strFormatChecked(sentence, sizeof sentence, TableText(kOutcome, pass == 0 ? 31 : 33), "s", name ? name : "");
      else
        strFormatChecked(sentence, sizeof sentence, TableText(kOutcome, pass == 0 ? 32 : 34), "ds", n, name ? name : "");
      appendSentence(out, size, sentence);
    }
  return 1;
}

// The results page: the values down the right column (name, summary, time, objectives, rating,
// score, the player's summary), each label beside its value's first row.
void DebriefClass::ShowResultsPage() { ShowResultsPage(m_Text, true); }

// Writes the values before the labels, because how far a value wraps decides the rows that follow.
// Without remarks the player's summary and its label 18 are left out.
void DebriefClass::ShowResultsPage(TextAreaItemClass* area, bool remarks) {
  if (m_Title) m_Title->SetText(TableText(kOutcome, 20));
  if (!area || !m_Data || !m_Status) return;
  const int left = DSP_ALIGN_LEFT;
  const int line = area->GetLineHeight();
  // Values go down the right column, each as many lines as it wraps to (an empty one keeps its
  // row), so the labels beside them stay on their rows.
  int y = m_Right[1];
  auto value = [&](const char* text) {
    y += std::max(1, area->AddTextAt(text, m_Right[0], y, left)) * line;
  };
  value(m_Data->m_Name);
  value(m_Data->m_Summary);
  y += line;
  const int timeRow = y;
  TimeClass time;
  time.AddSeconds(static_cast<int>(m_Status->m_EndMissionTime));
  char text[4096] = "";
  if (g_Mission.txt) g_Mission.txt->txtFormatTime(&time, text, sizeof text, 4);
  value(text);
  text[0] = 0;
  BuildObjectiveText(text, sizeof text);
  value(text);
  const int ratingRow = y;
  char define[64];
  // The key itself is the fallback: result 3 shows TXT_MENU_MISSION_RATING_3 when the table has no
  // text for it.
  std::snprintf(define, sizeof define, "TXT_MENU_MISSION_RATING_%d", m_Status->m_Result);
  const char* rating = g_Mission.txt ? g_Mission.txt->txtGetText(kOutcome, define) : nullptr;
  value(rating ? rating : define);
  std::snprintf(text, sizeof text, "%d", m_Status->m_Score);
  value(text);
  y += line;
  const int summaryRow = y;
  if (remarks) {
    text[0] = 0;
    BuildSummaryText(text, sizeof text, 1);
    value(text);
  }
  // Each label beside its value's first row, in the label column.
  const struct {
    // Rows are in right-column coordinates. Labels 14, 15 and 17 sit one line below the label
    // before them, which counts on the name, the time and the rating taking one row each.
    int label, row;
  } labels[] = {{12, m_Right[1]}, {14, m_Right[1] + line}, {19, timeRow},    {15, timeRow + line},
                {16, ratingRow},  {17, ratingRow + line},  {18, summaryRow}};
  // Each row is carried over as a distance from the column's top: with tops at 60 on the right and
  // 40 on the left, row 90 becomes 70.
  for (const auto& l : labels)
    if (remarks || l.label != 18) area->AddTextAt(TableText(kOutcome, l.label), m_Left[0], m_Left[1] + l.row - m_Right[1], left);
}
