// Shared files on the recording transport: what the host serves (only the names the game
// shares, inside its folder; blocks bounded) and how a player checks and fetches a file into
// the network cache from a host that the test plays.
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "DebugCapture.h"
#include "FakeTransport.h"
#include "NetworkLayer.h"
#include "TestTemp.h"
#include "core/CoreServices.h"

using namespace netlink;
using nettest::FakeTransport;
using nettest::packet;
using nettest::wordAt;
using nettest::words;

namespace {

// Exercises file sharing from both ends against a temporary game folder. As host, the layer
// receives hand-made requests from player 3, and the tests decode the replies the fake transport
// recorded. As player, the layer's own requests are answered by a host played inside the test,
// from a map of names to bytes, and the result is read back from the cache folder. Requests go out
// as little-endian words followed by a fixed-width name field, which this helper appends.
std::vector<uint8_t> withName(std::vector<uint8_t> body, const std::string& name, bool terminated = true) {
  // Padding with 'x' instead of zeros leaves no terminator anywhere in the field, which is how the
  // unterminated case is made.
  std::vector<uint8_t> field(kFileNameBytes, terminated ? 0 : 'x');
  std::memcpy(field.data(), name.data(), std::min(name.size(), field.size()));
  body.insert(body.end(), field.begin(), field.end());
  return body;
}
// The same size and seed give the same bytes, so a test can recompute a file's contents instead of
// keeping them, as the check of secret.txt does.
std::vector<uint8_t> randomBytes(size_t n, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<uint8_t> out(n);
  for (auto& b : out) b = uint8_t(random());
  return out;
}
void writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  // The temporary stream closes at the end of this statement, so the file is complete on disk
  // before the layer opens it.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}
std::vector<uint8_t> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}
// Packets carry the checksum as a signed word, so values from 0x80000000 up become negative here,
// with the same bits.
int32_t zlibCrc(const std::vector<uint8_t>& b) { return int32_t(crc32(0, b.data(), uInt(b.size()))); }

class NetworkFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The layer's files are relative to the working directory, which the application takes at
    // its start.
    old = std::filesystem::current_path();
    root = folder.Path() + "/game";
    std::filesystem::create_directories(root);
    // Lies beside the game folder and really exists, so a refusal of ../outside.ini cannot be put
    // down to a missing file.
    writeFile(folder.Path() + "/outside.ini", randomBytes(100, 9));
    writeFile(root + "/Objects/Jetbody.ini", jetbody);
    writeFile(root + "/Empty.dat", {});
    writeFile(root + "/System/Netlink.so", randomBytes(64, 3));
    writeFile(root + "/secret.txt", randomBytes(64, 4));
    std::filesystem::current_path(root);
    ASSERT_EQ(1, coreInit(core));
    capture.Attach(core.debug);
    std::filesystem::create_directories(root + "/NetCache");
    core.files.fmgSetCacheDirectory((root + "/NetCache").c_str());
    core.files.fmgEnableCache(1);
    // Has to precede Initialize, since it installs the factory that makes the fake. It also resets
    // the shared behaviour, so settings such as the one below must follow it.
    nettest::useFake(layer);
    FakeTransport::behaviour.answerEnumerations = true;
    ASSERT_EQ(1, layer.Initialize(nullptr, nullptr, &core.clock, peer::PeerSettings()));
  }
  // The layer goes down first because it was given the core's clock. The working directory is
  // restored before the temporary folder member is destroyed.
  void TearDown() override {
    layer.Shutdown();
    coreShutdown(core);
    std::filesystem::current_path(old);
  }
  // Delivers a packet as if that player had sent it and pumps the layer, so the replies can be
  // read as soon as this returns.
  void From(uint32_t sender, NetMessageType type, const std::vector<uint8_t>& body) {
    Fake().Deliver(sender, packet(type, body));
    layer.PumpMessages();
  }
  // Looks at everything sent since the list was last cleared, so the tests clear it before each
  // case to count one request's replies.
  std::vector<nettest::SentPacket> Sent(NetMessageType type) {
    std::vector<nettest::SentPacket> out;
    for (const auto& s : Fake().sent)
      if (nettest::decode(s).type == type) out.push_back(nettest::decode(s));
    return out;
  }
  FakeTransport& Fake() { return *FakeTransport::last; }
  bool Logged(const std::string& part) const {
    return std::any_of(capture.lines.begin(), capture.lines.end(),
                       [&](const std::string& l) { return l.find(part) != std::string::npos; });
  }

  // Members are destroyed in reverse order: the layer goes before the core it uses, and the folder
  // outlives them both.
  TestTempDir folder{"netfiles"};
  std::filesystem::path old;
  std::string root;
  // 1025 is two blocks of 512 and one byte over, so the last block is nearly all padding.
  std::vector<uint8_t> jetbody = randomBytes(1025, 1);
  CoreServices core;
  DebugCapture capture;
  NetworkLayerClass layer;
};

