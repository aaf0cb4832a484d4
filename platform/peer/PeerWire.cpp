/*
 * Turns handshake messages and discovery datagrams into bytes and back, computes the proofs the
 * handshake compares, and parses addresses. Nothing in the bytes names a field, so an encoder and
 * its decoder must list the same fields in the same order. A read that fails marks the Reader as
 * failed for good, which lets a decoder run straight through its fields and judge the whole once
 * at the end. When a decoder returns false, its output may be half filled and must not be used.
 */
#include "PeerWire.h"

#include <arpa/inet.h>
#include <netdb.h>

#include <cstring>

namespace peer::wire {

namespace {
constexpr uint8_t kMagic0 = 'K', kMagic1 = 'P';
constexpr char kQueryMagic[4] = {'K', 'P', 'E', 'Q'};
constexpr char kAnswerMagic[4] = {'K', 'P', 'E', 'A'};
// Magic, version, nonce, two guids, port, flags and two player counts make 59 bytes. The name and
// the reserved data after them carry their own lengths, so Reader checks those.
constexpr size_t kAnswerFixedBytes = 4 + 1 + 8 + 16 + 16 + 2 + 4 + 4 + 4;
}  // namespace

// Control packets open with these four bytes, which checkPacket tests. Discovery uses the empty
// Writer below and puts its own magic first.
Writer::Writer(Kind kind) { m_Bytes = {kMagic0, kMagic1, kVersion, uint8_t(kind)}; }
Writer::Writer() = default;

// Low byte first on every machine: 0x1234 goes out as 34 12. Reader puts it together the same way.
void Writer::U16(uint16_t v) {
  m_Bytes.push_back(uint8_t(v));
  m_Bytes.push_back(uint8_t(v >> 8));
}

void Writer::U32(uint32_t v) {
  for (int i = 0; i < 4; ++i) m_Bytes.push_back(uint8_t(v >> (8 * i)));
}

void Writer::Bytes(const void* data, size_t length) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  m_Bytes.insert(m_Bytes.end(), p, p + length);
}

void Writer::Text(const std::string& text) {
  // The length has 16 bits, so the text must stay within 65535 bytes; past that, the length would
  // no longer match the bytes that follow it.
  U16(uint16_t(text.size()));
  Bytes(text.data(), text.size());
}

void Writer::Blob(const std::vector<uint8_t>& data) {
  U32(uint32_t(data.size()));
  Bytes(data.data(), data.size());
}

// Every read passes here before it touches the data. A failure sticks: later reads give zeros or
// empty values and the position stays put. The length is compared with what is left instead of
// being added to the position, so a huge one cannot wrap round.
bool Reader::Take(size_t length) {
  if (!m_Ok || m_Length - m_Position < length) {
    m_Ok = false;
    return false;
  }
  return true;
}

uint8_t Reader::U8() {
  if (!Take(1)) return 0;
  return m_Data[m_Position++];
}

uint16_t Reader::U16() {
  if (!Take(2)) return 0;
  uint16_t v = uint16_t(m_Data[m_Position] | m_Data[m_Position + 1] << 8);
  m_Position += 2;
  return v;
}

uint32_t Reader::U32() {
  if (!Take(4)) return 0;
  uint32_t v = 0;
  // The cast must come before the shift. A bare byte would become a signed int, and 0x80 shifted
  // by 24 does not fit in one.
  for (int i = 0; i < 4; ++i) v |= uint32_t(m_Data[m_Position + i]) << (8 * i);
  m_Position += 4;
  return v;
}

bool Reader::Bytes(void* out, size_t length) {
  if (!Take(length)) {
    // The output is filled even on failure, so a decoder never leaves stale bytes in a nonce or
    // proof.
    std::memset(out, 0, length);
    return false;
  }
  std::memcpy(out, m_Data + m_Position, length);
  m_Position += length;
  return true;
}

PeerGuid Reader::Guid() {
  PeerGuid g;
  Bytes(g.bytes, 16);
  return g;
}

