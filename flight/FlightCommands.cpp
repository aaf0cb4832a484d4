// The player's flight commands: pause, time compression, time skip, screenshots, skip to
// next, eject, the radio menu, the map and chat; and the cooperative start's wait for players.
#include <cstring>
#include <string>
#include <vector>

#include "FlightFormat.h"
#include "FlightSession.h"
#include "Shell.h"
#include "Text.h"
#include "common/TimeClass.h"
#include "interfaces/aircraft.h"
#include "interfaces/com.h"
#include "interfaces/ctl.h"
#include "interfaces/env.h"
#include "interfaces/hud.h"
#include "interfaces/msg.h"
#include "interfaces/msn.h"
#include "interfaces/net.h"
#include "interfaces/obj.h"
#include "interfaces/txt.h"
#include "interfaces/vmg.h"

namespace {

FlightSessionClass& session() { return g_FlightSession; }

// The exit code tells the two ways out apart: 2 for QUIT_GAME, 1 for EXIT_FLIGHT.
void onQuitGame(int, int, int) { session().fltSetExitCode(2); }
void onExitFlight(int, int, int) { session().fltSetExitCode(1); }
void onPause(int, int, int) { session().fltPause(!session().fltIsPaused()); }
void onTimeCompression(int, int, int) { session().StepTimeCompression(); }
void onNormalTime(int, int, int) { session().ResetTimeCompression(); }
void onScreenShot(int, int, int) { session().fltTakeScreenShot(); }
void onChangeTime(int, int, int) { session().ChangeTime(); }
void onSkipToNext(int, int, int) { session().SkipToNext(); }
void onToggleCockpit(int, int, int) { session().ToggleCockpitRequest(); }
void onRadioComm(int, int, int) { session().OpenRadioMenu(); }
void onMap(int, int, int) { session().ToggleMap(); }
void onChatAll(int, int, int) { session().RequestChat(0); }
void onChatEnemy(int, int, int) { session().RequestChat(1); }
void onChatFriendly(int, int, int) { session().RequestChat(2); }
void onChatTarget(int, int, int) { session().RequestChat(3); }
void onEject(int, int, int) { session().Eject(); }
void onDebugToggle(int, int, int) { session().ToggleDebug(); }
// Not in kCommands: ToggleMap installs this callback while the map is open and CloseMap takes it
// out again. The result of OnMapControl is dropped here.
void onMapControl(int id, int, int) { session().OnMapControl(id); }

struct Command {
  const char* name;
  ControlCallback callback;
};
// RegisterCommands walks this table, so a new command needs a row here and a callback above; the
// callbacks ignore their arguments, except onMapControl.
constexpr Command kCommands[] = {
    {"QUIT_GAME", onQuitGame},         {"EXIT_FLIGHT", onExitFlight},     {"PAUSE_FLIGHT", onPause},
    {"TIME_COMPRESSION", onTimeCompression}, {"NORMAL_TIME", onNormalTime}, {"SCREEN_SHOT", onScreenShot},
    {"CHANGE_TIME", onChangeTime},     {"SKIP_TO_NEXT", onSkipToNext},    {"TOGGLE_COCKPIT", onToggleCockpit},
    {"RADIO_COMM", onRadioComm},       {"MAP", onMap},                    {"CHAT_ALL", onChatAll},
    {"CHAT_ENEMY", onChatEnemy},       {"CHAT_FRIENDLY", onChatFriendly}, {"CHAT_TARGET", onChatTarget},
    {"EJECT", onEject},                {"DEBUG_TOGGLE", onDebugToggle},
};

// The players still loading, collected by netEnumPlayers.
std::vector<std::string>* g_MissingPlayers = nullptr;
constexpr int kStateInFlight = 3;

int collectMissingPlayer(const PlayerInfoRecord* player) {
  // The callback gets no context argument, so the list reaches it through g_MissingPlayers;
  // outside the enumeration that pointer is null and the call does nothing.
  if (!player || !g_MissingPlayers) return 1;
  // The player's state is the second word of its game data.
  int state = -1;
  // Word 1 ends at byte 8, hence the length test. A player with no data or shorter data keeps
  // state -1 and so counts as still loading.
  if (player->data && player->dataLength >= 8) state = static_cast<const int32_t*>(player->data)[1];
  // strnlen stops at the size of the array, so a name that fills it without a terminator is still
  // read within bounds.
  if (state != kStateInFlight) g_MissingPlayers->emplace_back(player->name, strnlen(player->name, sizeof player->name));
  return 1;
}

}  // namespace

