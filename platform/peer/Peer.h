// Peer-to-peer sessions over UDP (ENet): one host offers a session, others find it by
// enumeration and join it; every player reaches every other directly (a full mesh), and when
// the host leaves a session that allows it, the player with the lowest id takes its place.
//
// Each PeerObject runs one service thread that owns its ENet host and its discovery sockets.
// Calls from other threads take the object's one lock, never wait on the service thread while
// holding it, and every notice (the message ids below) is delivered to the callback on the
// service thread, in the order the events happened, with no lock of the object held.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace peer {

struct PeerGuid {
  uint8_t bytes[16] = {};
  bool operator==(const PeerGuid&) const = default;
};

// The notices, by the message ids the network layer keeps in its queue entries.
enum class PeerMessageId : uint32_t {
  AsyncOperationComplete = 0xFFFF0003,  // PeerAsyncOperationComplete (enumerations)
  ConnectComplete = 0xFFFF0005,         // PeerConnectComplete
  CreatePlayer = 0xFFFF0007,            // PeerPlayerNotice
  DestroyPlayer = 0xFFFF0009,           // PeerDestroyPlayer
  EnumHostsResponse = 0xFFFF000B,       // PeerEnumHostsResponse
  HostMigrate = 0xFFFF000D,             // PeerHostMigrate
  PeerInfo = 0xFFFF0010,                // PeerPlayerNotice: the player's name or data changed
  Receive = 0xFFFF0011,                 // PeerReceive
  TerminateSession = 0xFFFF0016,        // PeerTerminateSession
};
static_assert(uint32_t(PeerMessageId::Receive) == 0xFFFF0011u);
static_assert(uint32_t(PeerMessageId::TerminateSession) == 0xFFFF0016u);

// Results: 0 success, negative failures.
namespace PeerResult {
constexpr int32_t code(uint32_t value) { return static_cast<int32_t>(value); }
constexpr int32_t Ok = 0;
constexpr int32_t Cancelled = code(0x80158010);        // the caller cancelled the operation
constexpr int32_t InvalidParam = code(0x80158020);
constexpr int32_t InvalidPlayer = code(0x80158030);    // no such player in the session
constexpr int32_t NotConnected = code(0x80158040);     // not in a session
constexpr int32_t AlreadyConnected = code(0x80158050);  // hosting, joining or joined already
constexpr int32_t NotInitialized = code(0x80158060);
constexpr int32_t HostNotFound = code(0x80158070);     // nothing answered at the address
constexpr int32_t InvalidPassword = code(0x80158080);
constexpr int32_t SessionFull = code(0x80158090);
constexpr int32_t HostRejected = code(0x801580A0);     // refused for another reason
constexpr int32_t TimedOut = code(0x801580B0);
constexpr int32_t NetworkFailure = code(0x801580C0);   // a socket could not be made or bound
constexpr int32_t ConnectionLost = code(0x801580D0);
constexpr int32_t InvalidHandle = code(0x801580E0);    // no running operation has that handle
constexpr int32_t InvalidApplication = code(0x801580F0);  // the host runs another application
constexpr int32_t BufferTooSmall = code(0x80158100);
constexpr int32_t StillConnecting = code(0x80158150);  // the player has not finished joining
// What a connect result holds before its completion has come.
constexpr int32_t Unfinished = code(0x80158630);
}  // namespace PeerResult
static_assert(PeerResult::StillConnecting == int32_t(0x80158150u));
static_assert(PeerResult::BufferTooSmall == int32_t(0x80158100u));
static_assert(PeerResult::Unfinished == int32_t(0x80158630u));

// Send flags.
constexpr uint32_t kSendGuaranteed = 0x08;     // reliable; in order unless also non-sequential
constexpr uint32_t kSendNonSequential = 0x10;  // may arrive in any order
constexpr uint32_t kSendNoLoopback = 0x20;     // a send to all skips the sender
constexpr uint32_t kSendPriorityHigh = 0x80;
constexpr uint32_t kSendPriorityLow = 0x100;
static_assert((kSendGuaranteed | kSendNoLoopback | kSendPriorityHigh) == 168);
static_assert((kSendNonSequential | kSendNoLoopback) == 48);