TEST_F(NetworkFileTest, TheHostSharesOnlyTheGamesFilesInsideItsFolder) {
  SessionInfo info{};
  info.sessionName = "Fake";
  ASSERT_EQ(1, layer.netHostGame(&info));
  // Announces player 3 to the host, so the requests below come from a joined player other than the
  // host, who is player 1.
  peer::PeerPlayerNotice three{3};
  Fake().Notify(peer::PeerMessageId::CreatePlayer, &three);
  struct Case {
    const char* name;
    bool terminated;
    int32_t size;  // -1: refused
  } cases[] = {
      {"Objects\\Jetbody.ini", true, 1025},
      {"Objects/Jetbody.ini", true, 1025},
      {"../outside.ini", true, -1},
      {"Objects\\..\\..\\outside.ini", true, -1},
      {"/etc/hostname.ini", true, -1},
      {"\\Objects\\Jetbody.ini", true, -1},
      {"C:Objects\\Jetbody.ini", true, -1},
      {"Objects\\\\Jetbody.ini", true, -1},
      {"System\\Netlink.so", true, -1},
      {"secret.txt", true, -1},
      {"Missing.ini", true, -1},
      {"Objects\\Jetbody.ini", false, -1},  // a name that runs to the end of its field
      {"Empty.dat", true, 0},
  };
  // Changes with each case, so a reply must echo its own request's number and not an earlier one.
  int32_t request = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fake().sent.clear();
    From(3, NetMessageType::FileRequest, withName(words({request}), c.name, c.terminated));
    auto replies = Sent(NetMessageType::FileReply);
    ASSERT_EQ(1u, replies.size());
    EXPECT_EQ(3u, replies[0].target);
    EXPECT_EQ(request, wordAt(replies[0].data, 0));
    // A reply holds the request number, the transfer number and the size. A refusal is transfer -1
    // with size 0; Empty.dat also has size 0, so the transfer number is what tells the two apart.
    if (c.size < 0) {
      EXPECT_EQ(-1, wordAt(replies[0].data, 4));
      EXPECT_EQ(0, wordAt(replies[0].data, 8));
    } else {
      EXPECT_LE(1, wordAt(replies[0].data, 4));
      EXPECT_EQ(c.size, wordAt(replies[0].data, 8));
    }
    ++request;
  }
  EXPECT_TRUE(Logged("player 3 asked for ../outside.ini, which is not shared."));

  // Checks: the size and CRC-32 (zlib's) of the host's copy, for shared names only.
  struct Check {
    const char* name;
    // The match is expected only when size and checksum both agree and the name is shared. For
    // secret.txt both are right and the answer is still 0, so a check does not confirm the
    // contents of an unshared file.
    int32_t size, crc, match;
  } checks[] = {
      {"Objects\\Jetbody.ini", 1025, zlibCrc(jetbody), 1},
      {"Objects\\Jetbody.ini", 1025, zlibCrc(jetbody) ^ 1, 0},
      {"Objects\\Jetbody.ini", 1024, zlibCrc(jetbody), 0},
      {"secret.txt", 64, zlibCrc(randomBytes(64, 4)), 0},
  };
  for (const Check& c : checks) {
    Fake().sent.clear();
    From(3, NetMessageType::FileCheck, withName(words({77, c.size, c.crc}), c.name));
    auto replies = Sent(NetMessageType::FileCheckReply);
    ASSERT_EQ(1u, replies.size());
    EXPECT_EQ(words({77, c.match}), replies[0].data) << c.name;
  }
}