std::string Reader::Text(size_t maxLength) {
  size_t length = U16();
  // Too long is a failure even if the bytes are there. Clearing m_Ok makes Take refuse, so nothing
  // is allocated for a length the sender merely claims.
  if (length > maxLength) m_Ok = false;
  if (!Take(length)) return {};
  std::string text(reinterpret_cast<const char*>(m_Data + m_Position), length);
  m_Position += length;
  return text;
}

std::vector<uint8_t> Reader::Blob(size_t maxLength) {
  size_t length = U32();
  if (length > maxLength) m_Ok = false;
  if (!Take(length)) return {};
  std::vector<uint8_t> data(m_Data + m_Position, m_Data + m_Position + length);
  m_Position += length;
  return data;
}

// A wrong magic is foreign however short the packet is; a right one without the full header is
// truncated. kind is set only on Ok. The range test relies on Challenge and Data being the lowest
// and highest kinds, so a new kind needs a value between them.
PacketCheck checkPacket(const uint8_t* data, size_t length, Kind* kind) {
  if (length >= 2 && (data[0] != kMagic0 || data[1] != kMagic1)) return PacketCheck::NotOurs;
  if (length < kPacketHeaderBytes) return PacketCheck::Truncated;
  if (data[2] != kVersion || data[3] < uint8_t(Kind::Challenge) || data[3] > uint8_t(Kind::Data))
    return PacketCheck::NotOurs;
  *kind = Kind(data[3]);
  return PacketCheck::Ok;
}

// The password is not among the fields. Messages that need it checked elsewhere carry the verifier
// separately, after the description.
void writeDesc(Writer& w, const PeerApplicationDesc& desc) {
  w.U32(desc.flags);
  w.Guid(desc.instance);
  w.Guid(desc.application);
  w.U32(desc.maxPlayers);
  w.U32(desc.currentPlayers);
  w.Text(desc.sessionName);
  w.Blob(desc.reserved);
}

PeerApplicationDesc readDesc(Reader& r) {
  PeerApplicationDesc desc;
  desc.flags = r.U32();
  desc.instance = r.Guid();
  desc.application = r.Guid();
  desc.maxPlayers = r.U32();
  desc.currentPlayers = r.U32();
  desc.sessionName = r.Text(kMaxNameBytes);
  desc.reserved = r.Blob(kMaxReservedBytes);
  return desc;
}

void writeEntry(Writer& w, const PlayerEntry& e) {
  w.U32(e.id);
  w.U32(e.ip);
  w.U16(e.port);
  w.Bytes(e.token, kTokenBytes);
  w.Text(e.name);
  w.Blob(e.data);
}

PlayerEntry readEntry(Reader& r) {
  PlayerEntry e;
  e.id = r.U32();
  e.ip = r.U32();
  e.port = r.U16();
  r.Bytes(e.token, kTokenBytes);
  e.name = r.Text(kMaxNameBytes);
  e.data = r.Blob(kMaxPeerDataBytes);
  return e;
}

std::vector<uint8_t> encode(const Challenge& m) {
  Writer w(Kind::Challenge);
  w.Bytes(m.nonce, kNonceBytes);
  w.Guid(m.instance);
  return w.Out();
}

bool decode(const uint8_t* body, size_t length, Challenge* out) {
  Reader r(body, length);
  r.Bytes(out->nonce, kNonceBytes);
  out->instance = r.Guid();
  return r.Done();
}

std::vector<uint8_t> encode(const Join& m) {
  Writer w(Kind::Join);
  w.Guid(m.application);
  w.Bytes(m.proof, kHashBytes);
  w.Text(m.name);
  w.Blob(m.data);
  return w.Out();
}

bool decode(const uint8_t* body, size_t length, Join* out) {
  Reader r(body, length);
  out->application = r.Guid();
  r.Bytes(out->proof, kHashBytes);
  out->name = r.Text(kMaxNameBytes);
  out->data = r.Blob(kMaxPeerDataBytes);
  return r.Done();
}

