// The pump: every queued entry, handled by where it came from (a notice of the transport or a
// packet of a player) on the caller's thread, and the received packets by their type.
#include <cstring>

#include "NetworkLayer.h"
#include "Shell.h"

namespace netlink {

namespace {
constexpr int kPeerInfoTries = 50;
constexpr int kPeerInfoRetryMs = 10;


// The shortest body each type's fields need; 0: a type the layer has no handler for yet.
int minimumLength(int32_t type) {
  switch (NetMessageType(type)) {
    case NetMessageType::PlayerData:
    case NetMessageType::SessionData:
    case NetMessageType::StartFlag:
    case NetMessageType::ChatSystem:
    case NetMessageType::ChatPlayer:
    case NetMessageType::Ready:
    case NetMessageType::HostReady:
      return 1;
    case NetMessageType::InFlight:
      return 1;
    case NetMessageType::SessionState:
    case NetMessageType::GameMessage:
    case NetMessageType::ObjectRemove:
    case NetMessageType::PlayerObject:
    case NetMessageType::LargeBlockRequest:
      return 4;
    case NetMessageType::ClockRequest:
    case NetMessageType::ClockReply:
    case NetMessageType::ObjectState:
    case NetMessageType::ObjectSmallBlock:
    case NetMessageType::ObjectLargeBlock:
      return 8;
    case NetMessageType::ObjectMessage:
      return 12;
    case NetMessageType::FileCheck:
      return 12 + kFileNameBytes;
    case NetMessageType::FileRequest:
      return 4 + kFileNameBytes;
    case NetMessageType::BlockRequest:
      return 8;
    case NetMessageType::ObjectCreate:
      return 16;
    default:
      return 0;
  }
}

// What only the host may tell the others.
bool hostOnly(int32_t type) {
  switch (NetMessageType(type)) {
    case NetMessageType::SessionState:
    case NetMessageType::SessionData:
    case NetMessageType::StartFlag:
    case NetMessageType::ChatSystem:
    case NetMessageType::HostReady:
      return true;
    default:
      return false;
  }
}
}  // namespace

void NetworkLayerClass::PumpMessages() {
  NetPeerClass* t = m_Transport.get();
  if (!t || !t->initialised) return;
  t->FlushOutgoing();
  // Its own buffer each time: a handler called from here may pump again.
  uint8_t data[kSlotDataBytes];
  for (NetMessageQueueClass* queue : {&t->main, &t->spare}) {
    NetPacketHeader header;
    NetEntrySource source;
    bool dropped = false;
    while (t->initialised && queue->Pop(&header, data, &source, &dropped)) {
      if (dropped) {
        // Runs that expand past a slot, or a run byte without its count.
        ++m_DroppedPackets;
        shellPrintf("...Netlink: a packet of type %d from player %d does not decode; dropped.", header.type,
                    header.playerId);
        continue;
      }
      // A handler is not told the length: past what came it reads zeros, never the bytes of
      // an earlier packet, perhaps another player's.
      std::memset(data + header.dataLength, 0, size_t(kSlotDataBytes - header.dataLength));
      HandleEntry(header, data, source);
    }
  }
  t->FlushOutgoing();
}

void NetworkLayerClass::HandleEntry(const NetPacketHeader& header, const uint8_t* data, NetEntrySource source) {
  if (source == NetEntrySource::Packet) return HandlePacket(header, data);
  NetPeerClass& t = *m_Transport;
  switch (peer::PeerMessageId(header.messageId)) {
    case peer::PeerMessageId::CreatePlayer:
    case peer::PeerMessageId::PeerInfo:
      HandlePlayerNotice(header.playerId);
      break;
    case peer::PeerMessageId::DestroyPlayer: {
      int32_t id = header.playerId;
      RemovePlayer(id, int32_t(header.sendFlags));
      os::CriticalLock transport(t.lock);
      if (id == t.hostId) {
        t.hostId = 0;
        t.ResetFileTransfer();
      }
      if (id == t.localId) t.localId = 0;
      break;
    }
    case peer::PeerMessageId::HostMigrate: {
      os::CriticalLock transport(t.lock);
      t.hostId = m_HostId = header.playerId;
      t.ResetFileTransfer();
      break;
    }
    case peer::PeerMessageId::TerminateSession:
      HandleTerminate();
      break;
    default:
      break;
  }
}

void NetworkLayerClass::HandlePlayerNotice(int32_t playerId) {
  NetPeerClass& t = *m_Transport;
  if (!t.object || playerId <= 0) return;
  peer::PeerPlayerInfo info;
  int32_t r = peer::PeerResult::StillConnecting;
  // Asked again while the player is still joining, a bounded number of times.
  for (int i = 0; i < kPeerInfoTries && r == peer::PeerResult::StillConnecting; ++i) {
    r = t.object->GetPeerInfo(uint32_t(playerId), &info);
    if (r == peer::PeerResult::StillConnecting) os::osSleepMs(kPeerInfoRetryMs);
  }
  if (r != peer::PeerResult::Ok) {
    shellPrintf("...Netlink: no information for player %d <HRESULT: %d>", playerId, r);
    return;
  }
  if (info.playerFlags & peer::kPlayerLocal) {
    os::CriticalLock transport(t.lock);
    t.localId = m_LocalId = playerId;
  }
  if (info.playerFlags & peer::kPlayerHost) {
    os::CriticalLock transport(t.lock);
    t.hostId = m_HostId = playerId;
  }
  PlayerInfoRecord record{};
  std::vector<uint8_t> block;
  if (!parsePlayerRecord(info.data.data(), info.data.size(), &record, &block)) {
    // Not one of ours: the player keeps the name it gave and no data.
    std::memset(&record, 0, sizeof record);
    std::strncpy(record.name, info.name.c_str(), sizeof record.name - 1);
    record.colour = 0xFFFFFFFFu;
    record.side = -1;
  }
  record.playerId = playerId;
  AddOrUpdatePlayer(playerId, record, block);
}

void NetworkLayerClass::HandlePacket(const NetPacketHeader& header, const uint8_t* data) {
  const int32_t sender = header.playerId;  // the transport's proven sender
  const int32_t length = header.dataLength;
  const int32_t type = header.type;
  int minimum = minimumLength(type);
  bool drop = minimum == 0 || length < minimum || (hostOnly(type) && (sender != m_HostId || m_HostId == 0));
  if (drop) {
    ++m_DroppedPackets;
    return;
  }
  if (HandleObjectPacket(NetMessageType(type), sender, data, length, header.sendFlags)) return;
  if (HandleFilePacket(NetMessageType(type), sender, data, length)) return;
  switch (NetMessageType(type)) {
    case NetMessageType::PlayerData: {
      NetPlayer* p = sender != m_LocalId ? FindPlayer(sender) : nullptr;
      if (!p) break;
      // Only what came, and only as much as the record holds.
      size_t n = std::min(p->data.size(), size_t(length));
      std::memcpy(p->data.data(), data, n);
      m_PlayersChanged = true;
      break;
    }
    case NetMessageType::SessionState:
      if (InSession()) m_Info.Info().sessionState = getWord(data);
      break;
    case NetMessageType::SessionData:
      if (!InSession()) break;
      // Kept until the mode sets its block: the host sends its block once, at the join.
      if (!m_SessionDataSet && length > 0) {
        m_EarlySessionData.assign(data, data + length);
        break;
      }
      // A block of another length than the mode set would overflow the mode's own block.
      if (!m_SessionDataSet || size_t(length) != m_SessionData.size()) {
        ++m_DroppedPackets;
        shellPrintf("...Netlink: session data of %d bytes refused: the block is %d bytes.", length,
                    m_SessionDataSet ? int(m_SessionData.size()) : 0);
        break;
      }
      std::memcpy(m_SessionData.data(), data, size_t(length));
      m_SessionDataChanged = true;
      break;
    case NetMessageType::StartFlag:
      if (InSession()) m_StartFlag = data[0] != 0;
      break;
    case NetMessageType::ChatSystem:
    case NetMessageType::ChatPlayer: {
      char text[kSlotDataBytes];
      std::memcpy(text, data, size_t(length));
      text[length - 1] = 0;
      AddChatLine(text, type == int32_t(NetMessageType::ChatPlayer) ? FindPlayer(sender) : nullptr);
      break;
    }
    case NetMessageType::Ready:
      if (sender != m_LocalId)
        if (NetPlayer* p = FindPlayer(sender)) {
          p->info.ready = data[0];
          m_PlayersChanged = true;
        }
      break;
    case NetMessageType::HostReady:
      m_HostReady = data[0] != 0;
      break;
    case NetMessageType::GameMessage:
      if (m_MessageHandler) {
        // A handler that pumps may handle another message inside this one.
        const int32_t outer = m_MessageSender;
        m_MessageSender = sender;
        m_MessageHandler(getWord(data), data + 4);
        m_MessageSender = outer;
      } else
        ++m_DroppedPackets;
      break;
    default:
      ++m_DroppedPackets;
      break;
  }
}

}  // namespace netlink
