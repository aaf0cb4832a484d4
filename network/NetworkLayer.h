// NetworkLayerClass: the NET interface. A peer-to-peer session on platform/peer: the lobby,
// game sessions, their players and chat, the session block of the mission mode and the game
// messages. Every operation runs under the object lock; the transport's callback fills the
// queues on its own thread and the pump handles them here, on the caller's thread.
#pragma once
#include <atomic>
#include <functional>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "GameStatusReporter.h"
#include "NetPeer.h"
#include "NetSession.h"
#include "Os.h"
#include "Peer.h"
#include "interfaces/net.h"

class BaseObjectClass;
class CLKInterface;
class OBJInterface;
class ObjectMotionClass;
class ObjectNetSyncClass;
class TXTInterface;

namespace netlink {

constexpr int kSessionNone = 0;
constexpr int kSessionLobby = 2;
constexpr int kSessionGame = 3;
constexpr int kChatLines = 32;
constexpr int kPlayerRecordBytes = 88;
// A player publishes his record and his data block as one piece of peer data.
constexpr int kMaxPlayerDataBytes = int(peer::kMaxPeerDataBytes) - kPlayerRecordBytes;
constexpr int kMaxSearchAddress = 23;

// The connect status of netJoinGame.

// An object's state as it travels (little-endian): 48 bytes, or the first 36 without the
// input-state vector.
struct NetObjectState {
  uint32_t stamp;      // network clock value (ms) when it was taken
  float position[3];   // world metres
  float velocity[3];
  int16_t angles[3];   // packed pitch, heading, roll
  uint16_t padding;
  uint32_t input[3];
};
static_assert(sizeof(NetObjectState) == 48);
constexpr int kStateBytes = 48;
constexpr int kStateBytesNoInput = 36;
constexpr int kObjectMessagesPerPass = 64;

// Flags of a replicated record.
constexpr uint32_t kObjectNewState = 1, kObjectNewLargeBlock = 2, kObjectNewSmallBlock = 4,
                   kObjectStateApplied = 16, kObjectLargeBlockAsked = 32;

// One object of the flight as the players share it: the local player's own (it sends) or a
// replica of another player's (it follows). All players name it by owner and owner's id.
struct ReplicatedObject {
  bool local = false;
  bool valid = true;  // false: gone, freed at the end of the update pass
  int32_t localObjectId = -1;
  int32_t classId = 0, variant = 0;
  int32_t ownerId = 0, ownerObjectId = -1;
  BaseObjectClass* base = nullptr;
  ObjectMotionClass* motion = nullptr;
  ObjectNetSyncClass* sync = nullptr;
  std::vector<uint8_t> creation;
  NetObjectState state{};
  std::vector<uint8_t> large, small;
  float sendTimer = 0.0f;
  float smoothing = 1.0f;  // seconds
  uint32_t flags = 0;
  float angles[3] = {};
};

// The network clock: the host's leads, the others estimate it.
struct NetworkClock {
  int32_t request = 0;
  uint32_t value = 0;  // ms since the last reset
  uint32_t lastStep = 0;
  float seconds = 0.0f;
  float lastStepSeconds = 0.0f;
  uint32_t valueAtRequest = 0;
  uint32_t osAtRequest = 0;  // os ms when the latest request went
  float untilRequest = 0.0f;
  bool answered = false;  // the latest request had its reply
  uint32_t tickMs = 0;    // os ms of the last update: the value holds at that moment
  // The value at another moment of the os clock (it runs as the os clock between updates).
  uint32_t At(uint32_t ms) const { return value + uint32_t(int32_t(ms - tickMs)); }
};

// How long the layer waits on the transport. A completion that never comes ends the operation
// as a failure once its wait is over; the tests shorten them.
struct NetWaits {
  uint32_t lobbySearchMs = 3000;
  uint32_t reportingLobbySearchMs = 8000;
  uint32_t connectTimeoutMs = 10000;
  uint32_t completionMarginMs = 3000;  // past the operation's own time
  uint32_t fileRetryMs = 1000;         // between the tries of a file check or fetch
  uint32_t fileRoundMs = 100;          // one round of a wait for the host's file answer
};

// A file the host shares: its size and checksum taken once, when first asked for.
struct SharedFileEntry {
  int32_t id;
  std::string path;
  int32_t size;
  uint32_t checksum;
};

// 1 for a name the players may check and fetch: relative, inside the working directory (no
// "..", no leading separator, no drive or stream colon), of the kinds the game shares (".ini"
// and ".dat" data, a terrain's ".h16" heights and ".bmp" colours). Never a module.
bool isShareableName(const char* name);

struct NetPlayer {
  PlayerInfoRecord info{};
  std::vector<uint8_t> data;  // info.data points here
  int32_t id = 0;
  int32_t playerObjectId = -1;
  int32_t localAircraftId = -1;
  int32_t inFlight = 0;
};

// A PlayerInfoRecord as it travels: 88 bytes, little-endian, the data block after it.
std::vector<uint8_t> packPlayerRecord(const PlayerInfoRecord& record, const std::vector<uint8_t>& data);
// False for fewer than 88 bytes; the block's length is what the record says and what came.
bool parsePlayerRecord(const uint8_t* bytes, size_t length, PlayerInfoRecord* record, std::vector<uint8_t>* data);

class NetworkLayerClass : public NETInterface {
 public:
  NetworkLayerClass();
  ~NetworkLayerClass();