// Session flags of an application description.
constexpr uint32_t kSessionMigrateHost = 0x04;
constexpr uint32_t kSessionNoDirectory = 0x40;  // accepted, means nothing here
constexpr uint32_t kSessionRequirePassword = 0x80;
// The host refuses every join (HostRejected): a launched game takes no one new, whatever a
// joiner made of its description.
constexpr uint32_t kSessionJoinsClosed = 0x1000;

// Player flags of GetPeerInfo.
constexpr uint32_t kPlayerLocal = 0x02;
constexpr uint32_t kPlayerHost = 0x04;

// CancelAsyncOperation flags: with none the handle names the operation.
constexpr uint32_t kCancelConnect = 0x01;
constexpr uint32_t kCancelEnumerations = 0x02;

// An enumeration count or time-out that never ends (until cancelled).
constexpr uint32_t kInfinite = 0xFFFFFFFFu;
constexpr uint32_t kAllPlayers = 0;
constexpr uint32_t kMaxSendBytes = 8192;
constexpr uint32_t kMaxReservedBytes = 8192;
constexpr uint32_t kMaxPeerDataBytes = 8192;
constexpr uint32_t kMaxNameBytes = 255;
constexpr uint32_t kMaxPlayers = 64;
constexpr uint16_t kDefaultDiscoveryPort = 6073;

struct PeerCaps {
  uint32_t defaultEnumCount;
  uint32_t defaultEnumRetryMs;
  uint32_t defaultEnumTimeoutMs;  // how long answers are awaited after the last query
  uint32_t defaultConnectTimeoutMs;
};

struct PeerApplicationDesc {
  uint32_t flags = 0;         // kSession...
  PeerGuid instance;          // made by Host; kept by SetApplicationDesc when left zero
  PeerGuid application;
  uint32_t maxPlayers = 0;    // 0: no limit; the host counts itself
  uint32_t currentPlayers = 0;  // filled in answers
  std::string sessionName;
  // The host's password (with kSessionRequirePassword) or the one a joiner gives. Never sent,
  // never in an answer: a joiner proves it knows it.
  std::string password;
  std::vector<uint8_t> reserved;  // carried to every enumerator
};

struct PeerPlayerInfo {
  std::string name;
  std::vector<uint8_t> data;
  uint32_t playerFlags = 0;  // kPlayerLocal, kPlayerHost
};

// ---- notices -----------------------------------------------------------------------------

struct PeerAsyncOperationComplete {
  uint32_t handle;
  int32_t result;  // Ok when it ran its course, Cancelled
};
struct PeerConnectComplete {
  uint32_t handle;
  int32_t result;
};
struct PeerPlayerNotice {
  uint32_t playerId;
};
struct PeerDestroyPlayer {
  uint32_t playerId;
  // Ok: left; ConnectionLost: timed out; NotConnected: the session ended, here or under that
  // player
  int32_t reason;
};
struct PeerEnumHostsResponse {
  uint32_t handle;                // of the enumeration
  const char* hostAddress;        // "a.b.c.d:port", what Connect takes
  const char* deviceAddress;      // the local address the answer came in on
  const PeerApplicationDesc* desc;  // password always empty
  uint32_t roundTripMs;
  // Where this host answers a search: its dotted address, with ":port" only when it answered
  // on another port than this object's discovery port. What EnumHosts takes to ask it again.
  const char* searchAddress;
};
struct PeerHostMigrate {
  uint32_t newHostId;
};
struct PeerReceive {
  uint32_t senderId;  // the player the data came from, as the link proved it
  const uint8_t* data;  // valid during the callback
  uint32_t size;
};
struct PeerTerminateSession {
  int32_t reason;
};

// message points at the record the id names.
using PeerCallback = std::function<void(PeerMessageId id, const void* message)>;

// ---- settings ------------------------------------------------------------------------------

// Makes unreliable sends misbehave, for tests: each percentage is of the unreliable packets.
struct PeerFaults {
  uint32_t dropPercent = 0;
  uint32_t delayPercent = 0;
  uint32_t delayMs = 0;
  uint32_t reorderPercent = 0;  // held back and sent after the next one to the same player
  uint32_t seed = 1;
};