void FlightSessionClass::RegisterCommands() {
  for (const Command& c : kCommands) g_Flight.ctl->ctlSetCallback(c.name, c.callback, 0);
}

// ---- messages -------------------------------------------------------------------------------------

void FlightSessionClass::ShowText(int text) {
  // The argument is one of the TEXT_ constants, which m_TextIndex turns into the index inside the
  // text file. Without a text file the message is dropped silently.
  const char* t = m_TextFile ? g_Flight.txt->txtGetTextByIndex(m_TextFile, m_TextIndex[text]) : nullptr;
  // The text is data, never a pattern of ours.
  if (t) g_Flight.msg->msgAddMessage("%s", t);
}

void FlightSessionClass::ShowTextWithInt(int text, int value) {
  const char* t = m_TextFile ? g_Flight.txt->txtGetTextByIndex(m_TextFile, m_TextIndex[text]) : nullptr;
  if (!t) return;
  char line[KESH_MAX_PATH];
  // A text without a fitting number pattern is shown as it stands: with value 4, "Time x%d" gives
  // "Time x4", while "Faster" stays "Faster".
  if (fltFormatIntOrPlain(line, sizeof line, t, value)) g_Flight.msg->msgAddMessage("%s", line);
}

void FlightSessionClass::ShowTextWithText(int text, const char* value) {
  const char* t = m_TextFile ? g_Flight.txt->txtGetTextByIndex(m_TextFile, m_TextIndex[text]) : nullptr;
  if (!t) return;
  char line[KESH_MAX_PATH];
  fltFormatText(line, sizeof line, t, value);
  g_Flight.msg->msgAddMessage("%s", line);
}

// ---- pause and time -------------------------------------------------------------------------------

int FlightSessionClass::fltPause(int flag) {
  // Mission modes may ask before a flight is loaded.
  if (!m_PeersReady) return 0;
  // The mission decides whether pausing is allowed, and its answer is returned even when a running
  // skip leaves the pause state untouched.
  int allowed = g_Flight.msn->msnCanPause();
  if (!allowed || m_SkipToNext) return allowed;
  m_Paused = flag ? 1 : 0;
  ShowText(m_Paused ? TEXT_GAME_PAUSED : TEXT_GAME_UNPAUSED);
  return allowed;
}

void FlightSessionClass::StepTimeCompression() {
  if (!g_Flight.msn->msnCanCompressTime() || m_SkipToNext) return;
  // Doubles up to the maximum, then wraps: with a maximum of 8 the presses give 2, 4, 8 and then 1
  // again, which is announced as normal time.
  if (m_TimeCompression < m_MaxTimeCompression) {
    m_TimeCompression *= 2.0f;
    ShowTextWithInt(TEXT_TIME_COMPRESS, static_cast<int>(m_TimeCompression));
  } else {
    m_TimeCompression = 1.0f;
    ShowText(TEXT_NORMAL_TIME);
  }
}

void FlightSessionClass::ResetTimeCompression() {
  if (!g_Flight.msn->msnCanCompressTime() || m_SkipToNext) return;
  if (m_TimeCompression == 1.0f) return;
  m_TimeCompression = 1.0f;
  ShowText(TEXT_NORMAL_TIME);
}

void FlightSessionClass::ChangeTime() {
  if (!g_Flight.msn->msnCanChangeTime() || m_SkipToNext) return;
  g_Flight.env->envAddSeconds(static_cast<int>(m_ChangeTimeSeconds));
  // The zero-second update follows the jump, and the time is then read back from the environment,
  // so the message shows the environment's own time and not a sum made here.
  g_Flight.env->envUpdate(0.0f);
  TimeClass now;
  g_Flight.env->envGetTime(&now);
  char text[KESH_MAX_PATH] = {};
  g_Flight.txt->txtFormatTime(&now, text, sizeof text, 2);
  ShowTextWithText(TEXT_TIME_SET, text);
}

