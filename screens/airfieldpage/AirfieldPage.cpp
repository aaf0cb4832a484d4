/*
 * Builds three lines of mission text on entry and reveals them one character at a time, driven by
 * the frame clock. InitMenuCode resets all state, fills the lines from the mission data and reads
 * sounds and timings from the screen's definition. Update then advances the typing, Rebuild
 * redraws the text area after each step, and MoveOn ends the page once, either when the timer has
 * run out or on input. ExitMenuCode releases the sounds. An interface that is not available leaves
 * its part of the page out instead of failing the screen.
 */
#include "AirfieldPage.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "Borrowed.h"
#include "Dir.h"
#include "IniFile.h"
#include "PercentChance.h"
#include "PickLists.h"
#include "SafePaths.h"
#include "Shell.h"
#include "Text.h"
#include "interfaces/aircraft.h"
#include "interfaces/clk.h"
#include "interfaces/cpe.h"
#include "interfaces/menuitems.h"
#include "interfaces/missiondata.h"
#include "interfaces/msn.h"
#include "interfaces/snd.h"
#include "interfaces/txt.h"
#include "interfaces/types.h"

namespace {

constexpr const char* kTable = "Airfieldpage.str";

int nonNegative(int v) { return v < 0 ? 0 : v; }

// The definition's value from [Typewriter], else [Navigation]; negative values count as 0.
int typewriterValue(IniFileClass* ini, const char* key) {
  if (!ini) return 0;
  // The presence of the key decides, not its value: a negative number in [Typewriter] gives 0 and
  // does not fall back to [Navigation].
  const char* section = ini->KeyExists("Typewriter", key) ? "Typewriter" : "Navigation";
  return nonNegative(ini->GetInt(section, key, 0));
}

}  // namespace

