#include "NetPeer.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "NetRunCoder.h"
#include "Shell.h"

namespace netlink {

namespace {
// The callback lock and the transport the callback serves (none while the peer is closed).
os::CriticalSection g_CallbackLock;
NetPeerClass* g_Target = nullptr;

void setTarget(NetPeerClass* target) {
  os::CriticalLock lock(g_CallbackLock);
  g_Target = target;
}
std::string searchAddress(const peer::PeerEnumHostsResponse& answer) {
  return std::string(answer.searchAddress ? answer.searchAddress : "").substr(0, kMaxTextChars);
}

}  // namespace

NetPeerClass::~NetPeerClass() { Close(); }

bool NetPeerClass::Open(const peer::PeerSettings& settings) {
  os::CriticalLock guard(lock);
  enumerationFinished.Reset();
  hostFound.Reset();
  connectFinished.Reset();
  object = makeTransport();
  int32_t r = object->Initialize(&NetPeerClass::MessageCallback, settings);
  if (r != peer::PeerResult::Ok) {
    shellPrintf("Unable to Initialize Netlink8! <HRESULT: %d>", r);
    object.reset();
    return false;
  }
  peer::PeerCaps caps{};
  object->GetCaps(&caps);
  defaultTimeoutMs = caps.defaultEnumCount * caps.defaultEnumRetryMs * 2;
  spare.Activate();
  main.Activate();
  outgoing.Activate();
  hostId = localId = 0;
  pendingFind = nullptr;
  enumCallback = nullptr;
  initialised = true;
  setTarget(this);
  return true;
}

void NetPeerClass::Close() {
  std::unique_ptr<NetTransport> closing;
  {
    os::CriticalLock guard(lock);
    initialised = false;
    ResetFileTransfer();
    spare.Deactivate();
    main.Deactivate();
    outgoing.Deactivate();
    closing = std::move(object);
    pendingFind = nullptr;
    enumCallback = nullptr;
  }
  {
    os::CriticalLock guard(g_CallbackLock);
    if (g_Target == this) g_Target = nullptr;
  }
  // Outside both locks: closing waits for the peer's thread, which may wait for them.
  if (closing) closing->Close();
}

void NetPeerClass::PostPacket(int32_t target, NetMessageType type, int length, const void* data, uint32_t flags) {
  os::CriticalLock guard(lock);
  if (!initialised) return;
  if (outgoing.Count() >= kQueueSlots) {
    ++earlyFlushes;
    FlushOutgoing();
  }
  NetPacketHeader header{target, kReceivedPacket, int32_t(type), flags, length};
  if (!outgoing.Push(header, static_cast<const uint8_t*>(data), length, NetEntrySource::Packet))
    shellPrintf("...Netlink: a packet of type %d (%d bytes) does not fit a slot coded; not sent.", int(type), length);
}

void NetPeerClass::FlushOutgoing() {
  os::CriticalLock guard(lock);
  if (!initialised || !object) return;
  uint8_t buffer[kSlotBytes];
  NetPacketHeader header;
  NetEntrySource source;
  bool dropped = false;
  while (outgoing.Pop(&header, buffer + kHeaderBytes, &source, &dropped)) {
    int32_t target = header.playerId;
    header.playerId = localId;
    putHeader(buffer, header);
    object->SendTo(uint32_t(target), buffer, uint32_t(kHeaderBytes + header.dataLength), header.sendFlags);
  }
}

void NetPeerClass::MessageCallback(peer::PeerMessageId id, const void* message) {
  os::CriticalLock guard(g_CallbackLock);
  NetPeerClass* t = g_Target;
  if (!t) return;
  switch (id) {
    case peer::PeerMessageId::ConnectComplete: {
      os::CriticalLock transport(t->lock);
      t->connectResult = static_cast<const peer::PeerConnectComplete*>(message)->result;
      t->connectFinished.Set();
      break;
    }
    case peer::PeerMessageId::AsyncOperationComplete: {
      os::CriticalLock transport(t->lock);
      if (static_cast<const peer::PeerAsyncOperationComplete*>(message)->handle == t->enumHandle)
        t->enumerationFinished.Set();
      break;
    }
    case peer::PeerMessageId::CreatePlayer:
    case peer::PeerMessageId::PeerInfo: {
      int32_t player = int32_t(static_cast<const peer::PeerPlayerNotice*>(message)->playerId);
      t->QueueIncoming({player, uint32_t(id), 0, 0, 0}, nullptr, 0, NetEntrySource::Notice);
      break;
    }
    case peer::PeerMessageId::DestroyPlayer: {
      auto* m = static_cast<const peer::PeerDestroyPlayer*>(message);
      // A notice's send flags are free: they carry why the player went.
      t->QueueIncoming({int32_t(m->playerId), uint32_t(id), 0, uint32_t(m->reason), 0}, nullptr, 0,
                       NetEntrySource::Notice);
      break;
    }
    case peer::PeerMessageId::HostMigrate: {
      int32_t host = int32_t(static_cast<const peer::PeerHostMigrate*>(message)->newHostId);
      t->QueueIncoming({host, uint32_t(id), 0, 0, 0}, nullptr, 0, NetEntrySource::Notice);
      break;
    }
    case peer::PeerMessageId::TerminateSession:
      t->QueueIncoming({0, uint32_t(id), 0, 0, 0}, nullptr, 0, NetEntrySource::Notice);
      break;
    case peer::PeerMessageId::EnumHostsResponse:
      t->OnEnumAnswer(*static_cast<const peer::PeerEnumHostsResponse*>(message));
      break;
    case peer::PeerMessageId::Receive:
      t->OnReceive(*static_cast<const peer::PeerReceive*>(message));
      break;
  }
}

void NetPeerClass::QueueIncoming(const NetPacketHeader& header, const uint8_t* data, int length, NetEntrySource source) {
  os::CriticalLock guard(lock);
  NetMessageQueueClass& queue = main.Count() >= kQueueSlots ? spare : main;
  // With both full the entry is lost; the count tells the tests and the log.
  if (!queue.Push(header, data, length, source)) ++drops.queuesFull;
}

void NetPeerClass::OnReceive(const peer::PeerReceive& received) {
  if (received.size < uint32_t(kHeaderBytes)) {
    os::CriticalLock guard(lock);
    ++drops.shortPackets;
    return;
  }
  NetPacketHeader header = getHeader(received.data);
  int coded = int(received.size) - kHeaderBytes;
  // The coded length is bounded before anything is copied: it must be what came.
  if (header.dataLength != coded || coded > kSlotDataBytes) {
    os::CriticalLock guard(lock);
    ++drops.shortPackets;
    return;
  }
  switch (NetMessageType(header.type)) {
    case NetMessageType::FileCheckReply:
    case NetMessageType::FileReply:
    case NetMessageType::Block: {
      // Taken here: the requester waits holding the object lock, so the pump cannot take them.
      uint8_t plain[kSlotDataBytes];
      long n = netDecodeRuns(plain, sizeof plain, received.data + kHeaderBytes, size_t(coded));
      os::CriticalLock guard(lock);
      if (n < 0 || hostId == 0 || int32_t(received.senderId) != hostId) {
        ++drops.unhandledAnswers;
        return;
      }
      OnFileAnswer(NetMessageType(header.type), plain, int(n));
      return;
    }
    case NetMessageType::BlockMissing: {
      os::CriticalLock guard(lock);
      return;
    }
    default:
      break;
  }
  // The sender is the player the transport proved; the message id says it is a packet,
  // whatever the packet wrote in either field.
  header.playerId = int32_t(received.senderId);
  header.messageId = kReceivedPacket;
  // The clock's exchange is timed from here, not from the pump that handles it a frame later.
  header.sendFlags = os::osTimeMs();
  QueueIncoming(header, received.data + kHeaderBytes, coded, NetEntrySource::Packet);
}

void NetPeerClass::ResetFileTransfer() {
  os::CriticalLock guard(lock);
  files = NetFileTransfer{};
}

void NetPeerClass::OnFileAnswer(NetMessageType type, const uint8_t* data, int length) {
  auto word = [&](int at) { return getWord(data + at); };
  NetFileTransfer& f = files;
  switch (type) {
    case NetMessageType::FileCheckReply:
      if (length < 8) break;
      f.checkAnswerRequest = word(0);
      f.checkAnswerMatch = word(4);
      fileAnswer.Set();
      return;
    case NetMessageType::FileReply:
      if (length < 12) break;
      f.fetchAnswerRequest = word(0);
      f.fetchAnswerTransfer = word(4);
      f.fetchAnswerSize = word(8);
      fileAnswer.Set();
      return;
    case NetMessageType::Block: {
      if (length < 8 || f.fetchState == 0 || f.blocks.empty() || word(0) != f.transferId) break;
      int32_t index = word(4);
      if (index < 0 || size_t(index) >= f.arrived.size() || f.arrived[size_t(index)]) break;
      // Only what came, and the block counts only when all of its part of the file came.
      size_t offset = size_t(index) * kFileBlockBytes;
      size_t needed = std::min<size_t>(kFileBlockBytes, size_t(f.transferSize) - offset);
      if (size_t(length - 8) < needed) break;
      std::memcpy(f.blocks.data() + offset, data + 8, needed);
      f.arrived[size_t(index)] = 1;
      fileAnswer.Set();
      return;
    }
    default:
      break;
  }
  ++drops.unhandledAnswers;
}

void NetPeerClass::OnEnumAnswer(const peer::PeerEnumHostsResponse& answer) {
  const peer::PeerApplicationDesc& desc = *answer.desc;
  os::CriticalLock guard(lock);
  if (SessionDescription* find = pendingFind) {
    bool take = (find->name.empty() && desc.sessionName != kLobbySessionName) || desc.sessionName == find->name;
    if (!take) return;
    find->desc = desc;
    find->name = desc.sessionName;
    find->hostAddress = answer.hostAddress;
    find->deviceAddress = answer.deviceAddress;
    find->address = searchAddress(answer);
    // Answers never carry a password: a joiner proves it knows one.
    find->password.clear();
    pendingFind = nullptr;
    hostFound.Set();
    return;
  }
  NetSessionFoundCallback callback = enumCallback;
  if (!callback || answer.handle != enumHandle || desc.sessionName == kLobbySessionName) return;
  SessionReservedData reserved;
  if (!parseReservedData(desc.reserved, &reserved)) {
    ++drops.unhandledAnswers;
    return;
  }
  std::string name = desc.sessionName.substr(0, kMaxTextChars);
  // The address a join finds this host at again; the game link answers no search.
  std::string address = searchAddress(answer);
  SessionInfo info{};
  info.version = reserved.version;
  info.sessionName = name.c_str();
  info.address = address.c_str();
  info.password = nullptr;
  info.passwordFlag = reserved.passwordFlag;
  info.gameType = reserved.gameType;
  info.maxPlayers = int32_t(desc.maxPlayers);
  info.currentPlayers = int32_t(desc.currentPlayers);
  info.sessionState = reserved.sessionState;
  info.extraData = reserved.extra.empty() ? nullptr : reserved.extra.data();
  info.extraLength = int32_t(reserved.extra.size());
  // Its texts are gone when it returns: the callback copies what it keeps.
  callback(&info);
}

}  // namespace netlink