// ---- skip to next ---------------------------------------------------------------------------------

void FlightSessionClass::SkipToNext() {
  if (m_SkipToNext || m_PlayerObjectId < 0 || m_Ejected) return;
  if (g_Flight.msn->msnCanSkipToNext()) BeginSkipToNext();
}

void FlightSessionClass::BeginSkipToNext() {
  // While this flag is set, pause, time compression, time change, the map, the radio menu and
  // ejecting are refused, so the skip keeps the state set up below.
  m_SkipToNext = 1;
  m_TimeCompression = 1.0f;
  m_Paused = 0;
  CloseMap();
  VMGInterface* vmg = g_Flight.vmg;
  vmg->vmgSelectView(vmg->vmgFindView(m_SkipView), 1);
  // Must come after CloseMap, which enables the view manager again; in the other order the player
  // could change views during the skip.
  vmg->vmgSetEnabled(0);
  m_SkipTimer = m_SkipTimerSetting;
}

void FlightSessionClass::SetAutopilot(int engage) {
  if (!m_HasAutopilotBinding) return;
  ObjectInfoClass* info = fltObjectInterface<ObjectInfoClass>(m_PlayerObjectId, OBJECT_KIND_INFO);
  // The binding is a toggle, so the present state is compared with the wanted one first; sending
  // the event to an autopilot already engaged would switch it off. An aircraft without an info
  // interface counts as not engaged.
  int engaged = info && info->GetState(ACFT_STATE_FLOWN_BY_AI) ? 1 : 0;
  if (engaged == (engage ? 1 : 0)) return;
  // The aircraft toggles its autopilot on its own binding.
  g_Flight.ctl->ctlDispatchEvent(&m_AutopilotBinding);
  // Engaging also takes control from the player. Disengaging does not give it back here;
  // EndSkipToNext does that itself.
  if (engage) g_Flight.obj->objSetPlayerControl(0);
}

void FlightSessionClass::EndSkipToNext() {
  // The mission is moved on only for a player who still has an aircraft and has not ejected; the
  // view, time and control settings below are restored in either case.
  if (m_PlayerObjectId >= 0 && !m_Ejected) {
    g_Flight.msn->msnSkipToNext();
    TimeClass now;
    g_Flight.msn->msnGetCurrentTime(&now);
    // The mission's clock is the reference after the jump, so the environment is set to it.
    g_Flight.env->envSetTime(&now);
  }
  m_SkipToNext = 0;
  m_TimeCompression = 1.0f;
  m_Paused = 0;
  VMGInterface* vmg = g_Flight.vmg;
  vmg->vmgSelectView(vmg->vmgFindView(m_StartView), 1);
  vmg->vmgSetEnabled(1);
  g_Flight.obj->objSetPlayerControl(1);
  if (m_HasAutopilotBinding) {
    ObjectInfoClass* info = fltObjectInterface<ObjectInfoClass>(m_PlayerObjectId, OBJECT_KIND_INFO);
    // Sent only if the AI still flies the aircraft, since the same event would otherwise engage
    // the autopilot.
    if (info && info->GetState(ACFT_STATE_FLOWN_BY_AI)) g_Flight.ctl->ctlDispatchEvent(&m_AutopilotBinding);
  }
}

// ---- eject, radio, map ----------------------------------------------------------------------------