// Resets everything first, because the same object can be entered again after ExitMenuCode. The
// base class's result is returned unchanged, whatever was missing here.
int AirfieldPageClass::InitMenuCode() {
  int result = ScreenHandlerBaseClass::InitMenuCode();
  for (std::string& l : m_Lines) l.clear();
  m_Shown = m_Stage = m_Elapsed = m_Accumulator = m_TypeRate = m_StartDelay = m_Timer = 0;
  m_SoundCount = 0;
  m_Done = false;
  m_Next[0] = 0;
  m_AircraftType = -1;
  Borrowed<MSNInterface> msn("MSN");
  Borrowed<SNDInterface> snd("SND");
  Borrowed<TXTInterface> txt("TXT");
  Borrowed<CPEInterface> cpe("CPE");
  if (txt.get()) txt->txtLoadTextFile(kTable);
  IniFileClass* ini = ScreenIni(0);

  bool situation = false;
  CampaignStatus* status = nullptr;
  if (cpe.get()) cpe->cpeGetCampaignStatus(&status);
  if (status && Mnu()) {
    const char* picture = status->screenPicture;
    // Checked before the file system is touched: a picture such as ../Dawn.bmp is logged and
    // skipped, and the rest of the page still appears.
    if (picture[0] && !objIsInsidePath(picture)) {
      shellPrintf("Airfieldpage: picture %s lies outside the campaign folder; not shown", picture);
    } else if (picture[0]) {
      bool shown = false;
      // The picture is named relative to the campaign folder, so it has to be set while that
      // folder is current. dirPop restores the directory after every successful dirPush, even if
      // the change of folder failed.
      if (dirPush()) {
        if (status->folder && dirChange(status->folder) && fileExists(picture, 0))
          shown = Mnu()->mnuSetBackgroundImage(picture) != 0;
        dirPop();
      }
      // Falls back to the directory the game was in when the campaign folder did not supply the
      // picture.
      if (!shown && fileExists(picture, 0)) Mnu()->mnuSetBackgroundImage(picture);
    }
    if (status->situationText[0]) {
      if (auto* area = Item<TextAreaItemClass>(2, MENU_KIND_TEXT_AREA)) area->AddText(status->situationText, 2);
      situation = true;
    }
  }

  MissionDataClass* data = nullptr;
  if (msn.get()) msn->msnGetMissionData(&data);
  const AircraftMissionClass* flight = nullptr;
  // Seeking makes the flight current for GetCurrent. If the player's index is not in the list,
  // flight stays null and the second and third lines stay empty; Update skips over them.
  if (data && data->m_Flights.SeekIndex(data->m_PlayerFlight))
    flight = static_cast<const AircraftMissionClass*>(data->m_Flights.GetCurrent());
  if (auto* area = Item<TextAreaItemClass>(1, MENU_KIND_TEXT_AREA)) area->SetClearBeforeDraw(0);
  if (data) {
    m_AircraftType = data->m_AircraftType;
    char date[128] = "", time[128] = "", hours[128] = "";
    if (txt.get()) {
      txt->txtFormatDate(&data->m_Header.m_StartDate, date, sizeof date, 4);
      txt->txtFormatTime(&data->m_Header.m_StartTime, time, sizeof time, 2);
      txt->txtCopyText(kTable, "TXT_MENU_HOURS", hours, sizeof hours);
    }
    char line[1024];
    snprintf(line, sizeof line, "%s: %s %s", date, time, hours);
    m_Lines[0] = line;
    if (flight && msn.get()) {
      char parent[256] = "", place[256] = "", near[128] = "", location[256] = "", theater[256] = "";
      int area = flight->m_HomeArea;
      msn->msnGetTargetAreaDisplayName(area, parent, sizeof parent, 1);
      msn->msnGetTargetAreaDisplayName(area, place, sizeof place, 0);
      if (txt.get()) txt->txtCopyText(kTable, "TXT_MENU_NEAR", near, sizeof near);
      snprintf(line, sizeof line, "%s, %s %s", parent, near, place);
      // For a carrier flight the first carrier group's name replaces the "near" wording. If no
      // such group is found, the line built above stands.
      if (flight->m_Flags & FLIGHT_CARRIER_BASED) {
        for (int i = 0; i < data->m_GroundGroups.GetCount(); ++i) {
          data->m_GroundGroups.SeekIndex(i);
          auto* group = static_cast<const GroundMissionClass*>(data->m_GroundGroups.GetCurrent());
          if (group && (group->m_Flags & GROUP_CARRIER)) {
            snprintf(line, sizeof line, "%s, %s", group->m_Name, place);
            break;
          }
        }
      }
      m_Lines[1] = line;
      msn->msnGetTargetAreaLocationName(area, location, sizeof location);
      msn->msnGetTheaterName(theater, sizeof theater);
      snprintf(line, sizeof line, "%s, %s", location, theater);
      m_Lines[2] = line;
    }
  }

  if (ini) {
    int n = ini->CountKeys("Typewriter", "Sound%03d");
    // A negative count becomes 0 and a larger one is cut to the size of m_Sounds, so eight keys
    // load the first seven.
    n = n < 0 ? 0 : (n > kMaxSounds ? kMaxSounds : n);
    char key[32], file[260];
    for (int i = 0; i < n && snd.get(); ++i) {
      snprintf(key, sizeof key, "Sound%03d", i + 1);
      ini->GetString("Typewriter", key, "", file, sizeof file);
      int handle = -1;
      // The count moves only on a successful load, so the handles stay packed at the front and a
      // random index below m_SoundCount always finds a loaded sound.
      if (file[0] && snd->sndLoadSound(&handle, file, 0) >= 0 && handle >= 0) m_Sounds[m_SoundCount++] = handle;
    }
    m_TypeRate = typewriterValue(ini, "TypeRate");
    m_StartDelay = typewriterValue(ini, situation ? "ScreenDelay" : "Delay");
    // m_Elapsed runs from entry, so the situation's delay is added to the timer too: ScreenDelay
    // 100 and Timer 50 allow moving on after 150 ms.
    m_Timer = typewriterValue(ini, "Timer") + (situation ? m_StartDelay : 0);
    ini->GetString("Navigation", "NextScreen", "", m_Next, sizeof m_Next);
  }
  if (txt.get()) txt->txtUnloadTextFile(kTable);
  return result;
}

int AirfieldPageClass::ExitMenuCode() {
  if (m_SoundCount > 0) {
    Borrowed<SNDInterface> snd("SND");
    for (int i = 0; i < m_SoundCount && snd.get(); ++i) snd->sndUnloadSound(&m_Sounds[i]);
  }
  m_SoundCount = 0;
  return ScreenHandlerBaseClass::ExitMenuCode();
}

