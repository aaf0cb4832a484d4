// What peer objects send each other: the packets on a link (little-endian, each starting with
// "KP", the protocol version and its kind) and the discovery datagrams. Every reader checks
// each length against what is left before it copies, and a message must end where its fields
// end.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Peer.h"
#include "PeerHash.h"

namespace peer::wire {

constexpr uint8_t kVersion = 1;
constexpr uint32_t kConnectMagic = 0x4B503031;  // ENet's connect data: "KP01"
constexpr size_t kNonceBytes = 16;
constexpr size_t kTokenBytes = 16;
constexpr size_t kPacketHeaderBytes = 4;

enum class Kind : uint8_t {
  Challenge = 1,  // incoming side -> connecting side
  Join = 2,       // joiner -> host
  Welcome = 3,    // host -> joiner
  Refuse = 4,     // host -> joiner
  Expect = 5,     // host -> every player: a joiner will link to you
  Hello = 6,      // joiner -> player
  HelloAck = 7,   // player -> joiner
  In = 8,         // joiner -> every player: it has finished joining
  Info = 9,       // owner -> every player: its name and data changed
  Desc = 10,      // host -> every player: the application description changed
  Drop = 11,      // host -> every player: a joiner gave up
  Data = 12,      // the application's bytes
};

class Writer {
 public:
  explicit Writer(Kind kind);
  Writer();  // a bare buffer (discovery datagrams)
  void U8(uint8_t v) { m_Bytes.push_back(v); }
  void U16(uint16_t v);
  void U32(uint32_t v);
  void Bytes(const void* data, size_t length);
  void Guid(const PeerGuid& g) { Bytes(g.bytes, 16); }
  void Text(const std::string& text);               // u16 length, bytes
  void Blob(const std::vector<uint8_t>& data);      // u32 length, bytes
  const std::vector<uint8_t>& Out() const { return m_Bytes; }

 private:
  std::vector<uint8_t> m_Bytes;
};

class Reader {
 public:
  Reader(const uint8_t* data, size_t length) : m_Data(data), m_Length(length) {}
  uint8_t U8();
  uint16_t U16();
  uint32_t U32();
  bool Bytes(void* out, size_t length);
  PeerGuid Guid();
  std::string Text(size_t maxLength);
  std::vector<uint8_t> Blob(size_t maxLength);
  // True when every read fitted and nothing is left over.
  bool Done() const { return m_Ok && m_Position == m_Length; }
  bool Ok() const { return m_Ok; }