  // The module's start and end (InitDLL, ExitDLL). Initialize answers 0 when the transport
  // object cannot be made.
  int Initialize(OBJInterface* obj, TXTInterface* txt, CLKInterface* clk, const peer::PeerSettings& settings);
  void Shutdown();

  // ---- NET, in the order of its slots ----
  int netIsAvailable() override;
  void netDisconnect() override;
  void netReserved2(intptr_t value) override;
  void netSetReporting(int type, const char* text, const ReportingRecord* record) override;
  void netSetLocalPlayerData(int length, const void* data) override;
  void netSetPlayerName(const char* name) override;
  void netSetPlayerColor(uint32_t colour) override;
  void netSetPlayerSide(int sideBits) override;
  void netGetPlayerName(char* buffer, int length) override;
  int netGetLocalPlayerId() override;
  int netEnterLobby() override;
  void netLeaveLobby() override;
  int netEnumSessions(NetSessionFoundCallback callback) override;
  void netGetAddressUrl(char* buffer, int length) override;
  void netGetVersionText(char* buffer, int length) override;
  int netHostGame(const SessionInfo* info) override;
  int netJoinGame(SessionInfo* info, int timeoutSeconds) override;
  void netLeaveSession() override;
  int netGetSessionInfo(SessionInfo* out) override;
  int netGetConnectStatus() override;
  void netSetSessionData(int length, const void* data) override;
  int netSendSessionData(const void* data) override;
  int netGetSessionData(void* buffer) override;
  void netSetSessionHandler(NetSessionHandler handler) override;
  void netBeginFlight() override;
  void netEndFlight() override;
  int netCreateRemoteObject(int classId, int variant, int objectId, int length, const void* creationRecord) override;
  void netRemoveObject(int objectId) override;
  void netEnableObjectSync() override;
  void netUpdate() override;
  int netIsHost() override;
  void netLaunchGame() override;
  void netGetSessionName(char* buffer, int length) override;
  int netHasPlayers() override;
  int netGetPlayerCount() override;
  int netEnumPlayers(NetPlayerCallback callback) override;
  int netGetLocalPlayerData(void* buffer, int length) override;
  void netUpdateLocalPlayerData(const void* data, int length) override;
  int netSendChatMessage(const char* text, int mode, int objectId) override;
  int netAddLocalChatLine(const char* text) override;
  int netHasChatMessages() override;
  int netReadChatMessages(int count, NetChatLineCallback callback, int clear) override;
  void netClearChatMessages() override;
  void netSetReady(int value) override;
  int netAreAllReady() override;
  void netSetStartFlag() override;
  void netClearStartFlag() override;
  int netGetStartFlag() override;
  void netSetMessageHandler(intptr_t unused, NetMessageHandler handler) override;
  void netBroadcastMessage(int messageId, int length, const void* data) override;
  void netSendObjectMessage(int objectId, int messageId, int length, const void* data) override;
  int netGetObjectOwner(int objectId, NetObjectOwner* out) override;
  int netGetLocalObjectId(const NetObjectOwner* owner) override;
  void netSetPlayerObject(int objectId) override;
  int netIsPlayerObject(int objectId) override;
  int netGetObjectPlayerId(int objectId) override;
  const PlayerInfoRecord* netGetObjectPlayer(int objectId) override;
  void netGetObjectPlayerColor(float out[3], int objectId) override;
  void netResetClock() override;
  void netUpdateClock() override;
  uint32_t netGetClockValue() override;
  float netGetClockTime() override;
  int netCheckFileWithHost(const char* file) override;
  int netValidateFile(const char* file, int* cacheFlag) override;
  int netFetchFile(const char* file) override;
  void netSetHostReady(int value) override;
  int netIsHostReady() override;
  int32_t netGetMessageSender() override;