TEST_F(NetworkFileTest, TheHostServesBlocksInsideTheFileAndNamesTheRestMissing) {
  SessionInfo info{};
  info.sessionName = "Fake";
  ASSERT_EQ(1, layer.netHostGame(&info));
  peer::PeerPlayerNotice three{3};
  Fake().Notify(peer::PeerMessageId::CreatePlayer, &three);
  From(3, NetMessageType::FileRequest, withName(words({1}), "Objects\\Jetbody.ini"));
  // Block requests must name the transfer that the host gave out here; at() makes the test fail
  // with an exception if no reply came.
  int32_t transfer = wordAt(Sent(NetMessageType::FileReply).at(0).data, 4);
  struct Case {
    const char* what;
    int32_t transfer, index;
    size_t from, bytes;  // the part of the file; bytes 0: block missing
  } cases[] = {
      {"the first", transfer, 0, 0, 512},
      {"the last, one byte", transfer, 2, 1024, 1},
      {"one past the end", transfer, 3, 0, 0},
      {"negative", transfer, -1, 0, 0},
      {"the first with a high bit", transfer, 0x1000000, 0, 0},
      {"far past", transfer, 0x40000000, 0, 0},
      {"another transfer", transfer + 5, 0, 0, 0},
  };
  // The large indexes probe the offset arithmetic: 0x1000000 * 512 is 2^33 and 0x40000000 * 512 is
  // 2^39, and both would wrap to 0 in 32 bits and pass for the first block.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fake().sent.clear();
    From(3, NetMessageType::BlockRequest, words({c.transfer, c.index}));
    auto blocks = Sent(NetMessageType::Block);
    auto missing = Sent(NetMessageType::BlockMissing);
    if (c.bytes == 0) {
      EXPECT_TRUE(blocks.empty());
      EXPECT_EQ(1u, missing.size());
      continue;
    }
    ASSERT_EQ(1u, blocks.size());
    ASSERT_EQ(size_t(8 + kFileBlockBytes), blocks[0].data.size());
    EXPECT_EQ(words({c.transfer, c.index}), std::vector<uint8_t>(blocks[0].data.begin(), blocks[0].data.begin() + 8));
    std::vector<uint8_t> expected(jetbody.begin() + long(c.from), jetbody.begin() + long(c.from + c.bytes));
    // Blocks travel at full size: the last one is one byte of the file and 511 zeros.
    expected.resize(kFileBlockBytes, 0);
    EXPECT_EQ(expected, std::vector<uint8_t>(blocks[0].data.begin() + 8, blocks[0].data.end()));
  }
}

// The player's side, with the test as the host: it answers each request at once.
class NetworkFetchTest : public NetworkFileTest {
 protected:
  void SetUp() override {
    NetworkFileTest::SetUp();
    SessionInfo info{};
    info.sessionName = "Fake";
    ASSERT_EQ(1, layer.netJoinGame(&info, 1));
    ASSERT_FALSE(layer.netIsHost());
    // Set after the join, so the join's own packets go unanswered by this host.
    Fake().onSend = [this](const nettest::FakeSent& s) { Answer(s); };
  }
  // Runs inside the layer's SendTo, so the answer is delivered before the send returns. It reads
  // the name after the leading words: at byte 12 in a check, at byte 4 in a file request.
  void Answer(const nettest::FakeSent& s) {
    nettest::SentPacket p = nettest::decode(s);
    if (p.target != 1) return;
    auto reply = [&](NetMessageType type, const std::vector<uint8_t>& body) { Fake().Deliver(answerer, packet(type, body)); };
    if (p.type == NetMessageType::FileCheck) {
      std::string name(reinterpret_cast<const char*>(p.data.data() + 12));
      auto it = hosted.find(name);
      bool match = it != hosted.end() && wordAt(p.data, 4) == int32_t(it->second.size()) && wordAt(p.data, 8) == zlibCrc(it->second);
      reply(NetMessageType::FileCheckReply, words({wordAt(p.data, 0), match}));
    } else if (p.type == NetMessageType::FileRequest) {
      std::string name(reinterpret_cast<const char*>(p.data.data() + 4));
      auto it = hosted.find(name);
      // A claimed size replaces the true one just for a file that is hosted; a missing file is
      // answered with transfer -1 and size 0.
      int32_t size = it == hosted.end() ? 0 : claimedSize >= 0 ? claimedSize : int32_t(it->second.size());
      current = it == hosted.end() ? nullptr : &it->second;
      reply(NetMessageType::FileReply, words({wordAt(p.data, 0), current ? 42 : -1, size}));
    } else if (p.type == NetMessageType::BlockRequest) {
      int32_t index = wordAt(p.data, 4);
      ++blockRequests;
      // The request is counted before it is dropped, so a lost block shows up as one extra
      // request.
      if (!current || (index == loseOnce && !lost)) {
        lost = true;
        return;
      }
      std::vector<uint8_t> body = words({wordAt(p.data, 0), index});
      size_t from = size_t(index) * kFileBlockBytes;
      // For 1025 bytes, block 2 copies from 1024 to min(1025, 1536), which is one byte; the resize
      // then pads it with zeros.
      body.insert(body.end(), current->begin() + long(from), current->begin() + long(std::min(current->size(), from + kFileBlockBytes)));
      body.resize(8 + kFileBlockBytes, 0);
      reply(NetMessageType::Block, body);
    }
  }