void FlightSessionClass::Eject() {
  if (m_SkipToNext || m_PlayerObjectId < 0 || m_Ejected) return;
  if (ObjectOrdersClass* orders = fltObjectInterface<ObjectOrdersClass>(m_PlayerObjectId, OBJECT_KIND_ORDERS))
    orders->GiveOrder(ORDER_EJECT, -1, 0);
  m_TimeCompression = 1.0f;
  m_Paused = 0;
  CloseMap();
  VMGInterface* vmg = g_Flight.vmg;
  vmg->vmgSelectView(vmg->vmgFindView(m_EjectView), 1);
  // Follows CloseMap, which enables the views. In a network flight they stay enabled, so the
  // player can go on watching after ejecting.
  if (!m_NetworkFlight) vmg->vmgSetEnabled(0);
  g_Flight.obj->objSetPlayerControl(0);
  m_EjectTimer = 0.0f;
  m_EjectDelay = 5.0f;
  // Blocks a second ejection as well as the map, the radio menu and skipping, each of which tests
  // this flag.
  m_Ejected = 1;
}

void FlightSessionClass::OpenRadioMenu() {
  if (!m_SkipToNext && m_PlayerObjectId >= 0 && !m_Ejected && m_Com) m_Com->comOpenMenu();
}

void FlightSessionClass::ToggleDebug() {
  if (m_Hud) m_Hud->hudToggleDebug(0);
}

void FlightSessionClass::ToggleMap() {
  if (m_SkipToNext || m_PlayerObjectId < 0 || m_Ejected) return;
  if (m_MapView) {
    CloseMap();
    return;
  }
  m_MapView = 1;
  // The view manager is off while the map is open, so view commands arrive through OnMapControl
  // instead.
  g_Flight.vmg->vmgSetEnabled(0);
  g_Flight.ctl->ctlSetControlCallback(onMapControl);
}

int FlightSessionClass::OnMapControl(int controlId) {
  if (!g_Flight.vmg->vmgIsViewCommand(controlId)) return 0;
  // A view command leaves the map. CloseMap has to run first because it enables the view manager
  // that then handles the same command; other controls return 0 and leave the map open.
  CloseMap();
  return g_Flight.vmg->vmgHandleCommand(controlId);
}

// Also called when no map is open, by the skip, the ejection and the load's reset. It enables the
// view manager each time, so a caller that wants it off must disable it afterwards.
void FlightSessionClass::CloseMap() {
  m_MapView = 0;
  g_Flight.vmg->vmgSetEnabled(1);
  g_Flight.ctl->ctlResetRangedControl(-1);
  g_Flight.ctl->ctlSetControlCallback(nullptr);
}

// ---- chat -----------------------------------------------------------------------------------------

void FlightSessionClass::RequestChat(int kind) {
  if (!m_NetworkFlight) return;
  // Kind 3 addresses the player's current target, so without an active one the request is dropped
  // and the previous addressee stays.
  if (kind == 3 && GetChatTargetPlayer() < 0) return;
  if (!m_ChatEntryOpen) m_ChatRequest = 1;
  m_ChatTarget = kind;
}

int FlightSessionClass::GetChatTargetPlayer() {
  OBJInterface* obj = g_Flight.obj;
  BaseObjectClass* player = m_PlayerObjectId >= 0 ? obj->objGetObject(m_PlayerObjectId) : nullptr;
  // Returns the target's object id, or -1 when the player's object or the target is absent or
  // inactive, or when the player has no orders interface.
  if (!player || !player->IsActive()) return -1;
  ObjectOrdersClass* orders = fltObjectInterface<ObjectOrdersClass>(m_PlayerObjectId, OBJECT_KIND_ORDERS);
  int target = orders ? orders->GetTargetID() : -1;
  void* base = nullptr;
  if (target < 0 || !obj->objGetObjectInterface(target, OBJECT_KIND_BASE, &base) || !base) return -1;
  if (!static_cast<BaseObjectClass*>(base)->IsActive()) return -1;
  return target;
}

void FlightSessionClass::BeginChatEntry() {
  g_Flight.ctl->ctlClearEntryText();
  g_Flight.ctl->ctlSetTextEntry(1);
  m_ChatEntryOpen = 1;
  m_ChatRequest = 0;
  m_CursorTime = 0.0f;
  m_CursorVisible = 1;
}

