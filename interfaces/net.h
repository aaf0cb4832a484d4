// NET: the network layer. A peer-to-peer multiplayer session: lobby, game sessions, players,
// chat, replicated objects, the network clock and shared files.
#pragma once
#include <cstdint>

// What netGetConnectStatus answers after a join.
// PasswordRefused: the host refused the password of a private game (told apart from a failed
// connect, which says nothing of why).
enum class NetConnectStatus : int32_t {
  None = 0, OtherVersion = 2, NotFound = 4, Launched = 5, Full = 6, PasswordRefused = 7, Failed = 8
};
static_assert(int32_t(NetConnectStatus::NotFound) == 4 && int32_t(NetConnectStatus::Launched) == 5 &&
              int32_t(NetConnectStatus::Full) == 6 && int32_t(NetConnectStatus::Failed) == 8);
static_assert(int32_t(NetConnectStatus::PasswordRefused) == 7);

// SessionInfo::gameType.
enum class NetGameType : int32_t { Dogfight = 0, Mission = 1 };
// SessionInfo::sessionState.
constexpr int32_t NET_SESSION_OPEN = 1;

// A game session as the host offers it and joiners see it. The texts and extra data of a
// record the layer hands out stay the layer's.
struct SessionInfo {
  const char* version;      // the host's build stamp; filled by the layer
  const char* sessionName;
  const char* address;      // host name or dotted address
  const char* password;     // the host's, or the joining player's
  int32_t passwordFlag;     // 1 when a password is required
  int32_t gameType;         // 0 dogfight, 1 cooperative mission
  int32_t maxPlayers;       // 0 or less: no limit
  int32_t currentPlayers;
  int32_t sessionState;     // 1 open, 2 launched
  const void* extraData;    // the gameplay options block of the host
  int32_t extraLength;      // bytes
};

// One player. Peers exchange it field by field (88 bytes, the data block after it).
struct PlayerInfoRecord {
  char name[64];       // at most 63 characters
  uint32_t colour;     // 0xAARRGGBB
  int32_t side;        // side bits; -1 no side
  int32_t ready;
  int32_t playerId;
  const void* data;    // the player data block, owned by the layer's record
  int32_t dataLength;
};

struct ChatLineRecord {
  char text[256];
  int32_t colour;      // 0xAARRGGBB of the writer; -1 for lines of the layer and system lines
};
static_assert(sizeof(ChatLineRecord) == 260);

// Who owns a replicated object and what the owner calls it.
struct NetObjectOwner {
  int32_t ownerId;
  int32_t ownerObjectId;
};

// Answers a game-listing query into buffer; reporter is the layer's reporting object.
using NetQueryHandler = void (*)(char* buffer, int length, void* reporter);

// Game-status reporting. Kept by pointer: it must outlive the reporting.
struct ReportingRecord {
  const char* gameName;
  const char* secretKey;
  NetQueryHandler basic;    // null handlers give the default answers
  NetQueryHandler info;
  NetQueryHandler rules;
  NetQueryHandler players;
};

// Runs on a network thread while netEnumSessions waits; the record's texts are freed when it
// returns, so copy what you keep.
using NetSessionFoundCallback = void (*)(const SessionInfo* session);
// A new session data block has arrived (called from netUpdate).
using NetSessionHandler = void (*)();
// A broadcast game message (called inside the pump, on the host's thread).
using NetMessageHandler = void (*)(int messageId, const void* data);
// Answering 0 ends the walk.
using NetPlayerCallback = int (*)(const PlayerInfoRecord* player);
using NetChatLineCallback = int (*)(const ChatLineRecord* line);

