// The players of the session (the local one too), the local player's name, colour, side and
// data, the chat ring and the layer's announcements.
#include <algorithm>
#include <cstring>

#include "NetworkLayer.h"
#include "Shell.h"
#include "Text.h"
#include "TextFormat.h"
#include "interfaces/txt.h"

namespace netlink {

namespace {
// Keeps the list of players and the ring of chat lines, and turns local changes into packets for
// the other players. A player travels as a fixed record followed by a data block; the pack and
// parse functions define that form, and the list functions add, update and remove entries,
// announcing arrivals and departures in the chat. The setters for name, colour and side change the
// stored local player first; in a session they then copy it to its list entry, publish it and pump
// messages. FindPlayer and the other list helpers take no lock themselves, so they need a caller
// that holds it.
constexpr const char* kTextFile = "Network.str";

// Writes the lowest byte first whatever the machine's own order, and get32 reads it back the same
// way: 0x11223344 goes out as 44 33 22 11.
void put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}
uint32_t get32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
// The colour's red, green and blue bytes.
bool sameColour(uint32_t a, uint32_t b) { return (a & 0x00FFFFFFu) == (b & 0x00FFFFFFu); }
}  // namespace

// Lays the record out at fixed offsets rather than copying the struct, so padding and pointer size
// cannot change the wire form. parsePlayerRecord reads the same offsets, so the two must change
// together.
std::vector<uint8_t> packPlayerRecord(const PlayerInfoRecord& record, const std::vector<uint8_t>& data) {
  std::vector<uint8_t> out(size_t(kPlayerRecordBytes) + data.size(), 0);
  std::memcpy(out.data(), record.name, sizeof record.name);
  // The name must end before the colour, which starts at byte 64.
  out[63] = 0;
  put32(&out[64], record.colour);
  put32(&out[68], uint32_t(record.side));
  put32(&out[72], uint32_t(record.ready));
  put32(&out[76], uint32_t(record.playerId));
  put32(&out[80], 0);  // the sender's pointer: meaningless to anyone else
  // The length comes from the block itself, not from record.dataLength, so the header agrees with
  // the bytes that follow.
  put32(&out[84], uint32_t(data.size()));
  if (!data.empty()) std::memcpy(out.data() + kPlayerRecordBytes, data.data(), data.size());
  return out;
}

// Returns false, with both outputs untouched, when the bytes are null or shorter than the fixed
// part. On success record->data stays null, because the block goes to the separate vector; whoever
// stores the record has to set the pointer. Neither output pointer may be null.
bool parsePlayerRecord(const uint8_t* bytes, size_t length, PlayerInfoRecord* record, std::vector<uint8_t>* data) {
  if (!bytes || length < size_t(kPlayerRecordBytes)) return false;
  std::memset(record, 0, sizeof *record);
  std::memcpy(record->name, bytes, sizeof record->name);
  // The sender's name may fill the whole field, so the end is forced here before anyone reads it
  // as a string.
  record->name[sizeof record->name - 1] = 0;
  record->colour = get32(bytes + 64);
  record->side = int32_t(get32(bytes + 68));
  record->ready = int32_t(get32(bytes + 72));
  record->playerId = int32_t(get32(bytes + 76));
  // The length is read as signed, so a negative claim counts as no data. With 40 bytes after the
  // record, a claim of 100 gives 40, a claim of 10 gives 10 and a claim of -5 gives 0.
  int32_t claimed = int32_t(get32(bytes + 84));
  size_t came = length - kPlayerRecordBytes;
  // The block is what the record says, and never more than came.
  size_t n = claimed < 0 ? 0 : std::min(size_t(claimed), came);
  data->assign(bytes + kPlayerRecordBytes, bytes + kPlayerRecordBytes + n);
  record->dataLength = int32_t(n);
  return true;
}

// The pointer leads into the vector, so it holds only until a player is added or removed.
NetPlayer* NetworkLayerClass::FindPlayer(int32_t id) {
  for (NetPlayer& p : m_Players)
    if (p.id == id) return &p;
  return nullptr;
}

