// Modeprobe: a screen module for the mission-mode runs. Its [Modeprobe] section (in the screen's
// definition file) makes it a mode's set-up screen or a stand-in for the debrief screen:
//
//   MissionMode=<name>             selected through MMG when the screen starts, before MSN
//   Prepare=<mission type>         a parameter block for msnPrepareMission: the type's number,
//   AircraftType=, MissionMap=,    the aircraft, terrain and year, and the two activity levels
//   Year=, EnemyAir=, EnemyAirDefense=   (0 random); the prepared mission is logged
//   Item<nnn>=FLY                  a click on the item starts the flight
//   Debrief=1                      MSN's debrief handler drives the screen
//   AutoMessage<mode>=<type>,<value>   posted in the first update while that mode is in force
//
// Log lines: "Modeprobe: <event> ...".
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "IniFile.h"
#include "List.h"
#include "Shell.h"
#include "Text.h"
#include "interfaces/missiondata.h"
#include "interfaces/mmg.h"
#include "interfaces/mnu.h"
#include "interfaces/msn.h"

namespace {

MNUInterface* g_Mnu = nullptr;
MSNInterface* g_Msn = nullptr;
char g_Mode[260] = {};

void modeInForce(char* buffer, int size) {
  buffer[0] = 0;
  MMGInterface* mmg = nullptr;
  if (!shellGetInterface("MMG", &mmg) || !mmg) return;
  mmg->mmgGetMissionMode(buffer, size);
  shellReleaseInterface("MMG", &mmg);
}

void selectMode(IniFileClass* ini) {
  char mode[64] = {};
  ini->GetString("Modeprobe", "MissionMode", "", mode, sizeof mode);
  if (!mode[0]) return;
  MMGInterface* mmg = nullptr;
  if (!shellGetInterface("MMG", &mmg) || !mmg) return;
  mmg->mmgSelectMissionMode(mode);
  shellReleaseInterface("MMG", &mmg);
}

void logMission(MSNInterface* msn) {
  MissionDataClass* d = nullptr;
  msn->msnGetMissionData(&d);
  if (!d) return;
  shellPrintf("Modeprobe: prepared \"%s\": %d flights, %d ground groups, player flight %d, mission type %d", d->m_Name,
              d->m_Flights.GetCount(), d->m_GroundGroups.GetCount(), d->m_PlayerFlight, d->m_Header.m_MissionType);
  for (int n = 0; n < d->m_Flights.GetCount(); ++n) {
    if (!d->m_Flights.SeekIndex(n)) break;
    auto* f = static_cast<AircraftMissionClass*>(d->m_Flights.GetCurrent());
    shellPrintf("Modeprobe: flight %d type %d side %d size %d aircraft %d home %d target %d waypoints %d", n,
                f->m_MissionType, f->m_Alignment, f->m_Size, f->m_AircraftType, f->m_HomeArea, f->m_TargetArea,
                f->m_WaypointCount);
  }
}

void prepare(IniFileClass* ini, MSNInterface* msn) {
  char type[32] = {};
  ini->GetString("Modeprobe", "Prepare", "", type, sizeof type);
  if (!type[0]) return;
  ModeParameterBlock b{};
  b.m_Header.m_MissionType = static_cast<int16_t>(atoi(type));
  ini->GetString("Modeprobe", "AircraftType", "", b.m_Header.m_AircraftType, sizeof b.m_Header.m_AircraftType);
  ini->GetString("Modeprobe", "MissionMap", "", b.m_Header.m_MissionMap, sizeof b.m_Header.m_MissionMap);
  b.m_Header.m_StartDate.m_Year = ini->GetInt("Modeprobe", "Year", 0);
  b.m_Header.m_StartDate.m_Month = b.m_Header.m_StartDate.m_Day = 0;
  b.m_Header.m_PlayerNationId = -1;
  b.m_TimeOfDay = 3;  // daylight, so that the pictures show the flight
  b.m_Weather = 1;
  b.m_EnemyAirActivity = ini->GetInt("Modeprobe", "EnemyAir", 0);
  b.m_EnemyAirDefenseActivity = ini->GetInt("Modeprobe", "EnemyAirDefense", 0);
  msn->msnPrepareMission(&b);
  logMission(msn);
}

class ModeProbeHandler final : public ScreenHandlerClass {
 public:
  void Update() override {
    if (m_Inner) m_Inner->Update();
    if (!m_First) return;
    m_First = false;
    IniFileClass* ini = g_Mnu ? g_Mnu->mnuGetScreenIniFile(0) : nullptr;
    char key[300], text[64] = {};
    std::snprintf(key, sizeof key, "AutoMessage%s", g_Mode);
    if (ini) ini->GetString("Modeprobe", key, "", text, sizeof text);
    int type = 0, value = 0;
    if (text[0] && sscanf(text, "%d , %d", &type, &value) == 2) {
      shellPrintf("Modeprobe: auto message %d %d", type, value);
      g_Mnu->mnuPostMessage(type, value);
    }
  }
  void Activate(int flag) override {
    if (m_Inner) m_Inner->Activate(flag);
  }
  void HandleCommand(int value) override {
    if (m_Inner) m_Inner->HandleCommand(value);
  }
  int InputEvent(const DeviceEventClass* event) override {
    if (m_Inner) return m_Inner->InputEvent(event);
    int id = 0;
    if (event->type == 3 && event->code == 0 && (event->flags & 0xF) == 0) id = g_Mnu->mnuGetActivatedItem();
    if (id <= 0) return id;
    IniFileClass* ini = g_Mnu->mnuGetScreenIniFile(0);
    char key[32], action[64] = {};
    std::snprintf(key, sizeof key, "Item%03d", id);
    if (ini) ini->GetString("Modeprobe", key, "", action, sizeof action);
    shellPrintf("Modeprobe: item %d pressed: %s", id, action);
    if (strEqual(action, "FLY", 0)) g_Mnu->mnuPostMessage(0, 1);
    return id;
  }
  void Destroy(int) override {}
  int InitMenuCode() override {
    m_First = true;
    return 1;
  }
  int ExitMenuCode() override { return 1; }