  std::map<std::string, std::vector<uint8_t>> hosted;
  // Points into hosted, and is set by the latest file request; block requests are served from it.
  const std::vector<uint8_t>* current = nullptr;
  uint32_t answerer = 1;  // the host
  int32_t claimedSize = -1;
  int32_t loseOnce = -1;
  bool lost = false;
  int blockRequests = 0;
};

TEST_F(NetworkFetchTest, A1025ByteFileComesInThreeBlocksIntoTheCache) {
  std::vector<uint8_t> aircraft = randomBytes(1025, 7);
  hosted["Objects\\Kestrel\\KestrelData.ini"] = aircraft;
  int cached = -1;
  // The host looks up the exact relative name, so this passes only if the layer strips the game
  // folder from the path it was given. The cache keeps just the last part of the name.
  EXPECT_EQ(1, layer.netValidateFile((root + "/Objects\\Kestrel\\KestrelData.ini").c_str(), &cached));
  EXPECT_EQ(1, cached);
  EXPECT_EQ(3, blockRequests);
  EXPECT_EQ(aircraft, readFile(root + "/NetCache/KestrelData.ini"));

  // Once it is the host's, the check matches and says it lies in the cache.
  hosted["Objects\\Jetbody.ini"] = jetbody;
  EXPECT_EQ(1, layer.netCheckFileWithHost("Objects\\Jetbody.ini"));
  cached = -1;
  EXPECT_EQ(1, layer.netValidateFile("Objects\\Jetbody.ini", &cached));
  EXPECT_EQ(0, cached) << "matched, and not in the cache";
}

TEST_F(NetworkFetchTest, ABlockLostOnceIsAskedForAgainInTheSecondPass) {
  hosted["Objects\\Jetbody.ini"] = jetbody;
  loseOnce = 1;
  EXPECT_EQ(1, layer.netFetchFile("Objects\\Jetbody.ini"));
  // Three blocks, and block 1 a second time.
  EXPECT_EQ(4, blockRequests);
  EXPECT_EQ(jetbody, readFile(root + "/NetCache/Jetbody.ini"));
}

TEST_F(NetworkFetchTest, WhatCannotOrMustNotBeFetchedIsNot) {
  hosted["Empty.dat"] = {};
  hosted["Objects\\Jetbody.ini"] = jetbody;
  hosted["System\\Netlink.so"] = randomBytes(64, 3);
  struct Case {
    const char* what;
    const char* name;
    uint32_t answerer;
    int32_t claimedSize;
  } cases[] = {
      {"a file of 0 bytes", "Empty.dat", 1, -1},
      {"a file the host does not have", "Missing.ini", 1, -1},
      {"a size of 2^31-1", "Objects\\Jetbody.ini", 1, 0x7FFFFFFF},
      {"answers from a player who is not the host", "Objects\\Jetbody.ini", 3, -1},
      {"a module", "System\\Netlink.so", 1, -1},
      {"a name outside the folder", "..\\outside.ini", 1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    answerer = c.answerer;
    claimedSize = c.claimedSize;
    blockRequests = 0;
    EXPECT_EQ(0, layer.netFetchFile(c.name));
    // No block may be asked for, so each case has to stop at the name or at the host's reply. With
    // player 3 answering, the reply is otherwise valid and just the sender is wrong.
    EXPECT_EQ(0, blockRequests);
    std::string name = c.name;
    // Cuts at the last separator of either kind; for a plain name find_last_of gives npos, and
    // npos + 1 wraps to 0, which keeps the whole name.
    EXPECT_FALSE(std::filesystem::exists(root + "/NetCache/" + name.substr(name.find_last_of("\\/") + 1)));
  }
  EXPECT_TRUE(Logged("the host offers Objects\\Jetbody.ini with 2147483647 bytes"));
  EXPECT_TRUE(Logged("System\\Netlink.so is not a shared file; not fetched."));
  // Outside a session nothing is asked.
  layer.netLeaveSession();
  // Starts at -1 to show that the call writes 0 even when it fails.
  int cached = -1;
  EXPECT_EQ(0, layer.netValidateFile("Objects\\Jetbody.ini", &cached));
  EXPECT_EQ(0, cached);
}

}  // namespace