std::vector<uint8_t> encode(const Welcome& m) {
  Writer w(Kind::Welcome);
  w.U32(m.yourId);
  w.U32(m.hostId);
  w.U32(m.highestId);
  writeDesc(w, m.desc);
  w.Bytes(m.verifier, kHashBytes);
  w.Text(m.hostName);
  w.Blob(m.hostData);
  w.U16(uint16_t(m.players.size()));
  for (const PlayerEntry& e : m.players) writeEntry(w, e);
  return w.Out();
}

bool decode(const uint8_t* body, size_t length, Welcome* out) {
  Reader r(body, length);
  out->yourId = r.U32();
  out->hostId = r.U32();
  out->highestId = r.U32();
  out->desc = readDesc(r);
  r.Bytes(out->verifier, kHashBytes);
  out->hostName = r.Text(kMaxNameBytes);
  out->hostData = r.Blob(kMaxPeerDataBytes);
  size_t count = r.U16();
  // Checked before an entry is read. The loop also stops once the reader has failed, so a count
  // the bytes cannot back adds one broken entry at most, and the packet is then refused.
  if (count > kMaxPlayers) return false;
  out->players.clear();
  for (size_t i = 0; i < count && r.Ok(); ++i) out->players.push_back(readEntry(r));
  return r.Done();
}

std::vector<uint8_t> encodeRefuse(int32_t result) {
  Writer w(Kind::Refuse);
  // The cast keeps the bits, so a negative result comes back unchanged in decodeRefuse.
  w.U32(uint32_t(result));
  return w.Out();
}

bool decodeRefuse(const uint8_t* body, size_t length, int32_t* result) {
  Reader r(body, length);
  *result = int32_t(r.U32());
  return r.Done();
}

std::vector<uint8_t> encodeExpect(const PlayerEntry& joiner) {
  Writer w(Kind::Expect);
  writeEntry(w, joiner);
  return w.Out();
}

bool decodeExpect(const uint8_t* body, size_t length, PlayerEntry* joiner) {
  Reader r(body, length);
  *joiner = readEntry(r);
  return r.Done();
}

std::vector<uint8_t> encode(const Hello& m) {
  Writer w(Kind::Hello);
  w.U32(m.id);
  w.Bytes(m.proof, kHashBytes);
  w.Bytes(m.nonce, kNonceBytes);
  return w.Out();
}

bool decode(const uint8_t* body, size_t length, Hello* out) {
  Reader r(body, length);
  out->id = r.U32();
  r.Bytes(out->proof, kHashBytes);
  r.Bytes(out->nonce, kNonceBytes);
  return r.Done();
}

std::vector<uint8_t> encode(const HelloAck& m) {
  Writer w(Kind::HelloAck);
  w.U32(m.id);
  w.Bytes(m.proof, kHashBytes);
  w.U8(m.in);
  return w.Out();
}

bool decode(const uint8_t* body, size_t length, HelloAck* out) {
  Reader r(body, length);
  out->id = r.U32();
  r.Bytes(out->proof, kHashBytes);
  out->in = r.U8();
  // The flag is a yes or no; any other value makes the packet malformed.
  return r.Done() && out->in <= 1;
}

// The header is the whole message: HandleIn takes the player from the link it came on.
std::vector<uint8_t> encodeIn() { return Writer(Kind::In).Out(); }

std::vector<uint8_t> encode(const Info& m) {
  Writer w(Kind::Info);
  w.Text(m.name);
  w.Blob(m.data);
  return w.Out();
}

bool decode(const uint8_t* body, size_t length, Info* out) {
  Reader r(body, length);
  out->name = r.Text(kMaxNameBytes);
  out->data = r.Blob(kMaxPeerDataBytes);
  return r.Done();
}

std::vector<uint8_t> encode(const DescUpdate& m) {
  Writer w(Kind::Desc);
  writeDesc(w, m.desc);
  w.Bytes(m.verifier, kHashBytes);
  return w.Out();
}

bool decode(const uint8_t* body, size_t length, DescUpdate* out) {
  Reader r(body, length);
  out->desc = readDesc(r);
  r.Bytes(out->verifier, kHashBytes);
  return r.Done();
}