struct PeerSettings {
  uint16_t discoveryPort = kDefaultDiscoveryPort;  // where hosts listen for enumerations
  std::string bindAddress;                          // empty: every interface
  std::string broadcastAddress = "255.255.255.255";
  uint32_t linkTimeoutMinMs = 5000;  // a link is lost after this long without an answer...
  uint32_t linkTimeoutMaxMs = 30000;  // ...and at the latest after this long
  PeerFaults faults;
  // The object's own reports (dropped datagrams, at most one line a second). May be empty.
  std::function<void(const char* line)> log;
};

// "port=<n> bind=<ip> broadcast=<ip> timeout=<min>[,<max>] drop=<%> delay=<%>,<ms>
// reorder=<%> seed=<n>", separated by spaces or semicolons; keys not given keep their value.
bool peerParseSettings(const char* text, PeerSettings* settings, std::string* error);

struct PeerStats {
  uint64_t notOurs = 0;       // datagrams or packets of another protocol
  uint64_t truncated = 0;
  uint64_t oversize = 0;
  uint64_t unknownPeer = 0;   // from no link this object has, or one not yet proven
  uint64_t malformed = 0;     // ours, but fields that do not add up
  uint64_t otherApplication = 0;  // enumerations of another application
  uint64_t joinsRefused = 0;
  uint64_t faultsApplied = 0;
};

// ---- the peer object -------------------------------------------------------------------------

class PeerObject {
 public:
  PeerObject();
  ~PeerObject();  // closes
  PeerObject(const PeerObject&) = delete;
  PeerObject& operator=(const PeerObject&) = delete;

  // Starts the service thread. Once per object.
  int32_t Initialize(PeerCallback callback, const PeerSettings& settings = PeerSettings());
  int32_t GetCaps(PeerCaps* out);

  // Offers a session on the device address ("" or "a.b.c.d[:port]"; port 0 or none: any).
  // Returns once the host's own CreatePlayer notice has been delivered, so it must not be
  // called holding a lock that the callback takes.
  int32_t Host(const PeerApplicationDesc& desc, const std::string& deviceAddress);
  // Looks for sessions of the application: broadcast when hostAddress is empty, else at
  // "host[:port]" (port: the discovery port). count and timeoutMs may be kInfinite; 0 takes
  // the defaults. Answers come as EnumHostsResponse, the end as AsyncOperationComplete, which
  // also comes after a cancel.
  int32_t EnumHosts(const PeerGuid& application, const std::string& hostAddress, uint32_t count,
                    uint32_t retryMs, uint32_t timeoutMs, uint32_t* handle);
  // flags 0: the operation with that handle; kCancelEnumerations: every enumeration;
  // kCancelConnect: the connect. InvalidHandle when nothing was cancelled.
  int32_t CancelAsyncOperation(uint32_t handle, uint32_t flags);
  // Joins the session at hostAddress (an answer's). ConnectComplete comes within timeoutMs
  // (0: the default); before an Ok one, the CreatePlayer notices of this player, the host and
  // every other player.
  int32_t Connect(const PeerApplicationDesc& desc, const std::string& hostAddress,
                  const std::string& deviceAddress, uint32_t timeoutMs, uint32_t* handle);
  // target: a player id, or kAllPlayers. At most kMaxSendBytes.
  int32_t SendTo(uint32_t target, const void* data, uint32_t size, uint32_t flags);
  // The local player's name and data; published to the session when in one.
  int32_t SetPeerInfo(const std::string& name, const void* data, uint32_t size);
  // StillConnecting for a player who has not finished joining.
  int32_t GetPeerInfo(uint32_t playerId, PeerPlayerInfo* out);
  // The host only: what later enumerations and joins see.
  int32_t SetApplicationDesc(const PeerApplicationDesc& desc);
  int32_t GetApplicationDesc(PeerApplicationDesc* out);
  // "a.b.c.d:port" of this object's session socket; NotConnected before Host or Connect.
  int32_t GetLocalAddress(std::string* out);
  // Leaves the session (the others see this player go at once) and stops the thread. No
  // notice comes after it returns. Not from the callback: InvalidParam there.
  int32_t Close();

  PeerStats GetStats();

  class Impl;

 private:
  std::unique_ptr<Impl> m_Impl;
};

}  // namespace peer
