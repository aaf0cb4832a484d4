// The transport object of the layer: the peer object (platform/peer), the events its
// completions set, the three message queues and the message callback that fills them.
//
// Locks: the transport lock here, each queue's own, and the module's callback lock, which the
// callback takes for its whole run. The callback runs on the peer object's thread and never
// takes the layer's object lock.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "NetEvent.h"
#include "NetMessageQueue.h"
#include "NetPacket.h"
#include "NetSession.h"
#include "NetTransport.h"
#include "Os.h"
#include "Peer.h"
#include "interfaces/net.h"

namespace netlink {

constexpr int kFileBlockBytes = 512;
constexpr int kFileNameBytes = 260;
// The largest shared file a player fetches: what the Parts share (type lists, aircraft data)
// is far smaller, and a host's answer must not make it allocate gigabytes.
constexpr int32_t kMaxSharedFileBytes = 8 << 20;

// The requesting side of the shared files: its answers arrive on the transport's thread.
struct NetFileTransfer {
  int checkState = 0;  // 0 idle, 1 waiting, 2 match, 3 no match
  int32_t checkRequest = -1;
  int fetchState = 0;  // 0 idle, 1 waiting, 2 answer with a file, 3 answer without one
  int32_t fetchRequest = -1;
  int32_t checkAnswerRequest = -1, checkAnswerMatch = 0;
  int32_t fetchAnswerRequest = -1, fetchAnswerTransfer = -1, fetchAnswerSize = 0;
  int32_t transferId = -1, transferSize = 0;
  std::vector<uint8_t> blocks;
  std::vector<int32_t> arrived;
};

// What the transport dropped, for the logs and the tests.
struct NetDropCounts {
  int shortPackets = 0;    // shorter than the header, or a coded length that does not add up
  int queuesFull = 0;
  int unhandledAnswers = 0;
};

class NetPeerClass {
 public:
  ~NetPeerClass();
  // Opens the peer: the queues and the peer object; false (left closed) on failure, reported.
  bool Open(const peer::PeerSettings& settings);
  // Closes it; no callback reaches the layer afterwards. Not with the transport lock held.
  void Close();

  // Under the transport lock, when open: a packet for target (0: every player).
  void PostPacket(int32_t target, NetMessageType type, int length, const void* data, uint32_t flags);
  // Sends every posted packet.
  void FlushOutgoing();
  // The shared files' request state goes with the host. Under the transport lock.
  void ResetFileTransfer();

  os::CriticalSection lock;  // the transport lock
  bool initialised = false;
  uint32_t defaultTimeoutMs = 0;  // enumeration count x retry interval x 2
  int32_t hostId = 0;
  int32_t localId = 0;
  SessionDescription* pendingFind = nullptr;
  NetEvent enumerationFinished, hostFound, connectFinished;
  int32_t connectResult = peer::PeerResult::Unfinished;
  NetSessionFoundCallback enumCallback = nullptr;
  uint32_t enumHandle = 0;
  uint32_t connectHandle = 0;
  NetMessageQueueClass spare{false}, main{false}, outgoing{true};
  std::unique_ptr<NetTransport> object;
  NetTransportFactory makeTransport = makePeerTransport;  // the tests hand in their own
  NetDropCounts drops;
  NetFileTransfer files;
  NetEvent fileAnswer;  // set by each answer of the host to a file request
  int earlyFlushes = 0;  // posts that found the outgoing queue full and flushed it first

  // The callback handed to the peer object.
  static void MessageCallback(peer::PeerMessageId id, const void* message);

 private:
  void OnEnumAnswer(const peer::PeerEnumHostsResponse& answer);
  void OnReceive(const peer::PeerReceive& received);
  void OnFileAnswer(NetMessageType type, const uint8_t* data, int length);
  void QueueIncoming(const NetPacketHeader& header, const uint8_t* data, int length, NetEntrySource source);
};

}  // namespace netlink