// A known id only has its record replaced. A new id is appended, counted, entered in the lobby
// roster if in the lobby, and then announced and sent this machine's current state. Id 0 is
// refused because it stands for "no player" in m_LocalId and m_HostId.
void NetworkLayerClass::AddOrUpdatePlayer(int32_t id, const PlayerInfoRecord& record, const std::vector<uint8_t>& data) {
  if (id == 0) return;
  if (NetPlayer* p = FindPlayer(id)) {
    // The incoming record's data pointer does not belong to this entry. The pointer and length of
    // the block already held are kept across the overwrite, so the entry's data block does not
    // change here.
    const void* keep = p->info.data;
    int32_t keepLength = p->info.dataLength;
    p->info = record;
    p->info.data = keep;
    p->info.dataLength = keepLength;
    m_PlayersChanged = true;
    return;
  }
  NetPlayer p;
  p.info = record;
  p.data = data;
  p.id = id;
  m_Players.push_back(std::move(p));
  // Adding an entry can move the whole vector, and the new record still carries the caller's
  // pointer. Each info.data is therefore set again from the block its own entry holds.
  for (NetPlayer& q : m_Players) {
    q.info.data = q.data.empty() ? nullptr : q.data.data();
    q.info.dataLength = int32_t(q.data.size());
  }
  m_PlayersChanged = true;
  ++m_Info.Info().currentPlayers;
  // The roster and m_LobbyLocalId are kept apart from the player list, because HandleTerminate
  // needs them to work out the order of re-entry once the lobby is gone.
  if (m_State == kSessionLobby) {
    m_LobbyRoster.push_back(id);
    if (id == m_LocalId) m_LobbyLocalId = id;
  }
  const NetPlayer& added = m_Players.back();
  if (id != m_LocalId) {
    if (!m_Quiet)
      AddAnnouncement(m_State == kSessionLobby ? "NET_TXT_ENTER_LOBBY" : "NET_TXT_JOIN_SESSION", added.info.name);
    // Only the host sends the session-wide state: the session data if set, the start flag and its
    // own ready flag. The packets after this block are about the local player and go out from each
    // machine.
    if (IsHostNow()) {
      if (m_SessionDataSet && !m_SessionData.empty())
        PostPacket(id, NetMessageType::SessionData, int(m_SessionData.size()), m_SessionData.data(),
                   kFlagsGuaranteedHighNoLoopback);
      uint8_t start = m_StartFlag, ready = m_HostReady;
      PostPacket(id, NetMessageType::StartFlag, 1, &start, kFlagsGuaranteedHighNoLoopback);
      PostPacket(id, NetMessageType::HostReady, 1, &ready, kFlagsGuaranteedHighNoLoopback);
    }
    if (!m_LocalData.empty())
      PostPacket(id, NetMessageType::PlayerData, int(m_LocalData.size()), m_LocalData.data(),
                 kFlagsGuaranteedHighNoLoopback);
    uint8_t inFlight = m_FlightRunning;
    PostPacket(id, NetMessageType::InFlight, 1, &inFlight, kFlagsGuaranteedHighNoLoopback);
    uint8_t object[4];
    put32(object, uint32_t(m_PlayerObjectId));
    PostPacket(id, NetMessageType::PlayerObject, 4, object, kFlagsGuaranteedHighNoLoopback);
  } else if (!m_LocalData.empty()) {
    // The local player's entry takes its block from m_LocalData rather than from the record that
    // arrived, and the pointer must follow the new copy.
    NetPlayer& own = m_Players.back();
    own.data = m_LocalData;
    own.info.data = own.data.data();
    own.info.dataLength = int32_t(own.data.size());
  }
}

// Takes a player out of the list and drops the count, the local id and the host id with it. An id
// that is not in the list can still leave the roster and clear m_LocalId, but changes nothing
// else.
void NetworkLayerClass::RemovePlayer(int32_t id, int32_t reason) {
  // With NotConnected as the reason the id stays in the roster, so HandleTerminate can still rank
  // the players of a lobby whose connection has gone.
  if (reason != peer::PeerResult::NotConnected)
    m_LobbyRoster.erase(std::remove(m_LobbyRoster.begin(), m_LobbyRoster.end(), id), m_LobbyRoster.end());
  // Taken before m_LocalId is cleared, since the test below needs the answer after that.
  bool local = id == m_LocalId;
  if (local) m_LocalId = 0;
  auto it = std::find_if(m_Players.begin(), m_Players.end(), [&](const NetPlayer& p) { return p.id == id; });
  if (it == m_Players.end()) return;
  if (!local && (m_State == kSessionLobby || m_State == kSessionGame)) {
    // This must come before the erase, because the name is read from the entry.
    AddAnnouncement(m_State == kSessionLobby ? "NET_TXT_LEFT_LOBBY" : "NET_TXT_LEFT_SESSION", it->info.name);
    DropRecordsOf(id);
  }
  m_Players.erase(it);
  // The erase shifts the later entries down, so their data pointers are set again.
  for (NetPlayer& q : m_Players) q.info.data = q.data.empty() ? nullptr : q.data.data();
  // The count follows the records, so that a session that lost a player is not counted full.
  if (m_Info.Info().currentPlayers > 0) --m_Info.Info().currentPlayers;
  m_PlayersChanged = true;
  if (id == m_HostId) m_HostId = 0;
}