void FlightSessionClass::DrawChatLine(float frameSeconds) {
  char line[KESH_MAX_PATH] = {};
  // The chat kind doubles as the index of the line's opening text, so the order of the texts in
  // that file must match kinds 0 to 3.
  if (m_ChatTextFile) g_Flight.txt->txtCopyTextByIndex(m_ChatTextFile, m_ChatTarget, line, sizeof line);
  char typed[KESH_MAX_PATH] = {};
  g_Flight.ctl->ctlGetEntryText(typed, sizeof typed);
  strAppend(line, typed, sizeof line);
  // Without a positive flash time no cursor is drawn; the test also keeps the loop below from
  // running forever on 0.
  if (m_CursorFlashTime > 0.0f) {
    m_CursorTime += frameSeconds;
    // A long frame may cover several flashes: with a flash time of 0.5 and 1.2 seconds gathered,
    // two passes leave 0.2 and the cursor as visible as before.
    while (m_CursorTime > m_CursorFlashTime) {
      m_CursorTime -= m_CursorFlashTime;
      m_CursorVisible = !m_CursorVisible;
    }
    if (m_CursorVisible) strAppend(line, m_CursorString, sizeof line);
  }
  g_Flight.msg->msgSetInputLine("%s", line);
}

void FlightSessionClass::SendChat() {
  char text[KESH_MAX_PATH] = {};
  g_Flight.ctl->ctlGetEntryText(text, sizeof text);
  // Chat runs in network flights only, which hold NET.
  if (!strIsEmpty(text)) {
    if (m_ChatTarget == 3) {
      // The target is looked up again because it may have been lost while the player typed; the
      // text is then not sent, but the entry still closes.
      int target = GetChatTargetPlayer();
      if (target >= 0) g_Flight.net->netSendChatMessage(text, -1, target);
    } else {
      static const int kAddressee[3] = {-1, 0, 1};
      // Kinds 0, 1 and 2 become -1, 0 and 1; a kind outside the table is sent as kind 0.
      g_Flight.net->netSendChatMessage(text, kAddressee[m_ChatTarget < 0 || m_ChatTarget > 2 ? 0 : m_ChatTarget], -1);
    }
  }
  m_ChatEntryOpen = 0;
}

// ---- screenshots, waiting for players ---------------------------------------------------------------

void FlightSessionClass::fltTakeScreenShot() {
  // Refused before the peers are known and while the delay of the last picture runs.
  // ResetFlightState sets that delay to 0 except in a dogfight.
  if (!m_PeersReady || m_ScreenShotTimer > 0.0f) return;
  m_ScreenShot.Take();
  m_ScreenShotTimer = m_ScreenShotDelay;
}

void FlightSessionClass::WaitForPlayers(float seconds) {
  // Set directly and not through fltPause, which would ask the mission and show the pause message
  // on each call.
  m_Paused = 1;
  m_WaitTimer -= seconds;
  // ResetFlightState leaves the timer at 0, so the first call goes straight on to the list; after
  // that the list is due again every 5 seconds.
  if (m_WaitTimer <= 0.0f) {
    m_WaitTimer = 5.0f;
  } else if (!g_Flight.net->netHasPlayers()) {
    return;
  }
  constexpr int kLine = 1024;
  char line[kLine] = {};
  const char* wait = m_TextFile ? g_Flight.txt->txtGetTextByIndex(m_TextFile, m_TextIndex[TEXT_WAIT_JOIN]) : nullptr;
  strCopy(line, wait, kLine);
  std::vector<std::string> missing;
  g_MissingPlayers = &missing;
  g_Flight.net->netEnumPlayers(collectMissingPlayer);
  // The pointer refers to a local list, so it is cleared before that list goes out of scope.
  g_MissingPlayers = nullptr;
  for (size_t i = 0; i < missing.size(); ++i) {
    // Missing players Ann and Bob add " Ann, Bob" to the waiting text, and the dots follow below.
    strAppend(line, i == 0 ? " " : ", ", kLine);
    strAppend(line, missing[i].c_str(), kLine);
  }
  if (missing.empty()) {
    ShowText(TEXT_GAME_UNPAUSED);
    m_AllPlayersIn = 1;
  } else {
    strAppend(line, "...", kLine);
    g_Flight.msg->msgAddMessage("%s", line);
  }
}