// Writes the finished lines and the visible part of the current one from scratch. Blank lines on
// top, two for the first line and one for the second, keep the line being typed on the third row.
void AirfieldPageClass::Rebuild(bool entering) {
  auto* area = Item<TextAreaItemClass>(1, MENU_KIND_TEXT_AREA);
  if (!area) return;
  // The longer text is drawn over the shorter one; the surface is cleared only when a line
  // is entered, since the lines above move up then.
  area->SetClearBeforeDraw(entering ? 1 : 0);
  area->Clear();
  const std::string shown = m_Lines[m_Stage].substr(0, static_cast<size_t>(m_Shown));
  if (m_Stage == 0) {
    area->NewLine();
    area->NewLine();
  } else if (m_Stage == 1) {
    area->NewLine();
  }
  for (int i = 0; i < m_Stage; ++i) area->AddText(m_Lines[i].c_str(), 2);
  area->AddText(shown.c_str(), 2);
  area->SetClearBeforeDraw(1);
}

// Called once a frame. Nothing is typed until the elapsed time exceeds the start delay, and at
// most one character is added per call, however long the frame was.
void AirfieldPageClass::Update() {
  if (m_Done) return;
  int dt = 0;
  {
    Borrowed<CLKInterface> clk("CLK");
    if (clk.get()) dt = clk->clkGetFrameMs();
  }
  m_Elapsed += dt;
  if (m_Elapsed <= m_StartDelay) return;
  // Past an empty line, on to the next.
  while (m_Stage < 2 && m_Shown >= static_cast<int>(m_Lines[m_Stage].size())) {
    // Several empty lines are passed in one call, and a finished line hands over to the next
    // without losing a frame. The loop stops at 2, so m_Stage stays a valid index.
    ++m_Stage;
    m_Shown = 0;
    Rebuild(true);
  }
  bool remaining = m_Shown < static_cast<int>(m_Lines[m_Stage].size());
  if (remaining) {
    // Time beyond the rate carries over. With a rate of 25 and frames of 10 ms, the sum reaches 30
    // on the third frame, one character appears and 5 remains; the sixth frame reaches 35 and
    // shows the second.
    m_Accumulator += dt;
    // A rate of 0 shows one character a frame.
    if (m_Accumulator > m_TypeRate || m_TypeRate == 0) {
      ++m_Shown;
      m_Accumulator -= m_TypeRate;
      if (m_Accumulator < 0) m_Accumulator = 0;
      Rebuild(false);
      const std::string& line = m_Lines[m_Stage];
      // Looks at the character that comes next, so a line's first character is silent and so is
      // the step that completes the line. The unsigned type keeps isalnum defined for bytes above
      // 127.
      unsigned char next = m_Shown < static_cast<int>(line.size()) ? static_cast<unsigned char>(line[m_Shown]) : 0;
      if (next && std::isalnum(next) && m_SoundCount > 0) {
        Borrowed<SNDInterface> snd("SND");
        const int index = rndScreenDraw(m_SoundCount);
        int channel = -1;
        if (snd.get()) snd->sndPlaySound(&channel, m_Sounds[index], 0);
      }
    }
    return;
  }
  // Reached on a call that typed nothing, so the last character stays for at least one frame even
  // if the timer ran out during typing.
  if (m_Stage == 2 && m_Elapsed > m_Timer) MoveOn();
}

// Both Update and InputEvent end here; m_Done lets only the first call post. Without a menu it
// returns before setting the flag, so a later call can still succeed. The destination is set
// before the post that acts on it.
void AirfieldPageClass::MoveOn() {
  if (m_Done || !Mnu()) return;
  m_Done = true;
  if (JetbodyTypeListClass* types = msnGetAircraftClass())
    if (const char* hangar = types->GetHangarPath(m_AircraftType); hangar && *hangar) Mnu()->mnuSetMenuBackground(hangar);
  Mnu()->mnuSetDefaultDestination(m_Next);
  Post(3, -1);
}

// Event types 1, 3 and 5 end the page at once. The type is returned in each case, and 0 for a null
// event.
int AirfieldPageClass::InputEvent(const DeviceEventClass* event) {
  if (!event) return 0;
  if (event->type == 1 || event->type == 3 || event->type == 5) MoveOn();
  return event->type;
}