void NetworkLayerClass::ClearPlayers() {
  m_Players.clear();
  m_PlayersChanged = true;
}

// Copies m_LocalPlayer over the local entry but keeps the entry's own block, so anything changed
// only in the entry is lost here. Does nothing while the local player has no entry.
void NetworkLayerClass::UpdateOwnRecord() {
  if (NetPlayer* own = FindPlayer(m_LocalId)) {
    const void* keep = own->info.data;
    int32_t keepLength = own->info.dataLength;
    own->info = m_LocalPlayer;
    own->info.playerId = m_LocalId;
    own->info.data = keep;
    own->info.dataLength = keepLength;
    m_PlayersChanged = true;
  }
}

// Looks the wording up by its define; while no texts are loaded the define itself is passed as the
// format. A second argument selects the two-string form, as for a name change with old and new
// name.
std::string NetworkLayerClass::Announcement(const char* define, const char* name, const char* second) {
  const char* format = m_Txt && m_TextsLoaded ? m_Txt->txtGetText(kTextFile, define) : define;
  char line[256];
  // The wording is data: it is used only with the conversions it must have.
  if (second)
    strFormatChecked(line, sizeof line, format, "ss", name ? name : "", second);
  else
    strFormatChecked(line, sizeof line, format, "s", name ? name : "");
  return line;
}

void NetworkLayerClass::AddAnnouncement(const char* define, const char* name, const char* second) {
  AddChatLine(Announcement(define, name, second).c_str(), nullptr);
}

// Stores the line on this machine only; nothing is sent. With a writer the line gets the name as a
// prefix and the player's colour, without one it gets colour -1. Text too long for the record is
// cut.
void NetworkLayerClass::AddChatLine(const char* text, const NetPlayer* writer) {
  if (strIsEmpty(text)) return;
  ChatLineRecord line{};
  if (writer) {
    if (writer->info.name[0])
      snprintf(line.text, sizeof line.text, "%s: %s", writer->info.name, text);
    else
      strCopy(line.text, text, sizeof line.text);
    line.colour = int32_t(writer->info.colour);
  } else {
    strCopy(line.text, text, sizeof line.text);
    line.colour = -1;
  }
  ChatRing& r = m_Chat;
  // A full ring overwrites its oldest line and moves the start on by one: with oldest at 0, slot 0
  // takes the new line and slot 1 becomes the oldest. Until then lines go in after the last one
  // and the count grows.
  if (r.count == kChatLines) {
    r.lines[r.oldest] = line;
    r.oldest = (r.oldest + 1) % kChatLines;
  } else {
    r.lines[(r.oldest + r.count) % kChatLines] = line;
    ++r.count;
  }
  r.read = false;
}

void NetworkLayerClass::SendSystemLine(const char* text) {
  PostPacket(0, NetMessageType::ChatSystem, int(std::strlen(text) + 1), text, kFlagsGuaranteedNoLoopback);
}

// Mode -1, or a local side of -1, posts the line once to id 0. Otherwise the players are walked
// one by one: a nonzero mode picks those on the local side, and 0 picks those on other sides.
void NetworkLayerClass::SendChat(const char* text, int mode) {
  int length = int(std::strlen(text) + 1);
  const NetPlayer* own = FindPlayer(m_LocalId);
  int32_t side = own ? own->info.side : -1;
  if (mode == -1 || side == -1) {
    PostPacket(0, NetMessageType::ChatPlayer, length, text, kFlagsGuaranteedNoLoopback);
    return;
  }
  // The walk takes its length from the player count: outside a game it reaches nobody. The
  // local player has the line already.
  int count = netGetPlayerCount();
  for (int i = 0; i < count && i < int(m_Players.size()); ++i) {
    const NetPlayer& p = m_Players[size_t(i)];
    if (p.id == m_LocalId) continue;
    // With local side 2, mode 1 reaches a player on side 2 and passes over one on side 4; mode 0
    // does the reverse.
    if ((mode != 0) == (p.info.side == side))
      PostPacket(p.id, NetMessageType::ChatPlayer, length, text, kFlagsGuaranteedNoLoopback);
  }
}

// ---- the NET operations of players and chat ------------------------------------------------

