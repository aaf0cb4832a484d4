/*
 * Converts a hosted session's settings to and from a fixed little-endian block with variable extra
 * data behind it, and keeps session records that own their memory. What packReservedData writes,
 * parseReservedData reads back, so the offsets in both must change together. StoredSessionInfo
 * holds the strings and bytes itself and aims the raw pointers of m_Info at them, so each method
 * that changes those members ends in a call to Point.
 */
#include "NetSession.h"

#include <cstring>

namespace netlink {

namespace {
void put32(std::vector<uint8_t>& out, size_t at, int32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = uint8_t(uint32_t(v) >> (8 * i));
}
int32_t get32(const std::vector<uint8_t>& in, size_t at) {
  return int32_t(uint32_t(in[at]) | uint32_t(in[at + 1]) << 8 | uint32_t(in[at + 2]) << 16 | uint32_t(in[at + 3]) << 24);
}
}  // namespace

std::vector<uint8_t> packReservedData(const SessionReservedData& r) {
  int32_t extra = int32_t(r.extra.size());
  // The zero fill also covers bytes 10 and 11, between the version and the first word, and the
  // word at 24.
  std::vector<uint8_t> out(size_t(kReservedHeaderBytes + extra), 0);
  std::memcpy(out.data(), r.version, kVersionBytes);
  out[kVersionBytes - 1] = 0;
  put32(out, 12, r.passwordFlag);
  put32(out, 16, r.gameType);
  put32(out, 20, r.sessionState);
  // 24: reserved, not set by the host, not read by the peers.
  put32(out, 28, extra);
  if (extra) std::memcpy(out.data() + kReservedHeaderBytes, r.extra.data(), size_t(extra));
  return out;
}

bool parseReservedData(const std::vector<uint8_t>& data, SessionReservedData* out) {
  if (data.size() < size_t(kReservedHeaderBytes)) return false;
  std::memcpy(out->version, data.data(), kVersionBytes);
  out->version[kVersionBytes - 1] = 0;
  out->passwordFlag = get32(data, 12);
  out->gameType = get32(data, 16);
  out->sessionState = get32(data, 20);
  out->extraLength = get32(data, 28);
  // The size check above keeps this subtraction from wrapping; 40 bytes leave room for 8 extra, so
  // a length of 9 fails. On failure the fields read so far stay in out.
  if (out->extraLength < 0 || size_t(out->extraLength) > data.size() - kReservedHeaderBytes) return false;
  out->extra.assign(data.begin() + kReservedHeaderBytes, data.begin() + kReservedHeaderBytes + out->extraLength);
  return true;
}

std::string storedVersion(const char* buildStamp) {
  std::string v = buildStamp ? buildStamp : "";
  if (v.size() > size_t(kVersionBytes - 1)) v.resize(kVersionBytes - 1);
  return v;
}

void SessionDescription::Reset(const peer::PeerGuid& application, bool keepNameAndAddress) {
  if (!keepNameAndAddress) {
    name.clear();
    address.clear();
  }
  password.clear();
  desc = peer::PeerApplicationDesc();
  desc.application = application;
  hostAddress.clear();
  deviceAddress.clear();
}

void StoredSessionInfo::Store(const SessionInfo& info) {
  m_Version = info.version ? info.version : "";
  m_Name = info.sessionName ? info.sessionName : "";
  m_Address = info.address ? info.address : "";
  m_Password = info.password ? info.password : "";
  int32_t length = info.extraData && info.extraLength > 0 ? info.extraLength : 0;
  const uint8_t* extra = static_cast<const uint8_t*>(info.extraData);
  m_Extra.assign(extra, extra + length);
  // This copies the caller's pointers too; Point then replaces them with pointers to the copies.
  m_Info = info;
  m_Info.extraLength = length;
  Point();
}

void StoredSessionInfo::SetVersion(const std::string& v) {
  m_Version = v;
  Point();
}

void StoredSessionInfo::Clear() {
  m_Version.clear();
  m_Name.clear();
  m_Address.clear();
  m_Password.clear();
  m_Extra.clear();
  m_Info = SessionInfo{};
  Point();
}

// Assigning to a string or vector can move its storage, which would leave the pointers in m_Info
// stale.
void StoredSessionInfo::Point() {
  m_Info.version = m_Version.c_str();
  m_Info.sessionName = m_Name.c_str();
  m_Info.address = m_Address.c_str();
  m_Info.password = m_Password.c_str();
  m_Info.extraData = m_Extra.empty() ? nullptr : m_Extra.data();
  m_Info.extraLength = int32_t(m_Extra.size());
}

}  // namespace netlink
