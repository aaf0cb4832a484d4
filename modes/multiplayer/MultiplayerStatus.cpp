#include "MultiplayerStatus.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Borrowed.h"
#include "Shell.h"
#include "Text.h"
#include "interfaces/aircraft.h"
#include "interfaces/msg.h"
#include "interfaces/obj.h"
#include "interfaces/txt.h"

namespace {

constexpr int kRefresh = 10;
constexpr const char* kStatusTable = "MultiplayerStatus.str";
// Text areas wrap at word boundaries with the left alignment.
constexpr int kWrapLeft = 2;
constexpr int kAlignRight = 4;
// The layer copies the local data block whole, whatever length a caller set: room for the
// largest one a packet can carry.
constexpr size_t kDataRoom = 8192;

int g_ChatCounter = kRefresh;
int g_PlayerCounter = kRefresh;

// The callbacks of the layer take no context: what they collect goes here.
std::vector<ChatLineRecord>* g_Lines = nullptr;
int collectLine(const ChatLineRecord* line) {
  if (g_Lines && line) {
    ChatLineRecord copy = *line;
    copy.text[sizeof copy.text - 1] = 0;
    g_Lines->push_back(copy);
  }
  return 1;
}

using PlayerEntry = MpPlayerEntry;
std::vector<PlayerEntry>* g_Players = nullptr;
int collectPlayer(const PlayerInfoRecord* player) {
  if (!g_Players || !player) return 1;
  PlayerEntry e{};
  strCopy(e.name, player->name, sizeof e.name);
  e.colour = player->colour;
  e.playerId = player->playerId;
  // A peer's block shorter than the record reads as zeros past its end.
  if (player->data && player->dataLength > 0)
    std::memcpy(&e.status, player->data, size_t(std::min<int32_t>(player->dataLength, MP_PLAYER_STATUS_BYTES)));
  g_Players->push_back(e);
  return 1;
}

MSGInterface* g_Msg = nullptr;
int showLine(const ChatLineRecord* line) {
  if (!g_Msg || !line) return 1;
  char text[sizeof line->text];
  strCopy(text, line->text, sizeof text);
  float colour[4];
  mpColourComponents(line->colour, colour);
  // A player's text is shown as text, never read as a format.
  g_Msg->msgAddColorMessage(colour, "%s", text);
  return 1;
}

// Counts down a throttle; true when the routine goes on.
bool throttlePasses(int& counter) {
  if (--counter > 0) return false;
  counter = kRefresh;
  return true;
}

}  // namespace

void mpResetRefreshCounters() { g_ChatCounter = g_PlayerCounter = kRefresh; }

void mpColourComponents(int32_t colour, float out[4]) {
  uint32_t c = uint32_t(colour);
  out[0] = float((c >> 16) & 0xFF) / 255.0f;
  out[1] = float((c >> 8) & 0xFF) / 255.0f;
  out[2] = float(c & 0xFF) / 255.0f;
  out[3] = 1.0f;
}

void mpShowChatList(TextAreaItemClass* area, int rows, int throttle) {
  Borrowed<NETInterface> net("NET");
  if (!net) return;
  if (throttle) {
    if (!throttlePasses(g_ChatCounter)) return;
    if (!net->netHasChatMessages()) return;
  }
  std::vector<ChatLineRecord> lines;
  g_Lines = &lines;
  net->netReadChatMessages(rows, &collectLine, 0);
  g_Lines = nullptr;
  g_ChatCounter = kRefresh;
  if (!area) return;
  area->Clear();
  std::vector<int> counts;
  int total = 0;
  for (const ChatLineRecord& l : lines) {
    counts.push_back(area->CountTextLines(l.text, kWrapLeft));
    total += counts.back();
  }
  // The oldest go while the rest is still too tall, but the newest stays however tall it is.
  size_t first = 0;
  while (rows - total < 0 && first < lines.size() && total - counts[first] > 0) total -= counts[first++];
  for (int n = rows - total; n > 0; --n) area->NewLine();
  for (size_t i = first; i < lines.size(); ++i) area->AddColorText(lines[i].text, kWrapLeft, mpAreaColour(lines[i].colour));
  // A text taller than the area shows its end.
  if (total > rows && rows > 0) area->SetScrollPosition(total - rows);
}

std::vector<MpPlayerEntry> mpEnumPlayers() {
  std::vector<PlayerEntry> players;
  Borrowed<NETInterface> net("NET");
  if (!net) return players;
  g_Players = &players;
  net->netEnumPlayers(&collectPlayer);
  g_Players = nullptr;
  return players;
}

