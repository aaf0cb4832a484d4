#include "NetLobby.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Borrowed.h"
#include "IniFile.h"
#include "MultiplayerStatus.h"
#include "Shell.h"
#include "Text.h"
#include "interfaces/fmg.h"
#include "interfaces/menuitems.h"
#include "interfaces/mnu.h"
#include "interfaces/mmg.h"
#include "interfaces/net.h"
#include "interfaces/txt.h"

namespace {

struct Fraction {
  float r, g, b;
};
const Fraction kColours[kNetPlayerColours] = {
    {1.0f, 0.0f, 0.0f},  {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f},   {1.0f, 1.0f, 0.0f},
    {0.9f, 0.0f, 0.9f},  {0.0f, 1.0f, 1.0f}, {1.0f, 0.42f, 0.0f},  {0.67f, 0.0f, 0.8f},
    {0.4f, 0.0f, 1.0f},  {1.0f, 0.77f, 0.0f}, {1.0f, 0.8f, 0.6f},  {0.8f, 0.03f, 0.38f},
    {1.0f, 0.72f, 1.0f}, {0.56f, 0.86f, 0.0f}, {1.0f, 0.6f, 0.4f}, {0.25f, 0.87f, 0.81f}};

const char* const kGameplayKeys[] = {"EnemySkill", "FlightModel", "WeaponEffectiveness", "Avionics",
                                     "Targeting",  "HUDDisplay",  "Landing",             "Collision",
                                     "Blackout",   "AmmoUsage",   "FuelUsage"};

}  // namespace

uint32_t lobbyPlayerColor(int index) {
  const Fraction& c = kColours[std::clamp(index, 0, kNetPlayerColours - 1)];
  // Truncated toward zero, as the colour table's bytes are.
  return 0xFF000000u | uint32_t(int(c.r * 255.0f)) << 16 | uint32_t(int(c.g * 255.0f)) << 8 |
         uint32_t(int(c.b * 255.0f));
}

void lobbySetMissionMode(int gameType) {
  Borrowed<MMGInterface> mmg("MMG");
  if (!mmg) return;
  const char* mode = gameType == int(NetGameType::Mission) ? "Netsortie" : "Netduel";
  mmg->mmgSelectMissionMode(mode);
  char now[64] = "";
  mmg->mmgGetMissionMode(now, sizeof now);
  if (!strEqual(now, mode, 0)) shellPrintf("Lobby: the mission mode %s was refused, \"%s\" stays", mode, now);
}

void lobbyFillGameplayOptions(uint8_t block[12]) {
  std::fill(block, block + 12, uint8_t(0));
  BorrowedOptionsIni ini;
  if (!ini.get()) return;
  for (int i = 0; i < 11; ++i) block[i] = uint8_t(ini->GetInt("GameplayOptions", kGameplayKeys[i], 0));
}

int lobbySyncObjectData(NETInterface* net, int isHost, int polls) {
  if (!net) return 0;
  if (isHost) {
    net->netSetHostReady(1);
    return 1;
  }
  // The host's ready flag comes through the pump; a host that never sets it must not hang the
  // screen, so the wait is bounded.
  int n = 0;
  for (; n < polls && !net->netIsHostReady(); ++n) {
    net->netUpdate();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  if (!net->netIsHostReady()) {
    shellPrintf("Lobby: the host did not get ready in %d waits", n);
    return 0;
  }
  return 1;
}

void lobbyReloadLocalTypes() {
  Borrowed<FMGInterface> fmg("FMG");
  if (fmg) fmg->fmgEnableCache(0);
}

int lobbyTypeIntoChat(MNUInterface* mnu, TXTInterface* txt, const DeviceEventClass* event, int entryId) {
  if (!mnu || !txt || !event || !txt->txtIsCharacterKey(event) || mnu->mnuGetFocusItem() == entryId) return 0;
  mnu->mnuSetFocusItem(entryId);
  void* entry = nullptr;
  if (mnu->mnuGetItemInterface(entryId, MENU_KIND_SELECTABLE, &entry) && entry)
    static_cast<SelectableItemClass*>(entry)->InputEvent(event);
  return 1;
}

void lobbySendChatEntry(NETInterface* net, EditFieldItemClass* entry, TextAreaItemClass* area, int rows) {
  if (!entry) return;
  char text[260] = "";
  entry->GetText(text, sizeof text);
  entry->Clear();
  if (!text[0] || !net) return;
  net->netSendChatMessage(text, -1, -1);
  mpShowChatList(area, rows, 0);
}