  ScreenHandlerClass* m_Inner = nullptr;
  bool m_First = true;
};

ModeProbeHandler g_Handler;

}  // namespace

extern "C" __attribute__((visibility("default"))) int InitMenuCode(IFMInterface* ifm, ScreenHandlerClass** handler) {
  shellInit("MPRB", ifm);
  shellGetInterface("MNU", &g_Mnu);
  g_Handler.InitMenuCode();
  g_Handler.m_Inner = nullptr;
  if (handler) *handler = &g_Handler;
  IniFileClass* ini = g_Mnu ? g_Mnu->mnuGetScreenIniFile(0) : nullptr;
  if (!ini) return 0;
  // The mode is chosen before anything fetches MSN.
  selectMode(ini);
  modeInForce(g_Mode, sizeof g_Mode);
  shellPrintf("Modeprobe: init, mission mode %s in force", g_Mode);
  if (!shellGetInterface("MSN", &g_Msn) || !g_Msn) {
    shellPrintf("Modeprobe: no MSN");
    return 0;
  }
  prepare(ini, g_Msn);
  if (ini->GetInt("Modeprobe", "Debrief", 0)) {
    ScreenHandlerClass* inner = nullptr;
    const int filled = g_Msn->msnOpenDebrief(&inner);
    g_Handler.m_Inner = inner;
    MissionStatusClass* status = nullptr;
    g_Msn->msnGetMissionStatus(&status);
    shellPrintf("Modeprobe: debrief of %s opened: %d, result %d, score %d", g_Mode, filled, status ? status->m_Result : -1,
                status ? status->m_Score : 0);
    return 1;  // MSN is held until the debrief closes
  }
  shellReleaseInterface("MSN", &g_Msn);
  return 1;
}

extern "C" __attribute__((visibility("default"))) int ExitMenuCode() {
  if (g_Msn) {
    if (g_Handler.m_Inner) {
      g_Msn->msnCloseDebrief();
      shellPrintf("Modeprobe: debrief closed");
    }
    g_Handler.m_Inner = nullptr;
    shellReleaseInterface("MSN", &g_Msn);
  }
  if (g_Mnu) shellReleaseInterface("MNU", &g_Mnu);
  return shellExit("MPRB");
}