 private:
  bool Take(size_t length);
  const uint8_t* m_Data;
  size_t m_Length;
  size_t m_Position = 0;
  bool m_Ok = true;
};

// Why a packet on a link was not taken.
enum class PacketCheck { Ok, NotOurs, Truncated };
// The kind of a link packet, after its "KP" and version; the body follows the header.
PacketCheck checkPacket(const uint8_t* data, size_t length, Kind* kind);

struct PlayerEntry {
  uint32_t id = 0;
  uint32_t ip = 0;  // as ENet keeps it (network byte order)
  uint16_t port = 0;
  uint8_t token[kTokenBytes] = {};  // the pair's own secret
  std::string name;
  std::vector<uint8_t> data;
};

void writeDesc(Writer& w, const PeerApplicationDesc& desc);  // without the password
PeerApplicationDesc readDesc(Reader& r);
void writeEntry(Writer& w, const PlayerEntry& e);
PlayerEntry readEntry(Reader& r);

struct Challenge {
  uint8_t nonce[kNonceBytes];
  PeerGuid instance;
};
struct Join {
  PeerGuid application;
  uint8_t proof[kHashBytes];
  std::string name;
  std::vector<uint8_t> data;
};
struct Welcome {
  uint32_t yourId = 0;
  uint32_t hostId = 0;
  uint32_t highestId = 0;  // so that a later host never gives an id twice
  PeerApplicationDesc desc;
  uint8_t verifier[kHashBytes] = {};
  std::string hostName;
  std::vector<uint8_t> hostData;
  std::vector<PlayerEntry> players;  // every player but the host and the joiner
};
struct Hello {
  uint32_t id;
  uint8_t proof[kHashBytes];
  uint8_t nonce[kNonceBytes];
};
struct HelloAck {
  uint32_t id;
  uint8_t proof[kHashBytes];
  uint8_t in;  // the player has finished joining itself
};
struct Info {
  std::string name;
  std::vector<uint8_t> data;
};
struct DescUpdate {
  PeerApplicationDesc desc;
  uint8_t verifier[kHashBytes];
};

std::vector<uint8_t> encode(const Challenge& m);
std::vector<uint8_t> encode(const Join& m);
std::vector<uint8_t> encode(const Welcome& m);
std::vector<uint8_t> encodeRefuse(int32_t result);
std::vector<uint8_t> encodeExpect(const PlayerEntry& joiner);
std::vector<uint8_t> encode(const Hello& m);
std::vector<uint8_t> encode(const HelloAck& m);
std::vector<uint8_t> encodeIn();
std::vector<uint8_t> encode(const Info& m);
std::vector<uint8_t> encode(const DescUpdate& m);
std::vector<uint8_t> encodeDrop(uint32_t id);

// body: the bytes after the header. False for a body that does not parse to the end.
bool decode(const uint8_t* body, size_t length, Challenge* out);
bool decode(const uint8_t* body, size_t length, Join* out);
bool decode(const uint8_t* body, size_t length, Welcome* out);
bool decodeRefuse(const uint8_t* body, size_t length, int32_t* result);
bool decodeExpect(const uint8_t* body, size_t length, PlayerEntry* joiner);
bool decode(const uint8_t* body, size_t length, Hello* out);
bool decode(const uint8_t* body, size_t length, HelloAck* out);
bool decode(const uint8_t* body, size_t length, Info* out);
bool decode(const uint8_t* body, size_t length, DescUpdate* out);
bool decodeDrop(const uint8_t* body, size_t length, uint32_t* id);

// ---- proofs ----------------------------------------------------------------------------------

// What the host keeps of a password, and what the players learn of it (a later host needs it).
void passwordVerifier(const PeerGuid& instance, const std::string& password, uint8_t out[kHashBytes]);
void joinProof(const uint8_t verifier[kHashBytes], const uint8_t nonce[kNonceBytes], uint8_t out[kHashBytes]);
void helloProof(const uint8_t token[kTokenBytes], const uint8_t nonce[kNonceBytes], uint8_t out[kHashBytes]);
void helloAckProof(const uint8_t token[kTokenBytes], const uint8_t nonce[kNonceBytes], uint8_t out[kHashBytes]);

// ---- discovery ---------------------------------------------------------------------------------

constexpr size_t kQueryBytes = 4 + 1 + 8 + 16;
constexpr size_t kMaxAnswerBytes = 65507;  // the largest UDP datagram

struct Query {
  uint64_t nonce;
  PeerGuid application;
};
struct Answer {
  uint64_t nonce = 0;
  uint16_t sessionPort = 0;
  PeerApplicationDesc desc;  // flags, instance, application, players, name, reserved
};

enum class DatagramKind { Query, Answer, NotOurs, Truncated, Oversize, Malformed };
// Which discovery datagram it is, and its fields.
DatagramKind readDatagram(const uint8_t* data, size_t length, Query* query, Answer* answer);
std::vector<uint8_t> encodeQuery(const Query& q);
std::vector<uint8_t> encodeAnswer(const Answer& a);

// ---- addresses -----------------------------------------------------------------------------

// "a.b.c.d", "name" or either with ":port"; port stays defaultPort when none is given. False,
// with the reason, when the text is not an address or the name does not resolve.
bool parseAddress(const std::string& text, uint16_t defaultPort, uint32_t* ip, uint16_t* port,
                  std::string* error);
std::string addressText(uint32_t ip, uint16_t port);

}  // namespace peer::wire