  // ---- for the tests: what a peer could otherwise only see from outside ----
  int SessionState() const { return m_State; }
  NetPeerClass* Transport() { return m_Transport.get(); }
  int DroppedPackets() const { return m_DroppedPackets; }
  // The packet pump (netPumpMessages): the outgoing queue flushed, every queued entry
  // handled, then flushed again.
  void PumpMessages();
  // The early-flush and the session reserved data, for the tests.
  void PostPacket(int32_t target, NetMessageType type, int length, const void* data, uint32_t flags);
  std::vector<uint8_t> GameReservedData() const { return m_Game.desc.reserved; }
  const NetworkClock& Clock() const { return m_Clock; }
  const std::vector<std::unique_ptr<ReplicatedObject>>& Objects() const { return m_Objects; }
  // Before Initialize: the transport the layer opens, and its waits.
  void SetTransportFactory(NetTransportFactory factory) { m_TransportFactory = factory; }
  void SetWaits(const NetWaits& waits) { m_Waits = waits; }
  // The embedded game-status reporter (active only after netSetReporting type 2 with a record),
  // and the first port it tries (tests running side by side each take their own).
  GameStatusReporterClass& Reporter() { return m_Reporter; }
  void SetReportBasePort(int port) { m_ReportBasePort = port; }

 private:
  // ---- sessions (NetworkSessions.cpp) ----
  void Reset();
  bool OpenPeer();
  void ClosePeer();
  void Describe(const SessionInfo& info);
  void ResetDescriptions();
  bool FindHost(SessionDescription& d, uint32_t timeoutMs);
  bool HostSession(SessionDescription& d);
  bool Connect(SessionDescription& d);
  void CancelEnumerations();
  bool PublishLocalPlayer();
  peer::PeerGuid ApplicationGuid() const;
  bool InSession() const { return m_State > kSessionNone; }
  bool IsHostNow() const { return InSession() && m_HostId == m_LocalId && m_LocalId != 0; }
  void ReenterLobbyWhenDue();

  // ---- the pump (NetworkMessages.cpp) ----
  void HandleEntry(const NetPacketHeader& header, const uint8_t* data, NetEntrySource source);
  void HandlePlayerNotice(int32_t playerId);
  void HandlePacket(const NetPacketHeader& header, const uint8_t* data);
  void HandleTerminate();

  // ---- replicated objects and the clock (NetworkObjects.cpp) ----
  // False for a packet type that is not the objects' or the clock's.
  // arrivedMs: when the transport took the packet (os ms).
  bool HandleObjectPacket(NetMessageType type, int32_t sender, const uint8_t* data, int32_t length,
                          uint32_t arrivedMs);
  bool TakeInterfaces(ReplicatedObject& r);
  void PackState(ReplicatedObject& r);
  ReplicatedObject* FindRecord(int32_t owner, int32_t ownerObjectId);
  ReplicatedObject* FindLocalRecord(int32_t objectId);
  void DropRecord(ReplicatedObject& r, bool setRemoved);
  void DropRecordsOf(int32_t playerId);
  void DropAllRecords();
  void SweepRecords();
  void SendCreation(const ReplicatedObject& r, int32_t target);
  void SendRemove(int32_t objectId);
  bool CreateReplica(ReplicatedObject& r);
  void UpdateObjects(float dt);
  void UpdateLocalRecord(ReplicatedObject& r, float dt);
  void UpdateReplica(ReplicatedObject& r);
  void CheckLiveness(ReplicatedObject& r);
  void ResolvePlayerAircraft();
  void ResolveClassIds();
  bool MayCreate(int32_t classId, int32_t length, int32_t sender) const;
  void CountObjectMessage() { ++m_MessagesThisPass; }

  // ---- shared files (NetworkFiles.cpp) ----
  bool HandleFilePacket(NetMessageType type, int32_t sender, const uint8_t* data, int32_t length);
  const SharedFileEntry* FindOrAddShared(const char* name);
  std::string RelativeName(const char* file) const;
  // Rounds of pump and wait until done() holds under the transport lock; false when they ran out.
  bool AwaitFileAnswer(const std::function<bool()>& done);
  int FetchAttempt(const std::string& relative, const char* file, int32_t request);
  int Fetch(const char* file);

