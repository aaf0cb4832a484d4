// The inside of a PeerObject. One lock (m_Lock) guards everything here; the service thread
// holds it while it works the ENet host and the sockets, and lets it go to deliver notices.
// ENet is called only with the lock held.
#pragma once
#include <enet/enet.h>
#include <netinet/in.h>
#include <poll.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <thread>
#include <vector>

#include "Peer.h"
#include "PeerWire.h"

namespace peer {

using Clock = std::chrono::steady_clock;

constexpr uint32_t kDefaultEnumCount = 4;
constexpr uint32_t kDefaultEnumRetryMs = 500;
constexpr uint32_t kDefaultEnumTimeoutMs = 1500;
constexpr uint32_t kDefaultConnectTimeoutMs = 10000;
// How long a link may take to prove who is on it, and a joiner to finish at every player.
constexpr uint32_t kHandshakeMs = 10000;
constexpr uint32_t kPendingPlayerMs = 20000;
constexpr uint32_t kServiceTickMs = 10;
constexpr uint32_t kLeaveMs = 500;  // the longest Close waits for the links to close
constexpr uint32_t kLeaveData = 1;  // ENet's disconnect data of a player who leaves on purpose
constexpr uint32_t kEndData = 2;    // ...and of one whose session ended under it
constexpr size_t kEnetPeers = kMaxPlayers + 8;  // every player, and a few links still proving themselves
constexpr size_t kChannels = 4;  // control, then the three priorities

// One reference to an ENet packet, which ENet frees when the last one goes: a packet sent to
// several players is made once.
class PacketRef {
 public:
  PacketRef() = default;
  explicit PacketRef(ENetPacket* packet) : m_Packet(packet) {
    if (m_Packet) ++m_Packet->referenceCount;
  }
  PacketRef(PacketRef&& other) noexcept : m_Packet(other.m_Packet) { other.m_Packet = nullptr; }
  PacketRef& operator=(PacketRef&& other) noexcept {
    if (this != &other) {
      Reset();
      m_Packet = other.m_Packet;
      other.m_Packet = nullptr;
    }
    return *this;
  }
  ~PacketRef() { Reset(); }
  ENetPacket* Get() const { return m_Packet; }
  void Reset() {
    if (m_Packet && --m_Packet->referenceCount == 0) enet_packet_destroy(m_Packet);
    m_Packet = nullptr;
  }

 private:
  ENetPacket* m_Packet = nullptr;
};

class PeerObject::Impl {
 public:
  Impl();
  ~Impl();

  // ---- the API (PeerObject.cpp); each takes the lock ----
  int32_t Initialize(PeerCallback callback, const PeerSettings& settings);
  int32_t Host(const PeerApplicationDesc& desc, const std::string& deviceAddress);
  int32_t EnumHosts(const PeerGuid& application, const std::string& hostAddress, uint32_t count,
                    uint32_t retryMs, uint32_t timeoutMs, uint32_t* handle);
  int32_t CancelAsyncOperation(uint32_t handle, uint32_t flags);
  int32_t Connect(const PeerApplicationDesc& desc, const std::string& hostAddress,
                  const std::string& deviceAddress, uint32_t timeoutMs, uint32_t* handle);
  int32_t SendTo(uint32_t target, const void* data, uint32_t size, uint32_t flags);
  int32_t SetPeerInfo(const std::string& name, const void* data, uint32_t size);
  int32_t GetPeerInfo(uint32_t playerId, PeerPlayerInfo* out);
  int32_t SetApplicationDesc(const PeerApplicationDesc& desc);
  int32_t GetApplicationDesc(PeerApplicationDesc* out);
  int32_t GetLocalAddress(std::string* out);
  int32_t Close();
  PeerStats GetStats();

  // ENet's raw-datagram hook: counts what ENet itself would drop without a word.
  int Intercept(ENetHost* host);
  void CountReceiveError();