void NetworkLayerClass::netSetLocalPlayerData(int length, const void* data) {
  os::CriticalLock lock(m_Lock);
  if (length < 0 || (length > 0 && !data)) return;
  // An oversized block is refused whole and the old one stays. Length 0 is valid and empties the
  // block.
  if (length > kMaxPlayerDataBytes) {
    shellPrintf("...Netlink: a player data block of %d bytes is more than the %d a player can publish; not taken.",
                length, kMaxPlayerDataBytes);
    return;
  }
  const uint8_t* p = static_cast<const uint8_t*>(data);
  // Only the local copy changes here; PublishLocalPlayer packs it the next time it runs.
  m_LocalData.assign(p, p + length);
  m_LocalPlayer.data = m_LocalData.empty() ? nullptr : m_LocalData.data();
  m_LocalPlayer.dataLength = int32_t(m_LocalData.size());
}

void NetworkLayerClass::netSetPlayerName(const char* name) {
  os::CriticalLock lock(m_Lock);
  if (!name || strEqual(name, m_LocalPlayer.name, 0)) return;
  // The old name is saved before it is overwritten, since the announcement names both.
  char old[sizeof m_LocalPlayer.name];
  strCopy(old, m_LocalPlayer.name, sizeof old);
  strCopy(m_LocalPlayer.name, name, sizeof m_LocalPlayer.name);
  if (!InSession()) return;
  UpdateOwnRecord();
  PublishLocalPlayer();
  SendSystemLine(Announcement("NET_TXT_NAME_CHANGE", old, m_LocalPlayer.name).c_str());
  PumpMessages();
}

void NetworkLayerClass::netSetPlayerColor(uint32_t colour) {
  os::CriticalLock lock(m_Lock);
  // The top byte is ignored, so going from 0x00102030 to 0xFF102030 counts as no change and
  // announces nothing.
  if (sameColour(colour, m_LocalPlayer.colour)) return;
  m_LocalPlayer.colour = colour;
  if (!InSession()) return;
  UpdateOwnRecord();
  PublishLocalPlayer();
  SendSystemLine(Announcement("NET_TXT_COLOR_CHANGE", m_LocalPlayer.name, nullptr).c_str());
  PumpMessages();
}

// Works like the name and colour setters, but sends no chat line.
void NetworkLayerClass::netSetPlayerSide(int sideBits) {
  os::CriticalLock lock(m_Lock);
  if (sideBits == m_LocalPlayer.side) return;
  m_LocalPlayer.side = sideBits;
  if (!InSession()) return;
  UpdateOwnRecord();
  PublishLocalPlayer();
  PumpMessages();
}

void NetworkLayerClass::netGetPlayerName(char* buffer, int length) {
  os::CriticalLock lock(m_Lock);
  if (InSession()) PumpMessages();
  if (buffer && length > 0) strCopy(buffer, m_LocalPlayer.name, length);
}

// Answers whether the list has changed since the last netEnumPlayers, not whether it has entries:
// a list just emptied by ClearPlayers also gives 1.
int NetworkLayerClass::netHasPlayers() {
  os::CriticalLock lock(m_Lock);
  PumpMessages();
  return m_PlayersChanged ? 1 : 0;
}

int NetworkLayerClass::netGetPlayerCount() {
  // SendChat gets here with m_Lock already held by netSendChatMessage, so the lock must allow the
  // same thread to take it again.
  os::CriticalLock lock(m_Lock);
  return m_State == kSessionGame ? int(m_Players.size()) : 0;
}

int NetworkLayerClass::netEnumPlayers(NetPlayerCallback callback) {
  os::CriticalLock lock(m_Lock);
  bool called = false;
  if (callback) {
    // A callback that calls back into the layer may change the list: walk a copy of the ids.
    std::vector<int32_t> ids;
    for (const NetPlayer& p : m_Players) ids.push_back(p.id);
    for (int32_t id : ids) {
      // Each id is looked up afresh, so a player removed by an earlier callback is skipped instead
      // of being reached through a stale pointer.
      NetPlayer* p = FindPlayer(id);
      if (!p) continue;
      called = true;
      if (!callback(&p->info)) break;
    }
  }
  m_PlayersChanged = false;
  return called ? 1 : 0;
}

int NetworkLayerClass::netGetLocalPlayerData(void* buffer, int length) {
  os::CriticalLock lock(m_Lock);
  if (m_LocalData.empty() || !buffer || length <= 0) return 0;
  PumpMessages();
  // Copies no more than the buffer or the block holds: a 200-byte block and a 64-byte buffer give
  // the first 64 bytes, and the result is still 1.
  std::memcpy(buffer, m_LocalData.data(), std::min(m_LocalData.size(), size_t(length)));
  return 1;
}