class NETInterface {
 public:
  virtual int netIsAvailable() = 0;
  virtual void netDisconnect() = 0;
  virtual void netReserved2(intptr_t value) = 0;
  // type 0: broadcast search; 1: text is the search address (at most 23 characters);
  // 2: game-status reporting with record. The current type again changes nothing.
  virtual void netSetReporting(int type, const char* text, const ReportingRecord* record) = 0;
  // The data is copied; a block longer than a player can publish (8104 bytes) is refused and
  // the stored one kept.
  virtual void netSetLocalPlayerData(int length, const void* data) = 0;
  virtual void netSetPlayerName(const char* name) = 0;
  virtual void netSetPlayerColor(uint32_t colour) = 0;
  virtual void netSetPlayerSide(int sideBits) = 0;
  virtual void netGetPlayerName(char* buffer, int length) = 0;
  // 0 outside a session.
  virtual int netGetLocalPlayerId() = 0;
  // 1 when in the lobby afterwards.
  virtual int netEnterLobby() = 0;
  virtual void netLeaveLobby() = 0;
  // Waits until the enumeration ends; 0 (and no call) in a game session, else 1.
  virtual int netEnumSessions(NetSessionFoundCallback callback) = 0;
  virtual void netGetAddressUrl(char* buffer, int length) = 0;
  virtual void netGetVersionText(char* buffer, int length) = 0;
  // The info is copied. 1 when in the game session afterwards.
  virtual int netHostGame(const SessionInfo* info) = 0;
  // Fills info with the session found; 1 when joined, else see netGetConnectStatus.
  virtual int netJoinGame(SessionInfo* info, int timeoutSeconds) = 0;
  virtual void netLeaveSession() = 0;
  // The copied record's pointers stay the layer's, valid until the next reset. 0 outside a
  // session.
  virtual int netGetSessionInfo(SessionInfo* out) = 0;
  // 0 none or success, 2 other version, 4 no host found, 5 already launched, 6 full,
  // 8 connect failed.
  virtual int netGetConnectStatus() = 0;
  // The mode's session block and its length. A block that arrives with another length is refused,
  // and so is one before any was set: a client sets its block before it waits for the host's.
  virtual void netSetSessionData(int length, const void* data) = 0;
  // Host only; data has the stored block's length.
  virtual int netSendSessionData(const void* data) = 0;
  // Copies the stored length into buffer.
  virtual int netGetSessionData(void* buffer) = 0;
  virtual void netSetSessionHandler(NetSessionHandler handler) = 0;
  virtual void netBeginFlight() = 0;
  virtual void netEndFlight() = 0;
  // Replicates a local object to the other players; 0 when its interfaces cannot be had.
  virtual int netCreateRemoteObject(int classId, int variant, int objectId, int length,
                                    const void* creationRecord) = 0;
  virtual void netRemoveObject(int objectId) = 0;
  virtual void netEnableObjectSync() = 0;
  // The per-frame pump.
  virtual void netUpdate() = 0;
  virtual int netIsHost() = 0;
  virtual void netLaunchGame() = 0;
  virtual void netGetSessionName(char* buffer, int length) = 0;
  // 1 when the player list changed since the last netEnumPlayers.
  virtual int netHasPlayers() = 0;
  // 0 outside a game session.
  virtual int netGetPlayerCount() = 0;
  // 1 when the callback was called at least once.
  virtual int netEnumPlayers(NetPlayerCallback callback) = 0;
  // Copies the stored block, at most length bytes of it; 1 when a block is stored.
  virtual int netGetLocalPlayerData(void* buffer, int length) = 0;
  // Copies at most length bytes of data over the stored block (the rest kept) and sends it.
  virtual void netUpdateLocalPlayerData(const void* data, int length) = 0;
  // Object id -1: to the players the mode chooses (-1 all, 0 the other sides, else the own
  // side); another id: to the player flying it. 0 outside a session.
  virtual int netSendChatMessage(const char* text, int mode, int objectId) = 0;
  virtual int netAddLocalChatLine(const char* text) = 0;
  virtual int netHasChatMessages() = 0;
  // count above 0: only the newest count lines, oldest first. 0 when the ring is empty.
  virtual int netReadChatMessages(int count, NetChatLineCallback callback, int clear) = 0;
  virtual void netClearChatMessages() = 0;
  virtual void netSetReady(int value) = 0;
  virtual int netAreAllReady() = 0;
  virtual void netSetStartFlag() = 0;
  virtual void netClearStartFlag() = 0;
  virtual int netGetStartFlag() = 0;
  // Null removes the handler. The first argument is not read.
  virtual void netSetMessageHandler(intptr_t unused, NetMessageHandler handler) = 0;
  virtual void netBroadcastMessage(int messageId, int length, const void* data) = 0;
  virtual void netSendObjectMessage(int objectId, int messageId, int length, const void* data) = 0;
  // 0 and (0, -1) when no record has that local object id.
  virtual int netGetObjectOwner(int objectId, NetObjectOwner* out) = 0;
  // -1 when there is none.
  virtual int netGetLocalObjectId(const NetObjectOwner* owner) = 0;
  virtual void netSetPlayerObject(int objectId) = 0;
  virtual int netIsPlayerObject(int objectId) = 0;
  // 0 when no player flies it.
  virtual int netGetObjectPlayerId(int objectId) = 0;
  // Owned by the layer; valid until that player leaves or the session is reset. Null: none.
  virtual const PlayerInfoRecord* netGetObjectPlayer(int objectId) = 0;
  // Red, green, blue 0..1; white when no player flies it.
  virtual void netGetObjectPlayerColor(float out[3], int objectId) = 0;
  virtual void netResetClock() = 0;
  virtual void netUpdateClock() = 0;
  // The last network clock step in milliseconds.
  virtual uint32_t netGetClockValue() = 0;
  // The last step in seconds: the time step of a networked frame.
  virtual float netGetClockTime() = 0;
  // 1 when the host has the same file (or the caller is the host).
  virtual int netCheckFileWithHost(const char* file) = 0;
  // 1 when the file can be used; *cacheFlag tells whether the network cache holds it.
  virtual int netValidateFile(const char* file, int* cacheFlag) = 0;
  virtual int netFetchFile(const char* file) = 0;
  virtual void netSetHostReady(int value) = 0;
  virtual int netIsHostReady() = 0;
  // The player who sent the game message the handler is called for (what the transport
  // proved); 0 outside the handler.
  virtual int32_t netGetMessageSender() = 0;

 protected:
  ~NETInterface() = default;
};