 private:
  struct Link {
    enum class Step { Connecting, AwaitChallenge, AwaitJoinOrHello, AwaitWelcome, AwaitHelloAck, Up, Closing };
    ENetPeer* enet = nullptr;
    Step step = Step::Connecting;
    bool outgoing = false;
    bool toHost = false;   // the join link
    uint32_t playerId = 0;  // proven once Up; on an outgoing link the player we asked for
    uint8_t challenge[wire::kNonceBytes] = {};   // what we asked the other side to prove
    uint8_t helloNonce[wire::kNonceBytes] = {};  // what we asked a player to prove back
    Clock::time_point deadline;
    std::vector<uint8_t> heldHello;  // a Hello that came before the host's Expect
  };

  struct Player {
    enum class State { Expected, Linked, In };
    uint32_t id = 0;
    std::string name;
    std::vector<uint8_t> data;
    uint32_t ip = 0;
    uint16_t port = 0;
    uint8_t token[wire::kTokenBytes] = {};
    State state = State::Expected;
    bool sentIn = false;  // it told us it has finished joining
    bool fromWelcome = false;  // in the host's list when we joined: our join waits for it
    Link* link = nullptr;
    Clock::time_point deadline;
  };

  enum class Role { Idle, Joining, InSession };

  struct JoinState {
    uint32_t handle = 0;
    Clock::time_point deadline;
    Link* hostLink = nullptr;
    PeerApplicationDesc desc;
    bool connected = false;  // the host's ENet answered
    bool welcomed = false;
    int32_t refusal = 0;
  };

  struct Enumeration {
    uint32_t handle = 0;
    PeerGuid application;
    uint64_t nonce = 0;
    sockaddr_in target{};
    uint32_t count = 0, sent = 0, retryMs = 0, timeoutMs = 0;
    Clock::time_point nextSend, lastSend;
    bool cancelled = false;
  };

  struct Notice {
    explicit Notice(PeerMessageId kind) : id(kind) {}
    PeerMessageId id;
    uint32_t value = 0;  // handle, player id or new host id
    int32_t result = 0;
    std::vector<uint8_t> data;
    // A received packet is handed on as ENet gave it: its data start at offset.
    std::unique_ptr<ENetPacket, void (*)(ENetPacket*)> packet{nullptr, enet_packet_destroy};
    size_t offset = 0;
    std::string hostAddress, deviceAddress, searchAddress;
    PeerApplicationDesc desc;
    uint32_t roundTripMs = 0;
  };

  struct HeldPacket {
    uint32_t target = 0;
    uint8_t channel = 0;
    PacketRef packet;
    Clock::time_point due;
    bool untilNext = false;  // reordered: goes after the next packet to the same player
  };

  // What the last wait saw ready, by descriptor.
  struct Readiness {
    pollfd fds[5];
    int count = 0;
    bool Readable(int fd) const;
  };

  // ---- the service thread (PeerService.cpp) ----
  void Run();
  void ServiceOnce(const Readiness& ready, std::vector<Notice>* deliver);
  void Deliver(std::vector<Notice>& notices);
  void Wake();
  void Queue(Notice notice);
  void QueuePlayerNotice(PeerMessageId id, uint32_t playerId, int32_t result = 0);
  void HandleEvent(const ENetEvent& event);
  void HandleConnect(ENetPeer* enet, uint32_t data);
  void HandleReceive(ENetPeer* enet, const uint8_t* data, size_t length);
  ENetPacket* m_Receiving = nullptr;  // the packet HandleReceive works on; HandleData may keep it
  void RunTimers(Clock::time_point now);
  void LogStats(Clock::time_point now);
  int PollTimeoutMs(Clock::time_point now) const;

  // Closes every link, waiting (a bounded time) for the last packets to be acknowledged.
  void Leave();