void NetworkLayerClass::netUpdateLocalPlayerData(const void* data, int length) {
  os::CriticalLock lock(m_Lock);
  if (m_LocalData.empty() || !data || length <= 0) return;
  // Overwrites the start of the block in place and never changes its size, so
  // netSetLocalPlayerData must have set one first. Longer input is cut; after shorter input the
  // rest of the block keeps its old bytes, and the whole block is sent.
  std::memcpy(m_LocalData.data(), data, std::min(m_LocalData.size(), size_t(length)));
  if (NetPlayer* own = FindPlayer(m_LocalId); own && own->data.size() == m_LocalData.size()) {
    own->data = m_LocalData;
    own->info.data = own->data.data();
  }
  PostPacket(0, NetMessageType::PlayerData, int(m_LocalData.size()), m_LocalData.data(), kFlagsGuaranteedHighNoLoopback);
  PumpMessages();
}

// Object id -1 leaves the choice of receivers to SendChat; another id picks the first other player
// whose localAircraftId matches. The local ring gets the line either way, and the result is 1 even
// if no player matched.
int NetworkLayerClass::netSendChatMessage(const char* text, int mode, int objectId) {
  os::CriticalLock lock(m_Lock);
  if (!InSession() || strIsEmpty(text)) return 0;
  const NetPlayer* own = FindPlayer(m_LocalId);
  if (objectId == -1) {
    SendChat(text, mode);
  } else {
    for (const NetPlayer& p : m_Players)
      if (p.localAircraftId == objectId && p.id != m_LocalId) {
        PostPacket(p.id, NetMessageType::ChatPlayer, int(std::strlen(text) + 1), text, kFlagsGuaranteedNoLoopback);
        break;
      }
  }
  AddChatLine(text, own);
  PumpMessages();
  return 1;
}

// The line goes to the other players as a system line as well as into the local ring. Empty text
// is ignored but still returns 1.
int NetworkLayerClass::netAddLocalChatLine(const char* text) {
  os::CriticalLock lock(m_Lock);
  if (strIsEmpty(text)) return 1;
  SendSystemLine(text);
  AddChatLine(text, nullptr);
  PumpMessages();
  return 1;
}

int NetworkLayerClass::netHasChatMessages() {
  os::CriticalLock lock(m_Lock);
  PumpMessages();
  return m_Chat.count > 0 && !m_Chat.read ? 1 : 0;
}

// Hands over the newest lines in the order they came, or all of them when count is 0 or less. The
// callback can stop the walk early, but the whole ring is still marked read and, if asked,
// emptied.
int NetworkLayerClass::netReadChatMessages(int count, NetChatLineCallback callback, int clear) {
  os::CriticalLock lock(m_Lock);
  ChatRing& r = m_Chat;
  if (r.count == 0) return 0;
  int take = count > 0 ? std::min(count, r.count) : r.count;
  // With 10 lines stored and 3 asked for, i runs over 7, 8 and 9, counted from the oldest line and
  // wrapped into the ring.
  for (int i = r.count - take; i < r.count && callback; ++i)
    if (!callback(&r.lines[(r.oldest + i) % kChatLines])) break;
  if (clear) {
    r.count = 0;
    r.oldest = 0;
  }
  r.read = true;
  return 1;
}

void NetworkLayerClass::netClearChatMessages() {
  os::CriticalLock lock(m_Lock);
  m_Chat.count = 0;
  m_Chat.oldest = 0;
  m_Chat.read = true;
}

void NetworkLayerClass::netSetReady(int value) {
  os::CriticalLock lock(m_Lock);
  if (!InSession()) return;
  NetPlayer* own = FindPlayer(m_LocalId);
  if (!own) return;
  own->info.ready = value;
  // The stored local player must change too, or the next UpdateOwnRecord would copy the old ready
  // value back over the entry.
  m_LocalPlayer.ready = value;
  uint8_t byte = uint8_t(value);
  PostPacket(0, NetMessageType::Ready, 1, &byte, kFlagsGuaranteedHighNoLoopback);
}

int NetworkLayerClass::netAreAllReady() {
  os::CriticalLock lock(m_Lock);
  // An empty list counts as not ready; otherwise the loop would find no objection and return 1.
  if (!InSession() || m_Players.empty()) return 0;
  for (const NetPlayer& p : m_Players)
    if (!p.info.ready) return 0;
  return 1;
}

}  // namespace netlink
