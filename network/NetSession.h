// What the layer keeps of a session: the two session descriptions (lobby and game), the stored
// SessionInfo with its own copies, and the reserved data a hosted game carries to every peer that
// enumerates it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "Peer.h"
#include "interfaces/net.h"

namespace netlink {

constexpr const char* kLobbySessionName = "_LOBBYCHATSESSION_";
constexpr int kVersionBytes = 10;  // the first 9 characters of the build stamp and a zero
constexpr int kReservedHeaderBytes = 32;
constexpr int kMaxTextChars = 260;

// The reserved data's fields (little-endian, offsets 0, 12, 16, 20, 24, 28, 32).
struct SessionReservedData {
  char version[kVersionBytes] = {};
  int32_t passwordFlag = 0;
  int32_t gameType = 0;
  int32_t sessionState = 0;
  int32_t extraLength = 0;
  std::vector<uint8_t> extra;
};
std::vector<uint8_t> packReservedData(const SessionReservedData& r);
// False for data shorter than its fixed part, or whose extra length is negative or runs past
// its end; the version always comes out terminated.
bool parseReservedData(const std::vector<uint8_t>& data, SessionReservedData* out);
// The build stamp as the reserved data holds it: its first 9 characters.
std::string storedVersion(const char* buildStamp);

struct SessionDescription {
  std::string name;
  std::string address;   // where to look for the host ("": broadcast), then where it answered
  std::string password;
  peer::PeerApplicationDesc desc;  // flags, application, players, reserved data
  // The host and device addresses of the answer that was taken.
  std::string hostAddress, deviceAddress;

  // Empties everything but what is kept, and sets the application id.
  void Reset(const peer::PeerGuid& application, bool keepNameAndAddress);
};

// The layer's own copy of a SessionInfo: every text and the extra data duplicated.
class StoredSessionInfo {
 public:
  void Store(const SessionInfo& info);
  void Clear();
  SessionInfo& Info() { return m_Info; }
  const std::string& Name() const { return m_Name; }
  const std::vector<uint8_t>& Extra() const { return m_Extra; }
  void SetVersion(const std::string& v);

 private:
  void Point();
  std::string m_Version, m_Name, m_Address, m_Password;
  std::vector<uint8_t> m_Extra;
  SessionInfo m_Info{};
};

}  // namespace netlink