std::vector<uint8_t> encodeDrop(uint32_t id) {
  Writer w(Kind::Drop);
  w.U32(id);
  return w.Out();
}

bool decodeDrop(const uint8_t* body, size_t length, uint32_t* id) {
  Reader r(body, length);
  *id = r.U32();
  return r.Done();
}

// ---- proofs ----------------------------------------------------------------------------------

namespace {
void keyedProof(const uint8_t* key, size_t keyLength, const char* purpose, const uint8_t* nonce,
                uint8_t out[kHashBytes]) {
  // The purpose keeps a proof of one step from being replayed as another's.
  uint8_t message[16 + kNonceBytes] = {};
  // strncpy pads with zeros, so the nonce sits at offset 16 whatever the purpose: "hello-ack"
  // fills 9 bytes and leaves 7 zero. A purpose must differ from the others within its first 16
  // bytes.
  std::strncpy(reinterpret_cast<char*>(message), purpose, 16);
  std::memcpy(message + 16, nonce, kNonceBytes);
  hmacSha256(key, keyLength, message, sizeof message, out);
}
}  // namespace

// The instance is hashed first, so one password gives different verifiers under different
// instances. The joiner can compute it only once the challenge has brought the instance. Since
// joinProof is keyed with the verifier, a player that takes over as host can check joiners without
// having the password.
void passwordVerifier(const PeerGuid& instance, const std::string& password, uint8_t out[kHashBytes]) {
  Sha256 h;
  h.Update(instance.bytes, 16);
  h.Update(password.data(), password.size());
  h.Final(out);
}

void joinProof(const uint8_t verifier[kHashBytes], const uint8_t nonce[kNonceBytes], uint8_t out[kHashBytes]) {
  keyedProof(verifier, kHashBytes, "join", nonce, out);
}

void helloProof(const uint8_t token[kTokenBytes], const uint8_t nonce[kNonceBytes], uint8_t out[kHashBytes]) {
  keyedProof(token, kTokenBytes, "hello", nonce, out);
}

// Proves the other direction: it covers the nonce sent in the Hello, so the side that opened the
// link also sees the pair's secret proved.
void helloAckProof(const uint8_t token[kTokenBytes], const uint8_t nonce[kNonceBytes], uint8_t out[kHashBytes]) {
  keyedProof(token, kTokenBytes, "hello-ack", nonce, out);
}

// ---- discovery ---------------------------------------------------------------------------------

std::vector<uint8_t> encodeQuery(const Query& q) {
  Writer w;
  w.Bytes(kQueryMagic, 4);
  w.U8(kVersion);
  // Low half first; with U32's own order the nonce becomes eight little-endian bytes.
  w.U32(uint32_t(q.nonce));
  w.U32(uint32_t(q.nonce >> 32));
  w.Guid(q.application);
  return w.Out();
}

// This layout is not writeDesc's: the application comes before the instance, and the session port
// stands between them and the flags. readDatagram must follow it.
std::vector<uint8_t> encodeAnswer(const Answer& a) {
  Writer w;
  w.Bytes(kAnswerMagic, 4);
  w.U8(kVersion);
  w.U32(uint32_t(a.nonce));
  w.U32(uint32_t(a.nonce >> 32));
  w.Guid(a.desc.application);
  w.Guid(a.desc.instance);
  w.U16(a.sessionPort);
  w.U32(a.desc.flags);
  w.U32(a.desc.maxPlayers);
  w.U32(a.desc.currentPlayers);
  w.Text(a.desc.sessionName);
  w.Blob(a.desc.reserved);
  return w.Out();
}

