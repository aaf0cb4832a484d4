// The packets and datagrams peers exchange: every message reads back as written, and no cut,
// lengthened or lying copy of one is taken.
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include "PeerWire.h"

using namespace peer;
using namespace peer::wire;

namespace {

// Every field comes from id, so entries with different ids differ: 11 gives port 40011, token
// bytes 11 to 26, the name Player11 and data ending in 11. The casts keep only the low byte, so
// larger ids wrap in the token and data.
PlayerEntry sampleEntry(uint32_t id) {
  PlayerEntry e;
  e.id = id;
  // The address is held in network byte order, while the port below is a plain host number.
  e.ip = htonl(INADDR_LOOPBACK);
  e.port = 40000 + uint16_t(id);
  for (int i = 0; i < 16; ++i) e.token[i] = uint8_t(id + i);
  e.name = "Player" + std::to_string(id);
  e.data = {1, 2, 3, uint8_t(id)};
  return e;
}

// A session of three as the joiner 12 is told of it: the host 10 has its own name and data fields,
// and the player list holds only the remaining one, 11.
Welcome sampleWelcome() {
  Welcome w;
  w.yourId = 12;
  w.hostId = 10;
  w.highestId = 12;
  w.desc.flags = kSessionMigrateHost | kSessionRequirePassword;
  w.desc.application.bytes[3] = 9;
  w.desc.instance.bytes[0] = 7;
  w.desc.maxPlayers = 4;
  w.desc.currentPlayers = 3;
  w.desc.sessionName = "Session";
  // Zero and 255 inside the block would show up a reader that stops at a zero byte, as one for
  // text would.
  w.desc.reserved = {0, 255, 0, 1};
  for (int i = 0; i < 32; ++i) w.verifier[i] = uint8_t(i * 3);
  w.hostName = "Host";
  w.hostData = {9, 9};
  w.players = {sampleEntry(11)};
  return w;
}

// Every shorter copy of a body, and the body with a byte more, must be refused.
template <typename Decode>
void expectOnlyTheWholeBody(const std::vector<uint8_t>& packet, Decode decode) {
  // The decoders take the body alone, so the header is dropped first.
  std::vector<uint8_t> body(packet.begin() + kPacketHeaderBytes, packet.end());
  // The whole body has to decode before a refusal of a shorter one means anything. A failure here
  // leaves only this helper; the calling test goes on with its next message.
  ASSERT_TRUE(decode(body.data(), body.size())) << "the whole body";
  // Starts at 0, so the empty body is refused too, and ends one byte short of the whole.
  for (size_t cut = 0; cut < body.size(); ++cut) EXPECT_FALSE(decode(body.data(), cut)) << cut << " bytes";
  body.push_back(0);
  EXPECT_FALSE(decode(body.data(), body.size())) << "one byte more";
}

TEST(PeerWire, MessagesReadBackAsWritten) {
  Welcome w = sampleWelcome();
  std::vector<uint8_t> packet = encode(w);
  Kind kind;
  // The kind is known only from the header, and a receiver needs it to pick the decoder, so it is
  // checked before the body is read.
  ASSERT_EQ(PacketCheck::Ok, checkPacket(packet.data(), packet.size(), &kind));
  EXPECT_EQ(Kind::Welcome, kind);
  Welcome back;
  // Skips the four header bytes: K, P, the version and the kind.
  ASSERT_TRUE(decode(packet.data() + 4, packet.size() - 4, &back));
  EXPECT_EQ(12u, back.yourId);
  EXPECT_EQ(10u, back.hostId);
  EXPECT_EQ(w.desc.flags, back.desc.flags);
  EXPECT_EQ(w.desc.application, back.desc.application);
  EXPECT_EQ(w.desc.instance, back.desc.instance);
  EXPECT_EQ("Session", back.desc.sessionName);
  EXPECT_EQ(w.desc.reserved, back.desc.reserved);
  EXPECT_EQ(0, memcmp(w.verifier, back.verifier, 32));
  EXPECT_EQ("Host", back.hostName);
  // Must stop the test on a wrong count, since the lines below index the first player.
  ASSERT_EQ(1u, back.players.size());
  EXPECT_EQ(w.players[0].port, back.players[0].port);
  EXPECT_EQ(0, memcmp(w.players[0].token, back.players[0].token, 16));
  EXPECT_EQ(w.players[0].data, back.players[0].data);

  Join j;
  j.application.bytes[0] = 1;
  for (int i = 0; i < 32; ++i) j.proof[i] = uint8_t(i);
  j.name = "Joiner";
  j.data = {4, 5};
  std::vector<uint8_t> jp = encode(j);
  Join jb;
  ASSERT_TRUE(decode(jp.data() + 4, jp.size() - 4, &jb));
  EXPECT_EQ(j.application, jb.application);
  EXPECT_EQ(0, memcmp(j.proof, jb.proof, 32));
  EXPECT_EQ("Joiner", jb.name);
  EXPECT_EQ(j.data, jb.data);
}

// In each lambda the type of the local result picks the overload of decode, so the helper needs to
// know only bytes and a length.
TEST(PeerWire, CutOrLengthenedBodiesAreRefused) {
  Welcome w = sampleWelcome();
  expectOnlyTheWholeBody(encode(w), [](const uint8_t* b, size_t n) {
    Welcome out;
    return decode(b, n, &out);
  });
  Join j;
  // The data stays empty, so a block of length zero is cut and lengthened as well.
  j.name = "J";
  expectOnlyTheWholeBody(encode(j), [](const uint8_t* b, size_t n) {
    Join out;
    return decode(b, n, &out);
  });
  Hello h{5, {}, {}};
  expectOnlyTheWholeBody(encode(h), [](const uint8_t* b, size_t n) {
    Hello out;
    return decode(b, n, &out);
  });
  // The closing 1 is the finished flag, the last byte of the body; the longest cut loses just that
  // byte and must still be refused.
  HelloAck a{5, {}, 1};
  expectOnlyTheWholeBody(encode(a), [](const uint8_t* b, size_t n) {
    HelloAck out;
    return decode(b, n, &out);
  });
  expectOnlyTheWholeBody(encodeExpect(sampleEntry(3)), [](const uint8_t* b, size_t n) {
    PlayerEntry out;
    return decodeExpect(b, n, &out);
  });
  expectOnlyTheWholeBody(encode(Info{"N", {1}}), [](const uint8_t* b, size_t n) {
    Info out;
    return decode(b, n, &out);
  });
}

TEST(PeerWire, LengthsBeyondTheLimitsAreRefused) {
  // A name of 300 bytes, and a data block that claims more than is there.
  Writer w(Kind::Info);
  w.Text(std::string(300, 'x'));
  // Completes the message, so that only the length of the name can be the reason for the refusal.
  w.Blob({});
  Info info;
  EXPECT_FALSE(decode(w.Out().data() + 4, w.Out().size() - 4, &info));
  Writer lie(Kind::Info);
  lie.Text("N");
  // Stands where the length of the data block belongs, with no data after it. The value is near
  // the top of 32 bits: added to a 32-bit offset of 32 it would wrap round to 16 and seem to fit.
  lie.U32(0xFFFFFFF0u);
  EXPECT_FALSE(decode(lie.Out().data() + 4, lie.Out().size() - 4, &info));
  // A welcome with more players than a session can hold.
  Welcome big = sampleWelcome();
  // Adds kMaxPlayers entries to the one already there, so the list is one over the limit by
  // itself.
  for (uint32_t id = 100; id < 100 + kMaxPlayers; ++id) big.players.push_back(sampleEntry(id));
  std::vector<uint8_t> p = encode(big);
  Welcome out;
  EXPECT_FALSE(decode(p.data() + 4, p.size() - 4, &out));
  // A HelloAck's finished flag is 0 or 1.
  std::vector<uint8_t> ack = encode(HelloAck{5, {}, 1});
  ack.back() = 2;
  HelloAck a;
  EXPECT_FALSE(decode(ack.data() + 4, ack.size() - 4, &a));
}

TEST(PeerWire, PacketHeaders) {
  // Fewer than four bytes count as Truncated. With four or more, the letters, the version and the
  // kind must all fit, or the packet is NotOurs; kind 0 and the value after Data lie just outside
  // the range. Bytes after the header do not matter here, as the second row shows.
  struct Case {
    std::vector<uint8_t> bytes;
    PacketCheck check;
  } cases[] = {
      {{'K', 'P', kVersion, uint8_t(Kind::Data)}, PacketCheck::Ok},
      {{'K', 'P', kVersion, uint8_t(Kind::Data), 1, 2}, PacketCheck::Ok},
      {{'K', 'P', kVersion}, PacketCheck::Truncated},
      {{'K'}, PacketCheck::Truncated},
      {{}, PacketCheck::Truncated},
      {{'G', 'E', 'T', ' '}, PacketCheck::NotOurs},
      {{'K', 'P', uint8_t(kVersion + 1), uint8_t(Kind::Data)}, PacketCheck::NotOurs},
      {{'K', 'P', kVersion, 0}, PacketCheck::NotOurs},
      {{'K', 'P', kVersion, uint8_t(Kind::Data) + 1}, PacketCheck::NotOurs},
  };
  for (const Case& c : cases) {
    Kind kind;
    // An empty vector may give a null pointer, so the size has to be looked at before any byte.
    EXPECT_EQ(c.check, checkPacket(c.bytes.data(), c.bytes.size(), &kind)) << c.bytes.size() << " bytes";
  }
}

TEST(PeerWire, DiscoveryDatagrams) {
  // The eight bytes of the nonce all differ, so a lost or misplaced one shows when it is read
  // back.
  Query q{0x0102030405060708ull, {}};
  // Sets the last byte of the identifier, which a copy that stops early would miss.
  q.application.bytes[15] = 0x42;
  std::vector<uint8_t> query = encodeQuery(q);
  EXPECT_EQ(kQueryBytes, query.size());
  Answer a;
  a.nonce = q.nonce;
  a.sessionPort = 5555;
  a.desc.application = q.application;
  a.desc.sessionName = "Game";
  a.desc.reserved = std::vector<uint8_t>(40, 0xFF);
  a.desc.maxPlayers = 4;
  a.desc.currentPlayers = 2;
  a.desc.password = "never sent";
  std::vector<uint8_t> answer = encodeAnswer(a);
  // The string is built from both ends of the datagram, so the search runs on past zero bytes.
  EXPECT_EQ(std::string::npos, std::string(answer.begin(), answer.end()).find("never sent"));

  Query qb;
  Answer ab;
  // Both results are passed because the reader learns only from the datagram which of them to
  // fill.
  EXPECT_EQ(DatagramKind::Query, readDatagram(query.data(), query.size(), &qb, &ab));
  EXPECT_EQ(q.nonce, qb.nonce);
  EXPECT_EQ(q.application, qb.application);
  ASSERT_EQ(DatagramKind::Answer, readDatagram(answer.data(), answer.size(), &qb, &ab));
  EXPECT_EQ(5555, ab.sessionPort);
  EXPECT_EQ("Game", ab.desc.sessionName);
  EXPECT_EQ(a.desc.reserved, ab.desc.reserved);
  EXPECT_EQ(2u, ab.desc.currentPlayers);
  EXPECT_TRUE(ab.desc.password.empty());

  // A query has a fixed size, so one byte more makes it Oversize. An answer varies in length, so a
  // byte left over after its last field makes it Malformed instead.
  std::vector<uint8_t> longer = query, cutAnswer(answer.begin(), answer.end() - 1), extra = answer;
  longer.push_back(0);
  extra.push_back(0);
  // One byte over the largest answer and without the right second letter. Oversize is expected
  // rather than NotOurs, so the size limit has to be judged before the letters.
  std::vector<uint8_t> huge(kMaxAnswerBytes + 1, 'K');
  struct Case {
    std::vector<uint8_t> bytes;
    DatagramKind kind;
  } cases[] = {
      {{'K', 'P', 'E'}, DatagramKind::Truncated},
      {std::vector<uint8_t>(query.begin(), query.end() - 1), DatagramKind::Truncated},
      {longer, DatagramKind::Oversize},
      {cutAnswer, DatagramKind::Truncated},
      {extra, DatagramKind::Malformed},
      {{'X', 'Y', 'Z', 'W', 1}, DatagramKind::NotOurs},
      {huge, DatagramKind::Oversize},
  };
  for (const Case& c : cases) EXPECT_EQ(c.kind, readDatagram(c.bytes.data(), c.bytes.size(), &qb, &ab)) << c.bytes.size();
}

TEST(PeerWire, Addresses) {
  // A text without a port takes the default handed to parseAddress, 6073 here, but a colon with
  // nothing after it is refused and does not fall back to it. 70000 is above the 65535 a port can
  // hold.
  struct Case {
    const char* text;
    bool ok;
    const char* ip;
    uint16_t port;
  } cases[] = {
      {"127.0.0.1", true, "127.0.0.1", 6073},
      {"127.0.0.2:4000", true, "127.0.0.2", 4000},
      {"127.1.2.3:9", true, "127.1.2.3", 9},
      {"127.0.0.1:", false, "", 0},
      {"127.0.0.1:70000", false, "", 0},
      {"127.0.0.1:12ab", false, "", 0},
      {":4000", false, "", 0},
      {"", false, "", 0},
  };
  for (const Case& c : cases) {
    uint32_t ip = 0;
    uint16_t port = 0;
    std::string error;
    ASSERT_EQ(c.ok, parseAddress(c.text, 6073, &ip, &port, &error)) << c.text << ": " << error;
    if (!c.ok) {
      // A refusal must give its reason; there is no address to compare after that.
      EXPECT_FALSE(error.empty()) << c.text;
      continue;
    }
    EXPECT_EQ(std::string(c.ip) + ":" + std::to_string(c.port), addressText(ip, port)) << c.text;
  }
}

TEST(PeerWire, SettingsText) {
  PeerSettings s;
  std::string error;
  // Both blanks and semicolons part the settings. A timeout is the minimum then the maximum, a
  // delay the percentage then the milliseconds.
  ASSERT_TRUE(peerParseSettings("port=4100 bind=127.0.0.1;broadcast=127.255.255.255 timeout=2000,4000 drop=20 "
                                "delay=5,30 reorder=10 seed=9",
                                &s, &error))
      << error;
  EXPECT_EQ(4100, s.discoveryPort);
  EXPECT_EQ("127.0.0.1", s.bindAddress);
  EXPECT_EQ(2000u, s.linkTimeoutMinMs);
  EXPECT_EQ(4000u, s.linkTimeoutMaxMs);
  EXPECT_EQ(20u, s.faults.dropPercent);
  EXPECT_EQ(5u, s.faults.delayPercent);
  EXPECT_EQ(30u, s.faults.delayMs);
  EXPECT_EQ(10u, s.faults.reorderPercent);
  EXPECT_EQ(9u, s.faults.seed);
  // Each text breaks one rule: a port of zero or above 65535, a percentage over 100, a minimum
  // above its maximum, a port in the bind address, an unknown name, a delay that is too long.
  for (const char* bad : {"port=0", "port=70000", "drop=101", "timeout=5000,1000", "bind=127.0.0.1:5",
                          "colour=red", "delay=5,99999"}) {
    // Refused text must leave the port from the good text, 4100, in place. Stored without a check,
    // 70000 would become 4464 in 16 bits.
    PeerSettings before = s;
    EXPECT_FALSE(peerParseSettings(bad, &s, &error)) << bad;
    EXPECT_EQ(before.discoveryPort, s.discoveryPort) << bad;
  }
}

}  // namespace