  // ---- links and players (PeerSession.cpp) ----
  bool EnsureHost(const std::string& deviceAddress, int32_t* result);
  Link* OpenLink(uint32_t ip, uint16_t port, uint32_t playerId, bool toHost);
  Link* AcceptLink(ENetPeer* enet);
  Link* AddLink(ENetPeer* enet, Link::Step step);
  void SendControl(Link* link, const std::vector<uint8_t>& bytes);
  void Disconnect(Link* link, uint32_t data);
  void ForgetLink(Link* link);
  void HandleChallenge(Link* link, const uint8_t* body, size_t length);
  void HandleJoin(Link* link, const uint8_t* body, size_t length);
  void Refuse(Link* link, int32_t result);
  void HandleWelcome(Link* link, const uint8_t* body, size_t length);
  void HandleExpect(Link* link, const uint8_t* body, size_t length);
  void HandleHello(Link* link, const uint8_t* body, size_t length);
  void HandleHelloAck(Link* link, const uint8_t* body, size_t length);
  void HandleIn(Link* link);
  void HandleInfo(Link* link, const uint8_t* body, size_t length);
  void HandleDesc(Link* link, const uint8_t* body, size_t length);
  void HandleDrop(Link* link, const uint8_t* body, size_t length);
  void HandleData(Link* link, const uint8_t* body, size_t length);
  void HandleLinkLost(uint32_t playerId, bool toHost, uint32_t data);
  void CheckJoinComplete();
  void CompleteJoin();
  // why: what the log says of a join that failed.
  void FinishJoin(int32_t result, const char* why);
  void Admit(Player& player);
  void RemovePlayer(uint32_t id, int32_t reason);
  void HostLeft(uint32_t oldHost);
  void BecomeHost();
  void EndSession(int32_t reason);
  void ResetSession(uint32_t disconnectData = kLeaveData);
  uint32_t NextPlayerId();
  bool IsHost() const { return m_Role == Role::InSession && m_LocalId == m_HostId; }
  Player* FindPlayer(uint32_t id);
  void SendData(Player& player, uint8_t channel, ENetPacket* packet);
  void SendNow(Player& player, uint8_t channel, ENetPacket* packet);
  void ReleaseHeld(uint32_t target, Clock::time_point now, bool afterSend);
  void ApplyDesc(const PeerApplicationDesc& desc, const uint8_t verifier[kHashBytes]);

  // ---- discovery (PeerDiscovery.cpp) ----
  bool EnsureQuerySocket();
  bool OpenListenSockets();
  void CloseSockets();
  void ReadListenSocket(int fd);
  // One datagram into m_Datagram; its whole length (more than the buffer when cut), -1 none.
  long ReceiveDatagram(int fd, sockaddr_in* from);
  // The next datagram of the wanted kind; the others are counted and dropped. False: none left.
  bool ReadDatagram(int fd, wire::DatagramKind wanted, sockaddr_in* from, wire::Query* query, wire::Answer* answer);
  void ReadQuerySocket();
  void RunEnumerations(Clock::time_point now);
  void SendQuery(Enumeration& e, Clock::time_point now);

  std::mutex m_Lock;
  std::condition_variable m_DeliveredSignal;
  PeerCallback m_Callback;
  PeerSettings m_Settings;
  bool m_Initialized = false;
  bool m_Closed = false;
  bool m_Stop = false;
  std::thread m_Thread;
  int m_WakeFd = -1;

  ENetHost* m_Host = nullptr;
  bool m_MoreEvents = false;  // the last pass stopped to deliver before ENet had given all
  Clock::time_point m_LastEnetService;
  std::vector<std::unique_ptr<Link>> m_Links;

  Role m_Role = Role::Idle;
  uint32_t m_LocalId = 0;
  uint32_t m_HostId = 0;
  uint32_t m_HighestId = 0;
  std::string m_LocalName;
  std::vector<uint8_t> m_LocalData;
  PeerApplicationDesc m_Desc;  // password always empty: m_Verifier stands for it
  uint8_t m_Verifier[kHashBytes] = {};
  std::map<uint32_t, Player> m_Players;  // every other player, by id
  std::optional<JoinState> m_Join;

  std::vector<Enumeration> m_Enums;
  int m_QuerySocket = -1;
  int m_ListenSockets[2] = {-1, -1};
  uint32_t m_NextHandle = 1;
  std::vector<uint8_t> m_Datagram;

  std::vector<Notice> m_Notices;
  uint64_t m_NoticesQueued = 0;
  uint64_t m_NoticesDelivered = 0;

  std::vector<HeldPacket> m_Held;
  std::mt19937 m_FaultRandom;

  PeerStats m_Stats;
  PeerStats m_LoggedStats;
  Clock::time_point m_LastLog;
};

// Fresh random bytes from the system, for nonces, tokens, ids and instances.
void randomBytes(void* out, size_t length);

}  // namespace peer