// The tests run from size limit to magic to version to length, so a datagram of another version
// counts as foreign and not as cut short. A query has one exact length, while an answer has a
// least length and then variable parts. Use answer only when the result is Answer, as it is filled
// along the way.
DatagramKind readDatagram(const uint8_t* data, size_t length, Query* query, Answer* answer) {
  if (length > kMaxAnswerBytes) return DatagramKind::Oversize;
  bool isQuery = length >= 4 && std::memcmp(data, kQueryMagic, 4) == 0;
  bool isAnswer = length >= 4 && std::memcmp(data, kAnswerMagic, 4) == 0;
  if (length >= 4 && !isQuery && !isAnswer) return DatagramKind::NotOurs;
  if (length < 5) return DatagramKind::Truncated;
  if (data[4] != kVersion) return DatagramKind::NotOurs;
  Reader r(data + 5, length - 5);
  if (isQuery) {
    if (length < kQueryBytes) return DatagramKind::Truncated;
    if (length > kQueryBytes) return DatagramKind::Oversize;
    // Read in a statement of its own: C++ does not fix which operand of | is evaluated first, so
    // two reads in one expression could swap the halves.
    uint64_t low = r.U32();
    query->nonce = low | uint64_t(r.U32()) << 32;
    query->application = r.Guid();
    return DatagramKind::Query;
  }
  if (length < kAnswerFixedBytes) return DatagramKind::Truncated;
  uint64_t low = r.U32();
  answer->nonce = low | uint64_t(r.U32()) << 32;
  answer->desc = PeerApplicationDesc();
  answer->desc.application = r.Guid();
  answer->desc.instance = r.Guid();
  answer->sessionPort = r.U16();
  answer->desc.flags = r.U32();
  answer->desc.maxPlayers = r.U32();
  answer->desc.currentPlayers = r.U32();
  answer->desc.sessionName = r.Text(kMaxNameBytes);
  answer->desc.reserved = r.Blob(kMaxReservedBytes);
  // Ok is asked first to tell two cases apart: a field that ran past the end or over its limit is
  // Truncated, while bytes left over after a good read are Malformed.
  if (!r.Ok()) return DatagramKind::Truncated;
  if (!r.Done()) return DatagramKind::Malformed;
  return DatagramKind::Answer;
}

// ---- addresses -----------------------------------------------------------------------------

bool parseAddress(const std::string& text, uint16_t defaultPort, uint32_t* ip, uint16_t* port,
                  std::string* error) {
  // Takes a host with an optional port: "name:47" gives 47, plain "name" gives defaultPort. The
  // port is stored before the host is checked, so it may have changed even when the call fails.
  std::string host = text;
  *port = defaultPort;
  size_t colon = text.rfind(':');
  if (colon != std::string::npos) {
    host = text.substr(0, colon);
    std::string digits = text.substr(colon + 1);
    // The earlier tests keep std::stoul from throwing; five digits can still mean 65536 to 99999,
    // which the last test refuses.
    if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos ||
        std::stoul(digits) > 65535) {
      if (error) *error = "\"" + text + "\" has no port number after its colon";
      return false;
    }
    *port = uint16_t(std::stoul(digits));
  }
  if (host.empty()) {
    if (error) *error = "\"" + text + "\" names no host";
    return false;
  }
  in_addr numeric;
  // Numeric text is settled here. Anything else goes to getaddrinfo, which can block the caller
  // while it resolves.
  if (inet_pton(AF_INET, host.c_str(), &numeric) == 1) {
    *ip = numeric.s_addr;
    return true;
  }
  addrinfo hints{};
  // Asking for IPv4 alone is what makes the cast to sockaddr_in below valid.
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_DGRAM;
  addrinfo* found = nullptr;
  int rc = getaddrinfo(host.c_str(), nullptr, &hints, &found);
  if (rc != 0 || !found) {
    if (error) *error = "\"" + host + "\" does not resolve: " + gai_strerror(rc);
    return false;
  }
  *ip = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr.s_addr;
  // The first address found is the one used, and it is copied out before the list is freed.
  freeaddrinfo(found);
  return true;
}

// ip is in network byte order, as parseAddress stores it; port is an ordinary number.
std::string addressText(uint32_t ip, uint16_t port) {
  char text[INET_ADDRSTRLEN] = {};
  in_addr a;
  a.s_addr = ip;
  inet_ntop(AF_INET, &a, text, sizeof text);
  return std::string(text) + ":" + std::to_string(port);
}

}  // namespace peer::wire