  // ---- players and chat (NetworkPlayers.cpp) ----
  NetPlayer* FindPlayer(int32_t id);
  void AddOrUpdatePlayer(int32_t id, const PlayerInfoRecord& record, const std::vector<uint8_t>& data);
  // reason: the transport's (a player left, was lost, or the session ended under everyone).
  void RemovePlayer(int32_t id, int32_t reason);
  void ClearPlayers();
  void UpdateOwnRecord();
  void AddChatLine(const char* text, const NetPlayer* writer);
  void AddAnnouncement(const char* define, const char* name, const char* second = nullptr);
  void SendSystemLine(const char* text);
  std::string Announcement(const char* define, const char* name, const char* second);
  void SendChat(const char* text, int mode);

  os::CriticalSection m_Lock;  // the object lock
  std::unique_ptr<NetPeerClass> m_Transport;
  NetTransportFactory m_TransportFactory = makePeerTransport;
  NetWaits m_Waits;
  peer::PeerSettings m_Settings;
  PlayerInfoRecord m_LocalPlayer{};
  SessionDescription m_Lobby, m_Game;
  StoredSessionInfo m_Info;
  char m_SearchAddress[kMaxSearchAddress + 1] = {};
  int32_t m_HostId = 0;
  int32_t m_LocalId = 0;
  int32_t m_PlayerObjectId = -1;
  int m_State = kSessionNone;
  std::atomic<int32_t> m_ConnectStatus{0};
  bool m_Quiet = false;
  NetMessageHandler m_MessageHandler = nullptr;
  int32_t m_MessageSender = 0;  // while the handler runs
  NetSessionHandler m_SessionHandler = nullptr;
  bool m_SessionDataChanged = false;
  bool m_SessionDataSet = false;  // the caller gave the block's length
  std::vector<uint8_t> m_SessionData;
  // The host's block when it came before this peer's mode set its own (the host sends it at the
  // join); taken by the next netSetSessionData of its length.
  std::vector<uint8_t> m_EarlySessionData;
  std::vector<uint8_t> m_LocalData;

  struct ChatRing {
    bool read = true;
    int oldest = 0;
    int count = 0;
    ChatLineRecord lines[kChatLines] = {};
  } m_Chat;
  std::vector<NetPlayer> m_Players;
  bool m_PlayersChanged = false;

  std::vector<std::unique_ptr<ReplicatedObject>> m_Objects;
  size_t m_CreationScan = 0;
  float m_NextSendTimer = 0.0f;  // the staggered start of new records' send timers
  int m_MessagesThisPass = 0, m_MessagesLastPass = 0;
  NetworkClock m_Clock;
  int32_t m_AircraftClass = -1, m_WeaponClass = -1;  // what a peer may create here
  int32_t m_GroundClasses[3] = {-1, -1, -1};          // what the host alone may create

  os::CriticalSection m_SharedLock;  // the host's table of shared files
  int32_t m_NextSharedId = 1;
  std::vector<SharedFileEntry> m_Shared;

  bool m_FlightRunning = false;
  bool m_StartFlag = false;
  bool m_ObjectSync = false;
  int32_t m_RequestCounter = 1;
  bool m_HostReady = false;
  int m_ReportingType = 0;
  GameStatusReporterClass m_Reporter;
  int m_ReportBasePort = kReportBasePort;
  GameStatusReporterBase* m_ActiveReporter = nullptr;
  void StopReporting();
  void UpdateReporting();

  OBJInterface* m_Obj = nullptr;
  TXTInterface* m_Txt = nullptr;
  CLKInterface* m_Clk = nullptr;
  bool m_TextsLoaded = false;
  int m_DroppedPackets = 0;

  // A lobby that ends under its players (its host left without migration) is entered again,
  // the players one second apart by their ids, so that one hosts it and the others find it:
  // the roster is every player of the lobby but those who left before it ended.
  std::vector<int32_t> m_LobbyRoster;
  int32_t m_LobbyLocalId = 0;  // the local id there, which the end clears before it is seen
  bool m_ReenterLobby = false;
  uint32_t m_ReenterAtMs = 0;
};

}  // namespace netlink