int mpShowPlayerStatusList(TextAreaItemClass* area, int throttle, int showScores, int wantedStatus) {
  Borrowed<NETInterface> net("NET");
  if (!net) return 0;
  if (throttle) {
    if (!throttlePasses(g_PlayerCounter)) return 0;
    if (!net->netHasPlayers()) return 0;
  }
  std::vector<PlayerEntry> players = mpEnumPlayers();
  g_PlayerCounter = kRefresh;
  if (!area) return 0;
  area->Clear();
  Borrowed<TXTInterface> txt("TXT");
  if (txt) txt->txtLoadTextFile(kStatusTable);
  int cursor[2] = {0, 0}, width = 0, height = 0;
  area->GetCursor(cursor);
  area->GetSize(&width, &height);
  // The name column starts at the area's inset; the scores end as far from the right edge.
  const int left = cursor[0], right = width - cursor[0];
  int all = 1;
  for (const PlayerEntry& p : players) {
    const char* state = txt ? txt->txtGetTextByIndex(kStatusTable, p.status.status) : nullptr;
    char row[160];
    std::snprintf(row, sizeof row, "%s (%s)", p.name, state ? state : "");
    area->GetCursor(cursor);
    const int y = cursor[1];
    if (showScores) {
      char scores[48];
      std::snprintf(scores, sizeof scores, "%d/%d (%d)", p.status.kills, p.status.losses, p.status.score);
      area->AddTextAt(scores, right, y, kAlignRight);
    }
    area->SetCursor(left, y);
    area->AddColorText(row, kWrapLeft, mpAreaColour(int32_t(p.colour)));
    if (p.status.status != wantedStatus) all = -1;
  }
  if (txt) txt->txtUnloadTextFile(kStatusTable);
  return all;
}

int mpGetLocalPlayerStatus(MpPlayerStatus* out) {
  *out = {};
  Borrowed<NETInterface> net("NET");
  if (!net) return 0;
  std::vector<uint8_t> room(kDataRoom);
  if (!net->netGetLocalPlayerData(room.data(), int(room.size()))) {
    // Nothing published yet: this player's block starts empty.
    net->netSetLocalPlayerData(MP_PLAYER_STATUS_BYTES, out);
    return 1;
  }
  std::memcpy(out, room.data(), sizeof *out);
  return 1;
}

void mpSendLocalPlayerStatus(const MpPlayerStatus& status) {
  Borrowed<NETInterface> net("NET");
  if (!net) return;
  std::vector<uint8_t> room(kDataRoom);
  if (!net->netGetLocalPlayerData(room.data(), int(room.size()))) {
    net->netSetLocalPlayerData(MP_PLAYER_STATUS_BYTES, &status);
    net->netUpdateLocalPlayerData(&status, int(sizeof status));
    return;
  }
  // Whatever a longer block holds past the record is kept.
  std::memcpy(room.data(), &status, sizeof status);
  net->netUpdateLocalPlayerData(room.data(), int(room.size()));
}

void mpSetLocalPlayerValue(int status) {
  MpPlayerStatus s;
  if (!mpGetLocalPlayerStatus(&s)) return;
  s.status = status;
  mpSendLocalPlayerStatus(s);
}

void mpShowChatMessages() {
  Borrowed<NETInterface> net("NET");
  if (!net || !net->netHasChatMessages()) return;
  Borrowed<MSGInterface> msg("MSG");
  g_Msg = msg.get();
  net->netReadChatMessages(-1, &showLine, 1);
  g_Msg = nullptr;
}

void mpSetGameMessageHandler(NetMessageHandler handler) {
  Borrowed<NETInterface> net("NET");
  if (net) net->netSetMessageHandler(MP_GAME_MESSAGE_HANDLER_SLOT, handler);
}

void mpClearGameMessageHandler() { mpSetGameMessageHandler(nullptr); }

void mpValidateAircraftFiles(int aircraftType) {
  Borrowed<NETInterface> net("NET");
  Borrowed<OBJInterface> obj("OBJ");
  if (!net || !obj) return;
  void* list = nullptr;
  obj->objGetTypeList(obj->objGetClassID("Jetbody"), &list);
  auto* types = static_cast<JetbodyTypeListClass*>(list);
  AircraftTypeInfo* type = nullptr;
  if (!types || !types->GetType(aircraftType, &type) || !type) return;
  // The record is reread in place: keep the names it had.
  std::string folder = type->folderPath, data = type->dataFileName, loadout = type->loadoutFileName;
  auto check = [&](const std::string& name) {
    if (name.empty()) return 0;
    std::string path = folder;
    if (!path.empty() && path.back() != '/') path += '/';
    path += name;
    int fetched = 0;
    net->netValidateFile(path.c_str(), &fetched);
    return fetched;
  };
  if (check(data)) types->Reload(aircraftType, data.c_str());
  check(loadout);
}

void mpForwardGunBurst(const MissionEventRecord* r) {
  if (!r || r->kind != MISSION_EVENT_GUN_BURST || !r->value16 || r->actorId == -1) return;
  Borrowed<NETInterface> net("NET");
  if (!net) return;
  int16_t group = int16_t(r->further[0]);
  net->netSendObjectMessage(r->actorId, MP_OBJECT_MESSAGE_GUN_BURST, int(sizeof group), &group);
}
